/*
 * Feeds hand-built exchange questions to previewImport() and checks its decision: refused with a
 * reason in `skipped`, accepted with notes in `problems`, or matched to a question already in the
 * bank or earlier in the file. Several tests then hand the same preview to commitImport() and
 * count what reached the bank, so the forecast is held against the real import. Every test run
 * creates its own TestEnvironment and database before using CurrentDb(), so no run relies on
 * another. Messages are compared as whole strings, so rewording one in the importer breaks the
 * rows here that quote it.
 */
#include "bank/bankstore.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "exchange/importcommit.h"
#include "exchange/importpreview.h"
#include "exchangesample.h"
#include "importbank.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// Lets an ExchangeQuestion travel through QVariant, which addColumn() and QFETCH rely on. The
// macro specialises a global Qt template, so it stands outside any namespace and needs the
// qualified type name.
Q_DECLARE_METATYPE(juanzi::ExchangeQuestion)

class TestImportPreview : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: refused_data() fills a table, then refused() runs once for each
    // of its rows.
    void refused_data();
    void refused();
    void accepted_data();
    void accepted();
    void defaultsFromOptions();
    void newCourses();
    void duplicates_data();
    void duplicates();
    void wholeQuestionCompared_data();
    void wholeQuestionCompared();
};

namespace {

ExchangeQuestion choice(const QString& answer) {
    ExchangeQuestion q = sampleChoice();
    q.answer = answer;
    return q;
}

ExchangeQuestion fillIn(const QStringList& blanks) {
    ExchangeQuestion q = sample(kFillIn, "____和____", "数学");
    q.difficulty = "一般";
    q.blanks = blanks;
    return q;
}

// Wraps questions as if a reader had produced them, numbering positions from 2. Index 0 is
// therefore row 2 and index 3 is row 5, the numbers the "与第…行重复" messages below expect.
ExchangeRead readOf(const QList<ExchangeQuestion>& questions) {
    ExchangeRead read;
    read.questions = questions;
    for (int i = 0; i < read.questions.size(); ++i)
        read.questions[i].position = i + 2;
    return read;
}

// A new bank holding the course and no questions.
clsCurrentDb& bankWithCourse(TestEnvironment& env, const QString& course) {
    // The database has to exist before CurrentDb() is asked for it. The environment belongs to the
    // caller, so it outlives this function and the reference returned.
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    db.inWriteTransaction([&] { addCourse(db, course); });
    return db;
}

} // namespace

