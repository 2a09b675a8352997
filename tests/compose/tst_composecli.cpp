/*
 * Runs the juanzi-cli program as a separate process on a freshly made bank and compares its
 * output, error text and exit status with the expected ones. In the rows here, status 0 means
 * success, 1 that the bank cannot serve the request as it stands, and 2 that the arguments are
 * wrong. The program is taken from the folder named in JUANZI_PROGRAM_DIR, which must be set. The
 * table-driven tests differ in the bank they prepare, and the last one adds a second process that
 * holds the bank.
 */
#include "bankfixture.h"
#include "compose/paperinfo.h"
#include "core/questiontypes.h"
#include "report/paperlayout.h"
#include "support/testenv.h"

#include <QProcess>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// The slots ending in _data supply the rows for the slots they are named after;
// waitsForAnotherCopy has a single scenario and needs none.
class TestComposeCli : public QObject {
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void plan_data();
    void plan();
    void multiScoring_data();
    void multiScoring();
    void waitsForAnotherCopy();
};

namespace {

// Runs juanzi-cli with the arguments, "DB" standing for the bank, and compares what it
// prints and its exit status.
void expectCli(QStringList args, const QString& bank, int exitCode, const QString& out,
               const QString& err) {
    // The anchors matter: replaceInStrings also replaces inside longer strings, so without them an
    // argument that merely contains DB would be changed.
    args.replaceInStrings(QRegularExpression("^DB$"), bank);
    QProcess cli;
    cli.start(qEnvironmentVariable("JUANZI_PROGRAM_DIR") + "/juanzi-cli", args);
    // Also fails when the program could not be started, or runs for more than 30 seconds.
    QVERIFY(cli.waitForFinished(30000));
    // Compared ahead of the output and the status, so that an unexpected refusal shows its own
    // words in the test log.
    QCOMPARE(QString::fromUtf8(cli.readAllStandardError()), err);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), out);
    QCOMPARE(cli.exitCode(), exitCode);
}

} // namespace

void TestComposeCli::run_data() {
    QTest::addColumn<QStringList>("args"); // after --db PATH; "DB" stands for the database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QStringList base{"compose", "--db", "DB", "--course", "数学"};
    // A type is given as count x score, and the number in the output is the sum of the counts, 3 +
    // 1 = 4.
    QTest::newRow("composed") << base + QStringList{"--name",     "新卷",   "--type",
                                                    "选择题=3x2", "--type", "计算题=1x10"}
                              << 0 << "成功生成试卷 新卷 (4 题)\n"
                              << "";
    // The bank has the paper as "Midterm", so names are compared without regard to case.
    QTest::newRow("name in use") << base + QStringList{"--name", "MIDTERM", "--type", "选择题=1x2"}
                                 << 1 << ""
                                 << "库中,已经含有该名称试卷,请使用其他试卷名称!\n";
    QTest::newRow("course short") << base + QStringList{"--name", "新卷", "--type", "选择题=4x2"}
                                  << 1 << ""
                                  << "选择题的数据总数只有 3\n";
    // One above the largest score allowed. This is known from the argument alone, hence status 2
    // rather than 1.
    QTest::newRow("score out of range")
        << base + QStringList{"--name", "新卷", "--type", "选择题=1x32768"} << 2 << ""
        << "选择题的分值\"32768\"无效:只能是 0 到 32767 之间的整数。\n";
    QTest::newRow("unknown type")
        << base + QStringList{"--name", "新卷", "--type", "论述题=1x2"} << 2 << ""
        << "未知的题型: 论述题 (可用: 选择题、多选题、判断题、填空题、简答题、设计题、计算题)\n";
    QTest::newRow("new types") << base + QStringList{"--name",     "新卷",   "--type",
                                                     "多选题=2x5", "--type", "判断题=3x2"}
                               << 0 << "成功生成试卷 新卷 (5 题)\n"
                               << "";
    QTest::newRow("new type short")
        << base + QStringList{"--name", "新卷", "--type", "判断题=4x2"} << 1 << ""
        << "判断题的数据总数只有 3\n";
    // Newline, tab, escape character and backslash in a name are printed as escapes, which keeps
    // each paper on one line with its columns intact. The totals are 7 + 7 + 5 = 19 and 3. The
    // last two columns are empty because these papers have rows but no record.
    QTest::newRow("papers")
        << QStringList{"papers", "--db", "DB"} << 0
        << "试卷名称\t选择题\t多选题\t判断题\t填空题\t简答题\t设计题\t计算题\t总分\t创建时间\t"
           "版本\n"
           "Midterm\t2\t1\t0\t0\t0\t0\t0\t19\t\t\n"
           "Two\\nlines\\tand \\x1b[31m\\\\\t1\t0\t0\t0\t0\t0\t0\t3\t\t\n"
        << "";
}

