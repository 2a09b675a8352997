// juanzi-cli knowledge import|export and compose --plan, on either engine.
#include "bank/bankstore.h"
#include "bank/knowledgetree.h"
#include "clitest.h"
#include "compose/paperstore.h"
#include "core/questiontypes.h"
#include "exchange/sheetfile.h"
#include "ooxml/docxpackage.h"
#include "support/files.h"
#include "support/testenv.h"

#include <QFile>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// Writes the text byte for byte and returns the file's full path. The file is flushed and closed
// when `file` goes out of scope, so a command started after the call reads the whole text. If it
// can't be opened, the test program ends at once, since no later check would mean anything.
QString written(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(text);
    return file.fileName();
}

} // namespace

// Each test makes a bank of its own, adds questions through CurrentDb() and runs the tool on the
// same bank with --db. So it can check both what the tool prints and what it leaves in the bank.
class TestCliKnowledge : public QObject {
    Q_OBJECT
private slots:
    void treeInAndOut();
    void composeToAPlan();
};

// The tree read in places the questions already there, and comes out as it went in; a sheet
// with an unknown parent is refused whole.
void TestCliKnowledge::treeInAndOut() {
    TestEnvironment env;
    const QString bank = env.createDatabase(false);
    addQuestion(CurrentDb(), kChoice, {{"题目", "甲"}, {"课程", "数学"}, {"知识点", "函数"}});
    QTemporaryDir dir;
    const QString tree =
        written(dir, "tree.csv", "编码,名称,上级编码\n2,代数,\n2.1,函数,2\n2.2,数列,2\n");
    const CliRun in = runCli({"knowledge", "import", "--db", bank, "--course", "数学", tree});
    QCOMPARE(in.exitCode, 0);
    // 函数 got an entry of its own (code 1) when the question was added; it stays beside 2.1.
    QVERIFY2(in.out.contains("新增 3 个知识点"), qPrintable(in.out));
    const QString out = dir.filePath("out.xlsx");
    QCOMPARE(runCli({"knowledge", "export", "--db", bank, "--course", "数学", out}).exitCode, 0);
    const Result<Sheet> sheet = readSheetFile(out);
    QVERIFY2(sheet.ok(), qPrintable(sheet.message()));
    // The header and four points: the three imported ones and the 函数 that came with the question.
    QCOMPARE(sheet->rows.size(), 5);
    QCOMPARE(sheet->rows.at(0), QStringList({"编码", "名称", "上级编码"}));
    QVERIFY(sheet->rows.contains(QStringList({"2.2", "数列", "2"})));

    const QString bad = written(dir, "bad.csv", "编码,名称,上级编码\n3,几何,\n3.1,三角形,9\n");
    const CliRun refused = runCli({"knowledge", "import", "--db", bank, "--course", "数学", bad});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("第 3 行: 上级编码 9"), qPrintable(refused.err));
    // Had 几何 been taken in before the bad line was met, there would be 5.
    QCOMPARE(readKnowledgeTree(CurrentDb(), "数学").size(), 4);
    // An action that knowledge doesn't have is a wrong command line and gives 2; the refused sheet
    // above gave 1.
    QCOMPARE(runCli({"knowledge", "rename", "--db", bank, "--course", "数学", tree}).exitCode, 2);
}

