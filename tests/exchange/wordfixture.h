/*
 * Builds the XML of Word paragraphs as byte strings and packs them, with fixed supporting parts,
 * into a complete .docx held in memory. The paragraph builders return w:p fragments that join by
 * plain concatenation; docxBytes() puts the joined fragments inside w:body, declares the namespace
 * prefixes they use and returns the bytes of the package. Fragments that point outside themselves,
 * by list number or by picture relationship, rely on the ids in kNumbering and kPictureId, so
 * those must stay in step with the builders. No state is kept between calls.
 */
#pragma once
#include "ooxml/docxpackage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QStringList>

// Small Word documents for the 题库 reader, packed in memory.
namespace juanzi::test {

// Written both as r:embed in pictureParagraph() and as the relationship's Id in docxBytes(); the
// picture resolves because the two are equal.
inline const QByteArray kPictureId = "rIdPicture1";

// A paragraph of text runs; '\t' becomes a tab and '\n' a line break, as Word writes them.
inline QByteArray paragraph(const QString& text) {
    // `piece` gathers characters up to the next tab or break, so "a\tb" gives three runs: the text
    // a, a w:tab, the text b.
    QByteArray runs;
    QString piece;
    // An empty piece is skipped, so a leading tab or two tabs in a row leave no empty text run
    // between them. The text is escaped because it may hold < or &, and xml:space keeps blanks at
    // its ends.
    auto flush = [&] {
        if (!piece.isEmpty())
            runs += "<w:r><w:t xml:space=\"preserve\">" + piece.toHtmlEscaped().toUtf8() +
                    "</w:t></w:r>";
        piece.clear();
    };
    for (const QChar c : text) {
        if (c == u'\t' || c == u'\n') {
            // The text before the tab or break has to go out first, or the runs would be out of
            // order.
            flush();
            runs += c == u'\t' ? "<w:r><w:tab/></w:r>" : "<w:r><w:br/></w:r>";
        } else {
            piece += c;
        }
    }
    // Writes what follows the last tab or break, which is the whole text when there is none. An
    // empty `text` gives an empty paragraph.
    flush();
    return "<w:p>" + runs + "</w:p>";
}

// An empty string in the list still yields a paragraph, so positions are kept; an empty list
// yields an empty body.
inline QByteArray paragraphs(const QStringList& texts) {
    QByteArray body;
    for (const QString& text : texts)
        body += paragraph(text);
    return body;
}

// `paragraph` made an item of the automatic list `numId` (see kNumbering).
inline QByteArray listItem(int numId, QByteArray paragraph) {
    // The numbering goes in as the first child of the paragraph, where Word expects w:pPr. The
    // match is on the bare tag "<w:p>", so a fragment holding several paragraphs would have them
    // all made list items. The parameter is a copy, and the caller's bytes stay as they were.
    return paragraph.replace("<w:p>",
                             "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" +
                                 QByteArray::number(numId) + "\"/></w:numPr></w:pPr>");
}

// Automatic lists: 1 numbers "1．", "2．"…; 2 and 3 letter "A.", "B."…, 3 starting again.
inline const QByteArray kNumbering =
    R"(<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/>)"
    R"(<w:numFmt w:val="decimal"/><w:lvlText w:val="%1．"/></w:lvl></w:abstractNum>)"
    R"(<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:start w:val="1"/>)"
    R"(<w:numFmt w:val="upperLetter"/><w:lvlText w:val="%1."/></w:lvl></w:abstractNum>)"
    R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"
    R"(<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>)"
    R"(<w:num w:numId="3"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0">)"
    R"(<w:startOverride w:val="1"/></w:lvlOverride></w:num></w:numbering>)";

