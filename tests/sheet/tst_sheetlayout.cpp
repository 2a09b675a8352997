/*
 * Lays out answer sheets for made-up papers and checks the result as geometry, as an image and as
 * PDF. paperOf turns short text descriptions into a paper, layOutSheet gives the positions of the
 * marks and the printed texts for each page, and marksOf flattens a page's marks into one named
 * list for the overlap checks. The QR test renders a page and reads its symbol back, and the PDF
 * test writes files for several students and inspects them with external tools. Positions are in
 * millimetres throughout.
 */
#include "sheetqr.h"
#include "support/pdftools.h"

#include "core/questiontypes.h"
#include "omr/sheetcode.h"
#include "sheet/sheetdrawing.h"
#include "sheet/sheetlayout.h"

#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

using namespace juanzi;

namespace {

// "选择题:4x30:2" — 30 questions of 4 options at 2 points; questions of a paper in kinds
// order, numbered through.
SheetPaper paperOf(const QStringList& kinds, const QStringList& versions = {}, int digits = 8) {
    SheetPaper paper;
    paper.title = QStringLiteral("2026学年高一数学期末考试");
    paper.versions = versions;
    paper.idDigits = digits;
    // Each part splits at the colons into type, "options x count" and points. For "选择题:4x12:3"
    // followed by "多选题:5x6:4" the first gives questions 1 to 12 with 4 options, the second 13 to
    // 18 with 5. Kinds without options are written with 0, as in "填空题:0x6:4".
    for (const QString& part : kinds) {
        const QStringList f = part.split(QLatin1Char(':'));
        const QStringList countScore = f.at(1).split(QLatin1Char('x'));
        for (int i = 0; i < countScore.at(1).toInt(); ++i)
            paper.questions << SheetQuestion{int(paper.questions.size()) + 1, f.at(0),
                                             countScore.at(0).toInt(), f.at(2).toInt()};
    }
    return paper;
}

// The marks of a page with what each is, for the overlap check.
QVector<std::pair<QRectF, QString>> marksOf(const SheetPageGeometry& g) {
    // The name beside each rectangle is what a failed check prints. geometry() also relies on the
    // "locator" prefix to exempt those marks from the corner rule.
    QVector<std::pair<QRectF, QString>> marks;
    for (int i = 0; i < g.locators.size(); ++i)
        marks.append({g.locators.at(i), QStringLiteral("locator %1").arg(i)});
    marks.append({g.qr, QStringLiteral("qr")});
    // Only the first page has this field. An empty rectangle is left out, because geometry()
    // demands that each listed mark be valid.
    if (!g.absent.isEmpty())
        marks.append({g.absent, QStringLiteral("absent")});
    for (const SheetCell& c : g.idCells)
        marks.append({c.rect, QStringLiteral("id %1=%2").arg(c.digit).arg(c.value)});
    for (const SheetCell& c : g.versionCells)
        marks.append({c.rect, QStringLiteral("version ") + c.value});
    for (const SheetCell& c : g.bubbles)
        marks.append({c.rect, QStringLiteral("q%1 %2").arg(c.question).arg(c.value)});
    for (const SheetCell& c : g.scoreCells)
        marks.append({c.rect, QStringLiteral("q%1 score %2").arg(c.question).arg(c.value)});
    return marks;
}

} // namespace

class TestSheetLayout : public QObject {
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void scoreStrip_data();
    void scoreStrip();
    void qrReadsBack_data();
    void qrReadsBack();
    void pdfPages();
};

