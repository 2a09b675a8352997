/*
 * Checks Word papers in which the documents named by the questions have been merged into the
 * generated text. A typical test puts documents into a ReportFixture's doc folder, adds rows that
 * name them, runs the report and then examines the output either as paragraph texts or as a
 * package with parts and relationships. The helpers at the top build input packages, walk the XML
 * and read ZIP headers directly. Other tests cover the template, the compression of parts, a
 * conversion by LibreOffice and the command line program. The test class has no data members, so
 * the tests can run in any order.
 */
#include "docxtext.h"
#include "reportfixture.h"

#include "compose/demobank.h"
#include "core/databasefile.h"
#include "core/questiontypes.h"
#include "ooxml/docxdocument.h"
#include "ooxml/docxpackage.h"
#include "report/paperreading.h"
#include "support/resultvalue.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("设计考试");

// Counts elements of a local name anywhere below the node.
int countElements(const pugi::xml_node& node, const char* name) {
    // The starting node itself is not counted, only what lies below it. Names are compared with
    // their prefix, so the caller passes "w:p" and not "p", and a document that binds another
    // prefix to the same namespace yields 0.
    int n = 0;
    // The recursion also enters elements that match, so a match nested in another match counts as
    // well: a w:p inside a text box inside a w:p gives 2.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        n += (std::strcmp(c.name(), name) == 0) + countElements(c, name);
    return n;
}

// Appends to the list in document order, a node's own attributes before those of its children.
// partsCarried() depends on this order when it compares the first, second and third picture. The
// list is not cleared, so several calls can gather different attributes into one list.
void collectAttributes(const pugi::xml_node& node, const char* name, QStringList& values) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(a.name(), name) == 0)
            values << QString::fromUtf8(a.value());
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        collectAttributes(c, name, values);
}

// The demo document with its picture stored as word/media/image1.png.
QByteArray withMediaNamedImage1(const QString& demo) {
    // Used to give two different documents a picture part of the same name, so that merging them
    // has a name clash to resolve. The demo should hold one picture: a second media part would be
    // written to the same target name and replace the first.
    const DocxPackage src = DocxPackage::fromFile(ReportFixture::programDir() + "/doc/" + demo);
    DocxPackage out;
    for (const std::string& name : src.partNames()) {
        std::string bytes = src.part(name);
        std::string target = name;
        if (name.rfind("word/media/", 0) == 0)
            target = "word/media/image1.png";
        // The relationship must follow the renamed part, or the picture's id would lead to a part
        // that no longer exists. The text from "media/" up to the closing quote is replaced, so
        // Target="media/pic.png" becomes Target="media/image1.png". Only the first such target is
        // changed.
        if (name == "word/_rels/document.xml.rels") {
            const size_t at = bytes.find("media/");
            const size_t end = bytes.find('"', at);
            bytes.replace(at, end - at, "media/image1.png");
        }
        out.setPart(target, bytes);
    }
    return out.toBytes();
}

// Opening with WriteOnly truncates a file that is already there, which ownTemplate() needs to
// overwrite the template. The file closes when the function returns, so the report run can read it
// afterwards. A short write counts as failure, as a failed opening does.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The two header fields that partsCompressed() checks. A name that is not in the map gives a
// default entry with method 0, which looks like a stored part, so the number of entries has to be
// checked first.
struct ZipEntry {
    quint16 flags = 0;
    quint16 method = 0;
};

