/*
 * Tests the analysis of the exam from statfixture.h at its outputs: the workbook, the document,
 * the command-line program and the book of lost questions. Each test sets up its own database,
 * writes the small exam into it and reads the produced bytes or files back. The workbook is
 * checked against figures worked out by hand, and the document is then checked against the
 * workbook. The helpers stop the whole run with qFatal when something they need is missing, since
 * they return values and cannot fail a single test.
 */
#include "analysis/analysisreport.h"
#include "core/currentdb.h"
#include "exchange/sheetfile.h"
#include "ooxml/docxpackage.h"
#include "statfixture.h"
#include "support/files.h"
#include "support/testenv.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>
#include <pugixml.hpp>

using namespace juanzi;
using namespace juanzi::test;

// The report's workbook and document: their sheets and tables, their figures against the
// definitions and against each other, and the command that writes them.
class TestAnalysisReport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there.
    void sheetsHaveTheirHeaders_data();
    void sheetsHaveTheirHeaders();
    void workbookHoldsTheFigures();
    void documentShowsTheWorkbooksFigures();
    void commandWritesReports_data();
    void commandWritesReports();
    void wrongBookListsLostQuestions();
};

namespace {

const QString kExam = QStringLiteral("期中考试");

// An empty list of classes takes in the whole exam.
AnalysisReport report(const QStringList& classes = {}) {
    Result<AnalysisReport> r = analyseExam(CurrentDb(), kExam, classes);
    if (!r)
        qFatal("%s", qPrintable(r.message()));
    return *r;
}

Sheet sheetOf(const QByteArray& xlsx, const QString& name) {
    const Result<Sheet> sheet = readXlsx(xlsx, QStringLiteral("统计.xlsx"), name);
    if (!sheet)
        qFatal("%s", qPrintable(sheet.message()));
    return *sheet;
}

using Table = DocxTable;

// The table whose first row starts with these cells.
Table tableStarting(const QVector<Table>& tables, const QStringList& head) {
    // Only the leading cells are compared, so a short head is enough, but it must tell the wanted
    // table from those before it: the first match is returned.
    for (const Table& t : tables)
        if (!t.isEmpty() && t.first().mid(0, head.size()) == head)
            return t;
    qFatal("no table starting with %s", qPrintable(head.join(u',')));
    return {};
}

double number(const QString& cell) {
    bool ok = false;
    const double v = cell.toDouble(&ok);
    if (!ok)
        qFatal("not a number: %s", qPrintable(cell));
    return v;
}

} // namespace

void TestAnalysisReport::sheetsHaveTheirHeaders_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<int>("rows"); // after the header
    QTest::newRow("总体") << "总体" << QStringList{"指标", "值"} << 15;
    QTest::newRow("分数段") << "分数段" << QStringList{"分数段", "人数", "比例"} << 15;
    QTest::newRow("小题") << "小题"
                          << QStringList{"题号", "大题",   "题型",       "满分",     "平均分",
                                         "难度", "区分度", "点双列相关", "正确答案", "A",
                                         "B",    "C",      "D",          "E",        "F",
                                         "未答", "多涂",   "标记"}
                          << 4;
    // Three sections for four questions, because the two choice questions share one. The 学生 sheet
    // below has six rows, as the absent student is listed too.
    QTest::newRow("大题") << "大题" << QStringList{"大题", "满分", "平均分", "难度", "区分度"} << 3;
    QTest::newRow("知识点") << "知识点" << QStringList{"知识点", "题数", "满分", "得分率"} << 3;
    QTest::newRow("班级") << "班级" << QStringList{"班级",   "实考人数", "平均分", "标准差",
                                                   "及格率", "优秀率",   "最高分", "最低分"}
                          << 2;
    QTest::newRow("学生") << "学生"
                          << QStringList{"考号", "姓名", "班级", "总分", "名次", "1", "2", "3", "4"}
                          << 6;
}

void TestAnalysisReport::sheetsHaveTheirHeaders() {
    QFETCH(QString, sheet);
    QFETCH(QStringList, header);
    QFETCH(int, rows);
    TestEnvironment env;
    env.createDatabase();
    addSmallExam(CurrentDb());
    const Result<QByteArray> xlsx = analysisXlsx(report());
    QVERIFY2(xlsx.ok(), qPrintable(xlsx.message()));
    const Sheet s = sheetOf(*xlsx, sheet);
    // value(0) yields an empty row for an empty sheet, so the comparison fails instead of reading
    // past the end.
    QCOMPARE(s.rows.value(0), header);
    QCOMPARE(s.rows.size(), rows + 1);
}

