/*
 * Runs juanzi-cli import on banks made by TestEnvironment and checks the preview, the messages,
 * the exit code and what the bank holds afterwards. The test keeps its own connection, CurrentDb,
 * to put questions in before a run and count them after it. The rows of run_data carry
 * placeholders that run replaces once the files and the bank exist. The tests that look at doc/,
 * the folder beside the program where the tool saves question documents, run a copy of the tool in
 * a temporary folder of their own.
 */
#include "../exchange/importbank.h"
#include "../exchange/wordfixture.h"
#include "bank/bankstore.h"
#include "clitest.h"
#include "core/questiontypes.h"
#include "exchange/importtemplate.h"
#include "support/files.h"
#include "support/hostilefiles.h"
#include "support/testenv.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace juanzi;
using namespace juanzi::test;

class TestCliImport : public QObject {
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void killedWordImportLeavesNoOrphans();
    void svgPictureWithoutDisplay();
    void hostileFileLeavesBankUnchanged_data();
    void hostileFileLeavesBankUnchanged();
};

namespace {

const QByteArray kSheet = "题型,题目,A,B,C,D,答案,难易度,课程,K1\n"
                          "选择题,新题一,1,2,3,4,b,一般,数学\n"
                          "选择题,已有的题,1,2,3,4,A,一般,数学\n"
                          "填空题,首都是____,,,,,,,物理,北京\n"
                          "判断题,对吗,,,,,√,一般,数学\n"
                          "多选题,质数是,2,3,4,,ca,一般,数学\n";

// "ID" in a text stands for the ID of the question the bank holds, "SHEET" for the sheet file.
const QString kPreview = "第2行 选择题 [一般] 数学：新题一\n"
                         "第3行 选择题 [一般] 数学：已有的题 — 不导入：与题库中第ID号选择题重复\n"
                         "第4行 填空题 [容易] 物理：首都是____ — 课程“物理”将新建\n"
                         "第5行 判断题 [一般] 数学：对吗\n"
                         "第6行 多选题 [一般] 数学：质数是\n"
                         "将新建课程：物理\n"
                         "共5题，可导入4题\n";

} // namespace

void TestCliImport::run_data() {
    QTest::addColumn<QStringList>("args"); // after import --db DB
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("choices"); // 选择题 in the bank afterwards
    const QStringList file{"SHEET", "--difficulty", "容易"};
    QTest::newRow("dry run") << file + QStringList{"--dry-run"} << 0 << kPreview << "" << 1;
    // One 选择题 is new and one is a duplicate that is skipped by default, so the bank goes from 1 to
    // 2.
    QTest::newRow("import") << file << 0
                            << kPreview + "选择题：1 道\n多选题：1 道\n判断题：1 道\n填空题：1 道\n"
                                          "新建课程：物理\n跳过 1 道题\n"
                            << "" << 2;
    // replace works in place, so it is given a copy of the constant. With the duplicate kept both
    // 选择题 go in, 1 + 2 = 3, and no line about skipped questions follows.
    QTest::newRow("duplicates kept")
        << file + QStringList{"--duplicates", "keep"} << 0
        << QString(kPreview)
                   .replace(" — 不导入：与题库中第ID号选择题重复", " — 与题库中第ID号选择题重复")
                   .replace("可导入4题", "可导入5题") +
               "选择题：2 道\n多选题：1 道\n判断题：1 道\n填空题：1 道\n新建课程：物理\n"
        << "" << 3;
    QTest::newRow("nothing importable")
        << QStringList{"ONLY_SKIPPED"} << 1
        << "第2行 判断题 [一般] 数学：对吗 — "
           "不导入：判断题的答案“是”不是对、错、√、×、正确、错误之一"
           "\n共1题，可导入0题\n"
        << "没有可导入的试题，题库没有改变\n"
        << 1;
    QTest::newRow("not importable") << QStringList{"ONLY_SKIPPED.txt"} << 1 << ""
                                    << "文件“ONLY_SKIPPED.txt”中没有找到试题（试题须以“1．”"
                                       "“1、”“（1）”或“第1题”这样的题号开始）\n"
                                    << 1;
    // The file refused above: without its 题型 column the question 对吗 with the answer 是 passes as a
    // 简答题 and can be imported.
    QTest::newRow("--map leaves a column out: the type told by the content")
        << QStringList{"ONLY_SKIPPED", "--map", "题型=忽略", "--dry-run"} << 0
        << "第2行 简答题 [一般] 数学：对吗\n"
           "列的对应（第1行为列名）：A列“题型”→忽略；B列“题目”→题目；C列“答案”→答案；"
           "D列“难易度”→难易度；E列“课程”→课程\n"
           "共1题，可导入1题\n"
        << "" << 1;
    QTest::newRow("unknown field of --map")
        << file + QStringList{"--map", "题干=题目,C=分类"} << 2 << ""
        << "--map 中的字段“分类”无效：应为题型、题目、A、B、C、D、E、F、答案、难易度、课程、"
           "知识点、K1、K2、K3、K4、K5、题目文档名、答案文档名、公式文档名、认知层次、解析、选项、"
           "分值、"
           "题目序号、是否正确项、选项内容、忽略之一\n"
        << 1;
    QTest::newRow("bad duplicates") << file + QStringList{"--duplicates", "maybe"} << 2 << ""
                                    << "--duplicates 的值 \"maybe\" 无效：应为 skip 或 keep\n"
                                    << 1;
    QTest::newRow("bad difficulty") << QStringList{"SHEET", "--difficulty", "很难"} << 2 << ""
                                    << "难易度 \"很难\" 无效：应为困难、容易、一般之一\n"
                                    << 1;
    QTest::newRow("no file") << QStringList{} << 2 << ""
                             << "用法: juanzi-cli import --db LOCATION FILE [--course C] "
                                "[--difficulty D] [--dry-run] [--duplicates skip|keep] "
                                "[--sheet NAME] [--map '列名=字段,…']\n"
                             << 1;
    // The template: its first sheet "试题" holds questions, its second "说明" does not.
    QTest::newRow("second sheet")
        << QStringList{"WORKBOOK", "--sheet", "说明"} << 1 << ""
        << "无法读取文件“WORKBOOK”：工作表“说明”缺少“题目”列（前十行中没有含“题目”"
           "“题干”“题目内容”“问题”或“试题”的列名行），可参照导入模板。\n"
        << 1;
    QTest::newRow("no such sheet")
        << QStringList{"WORKBOOK", "--sheet", "第三张"} << 1 << ""
        << "文件 WORKBOOK 中没有名为“第三张”的工作表;其中的工作表是:试题、说明。\n"
        << 1;
    // SHEET becomes the path of the CSV, so this names a file that was never written.
    QTest::newRow("missing file") << QStringList{"SHEET.missing"} << 1 << ""
                                  << "无法打开文件 SHEET.missing:No such file or directory\n"
                                  << 1;
}