// Reads an unsigned number of up to four bytes, lowest byte first. The caller must keep at + size
// within the array.
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size) {
    quint32 value = 0;
    // Starts at the highest byte and shifts it up as lower ones follow: the bytes 34 12 (hex) give
    // 0x12 first and then 0x1234. The cast to quint8 keeps a byte above 0x7F from being
    // sign-extended and overwriting the higher bits.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

// The general-purpose flags and method of each entry, read from the central directory
// (an archive without comment: its end record is its last 22 bytes).
QMap<QString, ZipEntry> centralDirectory(const QByteArray& zip) {
    QMap<QString, ZipEntry> entries;
    // With an archive of 1000 bytes the end record starts at 978; the number of entries is read at
    // 988 and the start of the central directory at 994. An archive comment would move the record
    // forward and make both values wrong.
    const qsizetype end = zip.size() - 22;
    qsizetype at = littleEndian(zip, end + 16, 4);
    for (quint32 n = littleEndian(zip, end + 10, 2); n > 0; --n) {
        const qsizetype nameSize = littleEndian(zip, at + 28, 2);
        entries[QString::fromUtf8(zip.mid(at + 46, nameSize))] = {
            quint16(littleEndian(zip, at + 8, 2)), quint16(littleEndian(zip, at + 10, 2))};
        // An entry is 46 fixed bytes followed by the name, the extra field and the comment, whose
        // lengths differ from entry to entry. For word/document.xml without extra field or comment
        // the step is 46 + 17 = 63 bytes. Leaving out one of the lengths would make the next entry
        // be read from the wrong place.
        at += 46 + nameSize + littleEndian(zip, at + 30, 2) + littleEndian(zip, at + 32, 2);
    }
    return entries;
}

} // namespace

