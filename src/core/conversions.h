#pragma once
#include <QVariant>
#include <optional>

namespace juanzi {

// The value as a number: text is read by the user's locale (or in C form); 0 for every
// value that is not a number, the empty text included.
double SafeToDouble(const QVariant& value);

// Whole numbers the windows handle (counts, scores, IDs, question numbers) are 16-bit.
constexpr int kInt16Max = 32767;
constexpr int kInt16Min = -32768;

// A number rounded to a whole number, halves to the even neighbour; nullopt when the
// result lies outside the 16-bit signed range or the value is not a number.
std::optional<int> toInt16(double value);

// The text with the ASCII letters A-Z lowered and every other character kept: names compared
// this way ignore letter case as the bank's NOCASE names and Windows file names do.
QString asciiLowered(QString text);

} // namespace juanzi
