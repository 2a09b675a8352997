/*
 * Runs the exam create and exam list commands through runCli against a fresh ExamBank and compares
 * exit code, output and error text with what is expected. createAndList follows two created exams
 * to their lines in the list, while refusals runs one bad command for each row of refusals_data.
 * The bank is also read directly, so a command's words and its effect on the records are tested
 * separately.
 */
#include "../cli/clitest.h"
#include "examfixture.h"

#include <QFile>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

class TestExamCli : public QObject {
    Q_OBJECT
private slots:
    void createAndList();
    void refusals_data();
    void refusals();
};

namespace {

// QVERIFY returns without a value, which a function returning QString cannot do, so a failed or
// short write ends the run through qFatal.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

void TestExamCli::createAndList() {
    ExamBank bank;
    const QString roster = writeFile(bank.env.folder() + "名单.csv",
                                     "学号,名字,班别\n003,王五,1班\n001,张三,1班\nx1,错,1班\n");
    CliRun run = runCli({"exam", "create", "--db", bank.location, "--name", "期中考试", "--paper",
                         "期中", "--date", "2026-06-18", "--roster", roster});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out,
             QString("已创建考试 \"期中考试\": 试卷 期中A卷、期中B卷, 满分 27, 名单 2 人\n"));
    QCOMPARE(run.err, QString("名单中有 1 行未导入:\n第4行:考号“x1”不全是数字\n"));
    run =
        runCli({"exam", "create", "--db", bank.location, "--name", "单元", "--paper", "单元测验"});
    QCOMPARE(run.exitCode, 0);
    const std::optional<Exam> exam = findExam(bank.db, "期中考试");
    QVERIFY(exam);
    QVERIFY(setAbsent(bank.db, exam->id, examStudent(bank.db, exam->id, "003")->id, true));
    run = runCli({"exam", "list", "--db", bank.location});
    QCOMPARE(run.exitCode, 0);
    // The 1 under 缺考 comes from setAbsent above. 单元 was created without date or roster and has a
    // single paper, so its fields are empty or 0.
    QCOMPARE(run.out, QString("考试名称\t日期\t试卷\t卷型\t满分\t人数\t缺考\n"
                              "期中考试\t2026-06-18\t期中\tAB\t27\t2\t1\n"
                              "单元\t\t单元测验\t\t5\t0\t0\n"));
}

void TestExamCli::refusals_data() {
    QTest::addColumn<QStringList>("args"); // after the bank's location; ROSTER: a roster file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    const QStringList create{"--name", "期末", "--paper", "单元测验"};
    // Exit code 1 goes with refusals that depend on the bank or the roster file, 2 with arguments
    // that are wrong in themselves.
    QTest::newRow("name in use") << QStringList{"--name", "期中考试", "--paper", "单元测验"} << 1
                                 << "考试“期中考试”已存在,请换一个名称";
    QTest::newRow("no paper") << QStringList{"--name", "期末", "--paper", "期末卷"} << 1
                              << "题库中没有试卷“期末卷”,请先组卷或检查试卷名称";
    QTest::newRow("bad date") << create + QStringList{"--date", "6/18"} << 2
                              << "考试日期“6/18”无效,请写成 2026-06-18 这样的年-月-日";
    QTest::newRow("roster without 考号") << create + QStringList{"--roster", "ROSTER"} << 1
                                         << "“名单”的前 10 行中没有“考号”列:请在名单的标题行写上"
                                            "考号、姓名、班级";
    QTest::newRow("no paper given") << QStringList{"--name", "期末"} << 2 << "用法";
}

void TestExamCli::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    ExamBank bank;
    bank.exam();
    const QString roster = writeFile(bank.env.folder() + "名单.csv", "姓名,班级\n张三,1班\n");
    args.replaceInStrings("ROSTER", roster);
    const CliRun run = runCli(QStringList{"exam", "create", "--db", bank.location} + args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
    QCOMPARE(bank.db.CountRecords("考试"), 1);
    // The exam made by the fixture has no students, so one found here would have been left behind
    // by the refused command.
    QCOMPARE(bank.db.CountRecords("学生"), 0);
}

QTEST_MAIN(TestExamCli)
#include "tst_examcli.moc"