void TestAnalysisReport::workbookHoldsTheFigures() {
    TestEnvironment env;
    env.createDatabase();
    addSmallExam(CurrentDb());
    const QByteArray xlsx = *analysisXlsx(report());
    // The figures computed apart from the definitions (see tst_examstats), to 3 decimals.
    const Sheet totals = sheetOf(xlsx, QStringLiteral("总体"));
    // The totals 3, 1, 2, 3, 1 have mean 10 / 5 = 2 and variance 4 / 5 = 0.8, divided by n, whose
    // root is 0.894427. Each question has variance 0.2 * 0.8 = 0.16, so α = 4 / 3 * (1 - 0.64 /
    // 0.8) = 0.266667. The measurement error is 0.894427 * √(1 - 0.266667) = 0.765942. The two
    // totals of 3 out of 4 pass, giving 0.4.
    const QMap<QString, double> want{{"实考人数", 5},   {"缺考人数", 1},         {"满分", 4},
                                     {"平均分", 2},     {"标准差", 0.894427},    {"中位数", 2},
                                     {"及格率", 0.4},   {"优秀率", 0},           {"α", 0.266667},
                                     {"折半信度", 0.8}, {"测量标准误", 0.765942}};
    // The sheet has further rows; only those named in `want` are compared. The tolerance is half a
    // unit of the third decimal.
    for (const QStringList& row : totals.rows.mid(1))
        if (want.contains(row.value(0)))
            QVERIFY2(qAbs(number(row.value(1)) - want[row.value(0)]) < 5e-4,
                     qPrintable(row.join(u',')));
    const QStringList first = sheetOf(xlsx, QStringLiteral("小题")).rows.value(1);
    QCOMPARE(first.mid(0, 4), (QStringList{"1", "选择题", "选择题", "1"}));
    // One of five students got question 1 right: 1 / 5 = 0.2.
    QVERIFY(qAbs(number(first[5]) - 0.2) < 5e-4);
    // Each group holds one student. S01 and S04 tie at 3, and only S01 got question 1 right, so
    // the value 1 - 0 = 1 also shows that S01 is taken as the upper group.
    QVERIFY(qAbs(number(first[6]) - 1.0) < 5e-4);
    // The correlation is with the total less the question itself. Those rests are 2, 1, 2, 3, 1,
    // with mean 1.8 and deviation 0.748331; S01 has 2, so (2 - 1.8) / 0.748331 * √(0.2 / 0.8) =
    // 0.133631.
    QVERIFY(qAbs(number(first[7]) - 0.133631) < 5e-4);
    // The key, then the counts for A to F, blank and multiple. "C" and "c" make 2 for C, the "AB"
    // of S02 counts as multiple and not under A or B, and E and F stay empty because the question
    // has four options.
    QCOMPARE(first.mid(8, 9), (QStringList{"A", "1", "0", "2", "0", "", "", "1", "1"}));
    QCOMPARE(first.value(17), QStringLiteral("偏难；干扰项BD无人选"));
    const QVector<QStringList> students = sheetOf(xlsx, QStringLiteral("学生")).rows;
    QCOMPARE(students.value(1), (QStringList{"S01", "甲", "一班", "3", "1", "1", "1", "0", "1"}));
    // The word 缺考 stands in the place of the total, and no rank or scores follow it.
    QCOMPARE(students.value(6), (QStringList{"S06", "己", "一班", "缺考"}));
    const QVector<QStringList> bands = sheetOf(xlsx, QStringLiteral("分数段")).rows;
    // S01 and S04 have 3 of 4 points, 75 percent, so this band holds 2 of the 5 students present.
    QCOMPARE(bands.value(8), (QStringList{"70–80", "2", "0.4"}));
}