// Each row spoils a valid sample. `q` is carried from row to row until it is assigned again, so
// the order of rows matters: moving one can change what the next one tests.
void TestImportPreview::refused_data() {
    QTest::addColumn<ExchangeQuestion>("question");
    QTest::addColumn<QString>("skipped");
    ExchangeQuestion q = sampleChoice();
    q.stem = "  \n";
    QTest::newRow("empty stem") << q << "题目是空的";
    q = sampleChoice();
    q.type = "证明题";
    QTest::newRow("unknown type")
        << q << "题型“证明题”不是选择题、多选题、判断题、填空题、简答题、设计题、计算题之一";
    q.type.clear();
    QTest::newRow("no type")
        << q << "没有填写题型（应为选择题、多选题、判断题、填空题、简答题、设计题、计算题之一）";
    QTest::newRow("answer E") << choice("E") << "选择题的答案“E”不是 A、B、C、D 之一";
    q = choice("D");
    // With D cleared only three options remain, so the message's list of valid letters shrinks to
    // A、B、C and the answer D falls outside it.
    q.options[3].clear();
    QTest::newRow("answer past three options") << q << "选择题的答案“D”不是 A、B、C 之一";
    // D is still empty from the row above, and a lone space counts as empty, so only A is left.
    // The answer A is valid by itself, which leaves the number of options as the sole reason.
    q.options[1] = q.options[2] = " ";
    q.answer = "A";
    QTest::newRow("one option") << q << "选择题至少要有两个选项（A、B）";
    q = sampleMultiChoice();
    // A is a valid letter here and F is not: one letter past the five options refuses the whole
    // answer.
    q.answer = "A、F";
    QTest::newRow("multiple answer past the options")
        << q << "多选题的答案“A、F”不全是 A、B、C、D、E 中的字母";
    q.answer = "AB 或 C";
    // 或 is not accepted as a separator, unlike the comma, space and 、 in accepted_data().
    QTest::newRow("multiple answer not letters")
        << q << "多选题的答案“AB 或 C”不全是 A、B、C、D、E 中的字母";
    q.answer = " ";
    QTest::newRow("no multiple answer")
        << q << "多选题没有答案（应为 A、B、C、D、E 中的一个或几个字母）";
    q = sampleTrueFalse("地球是圆的", "是");
    QTest::newRow("true/false answer") << q << "判断题的答案“是”不是对、错、√、×、正确、错误之一";
    q.answer.clear();
    QTest::newRow("no true/false answer") << q << "判断题没有答案（应为“对”或“错”）";
    QTest::newRow("answer two letters") << choice("AB") << "选择题的答案“AB”不是 A、B、C、D 之一";
    QTest::newRow("no answer") << choice(" ") << "选择题没有答案（应为 A、B、C、D 之一）";
    QTest::newRow("six blanks") << fillIn({"1", "2", "3", "4", "5", "6"}) << tooManyBlanks(6);
    // The entries are blank once trimmed, so this counts as no answer at all, although the list
    // has two elements.
    QTest::newRow("no blank answer") << fillIn({" ", ""}) << "填空题没有答案（K1…K5 都是空的）";
    q = sampleChoice();
    q.difficulty = "很难";
    QTest::newRow("difficulty") << q << "难易度“很难”不是困难、容易、一般之一";
    q.difficulty.clear();
    QTest::newRow("no difficulty") << q << "没有难易度：请在文件中填写，或在导入时选定难易度";
    q = sampleChoice();
    q.course = " ";
    QTest::newRow("no course") << q << "没有课程：请在文件中填写，或在导入时选定课程";
    // The course is still blank from the row above, so two reasons apply. They are joined by "；"
    // with the stem's first.
    q.stem.clear();
    QTest::newRow("two problems") << q
                                  << "题目是空的；没有课程：请在文件中填写，或在导入时选定课程";
    q = sampleChoice();
    // The question is otherwise valid. A reason already set by the reader must come through the
    // preview word for word.
    q.skipped = unsupportedKind("多选题");
    QTest::newRow("skipped by the reader") << q << unsupportedKind("多选题");
}

// Each problem keeps the question out, and an import of it writes nothing.
void TestImportPreview::refused() {
    QFETCH(ExchangeQuestion, question);
    QFETCH(QString, skipped);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // Empty options supply no default course or difficulty, so the rows lacking those cannot be
    // rescued.
    const ImportPreview preview = previewImport(db, readOf({question}), {});
    QCOMPARE(preview.questions.size(), 1);
    QCOMPARE(preview.questions[0].skipped, skipped);
    QCOMPARE(preview.importable(), 0);
    // The bank has no courses at all, yet none is announced, because a refused question must not
    // cause one to be created.
    QCOMPARE(preview.newCourses, QStringList());
    const Result<ImportedQuestions> outcome = commitImport(db, preview);
    // Having nothing to import is a success that reports one skipped question, not an error.
    QVERIFY(outcome.ok());
    QCOMPARE(outcome->skipped, 1);
    QCOMPARE(questionsInBank(db), 0);
    QCOMPARE(courseNames(db), QStringList());
}