void TestCliImport::run() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, choices);
    TestEnvironment env;
    const QString bank = env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    qint64 id = 0;
    // The same text, options and answer as the second row of kSheet, which makes that row a
    // duplicate; its ID goes into the expected preview.
    db.inWriteTransaction([&] {
        addCourse(db, "数学");
        id = addQuestion(db, kChoice,
                         {{"题目", "已有的题"},
                          {"A", "1"},
                          {"B", "2"},
                          {"C", "3"},
                          {"D", "4"},
                          {"答案", "A"},
                          {"课程", "数学"}});
    });
    const QString file = env.folder() + "题库.csv";
    const QString onlySkipped = env.folder() + "判断题.csv";
    QVERIFY(WriteFileBytes(file, kSheet));
    QVERIFY(WriteFileBytes(onlySkipped, "题型,题目,答案,难易度,课程\n判断题,对吗,是,一般,数学\n"));
    QVERIFY(WriteFileBytes(onlySkipped + ".txt", "不是试题的文字\n"));
    const QString workbook = env.folder() + kImportTemplateName;
    QVERIFY(writeImportTemplate(workbook).ok());
    // run_data is called before these paths exist, so its rows can only name them by placeholder.
    // ONLY_SKIPPED.txt is covered too, as only the part before .txt is replaced.
    args.replaceInStrings("ONLY_SKIPPED", onlySkipped)
        .replaceInStrings("WORKBOOK", workbook)
        .replaceInStrings("SHEET", file);
    const CliRun run = runCli(QStringList{"import", "--db", bank} + args);
    QCOMPARE(run.err, err.replace("ONLY_SKIPPED", onlySkipped)
                          .replace("WORKBOOK", workbook)
                          .replace("SHEET", file));
    QCOMPARE(run.out, out.replace("ID", QString::number(id)));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(db.CountRecords(kChoice), choices);
}

// An SVG picture with text is drawn to pixels as it is stored, which takes fonts: the tool
// does it without a display, whatever platform the environment names.
void TestCliImport::svgPictureWithoutDisplay() {
    TestEnvironment env;
    const QString bank = env.createDatabase();
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                           "<rect width=\"40\" height=\"20\" fill=\"red\"/>"
                           "<text x=\"2\" y=\"15\">Hi</text></svg>";
    const QString file = env.folder() + "图.xml";
    // @@PLUGINFILE@@ is the Moodle prefix for a file attached to the question, so the picture's
    // source leads to the file element named a.svg.
    QVERIFY(WriteFileBytes(
        file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz><question type=\"essay\">"
              "<questiontext format=\"html\"><text><![CDATA[<p>看 <img "
              "src=\"@@PLUGINFILE@@/a.svg\"></p>]]></text><file name=\"a.svg\" path=\"/\" "
              "encoding=\"base64\">" +
                  svg.toBase64() + "</file></questiontext></question></quiz>"));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    // xcb cannot start without an X display, so the run fails if the tool takes its platform from
    // the environment. The variables are set for the child, which inherits them at its start.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("DISPLAY");
    const CliRun run =
        runCli({"import", "--db", bank, file, "--course", "数学", "--difficulty", "一般"});
    qputenv("QT_QPA_PLATFORM", platform);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(CurrentDb().CountRecords(kShortAnswer), 1);
    QCOMPARE(CurrentDb().CountRecords("图片"), 1);
}

