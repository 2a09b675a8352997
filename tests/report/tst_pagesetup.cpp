// The standard paper's page: size, columns, 密封线, footer page fields, and the
// placeholders of a user's template.
#include "docxtext.h"
#include "reportfixture.h"

#include "ooxml/docxdocument.h"
#include "report/pagesetup.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// Written without blanks because page() looks for it in the output of pageText(), which has its
// whitespace removed.
const QString kSeal = QStringLiteral("密封线内不要答题");

// The tests below count on two things in this template: a header referred to as rId3, and a
// word/header1.xml whose text is juanzi.
QByteArray templateBytes() {
    return ReadFile(ReportFixture::programDir() + QStringLiteral("/试卷模板.docx"));
}

// A document over the built template with `paragraphs` numbered lines of body text.
QByteArray pagedDocument(PageSize page, SealPages seal, int paragraphs) {
    ReadBudget budget;
    DocxDocument document(DocxPackage::fromBytes(templateBytes(), "template", budget), "template",
                          budget);
    // The text goes in before applyStandardPage() because a first-page seal is anchored in the
    // first paragraph of the body, as anyTemplateSection() checks.
    for (int i = 1; i <= paragraphs; ++i)
        document.body().append(QStringLiteral("第%1段：正文的一行文字，用来把页面填满。\n").arg(i));
    applyStandardPage(document, page, seal);
    return document.finish();
}

