/*
 * Runs the command-line tool's make-doc as a separate process and judges it from outside: by its
 * exit status, its two output streams and the files it leaves. Most tests build a throwaway demo
 * bank, put earlier files in place, start the tool through runCli, then compare the folder with
 * what was there before. Tests that depend on temp.docx, the template, doc/ or UserDefault.ini
 * first copy the program into a folder of their own, since the tool uses those files next to
 * itself. The expected statuses are 0 for success, 1 for a run that failed or is incomplete, and 2
 * for a wrong command line.
 */
#include "../report/docxtext.h"

#include "core/currentdb.h"
#include "office/pdfexport.h"
#include "report/paperlayout.h"
#include "support/files.h"
#include "support/fulldisk.h"
#include "support/pdftools.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// What one finished run left behind; the -1 stands only until finish() fills in all three members.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to 60 seconds for a process that is already started. While waiting, QProcess gathers
// both streams in its buffers, so the two reads afterwards get everything at once and a talkative
// child does not block on a full pipe.
CliRun finish(QProcess& p) {
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// An empty workFolder leaves the child in the test's own working directory, and by default it
// inherits the test's environment. Pass a program from ownProgramFolder() when the run must not
// touch the files beside the built tool.
CliRun runCli(const QStringList& args, const QString& program = QStringLiteral(JUANZI_CLI),
              const QString& workFolder = {},
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setWorkingDirectory(workFolder);
    p.setProcessEnvironment(environment);
    p.start(program, args);
    // Ends the child's standard input at once, so a tool that tried to read from it would see end
    // of file instead of waiting.
    p.closeWriteChannel();
    return finish(p);
}

// A program folder of its own in `folder`: the tool, the template and the demo question
// documents, so that its UserDefault.ini is the test's. Returns the tool's path.
QString ownProgramFolder(const QString& folder) {
    // The template and doc/ are taken from beside the built tool, so they must be there before the
    // tests run.
    const QString built = QFileInfo(QStringLiteral(JUANZI_CLI)).absolutePath();
    const QString program = folder + QStringLiteral("/juanzi-cli");
    // QFile::copy does not overwrite and mkdir fails on an existing folder, so `folder` must not
    // yet hold any of these names. A failure at any step gives an empty string, which callers
    // check before going on.
    if (!QFile::copy(QStringLiteral(JUANZI_CLI), program) ||
        !QFile::copy(built + QStringLiteral("/试卷模板.docx"),
                     folder + QStringLiteral("/试卷模板.docx")) ||
        !QDir(folder).mkdir(QStringLiteral("doc")))
        return {};
    const QDir docs(built + QStringLiteral("/doc"));
    for (const QString& name : docs.entryList(QDir::Files))
        if (!QFile::copy(docs.filePath(name), folder + QStringLiteral("/doc/") + name))
            return {};
    return program;
}

// Two needs in one answer: soffice to make the PDF, and the PDF tools with which the tests read it
// back.
bool soffice() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() &&
           pdfToolsInstalled();
}

// The paper that init-db --demo brings along and that make-doc can turn into a document;
// makeBank() adds the other one.
const QString kDemoPaper = QStringLiteral("数据结构期中考试");
const QString kOverflowPaper = QStringLiteral("溢出卷");

// A demo bank (Data.mdb in `folder`, or a database on the test server), with a paper whose document
// fails (its subtotal overflows).
QString makeBank(const QString& folder) {
    // Each step returns an empty string on failure, so callers need only check that the location
    // is not empty.
    const QString path = newBankLocation(folder);
    QProcess init;
    init.start(QStringLiteral(JUANZI_CLI), {"init-db", path, "--demo", "--password-stdin"});
    // --password-stdin makes the tool read the password from its input; closing the channel after
    // the write marks the end of it.
    init.write("secret\n");
    init.closeWriteChannel();
    if (!init.waitForFinished(60000) || init.exitCode() != 0)
        return {};
    const auto db = test::valueOf(clsCurrentDb::open(path));
    if (!db)
        return {};
    // Two hundred rows of 200 points each, all naming question 1 of one type, bring that type's
    // subtotal to 200 × 200 = 40,000, which the tool is expected to refuse as 溢出. One transaction
    // covers all the inserts, so the paper is not left half written.
    db->inWriteTransaction([&] {
        for (int i = 0; i < 200; ++i)
            db->ExeSql(QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", "
                                      "\"题目编号\", \"题目分值\") VALUES (?, '简答题', 1, 200)"),
                       {kOverflowPaper});
    });
    return path;
}