// A Word import killed while it saves its questions' documents leaves doc/ files that no
// question names only until the next import, which removes them and leaves every document
// named by a question of the bank.
void TestCliImport::killedWordImportLeavesNoOrphans() {
    TestEnvironment env;
    const QString bank = env.createDatabase();
    // The tool in a folder of its own: its doc/ is the test's.
    QTemporaryDir programFolder;
    const QString program = programFolder.filePath("juanzi-cli");
    QVERIFY(QFile::copy(QStringLiteral(JUANZI_CLI), program));
    const QDir doc(programFolder.filePath("doc"));
    // Each question holds an equation, so each has a document of its own.
    QByteArray body = paragraph("一、计算题");
    // Enough documents that the import is still saving when the first 20 are seen. arg fills both
    // %1 with the number: 7．第 7 题.
    for (int i = 1; i <= 3000; ++i)
        body += equationParagraph(QString("%1．第 %1 题 ").arg(i));
    const QString file = env.folder() + "题库.docx";
    QVERIFY(WriteFileBytes(file, docxBytes(body)));
    const QStringList args{"import",   "--db", bank,           file,
                           "--course", "数学", "--difficulty", "一般"};

    // Not runCli, which waits for the tool to end; this run has to be killed halfway.
    QProcess killed;
    killed.start(program, args);
    // Twenty files in doc/ show that saving has begun, so the kill does not come too early, and
    // with 3000 to save it should not come too late.
    QTRY_VERIFY2_WITH_TIMEOUT(doc.entryList(QDir::Files).size() >= 20,
                              killed.readAllStandardError().constData(), 60000);
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished());
    // No question was committed, so the documents written so far are orphans for the next run to
    // remove.
    QCOMPARE(CurrentDb().CountRecords(kCalculation), 0);

    QProcess next;
    next.start(program, args);
    QVERIFY(next.waitForFinished(120000));
    QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
    QStringList named;
    static const QRegularExpression document("公式文档名=([^;]*)");
    for (const QString& row : storedRows(CurrentDb(), kCalculation))
        named << document.match(row).captured(1);
    named.sort();
    QCOMPARE(named.size(), 3000);
    // Hidden files count too, so a leftover temporary file would show. Both lists are sorted
    // because neither order is given; being equal, they hold no orphan and no question without its
    // document.
    QStringList files = doc.entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, named);
}

void TestCliImport::hostileFileLeavesBankUnchanged_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // 2001 × 1000 = 2,001,000 cells, just past the limit of 2 million.
    QTest::newRow("countless empty cells")
        << "空格.xlsx" << emptyCellsXlsx(2001, 1000) << "单元格太多(超过 200 万个";
    // 30000 × 1001 = 30,030,000 characters against 30 million, though the text itself is stored
    // once.
    QTest::newRow("one shared text shown by countless cells")
        << "共享.xlsx" << sharedTextXlsx(30000, 1001) << "文字超过 3000 万个字";
    // The two million empty paragraphs reach the limit and the nodes around them pass it.
    QTest::newRow("a Word 题库 of countless nodes")
        << "节点.docx" << wordBankOf("<w:p/>", 2'000'000) << "超过 200 万个 XML 节点";
    // 20 << 20 is 20,971,520 zero bytes, 20 MiB, which deflate packs to about a thousandth, far
    // past the limit of 100 times.
    QTest::newRow("a picture inflating a thousand times")
        << "图片.docx" << zerosWordBank(20 << 20) << "是文件本身的 100 倍以上";
}

// A small hostile file is refused with the limit it passes; the bank and doc/ stay as they
// were.
void TestCliImport::hostileFileLeavesBankUnchanged() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    TestEnvironment env;
    const QString bank = env.createDatabase();
    // With one question in the bank beforehand, a count of 1 afterwards rules out both a loss and
    // an addition.
    CurrentDb().inWriteTransaction([] {
        addCourse(CurrentDb(), "数学");
        addQuestion(CurrentDb(), kChoice, {{"题目", "已有的题"}, {"课程", "数学"}});
    });
    QTemporaryDir programFolder;
    const QString program = programFolder.filePath("juanzi-cli");
    QVERIFY(QFile::copy(QStringLiteral(JUANZI_CLI), program));
    const QDir doc(programFolder.filePath("doc"));
    const QString file = env.folder() + name;
    QVERIFY(WriteFileBytes(file, bytes));

    QProcess run;
    run.start(program, {"import", "--db", bank, file, "--course", "数学", "--difficulty", "一般"});
    QVERIFY(run.waitForFinished(60000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    QVERIFY2(err.contains(file) && err.contains(error), qPrintable(err));
    QCOMPARE(run.exitCode(), 1);
    QCOMPARE(questionsInBank(CurrentDb()), 1);
    QVERIFY(doc.entryList(QDir::Files | QDir::Hidden).isEmpty());
}

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cliimport.moc"