void TestAnalysisReport::documentShowsTheWorkbooksFigures() {
    TestEnvironment env;
    env.createDatabase();
    // The weighted exam brings in fractions: question 4 averages (4 + 2.5 + 1 + 3 + 0) / 5 = 2.1.
    addSmallExam(CurrentDb(), true);
    // Both files are made from this one report, so a difference between them comes from the
    // writing.
    const AnalysisReport r = report();
    const QByteArray xlsx = *analysisXlsx(r);
    const Result<QByteArray> docx = analysisDocx(r);
    QVERIFY2(docx.ok(), qPrintable(docx.message()));
    const QVector<Table> tables = DocxTables(*docx);

    // 小题: every figure the document prints is the workbook's, rounded as printed.
    const Table items = tableStarting(tables, {"题号", "大题", "满分"});
    const QVector<QStringList> itemRows = sheetOf(xlsx, QStringLiteral("小题")).rows;
    QCOMPARE(items.size(), itemRows.size());
    for (int i = 1; i < items.size(); ++i) {
        const QStringList& doc = items[i];
        const QStringList& book = itemRows[i];
        QCOMPARE(doc[0], book[0]);
        // The columns are offset because the document's table leaves out 题型: its column 3 is the
        // workbook's column 4, and so on up to the key. The mark is taken from column 17.
        QCOMPARE(doc[3], figure(number(book[4])));
        QCOMPARE(doc[4], figure(number(book[5]), 3));
        QCOMPARE(doc[5], figure(number(book[6]), 3));
        QCOMPARE(doc[6], figure(number(book[7]), 3));
        QCOMPARE(doc[7], book.value(8)); // a row ends at its last filled cell
        QCOMPARE(doc[8], book.value(17));
    }
    // 总体: the table holds name, value pairs three to a row.
    const Table totals = tableStarting(tables, {"实考人数"});
    QMap<QString, QString> printed;
    // Cells are taken in pairs, name then value; the bound on c + 1 skips a last cell without a
    // partner.
    for (const QStringList& row : totals)
        for (int c = 0; c + 1 < row.size(); c += 2)
            printed[row[c]] = row[c + 1];
    for (const QStringList& row : sheetOf(xlsx, QStringLiteral("总体")).rows.mid(1)) {
        const QString shown = printed.value(row[0]);
        QVERIFY2(!shown.isEmpty(), qPrintable(row[0]));
        const double value = number(row[1]);
        const bool percent = shown.endsWith(u'%');
        // The number of decimals is read off the printed text, and the workbook's value is then
        // formatted alike. "40.0%" has 5 characters with the point at index 2, so 5 - 2 - 1 - 1 =
        // 1; "0.894" gives 5 - 1 - 1 = 3.
        const int decimals = shown.contains(u'.')
                                 ? int(shown.size() - shown.indexOf(u'.') - 1 - (percent ? 1 : 0))
                                 : 0;
        QCOMPARE(shown, figure(value, decimals, percent));
    }
    // 大题 and 知识点.
    const Table sections = tableStarting(tables, {"大题", "满分", "平均分"});
    const QVector<QStringList> sectionRows = sheetOf(xlsx, QStringLiteral("大题")).rows;
    QCOMPARE(sections.size(), sectionRows.size());
    for (int i = 1; i < sections.size(); ++i) {
        // Here both tables have the same columns, so the indexes agree: 3 is the difficulty, 4 the
        // discrimination.
        QCOMPARE(sections[i][3], figure(number(sectionRows[i][3]), 3));
        QCOMPARE(sections[i][4], figure(number(sectionRows[i][4]), 3));
    }
    const Table points = tableStarting(tables, {"知识点"});
    const QVector<QStringList> pointRows = sheetOf(xlsx, QStringLiteral("知识点")).rows;
    QCOMPARE(points.size(), pointRows.size());
    for (int i = 1; i < points.size(); ++i)
        QCOMPARE(points[i][3], figure(number(pointRows[i][3]), 1, true));
    // 班级对比, with two classes.
    const Table classes = tableStarting(tables, {"班级", "实考人数"});
    const QVector<QStringList> classRows = sheetOf(xlsx, QStringLiteral("班级")).rows;
    // The header and one row for each of the two classes.
    QCOMPARE(classes.size(), 3);
    for (int i = 1; i < classes.size(); ++i) {
        QCOMPARE(classes[i][0], classRows[i][0]);
        QCOMPARE(classes[i][2], figure(number(classRows[i][2])));
        // Column 4 is the pass rate, printed as a percentage with one decimal.
        QCOMPARE(classes[i][4], figure(number(classRows[i][4]), 1, true));
    }
}

void TestAnalysisReport::commandWritesReports_data() {
    QTest::addColumn<QStringList>("classes"); // --class values
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("label"); // 班级 in the header
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("classRows"); // rows of the 班级 sheet
    QTest::addColumn<int>("pictures");  // charts in the document
    QTest::newRow("every class") << QStringList() << 0 << "全部" << 5 << 2 << 3;
    // 一班 has three students on its roster, but S06 was absent, so two are present. With a single
    // class the document holds one chart fewer.
    QTest::newRow("one class") << QStringList{"一班"} << 0 << "一班" << 2 << 1 << 2;
    // One option value may name several classes, parted by a full-width comma; the header joins
    // them with "、".
    QTest::newRow("several classes")
        << QStringList{"一班，二班"} << 0 << "一班、二班" << 5 << 2 << 3;
    // The label keeps the order in which the classes were given.
    QTest::newRow("repeated option")
        << QStringList{"二班", "一班"} << 0 << "二班、一班" << 5 << 2 << 3;
    // The last four columns are placeholders, as the test returns before reading them when the
    // exit code is not 0.
    QTest::newRow("unknown class") << QStringList{"三班"} << 1 << "" << 0 << 0 << 0;
}

