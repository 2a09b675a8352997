/*
 * Reads and writes the raw files that tests use, makes plain PNG images and turns the tables of a
 * .docx into nested string lists. DocxTables goes through DocxPackage to the main document XML and
 * walks it from table to row, cell and paragraph.
 */
#include "files.h"

#include "ooxml/docxpackage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <pugixml.hpp>

namespace juanzi::test {

QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An existing file is emptied on opening; a short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray PngBytes(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QVector<DocxTable> DocxTables(const QByteArray& docx) {
    const DocxPackage package = DocxPackage::fromBytes(docx, QStringLiteral("document.docx"));
    pugi::xml_document doc;
    doc.load_string(package.part("word/document.xml").c_str());
    QVector<DocxTable> tables;
    // This finds nested tables too. Each is an entry of its own, because the loops below take
    // direct children and so leave its text out of the outer cell.
    for (const pugi::xpath_node& t : doc.select_nodes("//w:tbl")) {
        DocxTable table;
        for (const pugi::xml_node row : t.node().children("w:tr")) {
            QStringList cells;
            for (const pugi::xml_node cell : row.children("w:tc")) {
                QStringList lines;
                for (const pugi::xml_node p : cell.children("w:p")) {
                    QString text;
                    for (const pugi::xpath_node node : p.select_nodes(".//w:t|.//w:br"))
                        text += QLatin1String(node.node().name()) == QLatin1String("w:br")
                                    ? QStringLiteral("\n")
                                    : QString::fromUtf8(node.node().text().get());
                    lines << text;
                }
                // Paragraphs "a" and "b" give "a\nb", just as one paragraph with a w:br between
                // them does; an empty paragraph leaves an empty line.
                cells << lines.join(u'\n');
            }
            table << cells;
        }
        tables << table;
    }
    return tables;
}

} // namespace juanzi::test