// The page counts are fixed expectations: a change in spacing that pushes a paper onto another
// page fails here, even if no marks overlap.
void TestSheetLayout::geometry_data() {
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<int>("digits");
    QTest::addColumn<bool>("a3");
    QTest::addColumn<int>("pages");
    const QStringList all{QStringLiteral("选择题:4x12:3"), QStringLiteral("多选题:5x6:4"),
                          QStringLiteral("判断题:2x10:1"), QStringLiteral("填空题:0x6:4"),
                          QStringLiteral("简答题:0x3:10"), QStringLiteral("设计题:0x1:15"),
                          QStringLiteral("计算题:0x2:12")};
    QTest::newRow("seven types A4") << all << QStringList() << 8 << false << 4;
    QTest::newRow("seven types A3") << all << QStringList() << 8 << true << 2;
    QTest::newRow("two options") << QStringList{QStringLiteral("选择题:2x7:2")} << QStringList()
                                 << 8 << false << 1;
    QTest::newRow("six options, versions, 12 digits")
        << QStringList{QStringLiteral("选择题:6x23:2"), QStringLiteral("多选题:6x9:3")}
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")} << 12 << false
        << 1;
    // Long student numbers need the most columns in the number field, and the version cells must
    // still find room beside them.
    for (const int digits : {16, 20})
        QTest::addRow("%d digits", digits)
            << QStringList{QStringLiteral("判断题:2x5:2")}
            << QStringList{QStringLiteral("A"), QStringLiteral("B")} << digits << false << 1;
    // One type given three times with 3, 5 and 2 options. The questions are numbered 1 to 11, and
    // each must get exactly its own number of bubbles.
    QTest::newRow("mixed options")
        << QStringList{QStringLiteral("选择题:3x4:2"), QStringLiteral("选择题:5x4:2"),
                       QStringLiteral("选择题:2x3:2")}
        << QStringList() << 6 << false << 1;
    // 284 questions in total: the choices and the answer frames must run over several pages on A4,
    // while the 80 true/false questions must still stay together on one.
    QTest::newRow("many choices break pages")
        << QStringList{QStringLiteral("选择题:4x200:1"), QStringLiteral("判断题:2x80:1"),
                       QStringLiteral("简答题:0x4:20")}
        << QStringList{QStringLiteral("A"), QStringLiteral("B")} << 8 << false << 5;
    QTest::newRow("many choices A3")
        << QStringList{QStringLiteral("选择题:4x200:1"), QStringLiteral("判断题:2x80:1"),
                       QStringLiteral("简答题:0x4:20")}
        << QStringList{QStringLiteral("A"), QStringLiteral("B")} << 8 << true << 3;
    // A single question with a high score, whose long strip of score cells must fit the page like
    // the others.
    QTest::newRow("full-mark 100 essay")
        << QStringList{QStringLiteral("计算题:0x1:100")} << QStringList() << 8 << false << 1;
}

