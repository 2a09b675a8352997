#include "bankfixture.h"
#include "core/questiontypes.h"
#include "support/testenv.h"

#include <QProcess>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

class TestComposeCli : public QObject {
    Q_OBJECT
private slots:
    void run_data();
    void run();
};

void TestComposeCli::run_data() {
    QTest::addColumn<QStringList>("args"); // after --db PATH; "DB" stands for the database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QStringList base{"compose", "--db", "DB", "--course", "数学"};
    QTest::newRow("composed") << base + QStringList{"--name",     "新卷",   "--type",
                                                    "选择题=3x2", "--type", "计算题=1x10"}
                              << 0 << "成功生成试卷 新卷 (4 题)\n"
                              << "";
    QTest::newRow("name in use") << base + QStringList{"--name", "MIDTERM", "--type", "选择题=1x2"}
                                 << 1 << ""
                                 << "库中,已经含有该名称试卷,请使用其他试卷名称!\n";
    QTest::newRow("course short") << base + QStringList{"--name", "新卷", "--type", "选择题=4x2"}
                                  << 1 << ""
                                  << "选择题的数据总数只有 3\n";
    QTest::newRow("score out of range")
        << base + QStringList{"--name", "新卷", "--type", "选择题=1x32768"} << 2 << ""
        << "选择题的分值\"32768\"无效:只能是 0 到 32767 之间的整数。\n";
    QTest::newRow("unknown type")
        << base + QStringList{"--name", "新卷", "--type", "论述题=1x2"} << 2 << ""
        << "未知的题型: 论述题 (可用: 选择题、填空题、简答题、设计题、计算题)\n";
    QTest::newRow("papers")
        << QStringList{"papers", "--db", "DB"} << 0
        << "试卷名称\t选择题\t填空题\t简答题\t设计题\t计算题\t总分\t创建时间\t版本\n"
           "Midterm\t2\t0\t0\t0\t0\t14\t\t\n"
           "Two\\nlines\\tand \\x1b[31m\\\\\t1\t0\t0\t0\t0\t3\t\t\n"
        << "";
}

void TestComposeCli::run() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestEnvironment env;
    const QString path = env.createDatabase();
    addQuestions(CurrentDb(), kChoice, "数学", 3);
    addQuestions(CurrentDb(), kCalculation, "数学", 1);
    addPaperRow(CurrentDb(), "Midterm", kChoice, 1, 7, "数学");
    addPaperRow(CurrentDb(), "Midterm", kChoice, 2, 7, "数学");
    addPaperRow(CurrentDb(), "Two\nlines\tand \x1b[31m\\", kChoice, 1, 3, "数学");
    args.replaceInStrings(QRegularExpression("^DB$"), path);

    QProcess cli;
    cli.start(qEnvironmentVariable("JUANZI_PROGRAM_DIR") + "/juanzi-cli", args);
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(cli.readAllStandardError()), err);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), out);
    QCOMPARE(cli.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestComposeCli)
#include "tst_composecli.moc"
