#pragma once
#include <QString>
#include <QStringList>

namespace juanzi {

// A paper may print a choice question's four options in another order than the bank
// stores them. The order is a permutation of "ABCD": "CADB" prints the stored option C
// first (as A), then A (as B), D (as C) and B (as D). Empty text, or anything that is not a
// permutation of "ABCD", stands for the stored order.

// A random order, each of the 24 equally likely.
QString randomOptionOrder();

// Whether the answer names options only: every letter or digit in it is an option letter
// A–D (either width, either case), with separators between them ("B", "A、C", "ac").
// Empty text counts.
bool isChoiceAnswer(const QString& answer);

// The options (stored A, B, C, D) in the order the paper prints them; a list of another
// length stays as it is.
QStringList orderedOptions(const QStringList& stored, const QString& order);

// The answer as the paper prints it: each option letter of a choice answer becomes the
// letter its option has in that order, in the same width and case; several letters are
// listed in printed order ("A、B", not "B、A"). Any other answer stays as it is.
QString orderedAnswer(const QString& answer, const QString& order);

// A choice question as one paper prints it.
struct PrintedChoice {
    QStringList options;
    QString answer;
};
// The options and the answer follow the order only together: a question whose answer is
// not a choice (a sentence naming options, which could not be re-lettered) or that lacks
// some of the four options is printed in the stored order, so the answer always fits the
// options.
PrintedChoice printedChoice(const QStringList& stored, const QString& answer, const QString& order);

} // namespace juanzi