// Every mark lies inside its page, clear of the others and of the corners; every question
// has its cells, and a kind that one page can hold stays on one page.
void TestSheetLayout::geometry() {
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, versions);
    QFETCH(int, digits);
    QFETCH(bool, a3);
    QFETCH(int, pages);
    const SheetPaper paper = paperOf(kinds, versions, digits);
    const SheetLayout layout = layOutSheet(paper, a3 ? SheetPageSize::A3 : SheetPageSize::A4);
    const SheetGeometry& geometry = layout.geometry;
    // Both lists are checked before they are indexed below; decor holds one entry for each page of
    // the geometry.
    QCOMPARE(geometry.pages.size(), pages);
    QCOMPARE(layout.decor.size(), pages);

    // Values are appended in page order and cell order, so the comparison further down checks the
    // sequence of a question's cells too, not just which ones exist.
    QHash<int, QStringList> cellsOf;   // question → its values
    QHash<QString, QSet<int>> pagesOf; // type → pages holding its questions
    for (const SheetPageGeometry& g : geometry.pages) {
        QCOMPARE(g.width, a3 ? 420.0 : 210.0);
        QCOMPARE(g.height, 297.0);
        const QRectF page(0, 0, g.width, g.height);
        const auto marks = marksOf(g);
        // Each pair is compared once. QRectF does not count rectangles that merely share an edge
        // as intersecting, so cells may touch.
        for (int i = 0; i < marks.size(); ++i) {
            const auto& [rect, what] = marks.at(i);
            QVERIFY2(rect.isValid() && page.contains(rect), qPrintable(what));
            for (int j = i + 1; j < marks.size(); ++j)
                QVERIFY2(!rect.intersects(marks.at(j).first),
                         qPrintable(what + QStringLiteral(" overlaps ") + marks.at(j).second));
            // Nothing but the locator within 20 mm of a corner.
            if (!what.startsWith(QStringLiteral("locator")))
                for (const QRectF& corner : {QRectF(0, 0, 20, 20), QRectF(g.width - 20, 0, 20, 20),
                                             QRectF(0, g.height - 20, 20, 20),
                                             QRectF(g.width - 20, g.height - 20, 20, 20)})
                    QVERIFY2(!rect.intersects(corner), qPrintable(what));
        }
        // Question numbers start at 1 and run without gaps, hence the index one lower. A number
        // outside the paper would stop the test in at().
        for (const SheetCell& c : g.bubbles + g.scoreCells) {
            cellsOf[c.question] << c.value;
            pagesOf[paper.questions.at(c.question - 1).type] << g.page;
        }
        // The number cells, the absence mark and the version cells belong to page 1 alone; the
        // pages after it must have none of them.
        QCOMPARE(g.idCells.isEmpty(), g.page > 1);
        QCOMPARE(g.absent.isEmpty(), g.page > 1);
        QCOMPARE(g.versionCells.size(), g.page == 1 ? versions.size() : 0);
    }
    // Ten cells, one for each value 0 to 9, for every digit of the student number: 12 digits give
    // 120.
    QCOMPARE(geometry.pages.first().idCells.size(), 10 * digits);

    // True/false questions carry T and F and not option letters, so they are tested before the
    // kinds with options. Kinds without options are marked by points and must show the score strip
    // for their score.
    for (const SheetQuestion& q : paper.questions) {
        QStringList expected;
        if (q.type == kTrueFalse)
            expected = QStringList{QStringLiteral("T"), QStringLiteral("F")};
        else if (hasOptions(q.type))
            for (int o = 0; o < q.options; ++o)
                expected << QString(optionLetter(o));
        else
            expected = scoreStripValues(q.score);
        QCOMPARE(cellsOf.value(q.number), expected);
    }
    // A kind fitting on one page is never split: on A4, 200 choices and four 20-point
    // answer frames fill more than a page.
    for (auto it = pagesOf.cbegin(); it != pagesOf.cend(); ++it)
        if (a3 || paper.questions.size() < 200 || it.key() == kTrueFalse)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key()));

    // Every text fits its box in the font it is drawn with, clear of every mark.
    for (int p = 0; p < layout.decor.size(); ++p) {
        const auto marks = marksOf(geometry.pages.at(p));
        for (const SheetText& t : layout.decor.at(p).texts) {
            // The box is in millimetres and the font's widths are in tenths of one, hence the
            // factor 10: a box 30 mm wide holds a text of up to 300 units. The extra 0.5 allows
            // for rounding.
            QVERIFY2(QFontMetricsF(sheetFont(t.size, t.bold)).horizontalAdvance(t.text) <=
                         t.rect.width() * 10 + 0.5,
                     qPrintable(t.text));
            for (const auto& [rect, what] : marks)
                QVERIFY2(!t.rect.intersects(rect),
                         qPrintable(t.text + QStringLiteral(" on ") + what));
        }
    }

    // The file a reader gets describes the same cells.
    const Result<SheetGeometry> back = geometryFromJson(toJson(geometry));
    // The result is checked before it is used. The comparison covers the number of pages and cells
    // after the trip through JSON, not each position.
    QVERIFY(back);
    QCOMPARE(back->pages.size(), geometry.pages.size());
    QCOMPARE(back->pages.last().bubbles.size(), geometry.pages.last().bubbles.size());
    QCOMPARE(back->pages.first().idCells.size(), geometry.pages.first().idCells.size());
}

// Tens come first, then the units, then a half point. With the strip for 25, a score of 17 is
// marked as 10 and 7, and 24.5 as 20, 4 and 0.5. Below 10 the units stop at the full score, and a
// question worth 0 has the single cell 0.
void TestSheetLayout::scoreStrip_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("values");
    QTest::newRow("0") << 0 << QStringLiteral("0");
    QTest::newRow("4") << 4 << QStringLiteral("0 1 2 3 4 0.5");
    QTest::newRow("10") << 10 << QStringLiteral("10 0 1 2 3 4 5 6 7 8 9 0.5");
    QTest::newRow("25") << 25 << QStringLiteral("10 20 0 1 2 3 4 5 6 7 8 9 0.5");
}

void TestSheetLayout::scoreStrip() {
    QFETCH(int, score);
    QFETCH(QString, values);
    QCOMPARE(scoreStripValues(score).join(QLatin1Char(' ')), values);
}

