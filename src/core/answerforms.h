#pragma once
#include <QString>
#include <QStringList>

namespace juanzi {

// The stored answers of a 判断题.
inline const QString kTrue = QStringLiteral("对");
inline const QString kFalse = QStringLiteral("错");

// A 判断题's answer as stored, "对" or "错", from any way a teacher writes it: 对/错, √/×,
// ✓/✗, T/F, 正确/错误, true/false, in any letter case and width, spaces around ignored.
// Empty for any other text.
QString trueFalseAnswer(const QString& text);

// A 多选题's answer as stored: its letters upper-case, in order, each once ("bda" and
// "A、B、D" give "ABD"). Letters may be separated by spaces, commas or 、. Empty when the
// text holds no letter, anything else, or a letter past the `optionCount` options.
QString multiChoiceAnswer(const QString& text, int optionCount);

// How many options a question has: up to the last non-empty one.
int optionCount(const QStringList& options);

} // namespace juanzi