// A folder holding a demo bank.
struct BankFolder {
    // Must stay declared before `bank`: members are initialised in this order, and makeBank()
    // needs the folder's path. The folder is deleted with the struct, so keep the object alive as
    // long as a run uses the bank.
    QTemporaryDir dir;
    QString bank = makeBank(dir.path());
};

} // namespace

// Qt Test calls the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row and fetches the columns by name;
// a column's name and type must therefore agree in both.
class TestMakeDoc : public QObject {
    Q_OBJECT
private slots:
    void outIsReplacedOnlyByAFinishedDocument_data();
    void outIsReplacedOnlyByAFinishedDocument();
    void outNamingTheBankIsRefused_data();
    void outNamingTheBankIsRefused();
    void fullDiskKeepsTheOldFileAndFails();
    void fullDiskKeepsTheOldTempDocx();
    void outNamingASourceIsRefused_data();
    void outNamingASourceIsRefused();
    void missingDocumentsAreNamed_data();
    void missingDocumentsAreNamed();
    void ownRunsAtOnceAreNotRefused();
    void layoutChoices_data();
    void layoutChoices();
    void wrongChoicesAreUsageErrors_data();
    void wrongChoicesAreUsageErrors();
    void pdfIsWritten_data();
    void pdfIsWritten();
    void pdfWithoutOffice();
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
    // These bytes are no docx, so an untouched file and a newly written one cannot be confused
    // below.
    QVERIFY(WriteFileBytes(out, "an earlier document"));

