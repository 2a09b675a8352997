#pragma once
#include "markup/mathtree.h"

#include <QString>

namespace juanzi {

// The bounds of a formula, so that no typed or imported text makes the parser (or a back
// end walking its tree) run long or deep: a formula longer than this many characters, or
// nested deeper than this many levels of groups, arguments and bodies, is an error.
constexpr int kMaxFormulaLength = 4000;
constexpr int kMaxFormulaDepth = 40;

// Parses a markup text: $...$ a formula, \$ a literal dollar, [图:名称] or [图:名称,40mm]
// a picture of the bank (a full-width colon or comma is taken too). A text with any error
// comes back as one Unparsed segment holding it all, with the first error.
MarkupDocument parseMarkup(const QString& text);

// What search and single-line places show of a parsed text: plain text as it reads, a
// formula as its LaTeX source without the $ signs, a picture as nothing, text that did
// not parse as typed.
QString plainTextOf(const MarkupDocument& document);

} // namespace juanzi