// A paragraph holding, after `text`, an equation the markup cannot say (a brace under x²),
// whose text reads "x2=4".
inline QByteArray equationParagraph(const QString& text) {
    // `text` is inserted without escaping, unlike in paragraph(), so it must already be valid as
    // XML text.
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text.toUtf8() +
           "</w:t></w:r><m:oMath><m:groupChr><m:groupChrPr><m:chr m:val=\"⏟\"/>"
           "</m:groupChrPr><m:e><m:sSup><m:e><m:r><m:t>x</m:t></m:r></m:e><m:sup><m:r>"
           "<m:t>2</m:t></m:r></m:sup></m:sSup></m:e></m:groupChr><m:r><m:t>=4</m:t></m:r>"
           "</m:oMath></w:p>";
}

// A paragraph showing the picture of the package (pictureDocx), 2 × 1 cm.
inline QByteArray pictureParagraph() {
    // Sizes are in EMU, 360000 to the centimetre: 720000 × 360000 is 2 × 1 cm. The size stands in
    // both wp:extent and a:ext, and the two must be changed together.
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"720000\" cy=\"360000\"/>"
           "<wp:docPr id=\"1\" name=\"图片 1\"/><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
           "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"图片 1\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip r:embed=\"" +
           kPictureId +
           "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
           "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"720000\" cy=\"360000\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
           "</a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

inline QByteArray pngBytes(Qt::GlobalColor color = Qt::red) {
    // 8 × 4 pixels has the same 2:1 shape as the frame in pictureParagraph(), so the picture is
    // not distorted.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    // The buffer writes into `png` itself. The format is named in save() because a buffer has no
    // file suffix to take it from.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A .docx whose body is `body`, with `numbering` as its numbering part if given, styles and a
// picture part (word/media/image1.png,
// related as kPictureId) that only pictureParagraph() shows, and an unused second one.
inline QByteArray docxBytes(const QByteArray& body, const QByteArray& numbering = {}) {
    // Common start of the relationship types; "/officeDocument", "/styles", "/image" and
    // "/numbering" are appended to it below.
    const char* const rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Parts are found by following relationships: _rels/.rels leads to word/document.xml, whose
    // own .rels leads on to the styles, pictures and numbering. Targets are relative to the folder
    // of the part that owns them, so "media/image1.png" there means word/media/image1.png.
    DocxPackage package;
    package.setPart(
        "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Default Extension="png" ContentType="image/png"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
        R"(</Types>)");
    package.setPart(
        "_rels/.rels",
        std::string(
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type=")") +
            rels + R"(/officeDocument" Target="word/document.xml"/></Relationships>)");
    package.setPart(
        "word/_rels/document.xml.rels",
        std::string(
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)") +
            R"(<Relationship Id="rIdStyles" Type=")" + rels +
            R"(/styles" Target="styles.xml"/><Relationship Id=")" + kPictureId.toStdString() +
            R"(" Type=")" + rels + R"(/image" Target="media/image1.png"/>)" +
            R"(<Relationship Id="rIdUnused" Type=")" + rels +
            R"(/image" Target="media/unused.png"/>)" +
            (numbering.isEmpty() ? std::string()
                                 : R"(<Relationship Id="rIdNumbering" Type=")" + std::string(rels) +
                                       R"(/numbering" Target="numbering.xml"/>)") +
            "</Relationships>");
    // The same test as for the numbering relationship above, so that part and relationship are
    // written together or left out together.
    if (!numbering.isEmpty())
        package.setPart("word/numbering.xml", numbering.toStdString());
    package.setPart(
        "word/styles.xml",
        R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)");
    package.setPart("word/media/image1.png", pngBytes().toStdString());
    package.setPart("word/media/unused.png", pngBytes().toStdString());
    package.setPart(
        "word/document.xml",
        (R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
         R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" )"
         R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
         R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
         R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)" +
         body + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)")
            .toStdString());
    return package.toBytes();
}

// Each string is escaped and becomes a paragraph, and there is no numbering part. Ready-made XML
// must go to the QByteArray overload, since here its tags would turn into visible text.
inline QByteArray docxBytes(const QStringList& texts) {
    return docxBytes(paragraphs(texts));
}

} // namespace juanzi::test