// Runs a program to its end, waiting three minutes at most, and returns what it wrote to standard
// output. A program that cannot be started gives an empty string, so callers judge success by the
// text or the files they get.
QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(180000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of page `page` of `pdf`, without blanks or line ends.
QString pageText(const QString& pdf, int page) {
    // The same number for -f and -l limits pdftotext to one page, and the closing "-" sends the
    // text to standard output, where tool() reads it.
    const QString n = QString::number(page);
    // Spacing and line breaks depend on the layout, above all in the upright seal text. Without
    // them "第 1 页 共 2 页" becomes "第1页共2页", and a plain contains() is enough for the caller.
    return tool(QStringLiteral("pdftotext"), {"-f", n, "-l", n, pdf, "-"})
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

struct PageCase {
    const char* name;
    PageSize page;
    SealPages seal;
    int paragraphs; // enough for two pages at least
};

// An A3 sheet has twice the area of an A4 one and is set in two columns, hence 180 paragraphs
// instead of 90. With a single page, First and All could not be told apart, so page() insists on
// two.
const PageCase kPageCases[] = {
    {"a4-first", PageSize::A4, SealPages::First, 90},
    {"a4-all", PageSize::A4, SealPages::All, 90},
    {"a4-none", PageSize::A4, SealPages::None, 90},
    {"a3-all", PageSize::A3, SealPages::All, 180},
    {"a3-first", PageSize::A3, SealPages::First, 180},
};

// Where the words of page `page` of `pdf` are printed, in points from the top left corner;
// the first place of a word printed more than once.
QMap<QString, QRectF> wordBoxes(const QString& pdf, int page) {
    const QString n = QString::number(page);
    // Captures 1 to 4 are the edges of the box and 5 is the word. A line with xMin 10, yMin 20,
    // xMax 30 and yMax 40 gives a rectangle from (10, 20) to (30, 40), with y growing down the
    // page.
    static const QRegularExpression word(
        QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QMap<QString, QRectF> boxes;
    const QString listing =
        tool(QStringLiteral("pdftotext"), {"-bbox", "-f", n, "-l", n, pdf, "-"});
    for (const QRegularExpressionMatch& m : word.globalMatch(listing)) {
        // QMap::insert would replace an earlier entry, so this test is what keeps the first place
        // of a repeated word.
        if (!boxes.contains(m.captured(5)))
            boxes.insert(m.captured(5),
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return boxes;
}

// `runs` as one paragraph, its first run bold, in a part whose root is `root`.
std::string paragraphPart(const char* root, const QStringList& runs) {
    // The run texts are pasted into the XML as they are, so they must not contain characters such
    // as & or <. Both namespaces are declared on the root because the section's r:id needs the
    // second one.
    std::string xml = std::string("<w:") + root +
                      " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships\">";
    // A document part holds its paragraphs inside w:body, while a header part ("hdr") holds them
    // directly under its root.
    if (std::strcmp(root, "document") == 0)
        xml += "<w:body>";
    xml += "<w:p>";
    // The first run is recognised by its address, not its text, so a later run with equal text
    // stays plain. xml:space="preserve" keeps leading blanks such as the one in " 时间{{考试时".
    for (const QString& run : runs)
        xml += std::string("<w:r>") + (&run == &runs.first() ? "<w:rPr><w:b/></w:rPr>" : "") +
               "<w:t xml:space=\"preserve\">" + run.toStdString() + "</w:t></w:r>";
    xml += "</w:p>";
    // The section keeps a reference to rId3, so the document still uses a header of the template.
    if (std::strcmp(root, "document") == 0)
        xml +=
            "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/></w:sectPr></w:body>";
    return xml + "</w:" + root + ">";
}

// The text of the first paragraph of `part`, and whether the run holding `value` is bold.
QPair<QString, bool> firstParagraph(const std::string& part, const QString& value) {
    pugi::xml_document xml;
    xml.load_string(part.c_str());
    QString text;
    bool bold = false;
    // The parentheses make [1] mean the first paragraph of the whole part; //w:p[1] would give the
    // first one under each parent. pugixml treats "w:p" as a plain name, so no namespace has to be
    // registered.
    for (const pugi::xpath_node t : xml.select_nodes("(//w:p)[1]//w:t")) {
        const QString piece = QString::fromUtf8(t.node().text().get());
        text += piece;
        // The value must lie whole in one run to be found. If it were spread over several runs,
        // bold would stay false and the caller's comparison would fail, so this also checks where
        // the filled text lands. An empty value is left out because every piece contains the empty
        // string.
        if (!value.isEmpty() && piece.contains(value))
            bold = bool(t.node().parent().child("w:rPr").child("w:b"));
    }
    return {text, bold};
}

class TestPageSetup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void page_data();
    void page();
    void anyTemplateSection_data();
    void anyTemplateSection();
    void addedPartKeepsTemplatePart();
    void sheetFooters_data();
    void sheetFooters();
    void lastSheetShared_data();
    void lastSheetShared();
    void templateFields_data();
    void templateFields();

private:
    QTemporaryDir dir_;
    QMap<QString, QByteArray> documents_; // by case name; their PDFs beside them in dir_
    // Set once the LibreOffice run has been made. It does not say that the run succeeded; page()
    // checks that its own PDF exists.
    bool printed_ = false;
};

// Every case's document, printed by LibreOffice in one run.
void TestPageSetup::initTestCase() {
    QStringList files;
    // The documents are kept in memory as well as on disk, so the XML checks of page() work
    // without LibreOffice. Each file is closed when `out` leaves scope at the end of a pass, so
    // its content is complete before the conversion starts.
    for (const PageCase& c : kPageCases) {
        const QByteArray docx = pagedDocument(c.page, c.seal, c.paragraphs);
        documents_.insert(c.name, docx);
        files << dir_.filePath(QString(c.name) + ".docx");
        QFile out(files.last());
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(docx) == docx.size());
    }
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || OfficeProgram().isEmpty())
        return;
    // LibreOffice allows one running instance per user profile. A fresh profile keeps an instance
    // that is already open from taking over or blocking this conversion.
    QTemporaryDir profile;
    tool(OfficeProgram(),
         QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                     "--headless", "--convert-to", "pdf", "--outdir", dir_.path()} +
             files);
    printed_ = true;
}

void TestPageSetup::page_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<PageSize>("page");
    QTest::addColumn<SealPages>("seal");
    for (const PageCase& c : kPageCases)
        QTest::newRow(c.name) << QString(c.name) << c.page << c.seal;
}

