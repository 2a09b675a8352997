/*
 * Runs juanzi-cli answer-sheet on a new demo bank per test and checks what it writes: the PDF, and
 * the geometry JSON that lists the cells of the sheets. ExamBank fills the bank before the tool
 * starts; the tests then pass an exam's name on the command line and read the results back, the
 * JSON through geometryOf and a page's QR symbol through qrOfPdfPage. The expected values rest on
 * the rows ExamBank inserts, so a change there reaches the tests below.
 */
#include "../sheet/sheetqr.h"
#include "clitest.h"

#include "compose/paperinfo.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "omr/sheetcode.h"
#include "omr/sheetgeometry.h"
#include "support/pdftools.h"
#include "support/testenv.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kDemoPaper = QStringLiteral("数据结构期中考试");
const QString kExam = QStringLiteral("期中考试");
const QString kVersionedExam = QStringLiteral("期中考试（AB卷）");
const QString kVersionedPaper = QStringLiteral("期中AB");
const QString kShortIdExam = QStringLiteral("四位考号考试");
const QString kUnevenExam = QStringLiteral("两卷不同的考试");
const QString kMixedExam = QStringLiteral("混合考试");

// A demo bank with the exam 期中考试 of the demo paper (three students, one of them in
// another class) and 期中考试（AB卷） of the paper 期中AB, which exists as its versions
// 期中ABA卷 and 期中ABB卷 (copies of the demo paper) only; its roster is empty. Two more
// exams that cannot have sheets: 四位考号考试 of the first roster with 4-digit 考号, and
// 两卷不同的考试 of versions whose questions differ. 混合考试: a paper of a 判断题, a
// 计算题, a 选择题 of three options and a 多选题 of five, in this order of its rows.
struct ExamBank {
    QTemporaryDir dir;
    QString bank;
    int examId = 0;

    ExamBank() {
        bank = newBankLocation(dir.path());
        if (runCli({"init-db", bank, "--demo", "--password-stdin"}, "secret\n").exitCode != 0)
            return;
        // The connection is closed when the constructor returns, so the tool opens the bank after
        // the test has let go of it.
        const auto db = openDb(bank);
        db->inWriteTransaction([&] {
            // Copies the demo paper's rows under the name of one version, 期中AB with A giving
            // 期中ABA卷, and leaves out the questions of the type `without`. ORDER BY "ID" inserts
            // them in the demo paper's order.
            const auto addVersion = [&](const QString& paper, const QString& v,
                                        const QString& without) {
                const QString name = paper + v + QStringLiteral("卷");
                db->ExeSql(
                    QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", "
                                   "\"题目编号\", \"题目分值\", \"选项顺序\") SELECT ?, "
                                   "\"题目类型\", \"题目编号\", \"题目分值\", \"选项顺序\" "
                                   "FROM \"试卷\" WHERE \"试卷名称\" = ? AND \"题目类型\" <> ? "
                                   "ORDER BY \"ID\""),
                    {name, kDemoPaper, without});
                addPaperInfo(*db, {name, QDateTime::currentDateTime(), {}, {}, 90, v});
            };
            // 无 is no question type, so the filter drops nothing and both versions are full
            // copies.
            addVersion(kVersionedPaper, QStringLiteral("A"), QStringLiteral("无"));
            addVersion(kVersionedPaper, QStringLiteral("B"), QStringLiteral("无"));
            addVersion(QStringLiteral("不同卷"), QStringLiteral("A"), QStringLiteral("无"));
            // Version B lacks the 计算题 that version A has, which is the difference the row
            // "versions differ" of refusals_data expects to be refused.
            addVersion(QStringLiteral("不同卷"), QStringLiteral("B"), QStringLiteral("计算题"));
            const QString exam = QStringLiteral(
                "INSERT INTO \"考试\" (\"名称\", \"试卷\", \"考号位数\") VALUES (?, ?, ?)");
            db->ExeSql(exam, {kExam, kDemoPaper, 8});
            db->ExeSql(exam, {kVersionedExam, kVersionedPaper, QVariant()});
            db->ExeSql(exam, {kShortIdExam, kDemoPaper, 4});
            // This exam names one version, not the common name 不同卷 as 期中考试（AB卷） does with its own;
            // the refusal still has to compare it with version B.
            db->ExeSql(exam, {kUnevenExam, QStringLiteral("不同卷A卷"), QVariant()});
            db->ExeSql(exam, {kMixedExam, QStringLiteral("混合卷"), 8});
            // An empty D makes it a question of three options, which must get the bubbles A, B and
            // C only.
            db->ExeSql(QStringLiteral("INSERT INTO \"选择题\" (\"题目\", \"答案\", \"A\", \"B\", "
                                      "\"C\", \"D\") VALUES ('三选一', 'B', "
                                      "'甲', '乙', '丙', '')"));
            db->ExeSql(QStringLiteral("INSERT INTO \"多选题\" (\"题目\", \"答案\", \"A\", \"B\", "
                                      "\"C\", \"D\", \"E\") VALUES "
                                      "('五选多', 'AE', '1', '2', '3', '4', '5')"));
            // The table name cannot be a bound value, so it is put in by %1. MAX("ID") takes the
            // newest question of the table: for 选择题 and 多选题 the one inserted just above. From an
            // empty table it would be null.
            const QString row = QStringLiteral(
                "INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\", \"题目分值\") "
                "SELECT '混合卷', ?, MAX(\"ID\"), ? FROM %1");
            // The types stand in another order than on the sheet, so questionsInPaperOrder can
            // tell sorting from mere copying; the 12 points of the 计算题 decide its score cells.
            for (const auto& [type, score] : {std::pair{kTrueFalse, 1}, std::pair{kCalculation, 12},
                                              std::pair{kChoice, 2}, std::pair{kMultiChoice, 3}})
                db->ExeSql(row.arg(quotedName(type)), {type, score});
            examId =
                db->OpenRecordset(QStringLiteral("SELECT \"ID\" FROM \"考试\" WHERE \"名称\" = ?"),
                                  {kExam})
                    .value(0, 0)
                    .toInt();
            // Neither this order nor the order of the 考号 is the one expected: by 班级, then 考号, the
            // sheets run 20270003, 20270001, 20270002.
            const QList<QStringList> students{
                {QStringLiteral("20270002"), QStringLiteral("王芳"), QStringLiteral("高一(2)班")},
                {QStringLiteral("20270003"), QStringLiteral("李雷"), QStringLiteral("高一(1)班")},
                {QStringLiteral("20270001"), QStringLiteral("韩梅梅"),
                 QStringLiteral("高一(2)班")}};
            for (const QStringList& s : students) {
                db->ExeSql(QStringLiteral("INSERT INTO \"学生\" (\"考号\", \"姓名\", \"班级\") "
                                          "VALUES (?, ?, ?)"),
                           {s.at(0), s.at(1), s.at(2)});
                // Puts the student on both rosters by looking up the two IDs; the 0 is 缺考. The
                // other exams keep empty rosters, so they need --students.
                for (const QString& name : {kExam, kShortIdExam})
                    db->ExeSql(
                        QStringLiteral("INSERT INTO \"考试学生\" (\"考试\", \"学生\", \"缺考\") "
                                       "SELECT e.\"ID\", s.\"ID\", 0 FROM \"考试\" e, \"学生\" s "
                                       "WHERE e.\"名称\" = ? AND s.\"考号\" = ?"),
                        {name, s.at(0)});
            }
        });
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// Gives an empty geometry when the file cannot be opened or parsed, so a caller sees the failure
// as a wrong exam name or missing cells.
SheetGeometry geometryOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Result<SheetGeometry> geometry = geometryFromJson(file.readAll());
    return geometry ? *geometry : SheetGeometry{};
}

