#pragma once
#include <QString>

namespace juanzi {

// The plain text of an HTML text as the formats hold it: tags dropped, a line per paragraph,
// division, list item or <br>, character references decoded, each line trimmed.
QString htmlToText(QString html);

} // namespace juanzi