// The bank is the same for every row: 3 choice, 1 calculation, 2 multiple choice and 3
// true-or-false questions, with two papers already in it. The "short" rows each ask for one more
// than this supply.
void TestComposeCli::run() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestEnvironment env;
    const QString path = env.createDatabase();
    addQuestions(CurrentDb(), kChoice, "数学", 3);
    addQuestions(CurrentDb(), kCalculation, "数学", 1);
    addQuestions(CurrentDb(), kMultiChoice, "数学", 2);
    addQuestions(CurrentDb(), kTrueFalse, "数学", 3);
    addPaperRow(CurrentDb(), "Midterm", kChoice, 1, 7, "数学");
    addPaperRow(CurrentDb(), "Midterm", kChoice, 2, 7, "数学");
    addPaperRow(CurrentDb(), "Midterm", kMultiChoice, 1, 5, "数学");
    addPaperRow(CurrentDb(), "Two\nlines\tand \x1b[31m\\", kChoice, 1, 3, "数学");
    expectCli(args, path, exitCode, out, err);
}

void TestComposeCli::plan_data() {
    QTest::addColumn<QStringList>("args"); // after compose --db DB --name 新卷 --course 数学
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Four of the six choice questions; most rows about --mix and --point build on it.
    const QStringList choice4{"--type", "选择题=4x2"};
    // 2 + 1 + 1 matches the count of 4, and the bank has at least that many in each cell.
    QTest::newRow("mix") << choice4 + QStringList{"--mix", "选择题=容易:2,一般:1,困难:1"} << 0
                         << "成功生成试卷 新卷 (4 题)\n"
                         << "";
    // The split adds up, 1 + 3 = 4, so the plan is valid and it is the bank that falls short:
    // status 1.
    QTest::newRow("mix short") << choice4 + QStringList{"--mix", "选择题=一般:1,困难:3"} << 1 << ""
                               << "选择题(困难)可用的试题只有 1 道,需要 3 道。\n";
    // 1 + 1 against 4 is a mistake in the arguments, so the status is 2 although the bank could
    // supply both questions.
    QTest::newRow("mix not adding up")
        << choice4 + QStringList{"--mix", "选择题=容易:1,困难:1"} << 2 << ""
        << "选择题按难易度分配的题数合计 2 道,与该题型的题数 4 "
           "道不等。请让各难易度的题数加起来等于题型的题数。\n";
    // A split alone gives no score, so it is refused unless --type names the same type.
    QTest::newRow("mix without its type")
        << choice4 + QStringList{"--mix", "计算题=容易:1"} << 2 << ""
        << "--mix 计算题 需要同时用 --type 计算题=题数x分值 给出该题型的题数和分值\n";
    QTest::newRow("mix malformed") << choice4 + QStringList{"--mix", "选择题=容易4"} << 2 << ""
                                   << "--mix 选择题=容易4 的格式应为 题型=难易度:题数,...,例如 "
                                      "选择题=容易:6,一般:3,困难:1\n";
    QTest::newRow("mix unknown difficulty")
        << choice4 + QStringList{"--mix", "选择题=中等:4"} << 2 << ""
        << "未知的难易度: 中等 (可用: 容易、一般、困难)\n";
    // Exactly two questions have the point 函数, so both must be in the paper.
    QTest::newRow("point met") << choice4 + QStringList{"--point", "函数=2"} << 0
                               << "成功生成试卷 新卷 (4 题)\n"
                               << "";
    QTest::newRow("point unmet")
        << choice4 + QStringList{"--point", "函数=3"} << 1 << ""
        << "知识点“函数”在所选题型和难易度中可用的试题只有 2 道,需要至少 3 道。\n";
    QTest::newRow("point malformed") << choice4 + QStringList{"--point", "函数"} << 2 << ""
                                     << "--point 函数 的格式应为 知识点=最低题数,例如 函数=3\n";
    // One of the six questions is in 旧卷, which leaves 5.
    QTest::newRow("exclude paper")
        << QStringList{"--type", "选择题=6x2", "--exclude-paper", "旧卷"} << 1 << ""
        << "选择题可用的试题只有 5 道,需要 6 道。\n";
    QTest::newRow("exclude unknown paper")
        << QStringList{"--type", "选择题=1x2", "--exclude-paper", "无此卷"} << 2 << ""
        << "要排除的试卷“无此卷”不存在。\n";
    // 旧卷 is a year old and so outside the 30 days; all six questions remain and all are needed.
    QTest::newRow("exclude days") << QStringList{"--type", "选择题=6x2", "--exclude-days", "30"}
                                  << 0 << "成功生成试卷 新卷 (6 题)\n"
                                  << "";
    QTest::newRow("exclude days malformed")
        << QStringList{"--type", "选择题=1x2", "--exclude-days", "-1"} << 2 << ""
        << "--exclude-days 应为 0 到 36500 之间的整数\n";
    // 2 x 3 = 6 uses up the bank without any overlap.
    QTest::newRow("versions") << QStringList{"--type", "选择题=3x2", "--versions", "2"} << 0
                              << "成功生成试卷 新卷A卷、新卷B卷 (6 题)\n"
                              << "";
    // 2 x 4 = 8 places for 6 questions leave 2 to be shared. The tool cannot ask back, so it adds
    // the option that gives consent and ends with status 1.
    QTest::newRow("versions sharing")
        << QStringList{"--type", "选择题=4x2", "--versions", "2"} << 1 << ""
        << "题库中的试题不够让 2 份试卷互不重复:将有 2 "
           "道试题同时出现在不止一份试卷中。是否继续?\n"
           "要让各卷共用这些试题,请加上 --allow-shared 再运行一次。\n";
    QTest::newRow("versions shared")
        << QStringList{"--type", "选择题=4x2", "--versions", "2", "--allow-shared"} << 0
        << "成功生成试卷 新卷A卷、新卷B卷 (8 题)\n各卷之间共用了 2 道试题\n"
        << "";
    QTest::newRow("versions out of range")
        << QStringList{"--type", "选择题=1x2", "--versions", "5"} << 2 << ""
        << "--versions 应为 2 到 4 之间的整数\n";
    // The option starts at 2, although a request itself accepts 1: for a single paper the option
    // is left out.
    QTest::newRow("one version") << QStringList{"--type", "选择题=1x2", "--versions", "1"} << 2
                                 << ""
                                 << "--versions 应为 2 到 4 之间的整数\n";
    // Expected both when --type is missing and when its count is 0, since either way the paper
    // would be empty.
    const QString noQuestions = "试卷中没有试题:请用 --type 题型=题数x分值 给出至少一种题型的题数,"
                                "例如 --type 选择题=10x2\n";
    QTest::newRow("no type") << QStringList() << 2 << "" << noQuestions;
    QTest::newRow("no count") << QStringList{"--type", "选择题=0x2"} << 2 << "" << noQuestions;
    QTest::newRow("unknown option")
        << QStringList{"--type", "选择题=1x2", "--colour", "red"} << 2 << ""
        << "未知的选项: --colour (--help 列出这个命令的全部选项)\n";
    QTest::newRow("missing value") << QStringList{"--type"} << 2 << ""
                                   << "选项 --type 后面缺少它的值:请在它后面写上值 (--help "
                                      "列出这个命令的全部选项)\n";
    // A switch with a value attached is refused instead of ignored, so "=no" could not be taken
    // for consent either.
    QTest::newRow("value of a switch")
        << QStringList{"--type", "选择题=1x2", "--allow-shared=yes"} << 2 << ""
        << "选项 --allow-shared 不带值:请去掉 = 和它后面的文字 (--help 列出这个命令的全部选项)\n";
}

