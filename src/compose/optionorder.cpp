#include "optionorder.h"

#include <QRandomGenerator>

#include <algorithm>

namespace juanzi {

namespace {

const QString kStoredOrder = QStringLiteral("ABCD");

bool isPermutation(const QString& order) {
    QString sorted = order;
    std::sort(sorted.begin(), sorted.end());
    return sorted == kStoredOrder;
}

// The index 0…3 of an option letter A–D, half- or full-width, either case; else -1.
int optionIndex(QChar c) {
    if (c.unicode() >= 0xFF21 && c.unicode() <= 0xFF5A) // full-width letters
        c = QChar(char16_t(c.unicode() - 0xFF21 + 'A'));
    const int index = c.toUpper().unicode() - 'A';
    return index >= 0 && index < 4 ? index : -1;
}

} // namespace

QString randomOptionOrder() {
    QString order = kStoredOrder;
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    return order;
}

QStringList orderedOptions(const QStringList& stored, const QString& order) {
    if (!isPermutation(order) || stored.size() != 4)
        return stored;
    QStringList printed;
    for (const QChar c : order)
        printed << stored.at(optionIndex(c));
    return printed;
}

QString orderedAnswer(const QString& answer, const QString& order) {
    if (!isPermutation(order))
        return answer;
    // Only an answer made of option letters and separators ("B", "A、C") is a choice;
    // any other text (a word, a sentence) is printed as it stands.
    for (const QChar c : answer)
        if (c.isLetterOrNumber() && optionIndex(c) < 0)
            return answer;
    QString printed = answer;
    for (QChar& c : printed) {
        const int index = optionIndex(c);
        if (index >= 0)
            c = QChar(char16_t('A' + order.indexOf(kStoredOrder.at(index))));
    }
    return printed;
}

} // namespace juanzi