    const CliRun run = runCli({"make-doc", "--db", bank, "--paper", paper, "--out", out});
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode != 0) {
        QVERIFY2(run.err.contains(QStringLiteral("溢出")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(ReadFileBytes(out), QByteArray("an earlier document"));
    } else {
        // A docx is a ZIP archive, and those begin with the letters PK.
        QVERIFY(ReadFileBytes(out).startsWith("PK"));
    }
    // Hidden files are listed too, so that a leftover whose name starts with a dot would also show
    // up.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // removeOne changes nothing when the name is absent, so the check also holds when the bank is
    // on the test server and not in this folder.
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
    // The bank has to be a file here, since the test links to it and compares its bytes.
    JUANZI_FILES_ONLY();
    QFETCH(QString, out);
    QTemporaryDir dir;
    const QString bank = makeBank(dir.path());
    QVERIFY(!bank.isEmpty());
    // The spelling sub/../Data.mdb leads to the bank only if sub exists.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(bank, dir.filePath(QStringLiteral("link.docx"))));
    const QByteArray before = ReadFileBytes(bank);

    const CliRun run =
        runCli({"make-doc", "--db", bank, "--paper", kDemoPaper, "--out", dir.filePath(out)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("数据库文件")), qPrintable(run.err));
    // The exit status alone would not show a bank that was damaged before the refusal, hence the
    // comparison of the content.
    QCOMPARE(ReadFileBytes(bank), before);
}

void TestMakeDoc::fullDiskKeepsTheOldFileAndFails() {
    FullDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    QTemporaryDir dir;
    // The bank is in an ordinary temporary folder, so the full disk affects only the output.
    const QString bank = makeBank(dir.path());
    QVERIFY(!bank.isEmpty());
    const QString out = disk.folder() + QStringLiteral("paper.docx");
    QVERIFY(WriteFileBytes(out, "an earlier document"));
    // Filled only after the earlier document is in place, which itself needs room.
    disk.fill();

    const CliRun run = runCli({"make-doc", "--db", bank, "--paper", kDemoPaper, "--out", out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.out.contains(QStringLiteral("已生成")));
    // The message has to give both the reason and the path that could not be written.
    QVERIFY2(run.err.contains(QStringLiteral("磁盘已满")) && run.err.contains(out),
             qPrintable(run.err));
    QCOMPARE(ReadFileBytes(out), QByteArray("an earlier document"));
}

// On a disk with room for the template copy but not for the document, temp.docx keeps
// the previous document, as the message says.
void TestMakeDoc::fullDiskKeepsTheOldTempDocx() {
    // 256 << 20 is 268,435,456: this disk also has to take the copied program, its template and
    // the doc folder before it is filled.
    FullDisk disk(256 << 20);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const BankFolder f;
    QVERIFY(!f.bank.isEmpty());
    const QString program = ownProgramFolder(disk.folder());
    QVERIFY(!program.isEmpty());
    // Without --out the tool writes temp.docx in its own program folder, so this is the file at
    // stake.
    const QString temp = disk.folder() + QStringLiteral("temp.docx");
    const QString spare = disk.folder() + QStringLiteral("spare");
    QVERIFY(WriteFileBytes(temp, "an earlier document"));
    // One page of the file system free: the template copy (3.7 KB) fits, the paper's
    // document (4.8 KB) does not.
    QVERIFY(WriteFileBytes(spare, QByteArray(4096, 'x')));
    disk.fill();
    // The order matters: after fill() has taken the rest, deleting `spare` gives back just its
    // 4096 bytes. Deleted earlier, that room would be filled as well and even the template copy
    // would fail.
    QVERIFY(QFile::remove(spare));

    const CliRun run = runCli({"make-doc", "--db", f.bank, "--paper", kDemoPaper}, program);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("原来的文件没有改动")), qPrintable(run.err));
    QCOMPARE(ReadFileBytes(temp), QByteArray("an earlier document"));
}

void TestMakeDoc::outNamingASourceIsRefused_data() {
    QTest::addColumn<QString>("out"); // relative to the program folder
    QTest::addColumn<bool>("pdf");
    // The words by which the error message must say which kind of source was hit.
    QTest::addColumn<QString>("what");
    const QString templateName = QStringLiteral("试卷模板");
    const QString document = QStringLiteral("题目文档");
    QTest::newRow("the template") << "试卷模板.docx" << false << templateName;
    QTest::newRow("a link to the template") << "link.docx" << false << templateName;
    QTest::newRow("a hard link to the template") << "hard.docx" << false << templateName;
    // With --pdf the name still ends in .docx: the refusal must depend on the file that is hit,
    // not on the format asked for.
    QTest::newRow("PDF onto the template") << "试卷模板.docx" << true << templateName;
    QTest::newRow("a question document") << "doc/单链表逆置.docx" << false << document;
    QTest::newRow("a link to a question document") << "doclink.docx" << false << document;
    QTest::newRow("PDF onto a question document") << "doc/单链表逆置.docx" << true << document;
}