// Qt Test runs a function once per row of the function with the same name and _data, so the
// ReportFixture created in its body is new for each row and nothing carries over from the row
// before.
class TestDocxMerge : public QObject {
    Q_OBJECT

private slots:
    // A question's document follows its question text (and answer): five empty lines follow
    // a design question's, the options a 多选题's, one empty line a 判断题's.
    void insertedAfterQuestion_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QStringList>("section");
        // What the tree document looks like after insertedAfterQuestion() has marked it: a
        // paragraph with only a picture, one with text and an equation, one with only an equation.
        // The two spaces after 提示: are intended, since the paragraph's text ends in a space and
        // the mark adds another.
        const QStringList document{"[picture]", "提示:  [equation]", "[equation]"};
        const QStringList after = document + QStringList{"", "", "", "", ""};
        QTest::newRow("paper") << kDesign << false
                               << QStringList{"四.设计题(共1小题每题9分, 小计9分)", "1. Q"} + after;
        QTest::newRow("answers") << kDesign << true
                                 << QStringList{"四.设计题(共1小题每题9分, 小计9分)", "1. Q",
                                                Stars(), "     答案  A", Stars()} +
                                        after;
        QTest::newRow("多选题") << kMultiChoice << false
                                << QStringList{"六.多项选择题(共1小题每题9分, 小计9分)", "1. Q"} +
                                       document + QStringList{" A. a\t B. b", ""};
        QTest::newRow("判断题") << kTrueFalse << false
                                << QStringList{"六.判断题(共1小题每题9分, 小计9分)",
                                               "1. Q（　　）"} +
                                       document + QStringList{""};
    }
    void insertedAfterQuestion() {
        QFETCH(QString, type);
        QFETCH(bool, answers);
        QFETCH(QStringList, section);
        ReportFixture f;
        f.copyDemoDocument("二叉树结点数.docx", "tree.docx");
        QVariantMap question{{"题目", "Q"}, {"答案", "A"}, {"题目文档名", "tree.docx"}};
        // The options must be present for the line " A. a\t B. b" that the 多选题 row expects after
        // the document; the other types get only question and answer.
        if (type == kMultiChoice)
            question.insert({{"A", "a"}, {"B", "b"}});
        // The 9 points reappear in the expected headings: one question of 9 points gives a
        // subtotal of 9.
        f.addRow(kPaper, type, f.addQuestion(type, question), 9);
        QCOMPARE(f.run(kPaper, answers ? 1 : 0), Ran::Written);

        pugi::xml_document doc;
        ParseDocument(doc, f.output());
        // Mark the paragraphs that hold a picture or an equation.
        QStringList texts;
        // These plain texts show neither pictures nor equations, so the loop below walks the same
        // body again and adds a mark to the text of the paragraph that holds one.
        const QStringList plain = BodyTexts(doc.document_element().child("w:body"));
        int i = 0;
        for (pugi::xml_node b = doc.document_element().child("w:body").first_child(); b;
             b = b.next_sibling()) {
            if (std::strcmp(b.name(), "w:p") != 0)
                continue;
            // The index moves on only at a w:p element, so the list must hold one text per
            // paragraph in the same order. Other children of the body, such as the closing
            // w:sectPr, are skipped before this line.
            QString t = plain.at(i++);
            if (countElements(b, "w:drawing"))
                t = (t + " [picture]").trimmed();
            if (countElements(b, "m:oMath"))
                t = (t + " [equation]").trimmed();
            texts << t;
        }
        // One list for each of seven sections, in the order of sectionTypes(). Only the section
        // under test is filled; a design question goes to index 3, the fourth list, as written out
        // in notInserted(). A type that sectionTypes() does not hold would give index -1 and break
        // the access.
        QList<QStringList> expected{{}, {}, {}, {}, {}, {}, {}};
        expected[sectionTypes().indexOf(type)] = section;
        QCOMPARE(texts, ExpectedDocument(kPaper, expected));
    }

    // An answer with a document of its own (答案文档名) shows it after the answer, the
    // question's document staying with the question; without one, the question's document
    // is shown once. Marks: Q the question, A its answer, q and a their documents.
    void answerDocument_data() {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("marks");
        QTest::newRow("classic paper") << false << int(ReportMode::Paper) << true << "Qq";
        QTest::newRow("classic answers") << false << int(ReportMode::Answers) << true << "QqAa";
        // Without a document for the answer, the question's document moves behind the answer: Q,
        // A, q. With one it stays between question and answer, as in the row above: Q, q, A, a.
        QTest::newRow("classic answers, none")
            << false << int(ReportMode::Answers) << false << "QAq";
        QTest::newRow("standard paper") << true << int(ReportMode::Paper) << true << "Qq";
        // The standard answers leave out the question and its document, so neither Q nor q may
        // appear. The teacher's paper below shows both parts in full.
        QTest::newRow("standard answers") << true << int(ReportMode::Answers) << true << "Aa";
        QTest::newRow("standard answers, none")
            << true << int(ReportMode::Answers) << false << "Aq";
        QTest::newRow("教师用卷") << true << int(ReportMode::Teacher) << true << "QqAa";
    }
    void answerDocument() {
        QFETCH(bool, standard);
        QFETCH(int, mode);
        QFETCH(bool, own);
        QFETCH(QString, marks);
        ReportFixture f;
        // Rows with standard set to false leave the layout of the hooks untouched and expect the
        // classic order.
        if (standard) {
            f.hooks.layout = PaperLayout();
            f.hooks.layout->style = PaperStyle::Standard;
        }
        f.copyDemoDocument("二叉树结点数.docx", "q.docx");
        f.copyDemoDocument("单链表逆置.docx", "a.docx");
        f.addRow(kPaper, kDesign,
                 f.addQuestion(kDesign, {{"题目", "甲题"},
                                         {"答案", "乙答"},
                                         {"题目文档名", "q.docx"},
                                         {"答案文档名", own ? "a.docx" : ""}}),
                 9);
        QVERIFY(MakeWordReport(f.db(), kPaper, ReportMode(mode), f.hooks));
        QString found;
        for (const QString& text : BodyTexts(f.output())) {
            // Each piece of text occurs in one source only: 甲题 in the question, 乙答 in the answer,
            // 提示 in q.docx and 单链表示意图 in a.docx. The marks are added in paragraph order, so the
            // string records the order and also any repetition: a document inserted twice would
            // show as a doubled letter.
            const std::pair<const char*, QChar> kinds[] = {
                {"甲题", 'Q'}, {"乙答", 'A'}, {"提示", 'q'}, {"单链表示意图", 'a'}};
            for (const auto& [piece, mark] : kinds)
                if (text.contains(QString::fromUtf8(piece)))
                    found += mark;
        }
        QCOMPARE(found, marks);
    }

    // The picture travels with its relationship and media part; the equation as OMML;
    // section settings and headers of the inserted file stay behind.
    void partsCarried() {
        ReportFixture f;
        f.copyDemoDocument("二叉树结点数.docx");
        writeFile(f.docFolder() + "a.docx", withMediaNamedImage1("二叉树结点数.docx"));
        writeFile(f.docFolder() + "b.docx", withMediaNamedImage1("单链表逆置.docx"));
        // Two documents with equal part names but different pictures test the renaming, and the
        // repeated a.docx tests the reuse. The checks below count on this order a, b, a.
        for (const char* name : {"a.docx", "b.docx", "a.docx"})
            f.addRow(kPaper, kCalculation,
                     f.addQuestion(kCalculation, {{"题目", "C"}, {"公式文档名", name}}), 1);
        QCOMPARE(f.run(kPaper, QString()), Ran::Written);

        const DocxPackage out = DocxPackage::fromBytes(f.output(), "out");
        pugi::xml_document doc;
        ParseDocument(doc, f.output());
        const pugi::xml_node body = doc.document_element().child("w:body");
        QCOMPARE(countElements(body, "w:drawing"), 3);
        QCOMPARE(countElements(body, "w:sectPr"), 1); // the template's own only
        QCOMPARE(countElements(doc, "w:headerReference"), 1);
        QVERIFY(countElements(body, "m:oMath") >= 2);

        // Each picture points to a relationship that names an existing part; the two
        // image1.png became two parts, the repeated document reuses its part.
        pugi::xml_document rels;
        // Maps relationship ids to targets. The targets are relative to the word folder, so
        // "word/" is put in front when the part is looked up.
        docx::parsePart(rels, out.part("word/_rels/document.xml.rels"), "rels");
        QMap<QString, QString> targets;
        for (pugi::xml_node r : rels.document_element().children())
            targets[r.attribute("Id").value()] = r.attribute("Target").value();
        QStringList embeds;
        collectAttributes(body, "r:embed", embeds);
        QCOMPARE(embeds.size(), 3);
        // Pictures 0 and 2 both come from a.docx and must share one relationship. Picture 1 comes
        // from b.docx and needs its own, or it would show the picture of a.docx.
        QCOMPARE(embeds[0], embeds[2]);
        QVERIFY(embeds[0] != embeds[1]);
        QSet<QString> media;
        for (const QString& id : embeds) {
            QVERIFY2(targets.contains(id), qPrintable(id));
            QVERIFY(out.contains("word/" + targets[id].toStdString()));
            // The set holds the content of the parts, not their names. Had one image1.png replaced
            // the other, both ids could still lead to existing parts, but the set would hold one
            // entry instead of two.
            media.insert(QString::fromStdString(out.part("word/" + targets[id].toStdString()))
                             .toLatin1()
                             .toHex());
        }
        QCOMPARE(media.size(), 2); // tree and list pictures, both kept
        // Drawing ids stay unique.
        std::set<std::string> seen;
        // A std::function lets the lambda call itself. QVERIFY returns only from the current call
        // of the lambda, so after a duplicate id the walk goes on elsewhere, but the test is
        // already recorded as failed.
        std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
            if (std::strcmp(n.name(), "wp:docPr") == 0)
                QVERIFY(seen.insert(n.attribute("id").value()).second);
            for (pugi::xml_node c : n.children())
                walk(c);
        };
        walk(body);
        // Three ids for three drawings, although two drawings come from the same document: the
        // repeated insertion must get a new id even though it shares its picture part.
        QCOMPARE(int(seen.size()), 3);
        QVERIFY(out.part("[Content_Types].xml").find("Extension=\"png\"") != std::string::npos);
    }

    // Text parts are deflated at the normal level (flag bits 1-2 clear: level 6, not the
    // slower maximum); pictures are stored as they are.
    void partsCompressed() {
        // The package is built in memory with just the two kinds of part that matter. 4096 equal
        // characters leave no doubt that compressing the text pays off.
        DocxPackage package;
        package.setPart("word/document.xml", std::string(4096, 'x'));
        package.setPart("word/media/image1.png", std::string(64, 'p'));
        const QMap<QString, ZipEntry> entries = centralDirectory(package.toBytes());
        QCOMPARE(entries.size(), 2);
        const ZipEntry text = entries.value("word/document.xml");
        QCOMPARE(text.method, quint16(8));
        // The mask 6 is binary 110 and selects bits 1 and 2. The other bits may be set without
        // failing the test, for instance the one that marks UTF-8 names. Method 8 above is
        // deflate, method 0 below is stored.
        QCOMPARE(text.flags & 6, 0);
        QCOMPARE(entries.value("word/media/image1.png").method, quint16(0));
    }

    // What only makes sense in its own file stays behind: list numbering, notes, comments,
    // bookmarks, paragraph ids, paragraph section breaks. A link keeps its external target;
    // a relationship id that names nothing is dropped.
    void foreignMarkupDropped() {
        ReportFixture f;
        const DocxPackage demo =
            DocxPackage::fromFile(ReportFixture::programDir() + "/doc/数组地址计算.docx");
        // Starts from a complete demo package and then replaces only the document and its
        // relationships, so the input remains a full Word package around the hand-written body.
        DocxPackage p;
        for (const std::string& name : demo.partNames())
            p.setPart(name, demo.part(name));
        // The relationships namespace is bound to the prefix rel instead of the usual r, so a
        // merge that looks only for r:id and r:embed would miss these attributes. x15 is a
        // namespace of the document's own. The id rIdNone has no entry in the relationships set
        // below.
        p.setPart("word/document.xml",
                  R"(<?xml version="1.0" encoding="UTF-8"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" xmlns:x15="urn:example:own"><w:body>
<w:p w14:paraId="1A2B3C4D"><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="7"/></w:numPr><w:sectPr/></w:pPr><w:bookmarkStart w:id="0" w:name="b"/><w:r><w:t>正文</w:t></w:r><w:r><w:footnoteReference w:id="2"/></w:r><w:commentRangeStart w:id="1"/><w:hyperlink rel:id="rIdLink"><w:r><w:t>链接</w:t></w:r></w:hyperlink><w:r x15:own="1"><w:t>尾</w:t></w:r><w:r><w:drawing><w:x rel:embed="rIdNone"/></w:drawing></w:r><w:bookmarkEnd w:id="0"/></w:p>
<w:sectPr><w:headerReference w:type="default" rel:id="rIdHeader"/></w:sectPr></w:body></w:document>)");
        p.setPart("word/_rels/document.xml.rels",
                  R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdLink" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/a" TargetMode="External"/><Relationship Id="rIdHeader" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header9.xml"/></Relationships>)");
        QVERIFY(writeFile(f.docFolder() + "marked.docx", p.toBytes()));
        f.addRow(kPaper, kDesign,
                 f.addQuestion(kDesign, {{"题目", "Q"}, {"题目文档名", "marked.docx"}}), 1);
        QCOMPARE(f.run(kPaper, QString()), Ran::Written);

        pugi::xml_document doc;
        ParseDocument(doc, f.output());
        const pugi::xml_node body = doc.document_element().child("w:body");
        for (const char* gone : {"w:numPr", "w:footnoteReference", "w:commentRangeStart",
                                 "w:bookmarkStart", "w:bookmarkEnd"})
            QVERIFY2(countElements(body, gone) == 0, gone);
        QCOMPARE(countElements(body, "w:sectPr"), 1); // the template's own
        QStringList ids;
        // Both calls fill the same list, so one check covers the paragraph ids and the picture
        // reference that names nothing.
        collectAttributes(body, "w14:paraId", ids);
        collectAttributes(body, "rel:embed", ids);
        QVERIFY(ids.isEmpty());
        // The inserted text may continue the question's paragraph or stand in one of its own. In
        // both cases the three runs must join without a gap where the note, the comment and the
        // bookmarks were removed.
        QVERIFY(BodyTexts(body).contains("1. Q正文链接尾") ||
                BodyTexts(body).contains("正文链接尾"));

        // The link's relationship is carried with its external target; the prefixes the
        // output does not declare are declared on the inserted paragraph.
        QStringList links;
        collectAttributes(body, "rel:id", links);
        QCOMPARE(links.size(), 1);
        const DocxPackage out = DocxPackage::fromBytes(f.output(), "out");
        const std::string rels = out.part("word/_rels/document.xml.rels");
        // The new id is taken from the document, since the merge may assign another one than
        // rIdLink. The rest is compared as text, so the order of the attributes matters too.
        const std::string link = "Id=\"" + links[0].toStdString() +
                                 "\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                 "2006/relationships/hyperlink\" Target=\"https://example.org/a\" "
                                 "TargetMode=\"External\"";
        QVERIFY2(rels.find(link) != std::string::npos, rels.c_str());
        // The header's relationship belongs to the section settings that were left behind, so it
        // must not be carried along.
        QVERIFY(rels.find("header9") == std::string::npos);
        const std::string xml = out.part("word/document.xml");
        // Without these declarations the prefixes on the inserted runs and link would be unbound
        // and the output would not be well-formed for a namespace-aware reader.
        QVERIFY(xml.find("xmlns:x15=\"urn:example:own\"") != std::string::npos);
        QVERIFY(xml.find("xmlns:rel=") != std::string::npos);
    }

    // Names that are no bare file name are never looked up outside doc/; missing, hidden
    // and unreadable files insert nothing. Each is named, with why, once the document is written.
    void notInserted_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why"); // empty: nothing to tell
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("parent folder") << "../outside.docx"
                                       << "不是 doc 文件夹中的文件名";
        QTest::newRow("sub folder") << "sub/inside.docx"
                                    << "不是 doc 文件夹中的文件名";
        QTest::newRow("backslash") << "sub\\inside.docx"
                                   << "不是 doc 文件夹中的文件名";
        QTest::newRow("absolute") << "/tmp/outside.docx"
                                  << "不是 doc 文件夹中的文件名";
        QTest::newRow("dot dot") << ".."
                                 << "不是 doc 文件夹中的文件名";
        QTest::newRow("missing") << "nowhere.docx"
                                 << "doc 文件夹中没有这个文件";
        QTest::newRow("hidden") << ".hidden.docx"
                                << "名称以点开头";
        QTest::newRow("a folder") << "folder.docx"
                                  << "不是文件";
        QTest::newRow("unreadable") << "locked.docx"
                                    << "无法读取";
    }
    void notInserted() {
        QFETCH(QString, name);
        QFETCH(QString, why);
        // The same files and folders are set up for each row; only the name in the question
        // changes. A name that gets past the check would therefore find a readable document and
        // its text would show up in the output.
        ReportFixture f;
        // Readable documents at every place a careless lookup could reach.
        f.copyDemoDocument("二叉树结点数.docx", ".hidden.docx");
        QDir().mkpath(f.docFolder() + "sub");
        QDir().mkpath(f.docFolder() + "folder.docx");
        f.copyDemoDocument("二叉树结点数.docx", "sub/inside.docx");
        QFile::copy(ReportFixture::programDir() + "/doc/二叉树结点数.docx",
                    f.env.folder() + "outside.docx");
        f.copyDemoDocument("二叉树结点数.docx", "locked.docx");
        QFile locked(f.docFolder() + "locked.docx");
        QVERIFY(locked.setPermissions({}));
        // Removing the permissions does not stop root from reading, so the row cannot be tested
        // there. The other rows do not depend on this file and run regardless.
        if (name == "locked.docx" && locked.open(QIODevice::ReadOnly))
            QSKIP("running as root: no file is unreadable");
        f.addRow(kPaper, kDesign, f.addQuestion(kDesign, {{"题目", "Q"}, {"题目文档名", name}}), 1);
        QCOMPARE(f.run(kPaper, QString()), Ran::Written);
        if (why.isEmpty()) {
            // An empty name means that the question has no document, so no message may appear. A
            // name that was given but not used must be reported.
            QVERIFY(f.env.messages().boxes.isEmpty());
        } else {
            QCOMPARE(f.env.messages().boxes.size(), 1);
            const QString told = f.env.messages().boxes[0].prompt;
            // For the missing file the message has to contain "nowhere.docx(doc 文件夹中没有这个文件". The
            // closing bracket is not part of the check, so more detail may follow the reason.
            QVERIFY2(told.contains("缺少下列 1 个题目文档") && told.contains(name + "(" + why),
                     qPrintable(told));
        }
        // The question is written with its five empty lines as if no document had been named. The
        // demo's 提示 paragraph would appear between them if it had been inserted.
        QCOMPARE(
            f.texts(),
            ExpectedDocument(
                kPaper,
                {{}, {}, {}, {"四.设计题(共1小题每题1分, 小计1分)", "1. Q", "", "", "", "", ""}}));
    }

    // A user's own template is used as it is: its body first, the generated text after it,
    // its section settings last.
    void ownTemplate() {
        ReportFixture f;
        DocxPackage t = DocxPackage::fromFile(f.templatePath());
        std::string xml = t.part("word/document.xml");
        // 8 is the length of "<w:body>". The tag is written again with a paragraph and a table
        // behind it, so the existing content of the template follows them.
        xml.replace(xml.find("<w:body>"), 8,
                    "<w:body><w:p><w:r><w:t>某某中学</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p/>"
                    "</w:tc></w:tr></w:tbl>");
        t.setPart("word/document.xml", xml);
        QVERIFY(writeFile(f.templatePath(), t.toBytes()));
        QCOMPARE(f.run(kPaper, QString()), Ran::Written);
        QCOMPARE(f.texts(), QStringList({"某某中学", "[table]"}) + ExpectedDocument(kPaper, {}));
        pugi::xml_document doc;
        ParseDocument(doc, f.output());
        // WordprocessingML wants the final section settings as the last child of the body, so
        // generated paragraphs have to go in before them and not simply at the end.
        QCOMPARE(QString(doc.document_element().child("w:body").last_child().name()),
                 QStringLiteral("w:sectPr"));
    }

    // The template: A4, 宋体 marked Simplified Chinese, a header with the short title.
    void defaultTemplate() {
        // 11906 by 16838 are twentieths of a point: 210 mm / 25.4 * 1440 is about 11906, and 297
        // mm gives about 16838. The check compares text, so the width must directly precede the
        // height.
        const DocxPackage t = DocxPackage::fromFile(ReportFixture::programDir() + "/试卷模板.docx");
        QVERIFY(t.part("word/document.xml").find("w:w=\"11906\" w:h=\"16838\"") !=
                std::string::npos);
        QVERIFY(t.part("word/styles.xml").find("w:eastAsia=\"宋体\"") != std::string::npos);
        QVERIFY(t.part("word/styles.xml").find("w:eastAsia=\"zh-CN\"") != std::string::npos);
        // The brackets make the match cover the whole text of an element, so a longer title that
        // merely contains the word does not pass.
        QVERIFY(t.part("word/header1.xml").find(">juanzi<") != std::string::npos);
    }

    // The demo bank's kind of paper opens in a real word processor: the PDF holds the
    // question, the equations' text, the answer frame, both pictures and Chinese text in
    // an embedded CJK font. The second question document was written by LibreOffice
    // itself (many namespaces, its own styles, fonts and settings parts).
    void opensInLibreOffice() {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        const QString pdffonts = QStandardPaths::findExecutable("pdffonts");
        const QString pdfimages = QStandardPaths::findExecutable("pdfimages");
        if (soffice.isEmpty() || pdftotext.isEmpty() || pdffonts.isEmpty() || pdfimages.isEmpty())
            QSKIP("LibreOffice (soffice) or poppler-utils are not installed");
        QTemporaryDir out;
        // Returns standard output followed by standard error, which serves both as the result and
        // as the log shown on failure. The exit code is not looked at, so callers check for the
        // expected file or text. The wait ends after 180000 ms, three minutes.
        auto tool = [&](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            p.waitForFinished(180000);
            return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        };
        // A profile inside the temporary folder keeps the user's settings out of the test and
        // stops the call from being handed to a LibreOffice that is already running. The result
        // takes the base name of the input file and the extension of the format.
        auto office = [&](const QString& format, const QString& file, const QString& dir) {
            return tool(soffice, {"-env:UserInstallation=" +
                                      QUrl::fromLocalFile(out.filePath("profile")).toString(),
                                  "--headless", "--convert-to", format, "--outdir", dir, file});
        };

        ReportFixture f;
        f.copyDemoDocument("二叉树结点数.docx");
        // Converting from docx to docx makes LibreOffice write the file anew, which yields the
        // second question document.
        const QString saved = office("docx", ReportFixture::programDir() + "/doc/单链表逆置.docx",
                                     out.filePath("saved"));
        QVERIFY2(QFile::copy(out.filePath("saved/单链表逆置.docx"), f.docFolder() + "lo.docx"),
                 qPrintable(saved));
        f.addRow(kPaper, kCalculation,
                 f.addQuestion(kCalculation, {{"题目", "求二叉树的结点总数"},
                                              {"答案", "四十九"},
                                              {"公式文档名", "二叉树结点数.docx"}}),
                 10);
        f.addRow(kPaper, kCalculation,
                 f.addQuestion(kCalculation, {{"题目", "链表"}, {"公式文档名", "lo.docx"}}), 10);
        QCOMPARE(f.run(kPaper, 1), Ran::Written);

        const QString log = office("pdf", f.tempPath(), out.path());
        const QString pdf = out.filePath("temp.pdf");
        QVERIFY2(QFileInfo::exists(pdf), qPrintable(log));
        const QString content = tool(pdftotext, {pdf, "-"});
        // pdftotext may put spaces between characters, so they are removed and the needles below
        // are written without any. Line breaks stay, so a needle must lie within one line of the
        // PDF.
        const QString squeezed = QString(content).remove(' ');
        for (const QString& needle :
             {QStringLiteral("求二叉树的结点总数"), QStringLiteral("答案四十九"), Stars(),
              QStringLiteral("提示"), QStringLiteral("单链表示意图"),
              QStringLiteral("一、计算题(共2小题每题10分,小计20分)")})
            QVERIFY2(squeezed.contains(needle), qPrintable(needle + "\n" + content));
        // Equations are drawn by LibreOffice's formula module.
        if (QFileInfo::exists("/usr/lib/libreoffice/program/libsmlo.so")) {
            // An equation can be spread over several lines of the extracted text. simplified()
            // turns the line breaks into spaces, which are then removed: "n = n0" and "+ n1" on
            // two lines become "n=n0+n1".
            const QString flat = content.simplified().remove(' ');
            QVERIFY2(flat.contains("n=n0+n1+n2"), qPrintable(content));
            QVERIFY2(flat.contains("S(n)=O(1)"), qPrintable(content));
        } else {
            qWarning("LibreOffice Math is not installed: the equations' text is not checked");
        }
        // pdfimages lists two header lines, then one line per picture.
        QCOMPARE(tool(pdfimages, {"-list", pdf}).trimmed().split('\n').size(), 2 + 2);
        // Looks for CJK in the font list, so the check needs an installed Chinese font whose name
        // contains these letters.
        QVERIFY(tool(pdffonts, {pdf}).contains("CJK"));
    }

    // Runs the built program as a separate process and checks its three exit codes: 0 for a
    // written document, 1 for a paper that does not exist, 2 for an incomplete call.
    void commandLine() {
        QTemporaryDir dir;
        const QString cli = ReportFixture::programDir() + "/juanzi-cli";
        const QString dbPath = newBankLocation(dir.path());
        {
            // The block ends the life of the database handle before the program opens the same
            // bank from its own process.
            auto db = valueOf(createBank(dbPath));
            QVERIFY(db);
            addDemoBank(*db);
        }
        // Passing an err pointer hands back the standard error text; without it only the exit code
        // is returned. Up to 60000 ms, one minute, are allowed per call.
        auto run = [&](const QStringList& args, QByteArray* err = nullptr) {
            QProcess p;
            p.start(cli, args);
            p.waitForFinished(60000);
            if (err)
                *err = p.readAllStandardError();
            return p.exitCode();
        };
        QProcess help;
        help.start(cli, {"--help"});
        help.waitForFinished();
        QVERIFY(help.readAllStandardOutput().contains(
            "make-doc --db LOCATION --paper NAME [--answers|--teacher] [--out FILE]"));

        const QString out = dir.filePath("答案.docx");
        // The layout is named explicitly because the headings compared below are written in the
        // classic form, for example 10 questions of 2 points with a subtotal of 20.
        QCOMPARE(run({"make-doc", "--db", dbPath, "--paper", "数据结构期中考试", "--answers",
                      "--layout", "classic", "--out", out}),
                 0);
        const QStringList texts = BodyTexts(ReadFile(out));
        QVERIFY(texts.contains("一、单选题( 共10小题每题2分, 小计20分 )"));
        QVERIFY(texts.contains("四、设计题(共1小题每题15分, 小计15分)"));
        QVERIFY(texts.contains("     答案  B"));
        QVERIFY(texts.contains("单链表示意图(带头结点):")); // the demo's design document

        QByteArray err;
        // The message must repeat the name of the paper, so that the user can tell which argument
        // was wrong.
        QCOMPARE(run({"make-doc", "--db", dbPath, "--paper", "无此试卷", "--out", out}, &err), 1);
        QVERIFY(QString::fromUtf8(err).contains("无此试卷"));
        // The location is given but --paper is missing. Leaving out --out is allowed, as the
        // brackets in the help text show.
        QCOMPARE(run({"make-doc", "--db", dbPath}), 2);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestDocxMerge)
#include "tst_docxmerge.moc"