// The sheet code in the QR symbol of page `page` of the PDF, rendered by pdftoppm.
std::optional<SheetCode> qrOfPdfPage(const QString& pdf, int page, const QString& prefix) {
    QProcess p;
    // -f and -l with the same number limit the run to one page, counted from 1, and -singlefile
    // keeps the page number out of the file name, so the image is exactly prefix.png.
    p.start(QStringLiteral("pdftoppm"),
            {"-r", "150", "-gray", "-png", "-singlefile", "-f", QString::number(page), "-l",
             QString::number(page), pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    return readSheetQr(QImage(prefix + QStringLiteral(".png")));
}

} // namespace

class TestAnswerSheet : public QObject {
    Q_OBJECT
private slots:
    void rosterSheets();
    void questionsInPaperOrder();
    void blankSheetsOfVersions();
    void refusals_data();
    void refusals();
};

// One pre-printed set per student, by 班级 and 考号, each page's QR naming the student.
void TestAnswerSheet::rosterSheets() {
    if (!pdfToolsInstalled())
        QSKIP("poppler-utils not installed");
    ExamBank f;
    QVERIFY(f.examId > 0);
    const QString pdf = f.path("卡.pdf");
    const QString json = f.path("卡.json");
    const CliRun run =
        runCli({"answer-sheet", "--db", f.bank, "--exam", kExam, "--out", pdf, "--geometry", json});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const SheetGeometry geometry = geometryOf(json);
    QCOMPARE(geometry.exam, kExam);
    QStringList ids;
    for (const SheetStudent& s : geometry.students)
        ids << s.id;
    QCOMPARE(ids, (QStringList{"20270003", "20270001", "20270002"}));
    const int pages = geometry.pagesPerStudent();
    QVERIFY(pages >= 1);
    QCOMPARE(pdfPageCount(pdf), 3 * pages);
    QCOMPARE(geometry.pages.first().width, 210.0);
    QVERIFY(geometry.pages.first().versionCells.isEmpty());
    // Eight digits of 考号 with ten bubbles each: 8 × 10 = 80.
    QCOMPARE(geometry.pages.first().idCells.size(), 80);
    const QStringList texts = pdfPageTexts(pdf);
    // The texts count from 0 and each student takes `pages` pages, so the second student's set
    // begins at index `pages`.
    QVERIFY(texts.value(0).contains(QStringLiteral("李雷")));
    QVERIFY(texts.value(pages).contains(QStringLiteral("韩梅梅")));
    // PDF pages count from 1 here, so 2 * pages is the last page of the second student: with 2
    // pages each, page 4 is page 2 of 20270001. The code must carry that page within the set, not
    // the page of the PDF.
    const std::optional<SheetCode> code = qrOfPdfPage(pdf, 2 * pages, f.path("page"));
    QVERIFY(code);
    QCOMPARE(*code, (SheetCode{f.examId, pages, {}, QStringLiteral("20270001")}));
}

// The questions numbered as on the standard paper (选择题, 多选题, 判断题, then the others),
// each choice with its own options.
void TestAnswerSheet::questionsInPaperOrder() {
    ExamBank f;
    const QString json = f.path("mixed.json");
    const CliRun run = runCli({"answer-sheet", "--db", f.bank, "--exam", kMixedExam, "--out",
                               f.path("mixed.pdf"), "--students", "1", "--geometry", json});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QMap<int, QStringList> cells;
    for (const SheetPageGeometry& page : geometryOf(json).pages)
        for (const SheetCell& c : page.bubbles + page.scoreCells)
            cells[c.question] << c.value;
    QCOMPARE(cells.value(1), (QStringList{"A", "B", "C"}));
    QCOMPARE(cells.value(2), (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(cells.value(3), (QStringList{"T", "F"}));
    // The 12 points give one cell for ten, the units 0 to 9 and a half point; a tens cell of 20
    // would be wrong here.
    QCOMPARE(cells.value(4).join(QLatin1Char(' ')), QStringLiteral("10 0 1 2 3 4 5 6 7 8 9 0.5"));
    QCOMPARE(cells.size(), 4);
}

// Blank sets of an exam of two versions: 卷型 bubbles A and B, no students.
void TestAnswerSheet::blankSheetsOfVersions() {
    if (!pdfToolsInstalled())
        QSKIP("poppler-utils not installed");
    ExamBank f;
    const QString pdf = f.path("blank.pdf");
    const QString json = f.path("blank.json");
    const CliRun run = runCli({"answer-sheet", "--db", f.bank, "--exam", kVersionedExam, "--out",
                               pdf, "--students", "2", "--page", "a3", "--geometry", json});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const SheetGeometry geometry = geometryOf(json);
    QVERIFY(geometry.students.isEmpty());
    QCOMPARE(geometry.pages.first().width, 420.0);
    QStringList versions;
    for (const SheetCell& c : geometry.pages.first().versionCells)
        versions << c.value;
    QCOMPARE(versions, (QStringList{"A", "B"}));
    QCOMPARE(pdfPageCount(pdf), 2 * geometry.pagesPerStudent());
    const std::optional<SheetCode> code = qrOfPdfPage(pdf, 1, f.path("page"));
    QVERIFY(code);
    // A blank set names nobody, and the version is left to the bubbles, so the code carries
    // neither.
    QVERIFY(code->studentId.isEmpty() && code->version.isEmpty());
}

// Qt Test feeds these rows to refusals. Exit code 1 stands for a request the bank cannot meet, 2
// for a command line that is wrong in itself.
void TestAnswerSheet::refusals_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown exam") << QStringList{"--exam", "无此考试"} << 1
                                  << QStringLiteral("没有名为 \"无此考试\" 的考试");
    QTest::newRow("empty roster") << QStringList{"--exam", kVersionedExam} << 1
                                  << QStringLiteral("名单中没有学生");
    QTest::newRow("考号 longer than the grid")
        << QStringList{"--exam", kShortIdExam} << 1
        << QStringLiteral("的考号 20270003 有 8 位,超过考试的考号位数 4");
    // With --students the empty roster of this exam cannot be the reason for the refusal.
    QTest::newRow("versions differ") << QStringList{"--exam", kUnevenExam, "--students", "3"} << 1
                                     << QStringLiteral("试卷 不同卷 的各卷型题型、题数或分值不同");
    QTest::newRow("bad page") << QStringList{"--exam", kExam, "--page", "b5"} << 2
                              << QStringLiteral("--page 的值 \"b5\" 无效");
    QTest::newRow("no sheets") << QStringList{"--exam", kExam, "--students", "0"} << 2
                               << QStringLiteral("--students 的值 \"0\" 无效");
    QTest::newRow("no exam") << QStringList{} << 2
                             << QStringLiteral("用法: juanzi-cli answer-sheet");
}

void TestAnswerSheet::refusals() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    ExamBank f;
    const QString pdf = f.path("x.pdf");
    const CliRun run = runCli(QStringList{"answer-sheet", "--db", f.bank, "--out", pdf} + options);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestAnswerSheet)
#include "tst_answersheet.moc"