void TestCliKnowledge::composeToAPlan() {
    TestEnvironment env;
    const QString bank = env.createDatabase(false);
    // Questions 0 and 1 go to 函数, question 2 to 几何, all at level 理解. The order matters: the points
    // get the codes 1 and 2 as they are first met, and the tables below show those codes.
    for (int i = 0; i < 3; ++i)
        addQuestion(CurrentDb(), kChoice,
                    {{"题目", QString("题%1").arg(i)},
                     {"课程", "数学"},
                     {"知识点", i < 2 ? "函数" : "几何"},
                     {"认知层次", "理解"}});
    QTemporaryDir dir;
    // The first two lines use up the whole bank, 2 of 函数 and 1 of 几何. The third asks for 几何 at 应用,
    // where there is no question.
    const QString plan =
        written(dir, "plan.csv",
                "知识点,认知层次,题型,题数,每题分值\n"
                "函数,理解,选择题,2,3\n几何,理解,选择题,1,4\n几何,应用,选择题,1,4\n");
    const QStringList compose{"compose", "--db", bank, "--name", "期末", "--course", "数学"};
    const CliRun short_ = runCli(compose + QStringList{"--plan", plan});
    QCOMPARE(short_.exitCode, 1);
    QVERIFY2(short_.err.contains("几何 × 应用 的选择题: 需要 1 道,可用 0 道"),
             qPrintable(short_.err));
    // No paper is saved, though the first two lines of the plan could be filled.
    QVERIFY(!paperExists(CurrentDb(), "期末"));

    const QString fits = written(dir, "fits.csv",
                                 "知识点,认知层次,题型,题数,每题分值\n"
                                 "函数,理解,选择题,2,3\n几何,理解,选择题,1,4\n");
    const CliRun composed = runCli(compose + QStringList{"--plan", fits});
    QVERIFY2(composed.exitCode == 0, qPrintable(composed.err));
    QCOMPARE(composed.out, QString("成功生成试卷 期末 (3 题)\n"));
    // The plan that has just worked becomes bad usage once --type is given with it.
    QCOMPARE(runCli(compose + QStringList{"--plan", fits, "--type", "选择题=1x1"}).exitCode, 2);

    // Its two-way table: a row per question, the scores summed per point and level.
    const QString table = dir.filePath("table.xlsx");
    const CliRun printed =
        runCli({"two-way-table", "--db", bank, "--paper", "期末", "--out", table});
    QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
    const Result<Sheet> details = readSheetFile(table, "细目表");
    QVERIFY2(details.ok(), qPrintable(details.message()));
    QCOMPARE(details->rows.size(), 4);
    QCOMPARE(details->rows.at(0),
             QStringList({"题号", "题型", "知识点编码", "知识点", "认知层次", "分值", "预估难度"}));
    // Only six of the seven columns are compared; 预估难度 is left out.
    QCOMPARE(details->rows.at(1).mid(0, 6), QStringList({"1", "选择题", "1", "函数", "理解", "3"}));
    const Result<Sheet> summary = readSheetFile(table, "汇总");
    QVERIFY2(summary.ok(), qPrintable(summary.message()));
    QCOMPARE(summary->rows.at(0), QStringList({"知识点编码", "知识点", "识记", "理解", "应用",
                                               "分析", "综合", "评价", "合计"}));
    // Two questions of 3 points make 6 under 理解. A level without questions is empty in a point's
    // row but "0" in the row of totals.
    QCOMPARE(summary->rows.at(1), QStringList({"1", "函数", "", "6", "", "", "", "", "6"}));
    QCOMPARE(summary->rows.at(2), QStringList({"2", "几何", "", "4", "", "", "", "", "4"}));
    QCOMPARE(summary->rows.at(3), QStringList({"合计", "", "0", "10", "0", "0", "0", "0", "10"}));
    // A paper that isn't in the bank gives 1, while an output name with an unsupported ending,
    // below, gives 2.
    QCOMPARE(runCli({"two-way-table", "--db", bank, "--paper", "无此卷", "--out", table}).exitCode,
             1);
    QCOMPARE(runCli({"two-way-table", "--db", bank, "--paper", "期末", "--out", "t.pdf"}).exitCode,
             2);

    // The printed form: a √ under each question's level, the totals per level and per point.
    const QString form = dir.filePath("table.docx");
    const CliRun docx = runCli({"two-way-table", "--db", bank, "--paper", "期末", "--out", form});
    QVERIFY2(docx.exitCode == 0, qPrintable(docx.err));
    const QVector<DocxTable> tables = DocxTables(ReadFileBytes(form));
    QCOMPARE(tables.size(), 2);
    const DocxTable& questions = tables.at(0);
    // The header, three questions and two rows of totals, one for scores and one for numbers of
    // questions.
    QCOMPARE(questions.size(), 6);
    QCOMPARE(questions.at(0), QStringList({"题号", "题型", "知识点编码", "知识点", "识记", "理解",
                                           "应用", "分析", "综合", "评价", "分值", "预估难度"}));
    // The six levels take columns 4 to 9, so the √ for 理解 is in column 5. The score follows in
    // column 10.
    QCOMPARE(questions.at(1).mid(0, 10),
             QStringList({"1", "选择题", "1", "函数", "", "√", "", "", "", ""}));
    QCOMPARE(questions.at(3).mid(0, 4), QStringList({"3", "选择题", "2", "几何"}));
    QCOMPARE(questions.at(3).at(10), QString("4"));
    QCOMPARE(questions.at(4),
             QStringList({"合计", "分值", "", "", "0", "10", "0", "0", "0", "0", "10", ""}));
    QCOMPARE(questions.at(5),
             QStringList({"", "题数", "", "", "0", "3", "0", "0", "0", "0", "3", ""}));
    // The form's second table must match the workbook's 汇总 sheet cell for cell, header included,
    // so a change to one has to be made in the other.
    QCOMPARE(tables.at(1), summary->rows);
    const QByteArray body = DocxPackage::fromFile(form).part("word/document.xml").c_str();
    QVERIFY(body.contains("命题双向细目表"));
    QVERIFY(body.contains("命题人：") && body.contains("审核人：") && body.contains("日期："));
    // The paper's document comes with its table beside it.
    const CliRun made =
        runCli({"make-doc", "--db", bank, "--paper", "期末", "--out", dir.filePath("期末.docx")});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    // The workbook takes its name from the document's, with the suffix put before the ending.
    QVERIFY(QFile::exists(dir.filePath("期末（命题双向细目表）.xlsx")));
}

// The class is defined in this .cpp file, so the code moc generates for it has to be included at
// the end.
QTEST_GUILESS_MAIN(TestCliKnowledge)
#include "tst_cliknowledge.moc"