// Six choice questions of 数学: 容易 three (two of the point 函数), 一般 two, 困难 one; the
// paper 旧卷 of last year holds one of them.
void TestComposeCli::plan() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestEnvironment env;
    const QString path = env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // The order matters: 旧卷 is given question 1 below, which is the first one inserted into the
    // fresh bank.
    for (const auto& [difficulty, point] : {std::pair{"容易", "函数"},
                                            {"容易", "函数"},
                                            {"容易", ""},
                                            {"一般", ""},
                                            {"一般", ""},
                                            {"困难", ""}})
        addQuestion(db, kChoice, {{"课程", "数学"}, {"难易度", difficulty}, {"知识点", point}});
    addPaperRow(db, "旧卷", kChoice, 1, 2, "数学");
    addPaperInfo(db, {"旧卷", QDateTime::currentDateTime().addYears(-1), {}, "数学", 0, {}});
    // The fixed arguments come first and those of the row follow; expectCli puts the path in place
    // of "DB".
    expectCli(QStringList{"compose", "--db", "DB", "--name", "新卷", "--course", "数学"} + args,
              path, exitCode, out, err);
}

// The rule a composed paper records for its 多选题: --multi-scoring, else the one the
// 试卷版式 dialog remembered, else all or nothing.
void TestComposeCli::multiScoring_data() {
    QTest::addColumn<QString>("remembered"); // stored form in UserDefault.ini; empty: none
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stored"); // 试卷信息.多选题评分 of the paper; empty: none written
    QTest::addColumn<QString>("err");
    // %1 takes the refused value exactly as it was typed.
    const QString usage = "--multi-scoring 的值 \"%1\" 无效:可用 全对 (全部选对才得分)、部分:分数 "
                          "(部分选对得该分数,例如 部分:2)、按个数 (按选对的个数得分)\n";
    QTest::newRow("nothing chosen") << "" << QStringList() << 0 << "全对"
                                    << "";
    QTest::newRow("remembered") << "按个数" << QStringList() << 0 << "按个数"
                                << "";
    // The option wins over the remembered rule for this paper.
    QTest::newRow("option over remembered")
        << "按个数" << QStringList{"--multi-scoring", "部分:2"} << 0 << "部分:2"
        << "";
    // The full-width colon is accepted on input, while the stored form always has the plain one.
    QTest::newRow("half points, full-width colon")
        << "" << QStringList{"--multi-scoring", "部分：1.5"} << 0 << "部分:1.5"
        << "";
    QTest::newRow("全对") << "部分:2" << QStringList{"--multi-scoring", "全对"} << 0 << "全对"
                          << "";
    QTest::newRow("按个数") << "" << QStringList{"--multi-scoring", "按个数"} << 0 << "按个数"
                            << "";
    // In turn a score of zero, one that is no number, none at all, an unknown word, a negative
    // score and one that is too large. The empty stored value means that no paper may have been
    // written.
    for (const char* wrong : {"部分:0", "部分:x", "部分", "半对", "部分:-1", "部分:40000"})
        QTest::addRow("refused: %s", wrong)
            << "" << QStringList{"--multi-scoring", QString::fromUtf8(wrong)} << 2 << ""
            << usage.arg(QString::fromUtf8(wrong));
}