// The section's settings, then the printed pages: their size, "第X页 共Y页" on each, and
// the seal on the pages chosen.
void TestPageSetup::page() {
    QFETCH(QString, name);
    QFETCH(PageSize, page);
    QFETCH(SealPages, seal);
    const QByteArray docx = documents_.value(name);

    pugi::xml_document main;
    ParseDocument(main, docx);
    const pugi::xml_node section = main.child("w:document").child("w:body").child("w:sectPr");
    QVERIFY(section);
    const bool a3 = page == PageSize::A3;
    QCOMPARE(section.child("w:pgSz").attribute("w:w").as_int(), a3 ? 23811 : 11906);
    QCOMPARE(section.child("w:pgSz").attribute("w:h").as_int(), 16838);
    QCOMPARE(section.child("w:pgSz").attribute("w:orient").value(), a3 ? "landscape" : "");
    QCOMPARE(section.child("w:cols").attribute("w:num").as_int(), a3 ? 2 : 1);
    // The rule between the columns is drawn in the header, not left to the word processor.
    QVERIFY(!section.child("w:cols").attribute("w:sep"));
    // Every page has the paper's header and footer.
    QVERIFY(!section.child("w:titlePg"));
    const int left = section.child("w:pgMar").attribute("w:left").as_int();
    QVERIFY(seal == SealPages::None ? left < 1500 : left >= 2268);
    // The template's own header (rId3) is no longer referred to.
    for (const pugi::xml_node r : section.children("w:headerReference"))
        QVERIFY(std::string(r.attribute("r:id").value()) != "rId3");
    // The seal's shapes lie in the left margin; a folded sheet's column rule on the fold,
    // from the top margin to the bottom one.
    const DocxPackage package = DocxPackage::fromBytes(docx, "out");
    int rules = 0;
    for (const std::string& part : package.partNames()) {
        pugi::xml_document xml;
        xml.load_string(package.part(part).c_str());
        for (const pugi::xpath_node anchor : xml.select_nodes("//wp:anchor")) {
            const pugi::xml_node shape = anchor.node();
            const long long x = shape.child("wp:positionH").child("wp:posOffset").text().as_llong();
            const long long width = shape.child("wp:extent").attribute("cx").as_llong();
            if (QString(shape.child("wp:docPr").attribute("name").value()).startsWith("分栏线")) {
                ++rules;
                QCOMPARE(x, 23811 / 2 * 635LL);
                QCOMPARE(shape.child("wp:extent").attribute("cy").as_llong(),
                         (16838 - 2 * 1247) * 635LL);
                continue;
            }
            QVERIFY2(x > 0 && x + width < left * 635LL, part.c_str());
        }
    }
    QCOMPARE(rules, a3 ? 1 : 0);

    if (!printed_)
        QSKIP("LibreOffice (soffice) or poppler-utils are not installed");
    const QString pdf = dir_.filePath(name + ".pdf");
    QVERIFY(QFileInfo::exists(pdf));
    dir_.setAutoRemove(false);
    const QString info = tool("pdfinfo", {pdf});
    // Points: A3 landscape 1190.55 × 841.89, A4 portrait 595.3 × 841.89.
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QCOMPARE(qRound(size.captured(1).toDouble()), a3 ? 1191 : 595);
    QCOMPARE(qRound(size.captured(2).toDouble()), 842);
    const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
    QVERIFY2(pages >= 2, qPrintable(info));
    for (int p = 1; p <= pages; ++p) {
        const QString text = pageText(pdf, p);
        QVERIFY2(text.contains(QStringLiteral("第%1页（共%2页）").arg(p).arg(pages)),
                 qPrintable(text));
        const bool sealed = seal == SealPages::All || (seal == SealPages::First && p == 1);
        QVERIFY2(text.contains(kSeal) == sealed, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("考号")) == sealed, qPrintable(text));
        if (!sealed)
            continue;
        // In the binding margin, reading bottom to top: the seal text across the middle of
        // the page, the fields between it and the page's edge.
        const QMap<QString, QRectF> at = wordBoxes(pdf, p);
        const QRectF first = at.value("密"), last = at.value("题");
        const QRectF school = at.value("学校"), number = at.value("考号");
        QVERIFY(!first.isNull() && !last.isNull() && !school.isNull() && !number.isNull());
        QVERIFY(first.right() < left / 20.0);
        QVERIFY(last.bottom() < first.top());
        QVERIFY(qAbs((first.bottom() + last.top()) / 2 - 841.89 / 2) < 40);
        QVERIFY(school.right() < first.left());
        QVERIFY(number.bottom() < school.top());
    }
}

