/*
 * Applies a print order to a choice question's options and its answer. printedChoice() is the
 * entry point: appliedOrder() checks the order against both the option count and the answer, and
 * then orderedOptions() and orderedAnswer() apply the same order, or neither runs. Both repeat
 * their own checks, because they can also be called alone.
 */
#include "optionorder.h"

#include "core/answerforms.h"
#include "core/questiontypes.h"

#include <QRandomGenerator>
#include <QVector>

#include <algorithm>
#include <optional>

namespace juanzi {

namespace {

// The stored order of `count` options: "AB" … "ABCDEF".
QString storedOrder(qsizetype count) {
    QString order;
    for (int i = 0; i < std::clamp<qsizetype>(count, 0, kMaxOptions); ++i)
        order += optionLetter(i);
    return order;
}

// Sorting must give exactly the stored letters, so a repeated, lower-case or full-width letter
// fails: "AAC" sorts to "AAC", not "ABC".
bool isPermutation(const QString& order) {
    if (order.size() < kMinOptions || order.size() > kMaxOptions)
        return false;
    QString sorted = order;
    std::sort(sorted.begin(), sorted.end());
    return sorted == storedOrder(order.size());
}

// An option letter: its index and the "A" of its width and case.
struct OptionLetter {
    int index;
    char16_t form;
};

// With a count of 4, "c" gives index 2 and form "a"; adding a new index to the form restores the
// same width and case.
std::optional<OptionLetter> letterOf(QChar c, int count) {
    for (const char16_t form : {u'A', u'a', u'\uFF21', u'\uFF41'})
        if (c.unicode() >= form && c.unicode() < form + count)
            return OptionLetter{c.unicode() - form, form};
    return std::nullopt;
}

} // namespace

QString randomOptionOrder(int count) {
    QString order = storedOrder(count);
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    return order;
}

// Chinese characters are letters to Qt, so a sentence fails here, while "、" and spaces pass.
bool isChoiceAnswer(const QString& answer, int count) {
    return std::all_of(answer.cbegin(), answer.cend(),
                       [count](QChar c) { return !c.isLetterOrNumber() || letterOf(c, count); });
}

QStringList orderedOptions(const QStringList& stored, const QString& order) {
    if (!isPermutation(order) || optionCount(stored) != order.size())
        return stored;
    QStringList printed = stored;
    // isPermutation() has ensured that each letter has an index, which the dereference relies on.
    for (qsizetype i = 0; i < order.size(); ++i)
        printed[i] = stored.at(letterOf(order.at(i), kMaxOptions)->index);
    return printed;
}

QString orderedAnswer(const QString& answer, const QString& order) {
    const int count = int(order.size());
    if (!isPermutation(order) || !isChoiceAnswer(answer, count))
        return answer;
    QVector<int> places;  // where the answer has an option letter
    QVector<int> letters; // the printed index of each
    for (int i = 0; i < answer.size(); ++i)
        if (const auto letter = letterOf(answer.at(i), count)) {
            places << i;
            letters << int(order.indexOf(optionLetter(letter->index)));
        }
    // Sorting lists the letters in printed order: "B、D" under "CADB" gives 3 and 2, sorted 2 and
    // 3, printed "C、D".
    std::sort(letters.begin(), letters.end());
    QString printed = answer;
    for (int k = 0; k < places.size(); ++k)
        printed[places.at(k)] =
            QChar(char16_t(letterOf(answer.at(places.at(k)), count)->form + letters.at(k)));
    return printed;
}

QString appliedOrder(const QStringList& stored, const QString& answer, const QString& order) {
    const int count = optionCount(stored);
    return count == order.size() && isPermutation(order) && isChoiceAnswer(answer, count)
               ? order
               : QString();
}

PrintedChoice printedChoice(const QStringList& stored, const QString& answer,
                            const QString& order) {
    const QString applied = appliedOrder(stored, answer, order);
    if (applied.isEmpty())
        return {stored, answer};
    return {orderedOptions(stored, applied), orderedAnswer(answer, applied)};
}

} // namespace juanzi
