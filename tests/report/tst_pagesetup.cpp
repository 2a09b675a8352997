// The standard paper's page: size, columns, 密封线, footer page fields, and the
// placeholders of a user's template.
#include "docxtext.h"
#include "reportfixture.h"

#include "report/docxdocument.h"
#include "report/pagesetup.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kSeal = QStringLiteral("密封线内不要答题");

QByteArray templateBytes() {
    return ReadFile(ReportFixture::programDir() + QStringLiteral("/试卷模板.docx"));
}

// A document over the built template with `paragraphs` numbered lines of body text.
QByteArray pagedDocument(PageSize page, SealPages seal, int paragraphs) {
    ReadBudget budget;
    DocxDocument document(DocxPackage::fromBytes(templateBytes(), "template", budget), "template",
                          budget);
    for (int i = 1; i <= paragraphs; ++i)
        document.body().append(QStringLiteral("第%1段：正文的一行文字，用来把页面填满。\n").arg(i));
    applyStandardPage(document, page, seal);
    return document.finish();
}

QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(180000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of page `page` of `pdf`, without blanks or line ends.
QString pageText(const QString& pdf, int page) {
    const QString n = QString::number(page);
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

const PageCase kPageCases[] = {
    {"a4-first", PageSize::A4, SealPages::First, 90},
    {"a4-all", PageSize::A4, SealPages::All, 90},
    {"a4-none", PageSize::A4, SealPages::None, 90},
    {"a3-all", PageSize::A3, SealPages::All, 180},
    {"a3-first", PageSize::A3, SealPages::First, 180},
};

class TestPageSetup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void page_data();
    void page();

private:
    QTemporaryDir dir_;
    QMap<QString, QByteArray> documents_; // by case name; their PDFs beside them in dir_
    bool printed_ = false;
};

// Every case's document, printed by LibreOffice in one run.
void TestPageSetup::initTestCase() {
    QStringList files;
    for (const PageCase& c : kPageCases) {
        const QByteArray docx = pagedDocument(c.page, c.seal, c.paragraphs);
        documents_.insert(c.name, docx);
        files << dir_.filePath(QString(c.name) + ".docx");
        QFile out(files.last());
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(docx) == docx.size());
    }
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || OfficeProgram().isEmpty())
        return;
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
    QCOMPARE(section.child("w:cols").attribute("w:sep").as_bool(), a3);
    // Every page has the paper's header and footer.
    QVERIFY(!section.child("w:titlePg"));
    const int left = section.child("w:pgMar").attribute("w:left").as_int();
    QVERIFY(seal == SealPages::None ? left < 1500 : left >= 2268);
    // The template's own header (rId3) is no longer referred to.
    for (const pugi::xml_node r : section.children("w:headerReference"))
        QVERIFY(std::string(r.attribute("r:id").value()) != "rId3");
    // The seal's shapes lie in the left margin.
    const DocxPackage package = DocxPackage::fromBytes(docx, "out");
    for (const std::string& part : package.partNames()) {
        pugi::xml_document xml;
        xml.load_string(package.part(part).c_str());
        for (const pugi::xpath_node anchor : xml.select_nodes("//wp:anchor")) {
            const pugi::xml_node shape = anchor.node();
            const long long x = shape.child("wp:positionH").child("wp:posOffset").text().as_llong();
            const long long width = shape.child("wp:extent").attribute("cx").as_llong();
            QVERIFY2(x > 0 && x + width < left * 635LL, part.c_str());
        }
    }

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
        QVERIFY2(text.contains(QStringLiteral("第%1页共%2页").arg(p).arg(pages)), qPrintable(text));
        const bool sealed = seal == SealPages::All || (seal == SealPages::First && p == 1);
        QVERIFY2(text.contains(kSeal) == sealed, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("考号")) == sealed, qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
