#pragma once
#include "markup/mathtree.h"

#include <QString>

namespace juanzi {

// What search and single-line places show of a parsed text: plain text as it reads, a
// formula as its LaTeX source without the $ signs, a picture as nothing, text that did
// not parse as typed.
QString plainTextOf(const MarkupDocument& document);

} // namespace juanzi
