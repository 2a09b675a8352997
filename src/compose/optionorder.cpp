/*
 * Shuffles the four options of a choice question and re-letters its answer to match. An order
 * lists stored letters by printed place, so options are looked up by the letter at each place,
 * while answers need the reverse: the place of each letter. An order that is no permutation leaves
 * both as stored.
 */
#include "optionorder.h"

#include <QRandomGenerator>
#include <QVector>

#include <algorithm>
#include <optional>

namespace juanzi {

namespace {

const QString kStoredOrder = QStringLiteral("ABCD");

bool isPermutation(const QString& order) {
    QString sorted = order;
    std::sort(sorted.begin(), sorted.end());
    return sorted == kStoredOrder;
}

// An option letter: its index 0…3 and the "A" of its width and case.
struct OptionLetter {
    int index;
    char16_t form;
};

std::optional<OptionLetter> optionLetter(QChar c) {
    // Each form starts a run of four consecutive code units, so the distance from it is the index:
    // 'c' gives 2 with form 'a'.
    for (const char16_t form : {u'A', u'a', u'\uFF21', u'\uFF41'})
        if (c.unicode() >= form && c.unicode() < form + 4)
            return OptionLetter{c.unicode() - form, form};
    return std::nullopt;
}

} // namespace

QString randomOptionOrder() {
    QString order = kStoredOrder;
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    return order;
}

bool isChoiceAnswer(const QString& answer) {
    return std::all_of(answer.cbegin(), answer.cend(),
                       [](QChar c) { return !c.isLetterOrNumber() || optionLetter(c); });
}

QStringList orderedOptions(const QStringList& stored, const QString& order) {
    if (!isPermutation(order) || stored.size() != 4)
        return stored;
    QStringList printed;
    for (const QChar c : order)
        printed << stored.at(optionLetter(c)->index);
    return printed;
}

QString orderedAnswer(const QString& answer, const QString& order) {
    if (!isPermutation(order) || !isChoiceAnswer(answer))
        return answer;
    QVector<int> places;  // where the answer has an option letter
    QVector<int> letters; // the printed index of each
    for (int i = 0; i < answer.size(); ++i)
        if (const auto letter = optionLetter(answer.at(i))) {
            places << i;
            // With order "CADB" and answer "A、C", A is found at place 1 and C at place 0. Sorted,
            // the places are 0 and 1, so the answer prints as "A、B".
            letters << int(order.indexOf(kStoredOrder.at(letter->index)));
        }
    std::sort(letters.begin(), letters.end());
    QString printed = answer;
    // Only the letter positions are overwritten, so separators stay put; each position keeps its
    // own width and case even though sorting may have moved the letters.
    for (int k = 0; k < places.size(); ++k)
        printed[places.at(k)] =
            QChar(char16_t(optionLetter(answer.at(places.at(k)))->form + letters.at(k)));
    return printed;
}

PrintedChoice printedChoice(const QStringList& stored, const QString& answer,
                            const QString& order) {
    if (stored.size() != 4 || !isChoiceAnswer(answer))
        return {stored, answer};
    return {orderedOptions(stored, order), orderedAnswer(answer, order)};
}

} // namespace juanzi