// The expected text separates fields by " ¦ " and the items of a list by "|". The last field but
// one holds the notes, and each row has at least the one about its new course, since accepted()
// starts with a bank that has none. Notes do not keep a question out.
void TestImportPreview::accepted_data() {
    QTest::addColumn<ExchangeQuestion>("question");
    QTest::addColumn<QString>("expected"); // describe() of the question previewed
    QTest::newRow("lower case answer")
        << choice("b")
        << "选择题 ¦ 下列哪个式子成立？（单选） ¦ 1+1=2|a~b 且 {x}|#1：第一，\"引号\"|反斜杠 \\ 与 "
           "http://a ¦ B ¦  ¦ 容易 ¦ 数学 ¦ 等式 ¦  ¦  ¦  ¦ 课程“数学”将新建 ¦ ";
    // The full-width, padded letter becomes a plain C. The blank B stays as an empty place and
    // only earns a note; closing the gap would move the third option to B and make the answer
    // point elsewhere.
    ExchangeQuestion q = choice(" Ｃ ");
    q.options[1] = " ";
    q.options[3].clear();
    q.stem = " 题 ";
    QTest::newRow("full-width answer, an empty option, three options")
        << q
        << "选择题 ¦ 题 ¦ 1+1=2||#1：第一，\"引号\"| ¦ C ¦  ¦ 容易 ¦ 数学 ¦ 等式 ¦  ¦  ¦  ¦ "
           "选项 B 是空的|课程“数学”将新建 ¦ ";
    q = sampleChoiceOf(6);
    q.answer = "ｆ";
    QTest::newRow("six options")
        << q
        << "选择题 ¦ 6 个选项的选择题 ¦ 选项 A {=~}|选项 B {=~}|选项 C {=~}|选项 D {=~}|"
           "选项 E {=~}|选项 F {=~} ¦ F ¦  ¦ 困难 ¦ 数学 ¦  ¦  ¦  ¦  ¦ 课程“数学”将新建 ¦ ";
    q = sampleMultiChoice();
    // Mixed separators, lower case and full width all reduce to capital letters in alphabetical
    // order: " d, b、Ａ" becomes ABD.
    q.answer = " d, b、Ａ";
    QTest::newRow("multiple answer in any order and spelling")
        << q
        << "多选题 ¦ 下列哪些是质数？（多选） ¦ 2|3 ~ 三|4 = 四|#5 {五}|9：九 ¦ ABD ¦  ¦ 一般 ¦ "
           "数学 ¦ 质数 ¦  ¦  ¦  ¦ 课程“数学”将新建 ¦ ";
    QTest::newRow("true/false ×")
        << sampleTrueFalse("地球是平的", " × ")
        << "判断题 ¦ 地球是平的 ¦ ||| ¦ 错 ¦  ¦ 容易 ¦ 地理 ¦  ¦  ¦  ¦  ¦ "
           "课程“地理”将新建 ¦ ";
    QTest::newRow("true/false TRUE")
        << sampleTrueFalse("地球是圆的", "TRUE")
        << "判断题 ¦ 地球是圆的 ¦ ||| ¦ 对 ¦  ¦ 容易 ¦ 地理 ¦  ¦  ¦  ¦  ¦ "
           "课程“地理”将新建 ¦ ";
    // The empty second blank stays so that 乙 remains the third answer; only the empty entries
    // after it are dropped, giving 甲||乙.
    QTest::newRow("blanks trimmed, trailing empty ones dropped")
        << fillIn({" 甲 ", "", "乙", " ", ""})
        << "填空题 ¦ ____和____ ¦ ||| ¦  ¦ 甲||乙 ¦ 一般 ¦ 数学 ¦  ¦  ¦  ¦  ¦ 课程“数学”将新建 ¦ ";
    q = sample(kDesign, "设计", "数学");
    q.difficulty = "困难";
    // A document that cannot be found is only a note, so the question is still importable.
    q.questionDocument = "没有这个.docx";
    QTest::newRow("document missing from doc/")
        << q
        << "设计题 ¦ 设计 ¦ ||| ¦  ¦  ¦ 困难 ¦ 数学 ¦  ¦ 没有这个.docx ¦  ¦  ¦ "
           "课程“数学”将新建|文档“没有这个.docx”不在 doc 文件夹中，出卷时会缺少它 ¦ ";
}

void TestImportPreview::accepted() {
    QFETCH(ExchangeQuestion, question);
    QFETCH(QString, expected);
    TestEnvironment env;
    env.createDatabase();
    const ImportPreview preview = previewImport(CurrentDb(), readOf({question}), {});
    // value(0) yields a default question when the list is empty, so a preview without questions
    // fails the comparison instead of indexing out of range.
    QCOMPARE(describe(preview.questions.value(0)), expected);
    QCOMPARE(preview.importable(), 1);
}

