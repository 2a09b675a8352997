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

// The options (stored A, B, C, D) in the order the paper prints them.
QStringList orderedOptions(const QStringList& stored, const QString& order);

// The answer as the paper prints it: each letter A–D (either width, either case) of the
// stored answer becomes the letter its option has in that order. An answer holding any
// other letter or digit (not a choice) stays as it is.
QString orderedAnswer(const QString& answer, const QString& order);

} // namespace juanzi
