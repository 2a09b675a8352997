#pragma once
#include <QString>

namespace juanzi {

// A question's text in the form two texts are compared in to find the same question typed
// twice: every blank removed (spaces of any width, tabs, line breaks, zero-width spaces),
// full-width letters, digits and punctuation folded to their half-width forms ("，" → ",",
// "Ａ" → "A"), and the Chinese punctuation that has a half-width twin on the same key
// folded to it (。→. 、→, “”→" ‘’→' 【】→[] 《》→<>), and every line to write in (two or
// more underscores, of either width, spaces between them too) shortened to "__". Letter
// case and every other character stay as they are.
QString normalizedStem(const QString& text);

// Whether the character is kept unchanged by normalizedStem and is the fold of no other
// character: a text holding it normalised holds it too, as it is.
bool keptAsIsInStem(QChar c);

} // namespace juanzi