// The options' course and difficulty fill in what a question lacks, never what it names.
void TestImportPreview::defaultsFromOptions() {
    TestEnvironment env;
    clsCurrentDb& db = bankWithCourse(env, "数学");
    ExchangeQuestion bare = sample(kShortAnswer, "简述一", "");
    ExchangeQuestion named = sample(kShortAnswer, "简述二", "物理");
    named.difficulty = "困难";
    // The default course is padded on purpose. It has to be trimmed to match the bank's 数学,
    // otherwise `problems` below would announce a new course.
    const ImportPreview preview =
        previewImport(db, readOf({bare, named}), {" 数学 ", "容易", DuplicatePolicy::Skip});
    QCOMPARE(preview.importable(), 2);
    QCOMPARE(preview.questions[0].course, QString("数学"));
    QCOMPARE(preview.questions[0].difficulty, QString("容易"));
    QCOMPARE(preview.questions[0].problems, QStringList());
    QCOMPARE(preview.questions[1].course, QString("物理"));
    QCOMPARE(preview.questions[1].difficulty, QString("困难"));
}

// A course the bank lacks is created once, under the first spelling named, and only for
// questions that are imported; letter case is ignored as the bank ignores it.
void TestImportPreview::newCourses() {
    TestEnvironment env;
    clsCurrentDb& db = bankWithCourse(env, "Math");
    // Refused for its empty stem, so 化学 must not appear among the new courses.
    ExchangeQuestion skipped = sample(kShortAnswer, "", "化学");
    ExchangeQuestion known = sample(kShortAnswer, "一", "MATH");
    ExchangeQuestion physics = sample(kShortAnswer, "二", "Physics");
    ExchangeQuestion physicsAgain = sample(kShortAnswer, "三", "physics");
    ImportOptions options;
    options.difficulty = "一般";
    const ImportPreview preview =
        previewImport(db, readOf({skipped, known, physics, physicsAgain}), options);
    QCOMPARE(preview.newCourses, QStringList{"Physics"});
    QCOMPARE(preview.questions[1].problems, QStringList());
    // The note quotes the question's own spelling, although the course is created as "Physics".
    QCOMPARE(preview.questions[3].problems, QStringList{"课程“physics”将新建"});
    const Result<ImportedQuestions> outcome = commitImport(db, preview);
    QCOMPARE(outcome->coursesAdded, QStringList{"Physics"});
    QCOMPARE(courseNames(db), (QStringList{"Math", "Physics"}));
}

void TestImportPreview::duplicates_data() {
    QTest::addColumn<DuplicatePolicy>("policy");
    QTest::newRow("skip") << DuplicatePolicy::Skip;
    QTest::newRow("keep") << DuplicatePolicy::Keep;
}

// A stem the bank holds for the type, or an earlier importable question of the file has,
// after blanks and full-width punctuation are normalised.
void TestImportPreview::duplicates() {
    QFETCH(DuplicatePolicy, policy);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    qint64 stored = 0;
    db.inWriteTransaction([&] {
        addCourse(db, "地理");
        // A second stored question of the same type, so the match has to pick the right number.
        addQuestion(db, kFillIn, {{"题目", "别的题"}});
        stored = addQuestion(
            db, kFillIn, {{"题目", "中国的首都是____。"}, {"实际应填空数", "1"}, {"K1", "北京"}});
    });
    const auto fill = [](const QString& stem) {
        ExchangeQuestion q = sample(kFillIn, stem, "地理");
        q.blanks = {"北京"};
        return q;
    };
    // These get rows 2 to 7. The first differs from the stored stem by a space, full-width
    // underscores and another full stop; the last repeats row 5 with a half-width comma.
    const QList<ExchangeQuestion> file{
        fill("中国的 首都是＿＿＿＿．"),                    // the bank's
        fill("中国的首都是____"),                           // lacks the full stop
        sample(kShortAnswer, "中国的首都是____。", "地理"), // another type
        fill("新题，一"),
        fill(""), // skipped: never a match for later rows
        fill("新题,一"),
    };
    ImportOptions options;
    options.difficulty = "一般";
    options.duplicates = policy;
    const ImportPreview preview = previewImport(db, readOf(file), options);
    const QString bankDuplicate = QString("与题库中第%1号填空题重复").arg(stored);
    const QString fileDuplicate = "与第5行重复";
    QCOMPARE(preview.questions[1].skipped, QString());
    QCOMPARE(preview.questions[2].skipped, QString());
    QCOMPARE(preview.questions[3].skipped, QString());
    QCOMPARE(preview.questions[4].skipped, QString("题目是空的"));
    // Of six questions the empty stem is always refused. Skip also drops the two duplicates,
    // leaving 3; Keep turns their reasons into notes, leaving 5.
    if (policy == DuplicatePolicy::Skip) {
        QCOMPARE(preview.questions[0].skipped, bankDuplicate);
        QCOMPARE(preview.questions[5].skipped, fileDuplicate);
        QCOMPARE(preview.importable(), 3);
    } else {
        QCOMPARE(preview.questions[0].problems, QStringList{bankDuplicate});
        QCOMPARE(preview.questions[5].problems, QStringList{fileDuplicate});
        QCOMPARE(preview.importable(), 5);
    }
    QCOMPARE(commitImport(db, preview).ok(), true);
    // Two fill-in questions were stored beforehand, and one importable question is a short answer
    // that is not counted here. Skip gives 2 + 3 - 1 = 4, Keep 2 + 5 - 1 = 6.
    QCOMPARE(db.CountRecords(kFillIn), 2 + preview.importable() - 1);
}