// The template and the question documents the paper is made from are never the output,
// also through a link; they stay as they were.
void TestMakeDoc::outNamingASourceIsRefused() {
    QFETCH(QString, out);
    QFETCH(bool, pdf);
    QFETCH(QString, what);
    const BankFolder f;
    QVERIFY(!f.bank.isEmpty());
    const QTemporaryDir dir;
    const QString program = ownProgramFolder(dir.path());
    QVERIFY(!program.isEmpty());
    const QString document = dir.filePath(QStringLiteral("doc/单链表逆置.docx")); // copied along
    const QString templatePath = dir.filePath(QStringLiteral("试卷模板.docx"));
    // On Unix QFile::link makes a symbolic link, which can be followed back to the template's
    // path.
    QVERIFY(QFile::link(templatePath, dir.filePath(QStringLiteral("link.docx"))));
    // A hard link is a second name for the same file and has no target to follow, so comparing
    // resolved paths would not reveal it. QFile has no call for this, hence the system's link(),
    // with the paths encoded as the file system expects.
    QVERIFY(::link(QFile::encodeName(templatePath).constData(),
                   QFile::encodeName(dir.filePath(QStringLiteral("hard.docx"))).constData()) == 0);
    QVERIFY(QFile::link(document, dir.filePath(QStringLiteral("doclink.docx"))));
    const QByteArray templateBytes = ReadFileBytes(templatePath);
    const QByteArray documentBytes = ReadFileBytes(document);

    QStringList args{"make-doc", "--db", f.bank, "--paper", kDemoPaper, "--out", dir.filePath(out)};
    if (pdf)
        args << QStringLiteral("--pdf");
    const CliRun run = runCli(args, program);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("不能写到")) && run.err.contains(what),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // Both sources are compared in each row, whichever of them --out named.
    QCOMPARE(ReadFileBytes(templatePath), templateBytes);
    QCOMPARE(ReadFileBytes(document), documentBytes);
}

// The document is written without a question document that doc/ lacks; the tool names
// each such document and ends with status 1.
void TestMakeDoc::missingDocumentsAreNamed_data() {
    QTest::addColumn<bool>("pdf");
    QTest::newRow("docx") << false;
    QTest::newRow("pdf") << true;
}

void TestMakeDoc::missingDocumentsAreNamed() {
    QFETCH(bool, pdf);
    // Only the PDF row needs the office program; the docx row runs everywhere.
    if (pdf && !soffice())
        QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
    QTemporaryDir dir;
    const QString bank = makeBank(dir.path());
    QVERIFY(!bank.isEmpty());
    {
        // The handle lives only in this inner block, so it is gone before the tool opens the same
        // bank.
        const auto db = test::valueOf(clsCurrentDb::open(bank));
        QVERIFY(db);
        // No WHERE clause: all questions of the type get the absent document, so it does not
        // matter which one the paper uses.
        db->ExeSql(QStringLiteral("UPDATE \"设计题\" SET \"题目文档名\" = ?"), {"没有的设计.docx"});
        db->ExeSql(QStringLiteral("UPDATE \"计算题\" SET \"公式文档名\" = ?"), {"没有的公式.docx"});
    }
    const QString out =
        dir.filePath(pdf ? QStringLiteral("paper.pdf") : QStringLiteral("paper.docx"));
    QStringList args{"make-doc", "--db", bank, "--paper", kDemoPaper, "--out", out};
    if (pdf)
        args << "--pdf";
    const CliRun run = runCli(args);
    // Status 1 does not mean that there is no document here: the success message and the finished
    // file are expected along with it.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(QStringLiteral("已生成")), qPrintable(run.out));
    for (const QString name : {"没有的设计.docx", "没有的公式.docx"})
        QVERIFY2(run.err.contains(name + QStringLiteral("(doc 文件夹中没有这个文件)")),
                 qPrintable(run.err));
    QVERIFY(ReadFileBytes(out).startsWith(pdf ? "%PDF" : "PK"));
}

