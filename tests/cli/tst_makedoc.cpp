#include "core/currentdb.h"
#include "support/files.h"
#include "support/fulldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace juanzi;
using namespace juanzi::test;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun finish(QProcess& p) {
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

CliRun runCli(const QStringList& args, const QString& program = QStringLiteral(JUANZI_CLI)) {
    QProcess p;
    p.start(program, args);
    p.closeWriteChannel();
    return finish(p);
}

const QString kDemoPaper = QStringLiteral("数据结构期中考试");
const QString kOverflowPaper = QStringLiteral("溢出卷");

// A demo bank (Data.mdb in `folder`, or a database on the test server), with a paper whose document
// fails (its subtotal overflows).
QString makeBank(const QString& folder) {
    const QString path = newBankLocation(folder);
    QProcess init;
    init.start(QStringLiteral(JUANZI_CLI), {"init-db", path, "--demo", "--password-stdin"});
    init.write("secret\n");
    init.closeWriteChannel();
    if (!init.waitForFinished(60000) || init.exitCode() != 0)
        return {};
    QString error;
    const auto db = clsCurrentDb::open(path, &error);
    if (!db)
        return {};
    db->inWriteTransaction([&] {
        for (int i = 0; i < 200; ++i)
            db->ExeSql(QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", "
                                      "\"题目编号\", \"题目分值\") VALUES (?, '简答题', 1, 200)"),
                       {kOverflowPaper});
    });
    return path;
}

} // namespace

class TestMakeDoc : public QObject {
    Q_OBJECT
private slots:
    void outIsReplacedOnlyByAFinishedDocument_data();
    void outIsReplacedOnlyByAFinishedDocument();
    void outNamingTheBankIsRefused_data();
    void outNamingTheBankIsRefused();
    void fullDiskKeepsTheOldFileAndFails();
    void ownRunsAtOnceAreNotRefused();
};

void TestMakeDoc::outIsReplacedOnlyByAFinishedDocument_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("failure keeps the file") << kOverflowPaper << 1;
    QTest::newRow("success replaces it") << kDemoPaper << 0;
}

void TestMakeDoc::outIsReplacedOnlyByAFinishedDocument() {
    QFETCH(QString, paper);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString bank = makeBank(dir.path());
    QVERIFY(!bank.isEmpty());
    const QString out = dir.filePath(QStringLiteral("期末.docx"));
    QVERIFY(WriteFileBytes(out, "an earlier document"));

    const CliRun run = runCli({"make-doc", "--db", bank, "--paper", paper, "--out", out});
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode != 0) {
        QVERIFY2(run.err.contains(QStringLiteral("溢出")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(ReadFileBytes(out), QByteArray("an earlier document"));
    } else {
        QVERIFY(ReadFileBytes(out).startsWith("PK"));
    }
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeOne(QStringLiteral("Data.mdb"));
    QCOMPARE(files, QStringList{QStringLiteral("期末.docx")}); // no temporary file left
}

void TestMakeDoc::outNamingTheBankIsRefused_data() {
    QTest::addColumn<QString>("out"); // relative to the folder
    QTest::newRow("the same path") << "Data.mdb";
    QTest::newRow("another spelling") << "sub/../Data.mdb";
    QTest::newRow("a link to it") << "link.docx";
}

void TestMakeDoc::outNamingTheBankIsRefused() {
    JUANZI_FILES_ONLY();
    QFETCH(QString, out);
    QTemporaryDir dir;
    const QString bank = makeBank(dir.path());
    QVERIFY(!bank.isEmpty());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(bank, dir.filePath(QStringLiteral("link.docx"))));
    const QByteArray before = ReadFileBytes(bank);

    const CliRun run =
        runCli({"make-doc", "--db", bank, "--paper", kDemoPaper, "--out", dir.filePath(out)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("数据库文件")), qPrintable(run.err));
    QCOMPARE(ReadFileBytes(bank), before);
}

void TestMakeDoc::fullDiskKeepsTheOldFileAndFails() {
    FullDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    QTemporaryDir dir;
    const QString bank = makeBank(dir.path());
    QVERIFY(!bank.isEmpty());
    const QString out = disk.folder() + QStringLiteral("paper.docx");
    QVERIFY(WriteFileBytes(out, "an earlier document"));
    disk.fill();

    const CliRun run = runCli({"make-doc", "--db", bank, "--paper", kDemoPaper, "--out", out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.out.contains(QStringLiteral("已生成")));
    QVERIFY2(run.err.contains(QStringLiteral("磁盘已满")) && run.err.contains(out),
             qPrintable(run.err));
    QCOMPARE(ReadFileBytes(out), QByteArray("an earlier document"));
}

// Several runs of the tool on one program folder's temp.docx: each waits for the others
// instead of taking them for a word processor that holds the document.
void TestMakeDoc::ownRunsAtOnceAreNotRefused() {
    QTemporaryDir dir;
    const QString bank = makeBank(dir.path());
    QVERIFY(!bank.isEmpty());
    const QString programDir = QFileInfo(QStringLiteral(JUANZI_CLI)).absolutePath();
    const QString program = dir.filePath(QStringLiteral("juanzi-cli"));
    QVERIFY(QFile::copy(QStringLiteral(JUANZI_CLI), program));
    QVERIFY(QFile::copy(programDir + QStringLiteral("/试卷模板.docx"),
                        dir.filePath(QStringLiteral("试卷模板.docx"))));

    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 8; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(program, {"make-doc", "--db", bank, "--paper", kDemoPaper});
    }
    for (auto& p : runs) {
        const CliRun run = finish(*p);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    }
    QVERIFY(ReadFileBytes(dir.filePath(QStringLiteral("temp.docx"))).startsWith("PK"));
}

QTEST_GUILESS_MAIN(TestMakeDoc)
#include "tst_makedoc.moc"
