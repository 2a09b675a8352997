/*
 * Checks how BodyWriter turns pieces of text into paragraphs of a document body, and which
 * characters isXmlInvalid rejects. The line end tests write pieces into a small document and read
 * them back with BodyTexts; the placement and prefix tests look at the saved XML itself, because
 * reading back would hide an attribute or a prefix. The character table checks the rule on single
 * code points.
 */
#include "docxtext.h"

#include "ooxml/bodywriter.h"

#include <QtTest>
#include <sstream>

using namespace juanzi;

class TestBodyWriter : public QObject {
    Q_OBJECT

private:
    // Writes the pieces into an empty body that ends in section settings.
    static QStringList written(const QStringList& pieces, pugi::xml_document& doc) {
        // The old paragraph and the w:sectPr stand on either side of the place where new text
        // belongs, so text put before the one or after the other can be noticed.
        doc.load_string("<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>old</w:t></w:r></w:p>"
                        "<w:sectPr/></w:body></w:document>");
        pugi::xml_node body = doc.document_element().child("w:body");
        BodyWriter writer(body);
        for (const QString& p : pieces)
            writer.append(p);
        return test::BodyTexts(body);
    }

private slots:
    void lineEnds_data() {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("paragraphs");
        auto row = [](const char* name, const QStringList& pieces, const QStringList& paragraphs) {
            QTest::newRow(name) << pieces << paragraphs;
        };
        row("no line end", {"a", "b"}, {"ab"});
        row("CR LF", {"a\r\nb"}, {"a", "b"});
        row("LF CR", {"a\n\rb"}, {"a", "b"});
        row("lone CR", {"a\rb"}, {"a", "b"});
        row("lone LF", {"a\nb"}, {"a", "b"});
        // A pair split over two append calls still counts as one line end, so the writer has to
        // remember the last character between calls.
        row("CR LF across pieces", {"a\r", "\nb"}, {"a", "b"});
        // Two equal characters never pair: each ends a paragraph, which leaves an empty one
        // between them.
        row("two CR", {"a\r\rb"}, {"a", "", "b"});
        row("two LF", {"a\n\nb"}, {"a", "", "b"});
        row("CR LF CR LF", {"a\r\n\r\nb"}, {"a", "", "b"});
        row("answer line end then stars", {"     答案  B\n\r", "***\r\n"},
            {"     答案  B", "***", ""});
        // Pairs are taken from the left: LF CR is one line end and the LF left over is a second,
        // hence one empty paragraph rather than none or two.
        row("LF CR LF", {"a\n\r\nb"}, {"a", "", "b"});
        // A line end opens the next paragraph at once, so text that stops there leaves an empty
        // paragraph behind.
        row("ends with line end", {"a\r\n"}, {"a", ""});
        row("blanks kept", {" A. ", "\r\n", "     答案  ", "\r\n", "x   y"},
            {" A. ", "     答案  ", "x   y"});
        row("tab", {"a\tb\t"}, {"a\tb\t"});
        // Character 11 becomes a w:br inside the same paragraph, which NodeText reads back as
        // "\n"; the result is one entry, not two.
        row("manual line break", {QStringLiteral("a") + QChar(11) + "b"}, {"a\nb"});
        // Both surrogates are unpaired here: "b" follows the high one and precedes the low one.
        // The next row has a proper pair, which must not be split or dropped.
        row("invalid characters dropped",
            {QStringLiteral("a") + QChar(1) + QChar(12) + QChar(0xFFFE) + QChar(0xFFFF) +
             QChar(0xD800) + "b" + QChar(0xDC00)},
            {"ab"});
        row("surrogate pair kept", {QString::fromUtf8("x😀y")}, {QString::fromUtf8("x😀y")});
        row("empty pieces", {"", "\r\n", ""}, {"", ""});
    }

    void lineEnds() {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, paragraphs);
        pugi::xml_document doc;
        QCOMPARE(written(pieces, doc), QStringList{"old"} + paragraphs);
    }

    // Generated text lies after the body's content and before its final section settings,
    // and blanks at either end survive a save and a parse.
    void placementAndBlanks() {
        pugi::xml_document doc;
        written({" A. \r\n"}, doc);
        const pugi::xml_node body = doc.document_element().child("w:body");
        QCOMPARE(QString(body.last_child().name()), QStringLiteral("w:sectPr"));
        std::ostringstream saved;
        // Raw format adds no indentation, so the saved text holds just the blanks the writer put
        // there.
        doc.save(saved, "", pugi::format_raw);
        pugi::xml_document back;
        QVERIFY(back.load_string(saved.str().c_str(),
                                 pugi::parse_default | pugi::parse_ws_pcdata_single));
        QCOMPARE(test::BodyTexts(back.document_element().child("w:body")),
                 (QStringList{"old", " A. ", ""}));
        // The parser keeps these blanks with or without the attribute, so the comparison above
        // cannot show that it is missing. Word processors need it to keep blanks at the ends of a
        // w:t.
        QVERIFY(saved.str().find("xml:space=\"preserve\"> A. </w:t>") != std::string::npos);
    }

    // A document that names its main namespace otherwise gets elements of that prefix.
    void otherPrefix() {
        pugi::xml_document doc;
        // NodeText matches names beginning with "w:" literally, so this test compares the saved
        // XML instead of reading texts back.
        doc.load_string("<x:document xmlns:x=\"w\"><x:body><x:sectPr/></x:body></x:document>");
        BodyWriter writer(doc.document_element().child("x:body"));
        writer.append(QStringLiteral("a\tb"));
        std::ostringstream saved;
        doc.save(saved, "", pugi::format_raw | pugi::format_no_declaration);
        QCOMPARE(QString::fromStdString(saved.str()),
                 QStringLiteral("<x:document xmlns:x=\"w\"><x:body><x:p><x:r><x:t>a</x:t><x:tab/>"
                                "<x:t>b</x:t></x:r></x:p><x:sectPr/></x:body></x:document>"));
    }

    void xmlInvalid_data() {
        QTest::addColumn<uint>("code");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("NUL") << 0u << true;
        QTest::newRow("tab") << 9u << false;
        QTest::newRow("vertical tab") << 11u << true;
        QTest::newRow("unit separator") << 0x1Fu << true;
        QTest::newRow("space") << 0x20u << false;
        // A surrogate is invalid as a code point of its own, while the astral row passes a whole
        // code point above 0xFFFF, which is valid.
        QTest::newRow("lone surrogate") << 0xDABCu << true;
        QTest::newRow("private use") << 0xE000u << false;
        QTest::newRow("FFFE") << 0xFFFEu << true;
        QTest::newRow("astral") << 0x1F600u << false;
    }
    void xmlInvalid() {
        QFETCH(uint, code);
        QFETCH(bool, invalid);
        QCOMPARE(isXmlInvalid(char32_t(code)), invalid);
    }
};

QTEST_GUILESS_MAIN(TestBodyWriter)
#include "tst_bodywriter.moc"
