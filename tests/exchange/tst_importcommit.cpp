/*
 * Runs previewed questions through commitImport against a database created anew in each test, then
 * reads the tables, the course list and the doc folder back. It covers which column each field
 * lands in, how a question's attached document is named and saved, what the progress callback is
 * told, and that a failed or cancelled import adds nothing. The order is fixed: environment,
 * database, preview, commit, because the preview is made from the open database and the commit
 * takes only the preview.
 */
#include "bank/bankstore.h"
#include "bank/docfolder.h"
#include "core/engine.h"
#include "exchange/importcommit.h"
#include "exchangesample.h"
#include "importbank.h"
#include "support/files.h"
#include "support/testenv.h"

#include <QDir>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

class TestImportCommit : public QObject {
    Q_OBJECT
private slots:
    void writesEveryType();
    void savesDocuments();
    void documentNamesNotHidden_data();
    void documentNamesNotHidden();
    void failureWritesNothing_data();
    void failureWritesNothing();
};

namespace {

// One call of the progress callback, recorded so that a whole run can be compared as a sequence;
// the operator is what QCOMPARE uses on the vector's elements.
struct ProgressCall {
    qint64 done;
    qint64 total;
    bool operator==(const ProgressCall& o) const { return done == o.done && total == o.total; }
};

// The difficulty set here is a default: questions with their own keep it, and the others are
// stored as 一般. No default course is given, so the course comes from the question.
ImportPreview previewOf(const clsCurrentDb& db, const QList<ExchangeQuestion>& questions) {
    ExchangeRead read;
    read.questions = questions;
    ImportOptions options;
    options.difficulty = QStringLiteral("一般");
    return previewImport(db, read, options);
}

ExchangeQuestion withDocument(const QString& type, const QString& stem) {
    ExchangeQuestion q = sample(type, stem, QStringLiteral("电子"));
    // Not a real .docx: the bytes are saved as given, and as they contain the stem a file in the
    // folder can be traced to its question.
    q.document = "docx bytes of " + stem.toUtf8();
    return q;
}

// Sorted by name for a stable comparison; a folder that does not exist gives an empty list.
QStringList docFiles() {
    return QDir(docFolder()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each type's fields go into its table's columns; empty ones stay null.
void TestImportCommit::writesEveryType() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    QList<ExchangeQuestion> questions = sampleQuestions();
    // The empty stem makes the preview skip this question, so ten go in and the totals below say
    // 9.
    questions << sample(kShortAnswer, QString(), QStringLiteral("物理")) // skipped
              << sampleMultiChoice() << sampleTrueFalse(QStringLiteral("地球是圆的。"), kTrue)
              << sampleChoiceOf(6);
    questions.last().course = QStringLiteral("地理");
    const ImportPreview preview = previewOf(db, questions);
    QVector<ProgressCall> calls;
    const Result<ImportedQuestions> outcome =
        commitImport(db, preview, [&](qint64 done, qint64 total) {
            calls.push_back({done, total});
            // Returning true lets the import go on; false stops it, as the cancelled case further
            // down shows.
            return true;
        });
    QVERIFY2(outcome, qPrintable(outcome.message()));
    QCOMPARE(outcome->ended, Ended::Done);
    // Counts per type in the order the summary lists them, which is not the order of the input.
    QCOMPARE(outcome->added, (QVector<int>{2, 1, 1, 2, 1, 1, 1}));
    // done is the running sum of the counts above, one call as each type is finished: 2, 2+1=3,
    // 3+1=4, 4+2=6, then 7, 8 and 9.
    QCOMPARE(calls,
             (QVector<ProgressCall>{{2, 9}, {3, 9}, {4, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}}));
    QCOMPARE(outcome->summary(),
             QString("选择题：2 道\n多选题：1 道\n判断题：1 道\n填空题：2 道\n简答题：1 道\n"
                     "设计题：1 道\n计算题：1 道\n新建课程：数学、地理、物理、电子\n跳过 1 道题"));
    QCOMPARE(courseNames(db), (QStringList{"数学", "地理", "物理", "电子"}));
    QCOMPARE(storedRows(db, kChoice),
             (QStringList{"题目=下列哪个式子成立？（单选）;答案=A;A=1+1=2;B=a~b 且 {x};"
                          "C=#1：第一，\"引号\";D=反斜杠 \\ 与 http://a;难易度=容易;课程=数学;"
                          "知识点=等式",
                          "题目=6 个选项的选择题;答案=F;A=选项 A {=~};B=选项 B {=~};C=选项 C {=~};"
                          "D=选项 D {=~};E=选项 E {=~};F=选项 F {=~};难易度=困难;课程=地理"}));
    QCOMPARE(storedRows(db, kMultiChoice),
             QStringList{"题目=下列哪些是质数？（多选）;A=2;B=3 ~ 三;C=4 = 四;D=#5 {五};E=9：九;"
                         "答案=ABD;难易度=一般;课程=数学;知识点=质数"});
    QCOMPARE(storedRows(db, kTrueFalse),
             QStringList{"题目=地球是圆的。;答案=对;难易度=容易;课程=地理"});
    QCOMPARE(storedRows(db, kFillIn),
             (QStringList{"题目=中国的首都是____。;实际应填空数=1;K1=北京;难易度=一般;课程=地理",
                          "题目=1 + 1 = ____;实际应填空数=1;K1=2 {二};难易度=一般;课程=地理"}));
    QCOMPARE(storedRows(db, kShortAnswer),
             QStringList{"题目=简述：牛顿第一定律。\n（两行题干）;答案=物体在不受力时，保持静止"
                         "或匀速直线运动状态；#见课本 P12;难易度=一般;课程=物理;知识点=力学"});
    QCOMPARE(storedRows(db, kDesign),
             QStringList{"题目=设计一个 {可调} 稳压电源。;答案=见答案文档;答案文档名=稳压电源答案."
                         "docx;题目文档名=稳压电源题.docx;难易度=一般;课程=电子"});
    QCOMPARE(
        storedRows(db, kCalculation),
        QStringList{"题目=求 x：2x = 4;答案=x = 2;公式文档名=方程.docx;难易度=一般;课程=电子"});

    // An empty preview is no error: it succeeds with a summary of its own, and the callback may be
    // left out.
    const Result<ImportedQuestions> none = commitImport(db, previewOf(db, {}));
    QCOMPARE(none->summary(), QString("没有导入任何试题"));
}

// A question's own document is saved into doc/ under a free name from its stem, and named
// in the column of its type.
void TestImportCommit::savesDocuments() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    QDir().mkpath(docFolder());
    // Occupies the name the first question would get, so its document has to go to “求电阻(2).docx”.
    QVERIFY(WriteFileBytes(docFolder() + "求电阻.docx", "taken"));
    ExchangeQuestion trueFalse = withDocument(kTrueFalse, "看图判断");
    trueFalse.answer = "对";
    // The second stem has characters that cannot stand in a file name. They are dropped from the
    // document's name only; the stored 题目 keeps them.
    const QList<ExchangeQuestion> questions{withDocument(kCalculation, "求电阻"),
                                            withDocument(kDesign, "设计/电路:*?"), trueFalse};
    const Result<ImportedQuestions> outcome = commitImport(db, previewOf(db, questions));
    QVERIFY2(outcome, qPrintable(outcome.message()));
    QCOMPARE(docFiles(),
             (QStringList{"求电阻(2).docx", "求电阻.docx", "看图判断.docx", "设计电路.docx"}));
    QCOMPARE(ReadFileBytes(docFolder() + "求电阻(2).docx"), QByteArray("docx bytes of 求电阻"));
    // A 计算题 names its document in 公式文档名, the other two types in 题目文档名.
    QCOMPARE(storedRows(db, kCalculation),
             QStringList{"题目=求电阻;公式文档名=求电阻(2).docx;难易度=一般;课程=电子"});
    QCOMPARE(storedRows(db, kDesign),
             QStringList{"题目=设计/电路:*?;题目文档名=设计电路.docx;难易度=一般;课程=电子"});
    QCOMPARE(storedRows(db, kTrueFalse),
             QStringList{"题目=看图判断;答案=对;难易度=一般;课程=电子;题目文档名=看图判断.docx"});
}

// A stem starting with dots never gives a hidden-looking document name ("..docx").
void TestImportCommit::documentNamesNotHidden_data() {
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("file");
    // Nothing is left of this stem once the dots are gone, so the type's name is used for the
    // file.
    QTest::newRow("one dot") << "."
                             << "设计题.docx";
    QTest::newRow("two dots") << ".."
                              << "设计题.docx";
    QTest::newRow("three dots") << "..."
                                << "设计题.docx";
    QTest::newRow("dotted word") << ".hidden"
                                 << "hidden.docx";
    QTest::newRow("dots and spaces") << " . .电路"
                                     << "电路.docx";
}

void TestImportCommit::documentNamesNotHidden() {
    QFETCH(QString, stem);
    QFETCH(QString, file);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    const Result<ImportedQuestions> outcome =
        commitImport(db, previewOf(db, {withDocument(kDesign, stem)}));
    QVERIFY2(outcome, qPrintable(outcome.message()));
    // Without QDir::Hidden a name starting with a dot would not be listed on Unix. Comparing the
    // whole list also shows that no second file was written.
    QCOMPARE(QDir(docFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
    QVERIFY(storedRows(db, kDesign).value(0).contains("题目文档名=" + file));
}

void TestImportCommit::failureWritesNothing_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error"); // how it starts; "doc/": names doc/; empty: cancelled
    QTest::newRow("database refuses") << "table dropped"
                                      << "试题没有导入，题库没有改变：";
    QTest::newRow("doc/ cannot be written") << "doc is a file"
                                            << "doc/";
    // The empty error marks the one case that must end without a failure.
    QTest::newRow("cancelled") << "cancel" << QString();
}

// A failing statement, a document that cannot be saved, or a stop leave the bank and doc/
// as they were.
void TestImportCommit::failureWritesNothing() {
    QFETCH(QString, failure);
    QFETCH(QString, error);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // 1 + 120 + 1 = 122 questions. There are enough of one type for several progress calls, and
    // the two with documents are of other types.
    QList<ExchangeQuestion> questions{withDocument(kDesign, "设计")};
    for (int i = 0; i < 120; ++i)
        questions << sample(kShortAnswer, QString("简答 %1").arg(i), "物理");
    questions << withDocument(kCalculation, "最后一题");
    const ImportPreview preview = previewOf(db, questions);
    QCOMPARE(preview.importable(), 122);
    // Dropped only after the preview, so it is the commit that meets the missing table. 计算题 is the
    // last type written, so the statement fails after rows of the other types.
    if (failure == "table dropped")
        db.executeUnprepared(QString("DROP TABLE %1").arg(quotedName(kCalculation)));
    if (failure == "doc is a file") {
        // An ordinary file takes the folder's place, so no document can be created under it.
        // docFolder() ends in a separator, which chopped(1) removes to give the file's path.
        QDir().rmdir(docFolder());
        QVERIFY(WriteFileBytes(docFolder().chopped(1), "not a folder"));
    }
    QVector<ProgressCall> calls;
    const Result<ImportedQuestions> outcome =
        commitImport(db, preview, [&](qint64 done, qint64 total) {
            calls.push_back({done, total});
            // In the cancelled case the callback answers false as soon as 100 questions are done.
            return failure != "cancel" || done < 100;
        });
    // A stop is no failure: it ends as cancelled, with nothing added.
    QCOMPARE(outcome.ok(), error.isEmpty());
    if (outcome) {
        QCOMPARE(outcome->ended, Ended::Cancelled);
        QVERIFY(outcome->added.isEmpty() && outcome->coursesAdded.isEmpty());
    }
    // The row holds only a marker, replaced here by the folder's actual path, which may stand
    // anywhere in the message.
    if (error == "doc/")
        error = docFolder();
    QVERIFY2(outcome.message().startsWith(error) || outcome.message().contains(error),
             qPrintable(outcome.message()));
    // The 120 questions of one type are reported in steps of 20. The call at 100 returns false,
    // and no call may follow it.
    if (failure == "cancel")
        QCOMPARE(calls,
                 (QVector<ProgressCall>{{20, 122}, {40, 122}, {60, 122}, {80, 122}, {100, 122}}));
    // 计算题 is not counted, because its table no longer exists in the “table dropped” case.
    QCOMPARE(db.CountRecords(kDesign) + db.CountRecords(kShortAnswer), 0);
    // Courses are created by the same import, so they must disappear along with the questions.
    QCOMPARE(courseNames(db), QStringList());
    QCOMPARE(docFiles(), QStringList());
}

QTEST_GUILESS_MAIN(TestImportCommit)
#include "tst_importcommit.moc"
