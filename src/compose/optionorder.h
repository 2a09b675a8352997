#pragma once
#include <QString>
#include <QStringList>

namespace juanzi {

// A paper may print the options of a 选择题 or 多选题 in another order than the bank stores
// them. The order is a permutation of the question's option letters, "ABCD" for four
// options, "AB" to "ABCDEF" for two to six: "CADB" prints the stored option C first (as A),
// then A (as B), D (as C) and B (as D). Empty text, or anything that is not a permutation of
// the question's letters, stands for the stored order.

// A random order of `count` options (2…6; others give the stored order of that many, at
// most six), each order equally likely.
QString randomOptionOrder(int count = 4);

// Whether the answer names options only: every letter or digit in it is one of the first
// `count` option letters (either width, either case), with separators between them ("B",
// "A、C", "ac"). Empty text counts.
bool isChoiceAnswer(const QString& answer, int count = 4);

// The options (stored A, B, …) in the order the paper prints them. The options up to the
// last non-empty one are the question's; those after it stay in place. A list whose
// option count the order does not fit stays as it is.
QStringList orderedOptions(const QStringList& stored, const QString& order);

// The answer as the paper prints it: each option letter of a choice answer becomes the
// letter its option has in that order, in the same width and case; several letters are
// listed in printed order ("A、B", not "B、A"; a 多选题's "AC" under "CADB" prints "AB").
// The order's length is the option count; any other answer stays as it is.
QString orderedAnswer(const QString& answer, const QString& order);

// A choice question as one paper prints it.
struct PrintedChoice {
    QStringList options;
    QString answer;
};
// The options and the answer follow the order only together: a question whose answer is
// not a choice (a sentence naming options, which could not be re-lettered) or whose option
// count is not the order's (edited since the paper was composed) is printed in the stored
// order, so the answer always fits the options.
PrintedChoice printedChoice(const QStringList& stored, const QString& answer, const QString& order);
// The order printedChoice() follows for these: `order`, or empty for the stored order. The
// same for the question as printed in that order, whose option count and answer's being a
// choice are those of the stored one.
QString appliedOrder(const QStringList& stored, const QString& answer, const QString& order);

} // namespace juanzi
