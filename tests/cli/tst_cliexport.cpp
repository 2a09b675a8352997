/*
 * Runs juanzi-cli export on one bank and checks the exit code, both output streams and the file
 * written. initTestCase fills the bank once with the sample questions and those of newTypes, and
 * the tests after it only read it, each writing under a file name of its own. GIFT output is read
 * back with readGift and compared with the questions that were stored. The last tests fill a small
 * disk, first under the output file, then under the temporary folder.
 */
#include "clitest.h"
#include "exchange/giftformat.h"
#include "exchange/storedsample.h"
#include "support/files.h"
#include "support/fulldisk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// A 多选题 and a 判断题 of 生物, stored beside the samples.
QList<ExchangeQuestion> newTypes() {
    // exportsTheNewTypes relies on this order: 多选题 at 0, 判断题 at 1.
    QList<ExchangeQuestion> questions{sampleMultiChoice(),
                                      sampleTrueFalse(QStringLiteral("细胞有核。"), kFalse)};
    // A course apart from the samples' keeps these two out of the export of 电子, which expects two
    // questions.
    for (ExchangeQuestion& question : questions)
        question.course = QStringLiteral("生物");
    return questions;
}

} // namespace

class TestCliExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exportsTheSelection();
    void listsWhatTheFormatLeavesOut();
    void exportsTheNewTypes_data();
    void exportsTheNewTypes();
    void refuses_data();
    void refuses();
    void fullDiskKeepsTheOldFile();
    void fullTemporaryFolderIsNamed();

private:
    QTemporaryDir dir_;
    QString bank_;
};

// Qt Test calls this before the other tests and skips them if it fails. The connection closes on
// return, before the tool opens the bank for them.
void TestCliExport::initTestCase() {
    bank_ = dir_.filePath(QStringLiteral("Data.mdb"));
    QCOMPARE(runCli({"init-db", bank_, "--password-stdin"}, "pw\n").exitCode, 0);
    const auto db = openDb(bank_);
    QVERIFY(db);
    const QList<ExchangeQuestion> questions = sampleQuestions() + newTypes();
    for (const ExchangeQuestion& question : questions)
        storeQuestion(*db, question);
}

void TestCliExport::exportsTheSelection() {
    const QString out = dir_.filePath(QStringLiteral("电子.gift"));
    const CliRun run =
        runCli({"export", "--db", bank_, "--format", "gift", "--course", "电子", "--out", out});
    // Standard error is compared first, so a failing run shows its message instead of a bare exit
    // code.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("已导出2题到 %1\n").arg(out));
    const QList<ExchangeQuestion> questions = sampleQuestions();
    // The samples at 4 and 5 are the ones of the course 电子, so the order of sampleQuestions
    // matters.
    compareQuestions(readGift(QString::fromUtf8(ReadFileBytes(out))).questions,
                     {questions[4], questions[5]});
}

void TestCliExport::listsWhatTheFormatLeavesOut() {
    const QString out = dir_.filePath(QStringLiteral("aiken.txt"));
    const CliRun run = runCli({"export", "--db", bank_, "--format", "aiken", "--out", out});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // One headline and one line per question left out, all but the single 选择题: with 10 questions
    // stored that is 1 + 10 - 1 = 10 lines.
    QCOMPARE(lines.size(), 1 + sampleQuestions().size() + newTypes().size() - 1);
    QCOMPARE(lines[0], QStringLiteral("已导出1题到 %1").arg(out));
    for (const QString& type : {kMultiChoice, kTrueFalse, kFillIn})
        QVERIFY2(run.out.contains(QStringLiteral("Aiken 只能写选择题，%1未导出").arg(type)),
                 qPrintable(run.out));
}

void TestCliExport::exportsTheNewTypes_data() {
    QTest::addColumn<QString>("type");
    QTest::newRow("多选题") << kMultiChoice;
    QTest::newRow("判断题") << kTrueFalse;
}

