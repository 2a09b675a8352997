#pragma once
#include <QString>

namespace juanzi {

// The plain text of an HTML text as the formats hold it: tags dropped, a line per paragraph,
// division, list item or <br>, character references decoded, each line trimmed. Formulas
// become the bank's markup (mathToMarkup), and <sub>/<sup> its scripts: "H<sub>2</sub>O" is
// "H$_2$O".
QString htmlToText(QString html);

// The plain text of a Markdown text: emphasis, code marks, heading marks and link targets
// dropped, a picture left out; formulas as mathToMarkup makes them.
QString markdownToText(const QString& markdown);

// The formulas of a text as other programs write them for MathJax ("\(x^2\)", "\[…\]",
// "$$…$$") in the bank's markup ("$x^2$"); a dollar standing alone is a literal one ("\$").
QString mathToMarkup(const QString& text);
// The other way: the bank's "$…$" as "\(…\)" and "\$" as "$", as Moodle shows them.
QString markupToMath(const QString& text);

// Whether a text of a format holds a picture (<img>, a Markdown picture, a Moodle file).
bool holdsPicture(const QString& text);

} // namespace juanzi