void TestPageSetup::anyTemplateSection_data() {
    QTest::addColumn<QString>("section");
    QTest::newRow("none") << QString();
    QTest::newRow("first page of its own, numbering, columns, grid")
        << QStringLiteral("<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId3\"/>"
                          "<w:footerReference w:type=\"default\" r:id=\"rId3\"/>"
                          "<w:pgSz w:w=\"100\" w:h=\"200\"/><w:pgNumType w:fmt=\"upperRoman\" "
                          "w:start=\"3\"/><w:cols w:num=\"3\"/><w:titlePg/>"
                          "<w:docGrid w:linePitch=\"312\"/></w:sectPr>");
}

// Whatever section settings the template has, the paper's page replaces them: one
// header and one footer for every page, saved with their content types, and the
// settings in the order Word requires.
void TestPageSetup::anyTemplateSection() {
    QFETCH(QString, section);
    DocxPackage package = DocxPackage::fromBytes(templateBytes(), "template");
    package.setPart("word/document.xml",
                    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                    "2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships\"><w:body><w:p><w:r><w:t>正文</w:t></w:r></w:p>" +
                        section.toStdString() + "</w:body></w:document>");
    ReadBudget budget;
    DocxDocument document(std::move(package), "template", budget);
    applyStandardPage(document, PageSize::A3, SealPages::First);
    const DocxPackage out = DocxPackage::fromBytes(document.finish(), "out");

    pugi::xml_document main, relations, types;
    main.load_string(out.part("word/document.xml").c_str());
    relations.load_string(out.part("word/_rels/document.xml.rels").c_str());
    types.load_string(out.part("[Content_Types].xml").c_str());
    const pugi::xml_node body = main.child("w:document").child("w:body");
    QVERIFY(body.last_child() == body.child("w:sectPr"));
    QStringList order;
    for (const pugi::xml_node c : body.child("w:sectPr").children()) {
        order << c.name();
        if (order.last().endsWith("Reference")) {
            QCOMPARE(c.attribute("w:type").value(), "default");
            const std::string target =
                relations.document_element()
                    .find_child_by_attribute("Id", c.attribute("r:id").value())
                    .attribute("Target")
                    .value();
            QVERIFY(out.contains("word/" + target));
            QVERIFY(types.document_element().find_child_by_attribute("PartName",
                                                                     ("/word/" + target).c_str()));
        }
    }
    const QStringList expected{"w:headerReference", "w:footerReference", "w:pgSz", "w:pgMar",
                               "w:cols"};
    QCOMPARE(order.mid(0, 5), expected);
    // The template's grid gives way to the paragraphs' own line spacing.
    QCOMPARE(order.mid(5), QStringList());
    // The seal of the first page stands in its first paragraph, before its text.
    QCOMPARE(body.child("w:p").first_child().first_child().name(), "mc:AlternateContent");
}