void TestComposeCli::multiScoring() {
    QFETCH(QString, remembered);
    QFETCH(QStringList, option);
    QFETCH(int, exitCode);
    QFETCH(QString, stored);
    QFETCH(QString, err);
    TestEnvironment env;
    const QString path = env.createDatabase();
    addQuestions(CurrentDb(), kMultiChoice, "数学", 2);
    // Goes through the layout settings, the place where the dialog's choice is kept. With an empty
    // value nothing is written, so the tool has to fall back on its default.
    if (!remembered.isEmpty()) {
        PaperLayout layout;
        layout.multiChoiceScoring = MultiChoiceScoring::fromStored(remembered);
        QVERIFY(writePaperLayout(layout));
    }
    // A copy of the tool in the test's folder reads the settings file there.
    const QString cli = env.folder() + "juanzi-cli";
    // Running the program from its own folder would read the settings there and miss those written
    // above.
    QVERIFY(QFile::copy(qEnvironmentVariable("JUANZI_PROGRAM_DIR") + "/juanzi-cli", cli));
    QProcess run;
    run.start(cli, QStringList{"compose", "--db", path, "--name", "新卷", "--course", "数学",
                               "--type", "多选题=2x5"} +
                       option);
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(run.readAllStandardError()), err);
    QCOMPARE(run.exitCode(), exitCode);
    const auto info = readPaperInfo(CurrentDb(), "新卷");
    // A record must exist exactly when the row expects a stored rule; refused values leave none.
    QCOMPARE(info.has_value(), !stored.isEmpty());
    // Reads the column directly instead of the parsed rule, because the exact text stored is what
    // is being checked.
    if (info)
        QCOMPARE(CurrentDb().LookupFirstValue(
                     "SELECT \"多选题评分\" FROM \"试卷信息\" WHERE \"试卷名称\" = ?", {"新卷"}),
                 stored);
}

