/*
 * Checks how sheets of exam scores are read into an exam's stored answers and written out again.
 * Each test makes its own database in a TestEnvironment and puts the small exam in it; the import
 * tests then empty the answers, so what is found later came from the sheet. They hand importScores
 * rows built in memory and, where it succeeds, read the exam back from the database. The round
 * trip runs juanzi-cli as a separate process on the same database file, so JUANZI_PROGRAM_DIR must
 * name its folder.
 */
#include "analysis/examdata.h"
#include "analysis/scoresheet.h"
#include "core/currentdb.h"
#include "exchange/sheetfile.h"
#include "statfixture.h"
#include "support/testenv.h"

#include <QProcess>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// Scores in from a sheet (points or letters scored by the key; bad cells listed, the rest
// stored) and out in the same layout.
class TestScoreSheet : public QObject {
    Q_OBJECT
private slots:
    void importsGoodCellsAndListsBadOnes();
    void findsStudentsByNameAndClass();
    void refusesSheetsWithoutTheLayout_data();
    void refusesSheetsWithoutTheLayout();
    void exportReadsBackAsItWas();
};

namespace {

const QString kExam = QStringLiteral("期中考试");

// The small exam with no results yet.
void addEmptyExam() {
    // Only the 作答 rows are deleted below. The student list and the questions must stay, because
    // the import matches the sheet's rows and columns against them.
    addSmallExam(CurrentDb());
    CurrentDb().ExeSql(QStringLiteral("DELETE FROM \"作答\""));
}

Sheet sheetOf(const QVector<QStringList>& rows) {
    return {QStringLiteral("成绩"), rows};
}

// Loads the exam afresh, so a check sees what was written and not what a call returned. qFatal is
// used because QVERIFY returns without a value and cannot stand in a function that returns one.
ExamData stored() {
    Result<ExamData> data = loadExamData(CurrentDb(), kExam);
    if (!data)
        qFatal("%s", qPrintable(data.message()));
    return *data;
}

} // namespace

void TestScoreSheet::importsGoodCellsAndListsBadOnes() {
    TestEnvironment env;
    env.createDatabase();
    addEmptyExam();
    const Result<ScoresImport> done = importScores(CurrentDb(), kExam,
                                                   sheetOf({{"成绩表"},
                                                            {"学号", "第1题", "2", "3", "4"},
                                                            {"S01", "a", "C", "√", "1"},
                                                            {"S02", "2", "B", "X", "0.5"},
                                                            {"S99", "A"},
                                                            {"S03", "", "", "错", "1"}}),
                                                   "admin");
    QVERIFY2(done.ok(), qPrintable(done.message()));
    QCOMPARE(done->problems,
             (QStringList{"第4行第2列（第1题）：2 不是 0 到 1 之间的分数（以 0.5 分为单位）",
                          "第4行第4列（第3题）：“X”既不是分数也不是选项",
                          "第5行：考号 S99 不在考试名单中"}));
    // S99 is not on the list and does not count, which leaves S01, S02 and S03.
    QCOMPARE(done->students, 3);
    // Four cells of S01, two of S02 (B and 0.5) and two of S03 (错 and 1). The empty cells of S03
    // are neither counted nor listed as problems.
    QCOMPARE(done->cells, 8);
    const ExamData data = stored();
    // S01: A right, C wrong, √ is 对 (right), 1 point.
    QCOMPARE(data.input.responses[0], QStringLiteral("A"));
    QCOMPARE(data.input.score(0, 0), 1.0);
    QCOMPARE(data.input.score(0, 1), 0.0);
    // Answers lie student by student in one list, so index 2 is the third question of S01. score()
    // takes the student first, then the question, both from 0.
    QCOMPARE(data.input.responses[2], QStringLiteral("对"));
    QCOMPARE(data.input.score(0, 2), 1.0);
    QCOMPARE(data.input.score(1, 3), 0.5);
    QCOMPARE(data.input.score(2, 2), 0.0);
}