void TestAnalysisReport::commandWritesReports() {
    QFETCH(QStringList, classes);
    QFETCH(int, exitCode);
    QFETCH(QString, label);
    QFETCH(int, present);
    QFETCH(int, classRows);
    QFETCH(int, pictures);
    TestEnvironment env;
    const QString bank = env.createDatabase();
    addSmallExam(CurrentDb());
    const QString docx = env.folder() + "试卷分析.docx";
    const QString xlsx = env.folder() + "统计.xlsx";
    QStringList args{"analyse", "--db", bank, "--exam", kExam, "--out", docx, "--xlsx", xlsx};
    for (const QString& c : classes)
        args << "--class" << c;
    QProcess cli;
    // The program is started as a process of its own, from the folder named by JUANZI_PROGRAM_DIR,
    // and opens the bank through its path. The test needs that variable set.
    cli.start(qEnvironmentVariable("JUANZI_PROGRAM_DIR") + "/juanzi-cli", args);
    QVERIFY(cli.waitForFinished(60000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), exitCode);
    if (exitCode != 0) {
        // The whole message is compared, line end included, and no document may be left behind
        // after a failure.
        QCOMPARE(err, QStringLiteral("考试“期中考试”的名单里没有班级“三班”。请检查班级名称。\n"));
        QVERIFY(!QFile::exists(docx));
        return;
    }
    // A successful run must write nothing to the error output.
    QCOMPARE(err, QString());
    QFile file(docx);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const Table head = DocxTables(bytes).first();
    // The document's first table is its header: the class label is in the fourth row and the
    // number of students present in the fifth.
    QCOMPARE(head[3][3], label);
    QCOMPARE(head[4][1], QString::number(present));
    const DocxPackage package = DocxPackage::fromBytes(bytes, docx);
    int media = 0;
    // Each comparison adds 0 or 1, so the sum is the number of parts stored under word/media/.
    for (const std::string& part : package.partNames())
        media += QString::fromStdString(part).startsWith("word/media/");
    QCOMPARE(media, pictures);
    const Result<Sheet> classSheet = readSheetFile(xlsx, QStringLiteral("班级"));
    QVERIFY(classSheet.ok());
    QCOMPARE(classSheet->rows.size(), classRows + 1);
}

void TestAnalysisReport::wrongBookListsLostQuestions() {
    TestEnvironment env;
    env.createDatabase();
    addSmallExam(CurrentDb());
    const Result<QByteArray> docx = wrongBookDocx(CurrentDb(), report());
    QVERIFY2(docx.ok(), qPrintable(docx.message()));
    const DocxPackage package = DocxPackage::fromBytes(*docx, QStringLiteral("错题本.docx"));
    pugi::xml_document doc;
    doc.load_string(package.part("word/document.xml").c_str());
    QStringList paragraphs;
    int pages = 0;
    // Only paragraphs directly under the body are visited, so text inside tables does not count.
    // The texts within a paragraph are joined first, since Word may split one sentence over
    // several runs.
    for (const pugi::xpath_node& p : doc.select_nodes("//w:body/w:p")) {
        QString text;
        for (const pugi::xpath_node& t : p.node().select_nodes(".//w:t"))
            text += QString::fromUtf8(t.node().text().get());
        pages += p.node().select_node(".//w:br[@w:type='page']") ? 1 : 0;
        if (!text.isEmpty())
            paragraphs << text;
    }
    // Everyone present lost at least one question, so there are five parts with 4 page breaks
    // between them.
    QCOMPARE(pages, 4); // five students present, the absent one left out
    // S01 lost question 3 only.
    QCOMPARE(paragraphs.mid(0, 5),
             (QStringList{"期中考试 错题本", "考号：S01　姓名：甲　班级：一班　总分：3／4", "几何",
                          "第3题（判断题，得 0／1 分）　你的答案：错　正确答案：对", "第3题"}));
    // S02 lost questions 1 to 3: question 1 under both its points.
    const qsizetype second = paragraphs.indexOf("考号：S02　姓名：乙　班级：一班　总分：1／4");
    // The position must be above 0: indexOf gives -1 for a missing line, and S01's part has to
    // come before this one.
    QVERIFY(second > 0);
    // Question 2 was left blank by S02, so the answer reads 未答. Question 1 stands first under 函数,
    // the first of its points.
    QCOMPARE(paragraphs.mid(second + 1, 4),
             (QStringList{"函数", "第1题（选择题，得 0／1 分）　你的答案：AB　正确答案：A", "第1题",
                          "第2题（选择题，得 0／1 分）　你的答案：未答　正确答案：B"}));
    QVERIFY(!paragraphs.join(u'|').contains(QStringLiteral("S06")));
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestAnalysisReport)
#include "tst_analysisreport.moc"