// Another copy composing on the bank: the tool says on standard error whom it waits for,
// and writes its paper once that copy has ended, even killed mid-write.
void TestComposeCli::waitsForAnotherCopy() {
    TestEnvironment env;
    const QString path = env.createDatabase();
    addQuestions(CurrentDb(), kChoice, "数学", 3);
    addQuestions(CurrentDb(), kCalculation, "数学", 1);
    // This process has begun composing on the bank and stays in the middle of it, so the tool
    // started below has to wait.
    const auto other = startStoppedComposer(path);
    // Taken now, because QProcess no longer reports an ID once the process has ended.
    const qint64 otherPid = other->processId();
    QProcess cli;
    // waitForReadyRead watches the current read channel only, and the waiting notice comes on
    // standard error.
    cli.setReadChannel(QProcess::StandardError);
    cli.start(
        qEnvironmentVariable("JUANZI_PROGRAM_DIR") + "/juanzi-cli",
        {"compose", "--db", path, "--course", "数学", "--name", "新卷", "--type", "选择题=2x2"});
    QString err;
    // Output may arrive in pieces, so reading goes on until a whole line is there. The loop also
    // ends when 20 seconds pass without new text or the tool exits; the comparison then fails.
    while (!err.contains('\n') && cli.waitForReadyRead(20000))
        err += QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(
        err,
        QStringLiteral("正在等待另一个卷子程序（进程 %1，正在组卷）写完题库…\n").arg(otherPid));
    // Ends the other copy without any chance to finish its transaction; the tool must then get the
    // bank and complete its own paper.
    other->kill();
    QVERIFY(other->waitForFinished(10000));
    QVERIFY(cli.waitForFinished(30000));
    // The notice went to standard error, so standard output holds nothing but the usual result.
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), QString("成功生成试卷 新卷 (2 题)\n"));
    QCOMPARE(cli.exitCode(), 0);
}

// No GUI application is created; the tests need only processes and the database.
QTEST_GUILESS_MAIN(TestComposeCli)
#include "tst_composecli.moc"
