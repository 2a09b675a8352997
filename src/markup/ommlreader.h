#pragma once
#include "core/result.h"

#include <QString>
#include <pugixml.hpp>

namespace juanzi {

// An Office Math equation (m:oMath, or m:oMathPara holding several) as Word and LibreOffice
// write it, turned into the LaTeX of a formula of the markup (without the `$` around it):
// fractions, scripts, roots, n-ary operators, functions and limits, accents and bars,
// delimiters, matrices and cases, upright and plain text. Elements are found by their
// names without prefix, and run and control properties are passed over.
//
// An equation holding a structure or a character outside what the markup can say fails
// with a Chinese message that names it (“公式里有本程序不支持的结构 m:groupChr（⏟）”), so
// that the caller can keep the equation some other way. An empty equation gives "".
Result<QString> latexOfOmml(const pugi::xml_node& oMath);

} // namespace juanzi