// Several runs of the tool on one program folder's temp.docx: each waits for the others
// instead of taking them for a word processor that holds the document.
void TestMakeDoc::ownRunsAtOnceAreNotRefused() {
    QTemporaryDir dir;
    const QString bank = makeBank(dir.path());
    QVERIFY(!bank.isEmpty());
    const QString program = ownProgramFolder(dir.path());
    QVERIFY(!program.isEmpty());

    // QProcess can be neither copied nor moved, so the vector holds pointers. It is declared after
    // `dir` and so destroyed first: if a check ends the test early, the remaining processes are
    // killed before their folder is deleted.
    std::vector<std::unique_ptr<QProcess>> runs;
    // All eight are started before the first is waited for; calling runCli() in a loop would run
    // them one after another and test nothing.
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

void TestMakeDoc::layoutChoices_data() {
    QTest::addColumn<QString>("remembered"); // the style in UserDefault.ini; empty: none
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("standard");
    QTest::newRow("nothing chosen: standard") << QString() << QStringList() << true;
    QTest::newRow("remembered standard") << "standard" << QStringList() << true;
    QTest::newRow("classic for this run")
        << "standard" << QStringList{"--layout", "classic"} << false;
    // The reverse of the row above: the option must win over the remembered style in either
    // direction. Page and seal go with the standard layout only.
    QTest::newRow("standard for this run")
        << "classic" << QStringList{"--layout", "standard", "--page", "a3", "--seal", "all"}
        << true;
}

// The remembered layout serves unless the command line chooses another for the run.
void TestMakeDoc::layoutChoices() {
    QFETCH(QString, remembered);
    QFETCH(QStringList, options);
    QFETCH(bool, standard);
    const BankFolder f;
    QVERIFY(!f.bank.isEmpty());
    const QTemporaryDir& dir = f.dir;
    const QString& bank = f.bank;
    const QString program = ownProgramFolder(dir.path());
    QVERIFY(!program.isEmpty());
    // With nothing remembered no UserDefault.ini is written, so the tool falls back on its own
    // default.
    if (!remembered.isEmpty()) {
        PaperLayout layout;
        // Dereferenced unchecked, so a row's `remembered` must be a style name that
        // paperStyleNamed knows.
        layout.style = *paperStyleNamed(remembered);
        QVERIFY(writePaperLayout(layout, dir.filePath(QStringLiteral("UserDefault.ini"))));
    }
    const QString out = dir.filePath(QStringLiteral("卷.docx"));
    const CliRun run =
        runCli(QStringList{"make-doc", "--db", bank, "--paper", kDemoPaper, "--out", out} + options,
               program);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString text = BodyTexts(ReadFileBytes(out)).join('\n');
    // Each layout has a phrase the other lacks. Checking one as present and the other as absent
    // also catches a document that mixes the two.
    QCOMPARE(text.contains(QStringLiteral("生成时间")), !standard); // the classic title block
    QCOMPARE(text.contains(QStringLiteral("考试时间")), standard);
}

void TestMakeDoc::wrongChoicesAreUsageErrors_data() {
    QTest::addColumn<QStringList>("options");
    // Text the error must contain: the permitted values, or the reason for the refusal.
    QTest::addColumn<QString>("allowed");
    QTest::newRow("layout") << QStringList{"--layout", "fancy"} << "standard、classic";
    QTest::newRow("page") << QStringList{"--page", "A5"} << "a4、a3、8k、16k";
    QTest::newRow("sides") << QStringList{"--sides", "both"} << "simplex(单面)、duplex(双面)";
    QTest::newRow("classic on A3")
        << QStringList{"--layout", "classic", "--page", "a3"} << "经典版式使用模板自己的纸张";
    QTest::newRow("classic with a seal")
        << QStringList{"--layout", "classic", "--seal", "all"} << "不能与 --seal 一起使用";
    QTest::newRow("seal") << QStringList{"--seal", "every"} << "first、all、none";
    // The options are appended last, so --page ends the command line and nothing follows it as a
    // value.
    QTest::newRow("no value") << QStringList{"--page"} << "--page";
    // The test has already passed a good --out before this one; the empty name must still be
    // refused.
    QTest::newRow("empty out") << QStringList{"--out", ""} << "--out 的文件名是空的";
    QTest::newRow("answers and teacher") << QStringList{"--answers", "--teacher"} << "只能选一个";
}

void TestMakeDoc::wrongChoicesAreUsageErrors() {
    QFETCH(QStringList, options);
    QFETCH(QString, allowed);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("卷.docx"));
    // No bank is created at this path: a wrong choice has to be reported as a usage error, status
    // 2, whether or not the bank can be opened.
    const CliRun run = runCli(
        QStringList{"make-doc", "--db", dir.filePath("Data.mdb"), "--paper", "P", "--out", out} +
        options);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(allowed) && run.err.contains(QStringLiteral("用法")),
             qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(out));
}