void TestScoreSheet::findsStudentsByNameAndClass() {
    TestEnvironment env;
    env.createDatabase();
    addEmptyExam();
    const Result<ScoresImport> done = importScores(
        CurrentDb(), kExam,
        sheetOf({{"姓名", "班别", "1"}, {"丙", "二班", "A"}, {"丙", "一班", "A"}}), "admin");
    QVERIFY(done.ok());
    QCOMPARE(done->students, 1);
    QCOMPARE(done->problems, QStringList{"第3行：找不到这名学生（请填写考号，或姓名和班级）"});
    QCOMPARE(stored().input.score(2, 0), 1.0);
}

void TestScoreSheet::refusesSheetsWithoutTheLayout_data() {
    QTest::addColumn<QVector<QStringList>>("rows");
    QTest::addColumn<QString>("message");
    QTest::newRow("no student column")
        << QVector<QStringList>{{"名字", "1"}, {"甲", "1"}}
        << "表中没有“考号”列（或“姓名”和“班级”两列）。请在第一行写上列名：考号，然后每题一列，"
           "列名为题号 1、2、…";
    // The students could be found here, but 总分 is no question number, so there is nothing to
    // store.
    QTest::newRow("no question column")
        << QVector<QStringList>{{"考号", "总分"}, {"S01", "3"}}
        << "表中没有题号列。请在表头写上每题的题号：1、2、… 或 第1题、第2题、…";
}

void TestScoreSheet::refusesSheetsWithoutTheLayout() {
    QFETCH(QVector<QStringList>, rows);
    QFETCH(QString, message);
    TestEnvironment env;
    env.createDatabase();
    addEmptyExam();
    const Result<ScoresImport> done = importScores(CurrentDb(), kExam, sheetOf(rows), "admin");
    // A missing column fails the whole import, unlike a bad cell, which is listed while the rest
    // is stored.
    QVERIFY(!done.ok());
    QCOMPARE(done.message(), message);
}

void TestScoreSheet::exportReadsBackAsItWas() {
    TestEnvironment env;
    const QString bank = env.createDatabase();
    addSmallExam(CurrentDb(), true);
    const ExamData before = stored();
    const QString file = env.folder() + "成绩.xlsx";
    const QString cli = qEnvironmentVariable("JUANZI_PROGRAM_DIR") + "/juanzi-cli";
    QProcess run;
    run.start(cli, {"scores", "export", "--db", bank, "--exam", kExam, file});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);
    const Result<Sheet> sheet = readSheetFile(file);
    QVERIFY(sheet.ok());
    QCOMPARE(sheet->rows.value(0), (QStringList{"考号", "姓名", "班级", "1", "2", "3", "4"}));
    QCOMPARE(sheet->rows.value(2), (QStringList{"S02", "乙", "一班", "AB", "0", "错", "2.5"}));
    QCOMPARE(sheet->rows.value(6), (QStringList{"S06", "己", "一班", "缺考"}));

    // Emptied so that the scores compared at the end can only come from the file.
    CurrentDb().ExeSql(QStringLiteral("DELETE FROM \"作答\""));
    run.start(cli, {"scores", "import", "--db", bank, "--exam", kExam, file});
    QVERIFY(run.waitForFinished(30000));
    // The 缺考 row's cell is no score: listed, the rest stored.
    QCOMPARE(QString::fromUtf8(run.readAllStandardError()),
             QStringLiteral("第7行第4列（第1题）：“缺考”既不是分数也不是选项\n"));
    // One listed cell is enough for exit code 1, even though the other rows were stored.
    QCOMPARE(run.exitCode(), 1);
    const ExamData after = stored();
    QCOMPARE(after.input.scores, before.input.scores);
}

QTEST_MAIN(TestScoreSheet)
#include "tst_scoresheet.moc"