// Each of the two types occurs once in the bank, so the filter by type alone must give one
// question.
void TestCliExport::exportsTheNewTypes() {
    QFETCH(QString, type);
    const QString out = dir_.filePath(type + QStringLiteral(".gift"));
    const CliRun run =
        runCli({"export", "--db", bank_, "--format", "gift", "--type", type, "--out", out});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QStringLiteral("已导出1题到 %1\n").arg(out));
    const QList<ExchangeQuestion> questions = newTypes();
    compareQuestions(readGift(QString::fromUtf8(ReadFileBytes(out))).questions,
                     {questions[type == kMultiChoice ? 0 : 1]});
}

void TestCliExport::refuses_data() {
    QTest::addColumn<QStringList>("options"); // besides --db and --out
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // the start of standard error

    QTest::newRow("no format") << QStringList() << 2 << "用法: juanzi-cli export";
    QTest::newRow("unknown format") << QStringList{"--format", "docx"} << 2
                                    << "未知的格式 \"docx\"：应为 xlsx、csv、gift、aiken 或 moodle";
    QTest::newRow("unknown type")
        << QStringList{"--format", "csv", "--type", "证明题"} << 2
        << "未知的题型 \"证明题\"：应为选择题、多选题、判断题、填空题、简答题、设计题、计算题之一";
    QTest::newRow("unknown paper")
        << QStringList{"--format", "csv", "--paper", "无此卷"} << 1 << "没有名为 \"无此卷\" 的试卷";
    QTest::newRow("no questions") << QStringList{"--format", "csv", "--course", "化学"} << 1
                                  << "没有符合条件的试题，未写文件";
    // An export that can write none of its questions fails and lists them on standard error; in
    // listsWhatTheFormatLeavesOut one question fits, so the list goes to standard output with exit
    // code 0.
    QTest::newRow("none the format holds")
        << QStringList{"--format", "aiken", "--type", "填空题"} << 1 << "第1题（中国的首都是";
    QTest::newRow("unknown option") << QStringList{"--format", "csv", "-x"} << 2
                                    << "未知的选项: -x (--help 列出这个命令的全部选项)";
    QTest::newRow("no value") << QStringList{"--format"} << 2 << "选项 --format 后面缺少它的值";
}

void TestCliExport::refuses() {
    QFETCH(QStringList, options);
    const QString out = dir_.filePath(QStringLiteral("refused.csv"));
    const CliRun run = runCli(QStringList{"export", "--db", bank_, "--out", out} + options);
    QTEST(run.exitCode, "exitCode");
    QFETCH(QString, error);
    QVERIFY2(run.err.startsWith(error), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QVERIFY(!QFile::exists(out));
}

void TestCliExport::fullDiskKeepsTheOldFile() {
    FullDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString out = disk.folder() + QStringLiteral("试题.xlsx");
    QVERIFY(WriteFileBytes(out, "an earlier export"));
    // Filled only after the old file is written, so the new export has no room and must leave that
    // file as it was.
    disk.fill();
    const CliRun run = runCli({"export", "--db", bank_, "--format", "xlsx", "--out", out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("磁盘已满")), qPrintable(run.err));
    QCOMPARE(ReadFileBytes(out), QByteArray("an earlier export"));
}

// The workbook is built in the temporary folder first: when that disk is full the user is told
// so in Chinese, and where to make room.
void TestCliExport::fullTemporaryFolderIsNamed() {
    FullDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    disk.fill();
    // The tool inherits this environment when it starts. TMPDIR is put back before the checks,
    // since a failing check returns from the function at once.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.folder()));
    // The target is not on the filled disk, so only the temporary folder can run out of room.
    const QString out = dir_.filePath(QStringLiteral("临时盘满.xlsx"));
    const CliRun run = runCli({"export", "--db", bank_, "--format", "xlsx", "--out", out});
    if (tmpdir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("磁盘可能已满")) && run.err.contains("TMPDIR") &&
                 !run.err.contains("Zip"),
             qPrintable(run.err));
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cliexport.moc"