void TestMakeDoc::pdfIsWritten_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file"); // where the PDF goes, in the working folder
    // In points, 72 to the inch: A4 is 210 × 297 mm, so 210 / 25.4 × 72 = 595.3 and 297 / 25.4 ×
    // 72 = 841.9. A3 and 8K are expected in landscape, wider than high.
    QTest::addColumn<QSizeF>("pageSize");
    // Without --out the file is named after the paper, with an ending for the kind of copy, and
    // goes to the working folder.
    QTest::newRow("answers by the paper's name")
        << QStringList{"--answers"} << kDemoPaper + QStringLiteral("（答案）.pdf")
        << QSizeF(595, 842);
    QTest::newRow("teacher's copy by the paper's name")
        << QStringList{"--teacher", "--layout", "standard"}
        << kDemoPaper + QStringLiteral("（教师用卷）.pdf") << QSizeF(595, 842);
    QTest::newRow("standard A3 to --out")
        << QStringList{"--layout", "standard", "--page", "a3", "--out", "卷.pdf"}
        << QStringLiteral("卷.pdf") << QSizeF(1191, 842);
    QTest::newRow("8K printed on both sides")
        << QStringList{"--page", "8k", "--sides", "duplex", "--out", "卷.pdf"}
        << QStringLiteral("卷.pdf") << QSizeF(1106, 765);
}

// A PDF in the chosen layout and page, whose page count pdfinfo reads; nothing else left
// in the folder.
void TestMakeDoc::pdfIsWritten() {
    if (!soffice())
        QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QFETCH(QSizeF, pageSize);
    const BankFolder f;
    QVERIFY(!f.bank.isEmpty());
    const QTemporaryDir& dir = f.dir;
    const QString& bank = f.bank;
    const CliRun run =
        runCli(QStringList{"make-doc", "--db", bank, "--paper", kDemoPaper, "--pdf"} + options,
               QStringLiteral(JUANZI_CLI), dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString pdf = dir.filePath(file);
    // Even for a relative --out the tool must print the full path, resolved against its working
    // folder.
    QVERIFY2(run.out.contains(pdf), qPrintable(run.out));
    QVERIFY(pdfPageCount(pdf) >= 1);
    const QSizeF size = pdfPageSizePoints(pdf);
    // The expected sizes are whole points, so less than one point of difference is allowed: A3's
    // 420 mm are 1190.55 points against 1191 in the table.
    QVERIFY2(qAbs(size.width() - pageSize.width()) < 1 &&
                 qAbs(size.height() - pageSize.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeOne(QStringLiteral("Data.mdb"));
    QCOMPARE(files, QStringList{file});
}

// Without LibreOffice the message names the package to install, and no file is written.
void TestMakeDoc::pdfWithoutOffice() {
    const BankFolder f;
    QVERIFY(!f.bank.isEmpty());
    const QTemporaryDir& dir = f.dir;
    const QString& bank = f.bank;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces PATH in this copy only, so that the child finds no soffice while the test's own
    // environment stays as it is.
    environment.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("nothing-here")));
    const CliRun run = runCli({"make-doc", "--db", bank, "--paper", kDemoPaper, "--pdf"},
                              QStringLiteral(JUANZI_CLI), dir.path(), environment);
    QCOMPARE(run.exitCode, 1);
    // Compared with the library's own text, so rewording the message does not break the test.
    QVERIFY2(run.err.contains(pdfOfficeMissingMessage()), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // The default name has no ending here, because neither --answers nor --teacher is given.
    QVERIFY(!QFileInfo::exists(dir.filePath(kDemoPaper + QStringLiteral(".pdf"))));
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestMakeDoc)
#include "tst_makedoc.moc"