void TestImportPreview::wholeQuestionCompared_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("same");
    QTest::newRow("the same") << QStringList{"甲，乙", "丙"} << "A" << true;
    // Options are normalised like stems: a half-width comma with a space, or a trailing space,
    // makes no difference.
    QTest::newRow("options of other width and spaces")
        << QStringList{"甲, 乙", "丙 "} << "A" << true;
    QTest::newRow("other options") << QStringList{"丁", "戊"} << "A" << false;
    QTest::newRow("another answer") << QStringList{"甲，乙", "丙"} << "B" << false;
    QTest::newRow("one option more") << QStringList{"甲，乙", "丙", "丁"} << "A" << false;
}

// "下列说法正确的是" with other options is another question; the same one names the stored
// question it repeats. So does a later question of the file.
void TestImportPreview::wholeQuestionCompared() {
    QFETCH(QStringList, options);
    QFETCH(QString, answer);
    QFETCH(bool, same);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    qint64 stored = 0;
    db.inWriteTransaction([&] {
        addCourse(db, "物理");
        stored = addQuestion(db, kChoice,
                             {{"题目", "下列说法正确的是"},
                              {"A", "甲，乙"},
                              {"B", "丙"},
                              {"答案", "A"},
                              {"难易度", "一般"},
                              {"课程", "物理"}});
    });
    ExchangeQuestion q = sample(kChoice, "下列说法正确的是", "物理");
    // Writes by index, so sample() must already provide as many option places as the longest row
    // needs, which is three.
    for (int i = 0; i < options.size(); ++i)
        q.options[i] = options[i];
    q.answer = answer;
    q.difficulty = "一般";
    ExchangeQuestion again = q;
    again.stem = "下列说法 正确的是";
    const ImportPreview preview = previewImport(db, readOf({q, again}), {});
    const QString bank = QString("与题库中第%1号选择题重复").arg(stored);
    const QString sameStem =
        QString("题干与题库中第%1号选择题相同，选项或答案不同，作为另一道题导入").arg(stored);
    // Both name the stored question. The second does not cite row 2, since that row is itself
    // skipped.
    if (same) {
        QCOMPARE(preview.questions[0].skipped, bank);
        QCOMPARE(preview.questions[1].skipped, bank);
        QCOMPARE(preview.importable(), 0);
    } else {
        // The shared stem is only noted, so the first question is imported and becomes the one its
        // repeat is matched against. One stored plus one imported makes the 2 counted below.
        QCOMPARE(preview.questions[0].skipped, QString());
        QCOMPARE(preview.questions[0].problems, QStringList{sameStem});
        QCOMPARE(preview.questions[1].skipped, QString("与第2行重复"));
        QVERIFY(commitImport(db, preview).ok());
        QCOMPARE(db.CountRecords(kChoice), 2);
    }
}

// Runs the tests under a QCoreApplication, without a GUI. The .moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestImportPreview)
#include "tst_importpreview.moc"