// The page column is an index from 0, while the code in the symbol counts from 1, so index 2 must
// read back as page 3. The last number starts with zeros, which must survive: it is text, not a
// number.
void TestSheetLayout::qrReadsBack_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("student");
    QTest::newRow("blank sheet page 1, 150 dpi") << 0 << 150.0 << QString() << QString();
    QTest::newRow("pre-printed page 2, 200 dpi")
        << 1 << 200.0 << QStringLiteral("B") << QStringLiteral("20270131");
    QTest::newRow("pre-printed page 3, 100 dpi")
        << 2 << 100.0 << QStringLiteral("A") << QStringLiteral("000000000012");
}

// The QR symbol of a rendered page decodes to the exam, page, version and student.
void TestSheetLayout::qrReadsBack() {
    QFETCH(int, page);
    QFETCH(double, dpi);
    QFETCH(QString, version);
    QFETCH(QString, student);
    const SheetLayout layout =
        layOutSheet(paperOf({QStringLiteral("选择题:4x60:1"), QStringLiteral("简答题:0x5:20")}));
    // The paper must be long enough for the highest index used, 2, so at least three pages are
    // needed here.
    QVERIFY(layout.geometry.pages.size() > page);
    // Exam number, version, then the student's number, name and class. The name and the class are
    // printed on the sheet but are not part of the decoded code compared below.
    const SheetFace face{
        4711, version, {student, QStringLiteral("张三"), QStringLiteral("高一(3)班")}};
    const std::optional<SheetCode> code =
        test::readSheetQr(sheetPageImage(layout, page, face, dpi));
    QVERIFY(code);
    QCOMPARE(*code, (SheetCode{4711, page + 1, version, student}));
}

// One set of pages per face in the PDF, on pages of the sheet's size, its Chinese fonts
// embedded.
void TestSheetLayout::pdfPages() {
    if (!test::pdfToolsInstalled())
        QSKIP("poppler-utils not installed");
    QTemporaryDir dir;
    // Two named students and one blank sheet, so the page count covers faces with and without a
    // student.
    const QVector<SheetFace> faces{
        {7, {}, {QStringLiteral("20270001"), QStringLiteral("李四"), QStringLiteral("一班")}},
        {7, {}, {QStringLiteral("20270002"), QStringLiteral("王五"), QStringLiteral("一班")}},
        {7, {}, {}}};
    for (const bool a3 : {false, true}) {
        const SheetLayout layout =
            layOutSheet(paperOf({QStringLiteral("选择题:4x40:2"), QStringLiteral("计算题:0x6:10")}),
                        a3 ? SheetPageSize::A3 : SheetPageSize::A4);
        const QString pdf = dir.filePath(a3 ? QStringLiteral("a3.pdf") : QStringLiteral("a4.pdf"));
        QVERIFY(writeSheetPdf(pdf, layout, faces));
        // Each face gets the full set of pages: a layout of two pages would give 3 × 2 = 6.
        QCOMPARE(test::pdfPageCount(pdf), int(faces.size() * layout.geometry.pages.size()));
        const QSizeF size = test::pdfPageSizePoints(pdf);
        // PDF sizes are in points, 72 to the inch of 25.4 mm: 420 mm is 1190.55 and rounds to
        // 1191, 210 mm gives 595 and 297 mm gives 842.
        QCOMPARE(qRound(size.width()), a3 ? 1191 : 595);
        QCOMPARE(qRound(size.height()), 842);
        QVERIFY(!test::pdfFonts(pdf).filter(QStringLiteral("CJK")).isEmpty());
        // The second student's name is looked for, so the text of a later face has to be in the
        // file as readable characters, not only that of the first.
        QVERIFY(test::pdfText(pdf).contains(QStringLiteral("王五")));
    }
    // The folder does not exist, so writing must report a failure and not pass silently.
    QVERIFY(!writeSheetPdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf")),
                           layOutSheet(paperOf({QStringLiteral("判断题:2x5:1")})), {{1, {}, {}}}));
}

// Fonts are measured and pages are painted here, which needs an application with GUI support, not
// a bare core one.
QTEST_MAIN(TestSheetLayout)
#include "tst_sheetlayout.moc"
