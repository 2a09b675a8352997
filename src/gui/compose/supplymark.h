#pragma once
#include <QString>
#include <optional>

class QLabel;
class QWidget;

namespace juanzi {

// A label beside a count telling how many questions the bank can give for it.
QLabel* newSupplyLabel(const QString& objectName, QWidget* parent);

// Shows "可用 N", red and with the dynamic property "short" true when `wanted` exceeds N;
// empty while the supply is unknown.
void showSupply(QLabel* label, std::optional<int> available, int wanted);

// The number typed in a count box, 0 when it is empty or not a valid count.
int typedCount(const QString& text);

} // namespace juanzi
