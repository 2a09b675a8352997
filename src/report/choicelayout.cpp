#include "choicelayout.h"

#include <algorithm>

namespace juanzi {

namespace {

// Half the width of a CJK character at 五号 (10.5 pt), in twips.
constexpr int kUnitTwips = 105;
// The least room left between two options on one line: one CJK character.
constexpr int kGapUnits = 2;
// "A．": a letter and the full-width dot.
constexpr int kLabelUnits = 3;

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2018 && c <= 0x201D) || c == 0x2026 ||
           c == 0x2014 || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

} // namespace

int printedWidth(const QString& text) {
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

int optionsPerLine(const QStringList& options, int columnTwips, int indentTwips,
                   const std::function<int(const QString&)>& width) {
    int widest = 0;
    for (const QString& option : options) {
        if (option.contains(QLatin1Char('\n')) || option.contains(QLatin1Char('\r')) ||
            option.contains(QChar(11)))
            return 1;
        widest = std::max(widest, width(option));
    }
    const int needed = (kLabelUnits + widest + kGapUnits) * kUnitTwips;
    const int line = columnTwips - indentTwips;
    if (needed <= line / 4)
        return 4;
    return needed <= line / 2 ? 2 : 1;
}

} // namespace juanzi
