#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace juanzi {

// The printed width of `text` in half-width units: a CJK or full-width character counts 2,
// any other character 1.
int printedWidth(const QString& text);

// How many of a 选择题's or 多选题's options (two to six, "A．…") share a line in a column
// of `columnTwips` at 五号 with the options indented by `indentTwips`: 4 when every option
// fits a quarter of the line, 2 when every one fits half of it, else 1, whatever their
// count (five short options: four, then one). An option running over several lines stands
// alone. `width` gives an option's printed width in half-width units.
int optionsPerLine(const QStringList& options, int columnTwips, int indentTwips,
                   const std::function<int(const QString&)>& width = printedWidth);

} // namespace juanzi