// A part named like one of the template's is added under another name.
void TestPageSetup::addedPartKeepsTemplatePart() {
    ReadBudget budget;
    DocxDocument document(DocxPackage::fromBytes(templateBytes(), "template", budget), "template",
                          budget);
    const std::string header =
        "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
    // The requested name is already taken in the template. The returned id is the one dependable
    // way to the new part, since its final name is chosen by addPart().
    const std::string id = document.addPart(
        "word/header1.xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml",
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header", header);
    const DocxPackage out = DocxPackage::fromBytes(document.finish(), "out");
    // The template's own text is still there, so its header was not overwritten.
    QVERIFY(out.part("word/header1.xml").find(">juanzi<") != std::string::npos);
    pugi::xml_document relations;
    relations.load_string(out.part("word/_rels/document.xml.rels").c_str());
    // The new id must not repeat one the template already uses, or references to it would be
    // ambiguous.
    QCOMPARE(relations.select_nodes(("//Relationship[@Id='" + id + "']").c_str()).size(),
             size_t(1));
    const std::string target = relations.document_element()
                                   .find_child_by_attribute("Id", id.c_str())
                                   .attribute("Target")
                                   .value();
    QVERIFY(target != "header1.xml");
    QCOMPARE(out.part("word/" + target), header);
}

// Given the sheet of each block's start and end, a section ends with the last block of each
// sheet and its footer names the sheet's halves; a block running onto the next sheet where
// it begins leaves nothing to break at. Blocks: "sheet of its start-sheet of its end".
void TestPageSetup::sheetFooters_data() {
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QStringList>("footers"); // per section; empty: refused
    QTest::newRow("one sheet") << QStringList{"0-0", "0-0", "0-0"} << 1
                               << QStringList{"第1页（共2页）第2页（共2页）"};
    QTest::newRow("three sheets") << QStringList{"0-0", "0-0", "1-1", "1-1", "2-2"} << 3
                                  << QStringList{"第1页（共6页）第2页（共6页）",
                                                 "第3页（共6页）第4页（共6页）",
                                                 "第5页（共6页）第6页（共6页）"};
    QTest::newRow("split at the sheet's start")
        << QStringList{"0-0", "0-1", "1-1"} << 2 << QStringList();
    QTest::newRow("an unread mark") << QStringList{"0-0", "0-", "1-1"} << 2 << QStringList();
}

void TestPageSetup::sheetFooters() {
    QFETCH(QStringList, blocks);
    QFETCH(int, sheets);
    QFETCH(QStringList, footers);
    const QByteArray plain = pagedDocument(PageSize::A3, SealPages::None, int(blocks.size()));
    // Each mark of the marked copy is a bookmark; the sheets as the test's layout gives them.
    pugi::xml_document marked;
    ParseDocument(marked, withBlockMarks(plain));
    QHash<QString, int> pages;
    for (const pugi::xpath_node& b : marked.select_nodes("//w:bookmarkStart")) {
        const QString name = b.node().attribute("w:name").value();
        const qsizetype index = name.mid(3).toInt();
        QVERIFY(name.startsWith("jzs") || name.startsWith("jze"));
        const int end = name.startsWith("jze") ? 1 : 0;
        // The blocks after those listed (the template's closing paragraphs) end the paper.
        const QString span =
            index < blocks.size() ? blocks[index] : QStringLiteral("%1-%1").arg(sheets - 1);
        const QString sheet = span.section('-', end, end);
        if (!sheet.isEmpty())
            pages.insert(name, sheet.toInt());
    }
    const QByteArray numbered =
        withSheetFooters(plain, pages, sheets, PageSize::A3, SealPages::None, true);
    if (footers.isEmpty()) {
        QVERIFY(numbered.isEmpty());
        return;
    }
    pugi::xml_document main;
    ParseDocument(main, numbered);
    const DocxPackage package = DocxPackage::fromBytes(numbered, "out");
    QStringList texts;
    // The text of the footer part a relationship of the main part names.
    const auto footerText = [](const DocxPackage& docx, const QString& id) {
        pugi::xml_document rels;
        rels.load_string(docx.part("word/_rels/document.xml.rels").c_str());
        for (const pugi::xml_node r : rels.document_element().children())
            if (id == r.attribute("Id").value()) {
                pugi::xml_document part;
                part.load_string(
                    docx.part("word/" + std::string(r.attribute("Target").value())).c_str());
                return NodeText(part.document_element()).remove('\t');
            }
        return QString();
    };
    for (const pugi::xpath_node& s : main.select_nodes("//w:sectPr")) {
        QStringList kinds;
        QString text;
        for (const pugi::xml_node r : s.node().children("w:footerReference")) {
            kinds << r.attribute("w:type").value();
            text = footerText(package, r.attribute("r:id").value());
        }
        QCOMPARE(kinds, (QStringList{"default", "even"}));
        texts << text;
    }
    QCOMPARE(texts, footers);
}

// The last sheet's second column empty: a column break before a paragraph in the middle
// of the first column's text; none when the second column holds a mark.
void TestPageSetup::lastSheetShared_data() {
    QTest::addColumn<double>("lastX"); // of the last block's start, in points
    QTest::addColumn<bool>("shared");
    QTest::newRow("second column empty") << 100.0 << true;
    QTest::newRow("second column used") << 700.0 << false;
}

void TestPageSetup::lastSheetShared() {
    QFETCH(double, lastX);
    QFETCH(bool, shared);
    const QByteArray plain = pagedDocument(PageSize::A3, SealPages::None, 8);
    pugi::xml_document marked;
    ParseDocument(marked, withBlockMarks(plain));
    // Blocks 0 and 1 on the first sheet, the rest 40 points apart down the second.
    QHash<QString, int> pages;
    QHash<QString, QPointF> points;
    int last = 0;
    for (const pugi::xpath_node& b : marked.select_nodes("//w:bookmarkStart")) {
        const QString name = b.node().attribute("w:name").value();
        const int index = name.mid(3).toInt();
        last = std::max(last, index);
        pages.insert(name, index < 2 ? 0 : 1);
        points.insert(name, QPointF(100, 800 - 40 * (index < 2 ? index : index - 2) -
                                             (name.startsWith("jze") ? 20 : 0)));
    }
    points[QStringLiteral("jzs%1").arg(last)].setX(lastX);
    pugi::xml_document main;
    ParseDocument(main,
                  withSheetFooters(plain, pages, 2, PageSize::A3, SealPages::None, false, points));
    QStringList after;
    for (const pugi::xpath_node& br : main.select_nodes("//w:br[@w:type='column']"))
        after << NodeText(br.node().parent().parent());
    QCOMPARE(after.size(), shared ? 1 : 0);
    // Not before the sheet's first paragraph (the third), nor after its text: in its middle.
    if (shared)
        QVERIFY2(QRegularExpression("^\\n第[4-7]段").match(after.front()).hasMatch(),
                 qPrintable(after.front()));
}

void TestPageSetup::templateFields_data() {
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("value"); // lands in the bold first run; empty: none filled
    QTest::newRow("one run") << QStringList{"{{学校}}"} << "育才中学"
                             << "育才中学";
    QTest::newRow("split across runs") << QStringList{"{{学", "校}}期中"} << "育才中学期中"
                                       << "育才中学";
    // The placeholder opens in the first run and closes in the third. Its value goes into the run
    // where it opens, which is the bold one, and "（A）" stays behind as the rest of the third run.
    QTest::newRow("split in three, text around")
        << QStringList{"本卷：{{", "试卷名", "称}}（A）"} << "本卷：期中数学（A）"
        << "期中数学";
    QTest::newRow("several in a paragraph")
        << QStringList{"{{学期}}", " 时间{{考试时", "间}}分钟 满分{{满分}}"}
        << "2026—2027学年第一学期 时间90分钟 满分100"
        << "2026—2027学年第一学期";
    // The unknown name and the start of a known one share a run, so the search must go on after a
    // name it cannot fill.
    QTest::newRow("unknown name left alone")
        << QStringList{"{{班主任}}：{{学", "校}}"} << "{{班主任}}：育才中学"
        << "育才中学";
    QTest::newRow("unknown name only") << QStringList{"{{班主任}}"} << "{{班主任}}"
                                       << "";
    // Single braces do not make a placeholder, and neither does a "{{" that is never closed.
    QTest::newRow("no placeholder") << QStringList{"学校：", "{学校}", "{{"} << "学校：{学校}{{"
                                    << "";
}

// The placeholders of the body and of a header are filled, also across runs; the result
// says whether there were any.
void TestPageSetup::templateFields() {
    QFETCH(QStringList, runs);
    QFETCH(QString, expected);
    QFETCH(QString, value);
    // The body and the header get the same runs, so one expected text serves for both parts.
    DocxPackage package = DocxPackage::fromBytes(templateBytes(), "template");
    package.setPart("word/document.xml", paragraphPart("document", runs));
    package.setPart("word/header1.xml", paragraphPart("hdr", runs));
    ReadBudget budget;
    DocxDocument document(std::move(package), "template", budget);
    // 班主任 is left out on purpose: it is the unknown name of the rows above.
    const QMap<QString, QString> values{{"学校", "育才中学"},
                                        {"学期", "2026—2027学年第一学期"},
                                        {"试卷名称", "期中数学"},
                                        {"考试时间", "90"},
                                        {"满分", "100"}};
    // The result is true if something was filled. Rows with an empty value expect false, even when
    // they contain a well-formed placeholder with an unknown name.
    QCOMPARE(fillTemplateFields(document, values), !value.isEmpty());
    const DocxPackage out = DocxPackage::fromBytes(document.finish(), "out");
    for (const char* part : {"word/document.xml", "word/header1.xml"}) {
        const auto [text, bold] = firstParagraph(out.part(part), value);
        QCOMPARE(text, expected);
        QCOMPARE(bold, !value.isEmpty());
    }
}

// No window is needed, so the tests run without a display. The .moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
