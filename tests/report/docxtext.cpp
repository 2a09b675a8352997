/*
 * Turns a generated docx back into plain strings that tests can compare. The bytes are opened as a
 * package, its main part is parsed into a pugi document, and the body's direct children are
 * walked, with the text of a paragraph gathered by recursion through its runs.
 */
#include "docxtext.h"

#include "ooxml/docxdocument.h"
#include "ooxml/docxpackage.h"

#include <QFile>
#include <cstring>

namespace juanzi::test {

QString NodeText(const pugi::xml_node& node) {
    QString text;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (std::strcmp(c.name(), "w:t") == 0)
            text += QString::fromUtf8(c.text().get());
        else if (std::strcmp(c.name(), "w:tab") == 0)
            text += QLatin1Char('\t');
        else if (std::strcmp(c.name(), "w:br") == 0)
            text += QLatin1Char('\n');
        else if (std::strcmp(c.name(), "w:pPr") != 0 && std::strcmp(c.name(), "w:drawing") != 0 &&
                 std::strcmp(c.name(), "mc:AlternateContent") != 0)
            text += NodeText(c); // no tab stops, nor text boxes drawn from the paragraph
    }
    return text;
}

// The caller supplies the document because pugi nodes are mere handles into it: it must outlive
// the nodes taken from it.
void ParseDocument(pugi::xml_document& doc, const QByteArray& docx) {
    const DocxPackage package = DocxPackage::fromBytes(docx, QStringLiteral("test"));
    docx::parsePart(doc, package.part(docx::mainPart(package)), QStringLiteral("test"));
}

// Paragraphs inside table cells are not reached, since just the direct children are looked at.
// Blocks with other names add no entry.
QStringList BodyTexts(const pugi::xml_node& body) {
    QStringList list;
    for (pugi::xml_node block = body.first_child(); block; block = block.next_sibling()) {
        if (std::strcmp(block.name(), "w:p") == 0) {
            list << NodeText(block);
        } else if (std::strcmp(block.name(), "w:tbl") == 0) {
            list << QStringLiteral("[table]");
        }
    }
    return list;
}

QStringList BodyTexts(const QByteArray& docx) {
    pugi::xml_document doc;
    ParseDocument(doc, docx);
    return BodyTexts(doc.document_element().child("w:body"));
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace juanzi::test
