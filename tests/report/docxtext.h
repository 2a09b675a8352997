#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

namespace juanzi::test {

// The blocks of a document's body read back from word/document.xml: one entry per
// paragraph with its text (a tab as "\t", a line break as "\n"), "[table]" for a table.
// The final section settings are not listed.
QStringList BodyTexts(const QByteArray& docx);
QStringList BodyTexts(const pugi::xml_node& body);

// The text below a node: a tab as "\t", a line break as "\n".
QString NodeText(const pugi::xml_node& node);

// word/document.xml of a package, parsed.
void ParseDocument(pugi::xml_document& doc, const QByteArray& docx);

QByteArray ReadFile(const QString& path);

} // namespace juanzi::test
