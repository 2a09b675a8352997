/*
 * Makes and fills the small labels that set a typed count against the number of questions
 * available.
 */
#include "supplymark.h"

#include "compose/randompaper.h"

#include <QLabel>

namespace juanzi {

QLabel* newSupplyLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("可用 00000")));
    return label;
}

// With 5 available, a wanted 5 stays plain and 6 turns red. An unknown supply is not short,
// whatever is wanted.
void showSupply(QLabel* label, std::optional<int> available, int wanted) {
    const bool isShort = available && wanted > *available;
    label->setText(available ? QStringLiteral("可用 %1").arg(*available) : QString());
    label->setProperty("short", isShort);
    label->setStyleSheet(isShort ? QStringLiteral("color: #c00000;") : QString());
}

int typedCount(const QString& text) {
    return parseQuotaNumber(text).value_or(0);
}

} // namespace juanzi
