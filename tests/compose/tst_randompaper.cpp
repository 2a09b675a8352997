/*
 * Runs the random paper functions against a database created afresh in each test that needs one,
 * and compares their results and the rows they leave behind. Short text descriptions of question
 * banks and type counts are turned into stored questions and a request, which go through
 * composeRandomPaper; the outcome, the message and the paper rows are then checked. Further tests
 * inject a failure halfway, repeat a draw to see its spread, and read, delete and list papers
 * whose rows were added by hand. Reading a quota from text is tested without a database.
 */
#include "bankfixture.h"
#include "compose/randompaper.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// Lets ComposeEnd travel in a QVariant, which the outcome column of compose_data and its QFETCH
// rely on. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(juanzi::test::ComposeEnd)

namespace {

// "选择题:数学:3;填空题:语文:2" adds 3 and 2 questions.
void addBank(clsCurrentDb& db, const QString& bank) {
    // Empty parts are skipped, so an empty bank adds nothing and a trailing semicolon does no
    // harm.
    for (const QString& part : bank.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Each part needs all three fields, because they are indexed without a check; a count that
        // is not a number becomes 0.
        const QStringList f = part.split(QLatin1Char(':'));
        addQuestions(db, f[0], f[1], f[2].toInt());
    }
}

// Counts in supply check order ("1,0,2,0,0"; 选择 填空 设计 简答 计算 多选 判断, missing
// ones 0); the score of a type is its position + 2.
RandomPaperRequest makeRequest(const QString& name, const QString& course, const QString& counts) {
    RandomPaperRequest r{name, course, {}};
    const QStringList c = counts.split(QLatin1Char(','));
    // value(i) past the end of the list gives an empty string, which converts to 0, so five
    // numbers are enough for seven types. "2,3,1,4,5" gives 选择题 count 2 at score 2, 填空题 count 3 at
    // score 3, and 判断题 count 0 at score 8. As the scores all differ, a score written to the wrong
    // type shows up.
    for (int i = 0; i < supplyCheckOrder().size(); ++i)
        r.quotas[supplyCheckOrder()[i]] = {c.value(i).toInt(), i + 2};
    return r;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and calls a slot once for each row
// made by the slot of the same name ending in _data.
class TestRandomPaper : public QObject {
    Q_OBJECT
private slots:
    void compose_data();
    void compose();
    void drawIsUniform();
    void failureInsideLeavesNothing();
    void readTypeQuota_data();
    void readTypeQuota();
    void outOfRangeRequestRefused();
    void reopenPaper();
    void deletePaper();
    void listPapers();
};

void TestRandomPaper::compose_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("existing"); // a paper already in the database
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<ComposeEnd>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows"); // rows under `name` afterwards

    const auto ok = ComposeEnd::Composed;
    const auto shortSupply = ComposeEnd::ShortSupply;
    // Ten 选择题 in the whole table but four in 数学, so the number in a message tells which of the two
    // supply checks refused the request.
    const QString split = "选择题:数学:4;选择题:语文:6";
    // Asking for nothing still succeeds, yet it stores no row, so the paper does not exist
    // afterwards.
    QTest::newRow("all counts 0") << "选择题:数学:3"
                                  << ""
                                  << "P"
                                  << "数学"
                                  << "0,0,0,0,0" << ok << "成功生成试卷 P" << 0;
    QTest::newRow("exactly as many as asked") << "选择题:数学:3"
                                              << ""
                                              << "P"
                                              << "数学"
                                              << "3,0,0,0,0" << ok << "成功生成试卷 P" << 3;
    QTest::newRow("every type")
        << "选择题:数学:5;填空题:数学:5;设计题:数学:5;简答题:数学:5;计算题:数学:5;选择题:语文:9"
        << ""
        << "P"
        << "数学"
        << "2,3,1,4,5" << ok << "成功生成试卷 P" << 15;
    QTest::newRow("all seven types")
        << "选择题:数学:5;填空题:数学:5;设计题:数学:5;简答题:数学:5;计算题:数学:5;"
           "多选题:数学:4;判断题:数学:6;判断题:语文:9"
        << ""
        << "P"
        << "数学"
        << "2,3,1,4,5,4,6" << ok << "成功生成试卷 P" << 25;
    // The table holds 2 + 9 = 11 判断题, enough for the 3 wanted, so the refusal comes from the
    // course count of 2.
    QTest::newRow("a new type short in the course")
        << "选择题:数学:5;多选题:数学:1;判断题:数学:2;判断题:语文:9"
        << ""
        << "P"
        << "数学"
        << "1,0,0,0,0,1,3" << shortSupply << "判断题的数据总数只有 2" << 0;
    QTest::newRow("the first five checked before the new types")
        << "选择题:数学:1;多选题:数学:1"
        << ""
        << "P"
        << "数学"
        << "2,0,0,0,0,2,0" << shortSupply << "选择题的数据总数只有 1" << 0;
    QTest::newRow("two types short: first in check order")
        << "选择题:数学:5;填空题:数学:1;计算题:数学:1"
        << ""
        << "P"
        << "数学"
        << "1,2,0,0,3" << shortSupply << "填空题的数据总数只有 1" << 0;
    // 11 exceeds the table's 10, and the message gives 10 rather than the course's 4.
    QTest::newRow("whole table short")
        << split << ""
        << "P"
        << "数学"
        << "11,0,0,0,0" << shortSupply << "选择题的数据总数只有 10" << 0;
    QTest::newRow("course holds exactly enough") << split << ""
                                                 << "P"
                                                 << "数学"
                                                 << "4,0,0,0,0" << ok << "成功生成试卷 P" << 4;
    // 5 passes against the table's 10 and fails against the 4 in 数学.
    QTest::newRow("table passes, course short")
        << split << ""
        << "P"
        << "数学"
        << "5,0,0,0,0" << shortSupply << "选择题的数据总数只有 4" << 0;
    QTest::newRow("course no question carries")
        << split << ""
        << "P"
        << "物理"
        << "1,0,0,0,0" << shortSupply << "选择题的数据总数只有 0" << 0;
    // 选择题 has 6 in the table but 1 in the course, 填空题 has 1 in the table, and 2 of each are
    // wanted. Naming 填空题 shows that the table check goes through the types before any course
    // check; checking type by type would name 选择题 first.
    QTest::newRow("table shortfall reported before course shortfall")
        << "选择题:数学:1;选择题:语文:5;填空题:数学:1"
        << ""
        << "P"
        << "数学"
        << "2,2,0,0,0" << shortSupply << "填空题的数据总数只有 1" << 0;
    QTest::newRow("course compared ignoring case") << "选择题:Math:2"
                                                   << ""
                                                   << "P"
                                                   << "MATH"
                                                   << "2,0,0,0,0" << ok << "成功生成试卷 P" << 2;
    // The one row counted afterwards is that of "Midterm", since paperRows is expected to match
    // names ignoring case too; the refused request adds none.
    QTest::newRow("name in use ignoring case")
        << "选择题:数学:3"
        << "Midterm"
        << "MIDTERM"
        << "数学"
        << "1,0,0,0,0" << ComposeEnd::NameInUse << "库中,已经含有该名称试卷,请使用其他试卷名称!"
        << 1;
}

void TestRandomPaper::compose() {
    QFETCH(QString, bank);
    QFETCH(QString, existing);
    QFETCH(QString, name);
    QFETCH(QString, course);
    QFETCH(QString, counts);
    QFETCH(ComposeEnd, outcome);
    QFETCH(QString, message);
    QFETCH(int, rows);

    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addBank(db, bank);
    if (!existing.isEmpty())
        addPaperRow(db, existing, kChoice, 1, 9, QStringLiteral("数学"));

    const RandomPaperRequest request = makeRequest(name, course, counts);
    const Result<ComposedPapers> result = composeRandomPaper(db, request);
    QCOMPARE(endOf(result), outcome);
    QCOMPARE(toldBy(result), message);
    QCOMPARE(paperRows(db, name), rows);
    // A paper exists through its rows alone, so both helpers must agree, also for the paper
    // composed with all counts 0.
    QCOMPARE(paperExists(db, name), rows > 0);
    // The checks below read through the result, which holds a value only when a paper was
    // composed.
    if (outcome != ComposeEnd::Composed)
        return;
    QCOMPARE(result->rowsWritten, rows);
    // Per type: the requested number of distinct questions of the course, with the type's
    // score and the course in every row.
    // Courses compared as the program compares names: letter case ignored.
    const Engine& engine = db.engine();
    // The key expression wraps the placeholder as well, so the bound course is folded in the same
    // way as the column it is compared with.
    const QString courseIs = QStringLiteral(" = ") + engine.nameKey(QStringLiteral("?"));
    for (const QString& type : questionTypes()) {
        // One row comes back: rows, distinct questions, lowest and highest score, rows whose
        // question was found in the course, rows carrying the course. The course test on q belongs
        // in the join condition: a row pointing to another course's question then stays in column
        // 0 but drops out of column 4. Values are bound in the order of the placeholders in the
        // text, so the course comes twice before name and type.
        const Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT count(*), count(DISTINCT p.\"题目编号\"), min(p.\"题目分值\"), "
                           "max(p.\"题目分值\"), count(q.\"ID\"), "
                           "count(CASE WHEN %2%3 THEN 1 END) "
                           "FROM \"试卷\" p LEFT JOIN %1 q ON q.\"ID\" = p.\"题目编号\" "
                           "AND %4%3 WHERE p.\"试卷名称\" = ? AND p.\"题目类型\" = ?")
                .arg(quotedName(type), engine.nameKey(QStringLiteral("p.\"课程\"")), courseIs,
                     engine.nameKey(QStringLiteral("q.\"课程\""))),
            {course, course, name, type});
        const int wanted = request.quotas.value(type).count;
        // Types with a count of 0 are checked too and must have no rows. Equal row and distinct
        // counts mean no question was drawn twice.
        QCOMPARE(rs.value(0, 0).toInt(), wanted);
        QCOMPARE(rs.value(0, 1).toInt(), wanted);
        QCOMPARE(rs.value(0, 4).toInt(), wanted);
        QCOMPARE(rs.value(0, 5).toInt(), wanted);
        // Without rows the lowest and highest score are NULL and read as 0, which would not match
        // the type's score. Where both equal the score, every row has it.
        if (wanted > 0) {
            QCOMPARE(rs.value(0, 2).toInt(), request.quotas.value(type).score);
            QCOMPARE(rs.value(0, 3).toInt(), request.quotas.value(type).score);
        }
    }
}

// A draw of one question among four, repeated: each is picked about equally often.
void TestRandomPaper::drawIsUniform() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    const QVector<qint64> ids = addQuestions(db, kChoice, QStringLiteral("数学"), 4);
    // Questions of another course, which would appear as extra keys in hits if the draw ignored
    // the course.
    addQuestions(db, kChoice, QStringLiteral("语文"), 4);
    QMap<qint64, int> hits;
    for (int i = 0; i < 200; ++i) {
        const auto r = composeRandomPaper(db, makeRequest("U", "数学", "1,0,0,0,0"));
        QCOMPARE(endOf(r), ComposeEnd::Composed);
        // The query names no paper, which works because each round leaves a single row and deletes
        // it before the next; the deletion also frees the name "U".
        ++hits[db.LookupFirstValue("SELECT \"题目编号\" FROM \"试卷\"").toLongLong()];
        juanzi::deletePaper(db, "U");
    }
    // QMap returns its keys in ascending order, so ids has to be ascending as well. Equality means
    // all four questions came up and no other did.
    QCOMPARE(hits.keys(), QList<qint64>(ids.begin(), ids.end()));
    // With 200 draws at a chance of 1/4 the standard deviation is about 6.1, so 20 lies nearly
    // five deviations below the mean and a fair draw hardly ever fails here.
    for (const int n : hits)
        QVERIFY2(n >= 20, qPrintable(QString::number(n))); // expected 50 each
}

void TestRandomPaper::failureInsideLeavesNothing() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addQuestions(db, kChoice, "数学", 5);
    addQuestions(db, kCalculation, "数学", 5);
    // The callback receives the number of rows written so far and throws at 5 of 10, when there is
    // something to undo.
    const auto r = composeRandomPaper(db, makeRequest("P", "数学", "5,0,0,0,5"), [](int written) {
        if (written == 5) // after the 选择题, before the 计算题
            throw DbError("disk I/O error");
    });
    // The exception does not reach the caller; it comes back as a failed result carrying its text.
    QCOMPARE(endOf(r), ComposeEnd::Failed);
    QCOMPARE(toldBy(r), QString("disk I/O error"));
    QCOMPARE(paperRows(db, "P"), 0);
    // The connection is usable again afterwards.
    QCOMPARE(composeRandomPaper(db, makeRequest("P", "数学", "5,0,0,0,5"))->rowsWritten, 10);
}

void TestRandomPaper::readTypeQuota_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::newRow("zero") << "0"
                          << "0"
                          << "";
    // The upper limit itself is accepted, and leading zeros do not matter: "007" is read as 7.
    QTest::newRow("largest") << "32767"
                             << "007"
                             << "";
    QTest::newRow("many leading zeros") << "0000000012"
                                        << "0"
                                        << "";
    QTest::newRow("count too large") << "32768"
                                     << "2"
                                     << "选择题的题数\"32768\"无效:只能是 0 到 32767 之间的整数。";
    // Too large for a 32-bit int, so this covers a failing conversion, whereas 32768 covers a
    // plain range check.
    QTest::newRow("huge count") << "99999999999"
                                << "2"
                                << "选择题的题数\"99999999999\"无效:只能是 0 到 32767 之间的整数。";
    QTest::newRow("negative score") << "1"
                                    << "-1"
                                    << "选择题的分值\"-1\"无效:只能是 0 到 32767 之间的整数。";
    QTest::newRow("fraction") << "1.5"
                              << "2"
                              << "选择题的题数\"1.5\"无效:只能是 0 到 32767 之间的整数。";
    // Blanks are not trimmed away before the text is judged.
    QTest::newRow("blank inside") << "1"
                                  << " 2"
                                  << "选择题的分值\" 2\"无效:只能是 0 到 32767 之间的整数。";
    QTest::newRow("full-width digit") << "１"
                                      << "2"
                                      << "选择题的题数\"１\"无效:只能是 0 到 32767 之间的整数。";
}

void TestRandomPaper::readTypeQuota() {
    QFETCH(QString, count);
    QFETCH(QString, score);
    QFETCH(QString, error);
    // The qualifier is needed because the test slot of the same name hides the free function
    // inside this class; deletePaper and listPapers are called likewise.
    const auto q = juanzi::readTypeQuota(kChoice, count, score);
    QCOMPARE(q.message(), error);
    QCOMPARE(q.ok(), error.isEmpty());
    if (q) {
        QCOMPARE(q->count, count.toInt());
        QCOMPARE(q->score, score.toInt());
    }
}

void TestRandomPaper::outOfRangeRequestRefused() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addQuestions(db, kChoice, "数学", 3);
    RandomPaperRequest r = makeRequest("P", "数学", "1,0,0,0,0");
    // Set directly in the request, past readTypeQuota, so composeRandomPaper has to check the
    // range itself. Count and supply are fine, which leaves the score as the sole reason to
    // refuse.
    r.quotas[kChoice].score = 40000;
    const auto result = composeRandomPaper(db, r);
    QCOMPARE(endOf(result), ComposeEnd::Invalid);
    QCOMPARE(toldBy(result), QString("选择题的分值\"40000\"无效:只能是 0 到 32767 之间的整数。"));
    QCOMPARE(paperRows(db, "P"), 0);
}

void TestRandomPaper::reopenPaper() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // A paper made by hand: score 5, no course.
    addPaperRow(db, "手工", kChoice, 1, 5, QVariant());
    addPaperRow(db, "手工", kChoice, 2, 5, QVariant());
    addPaperRow(db, "手工", kDesign, 1, 5, QVariant());
    // Mixed scores and courses: the last row read of each wins.
    addPaperRow(db, "Mixed", kFillIn, 1, 3, "数学");
    addPaperRow(db, "Mixed", kFillIn, 2, 4, "语文");
    // A type outside the seven that makeRequest lists; its row still decides the course of the
    // paper.
    addPaperRow(db, "Mixed", "论述题", 2, 7, "物理");

    PaperSettings s = readPaperSettings(db, "手工");
    QCOMPARE(s.counts.value(kChoice), 2);
    QCOMPARE(s.counts.value(kDesign), 1);
    QCOMPARE(s.counts.value(kFillIn), 0);
    QCOMPARE(s.scores.value(kChoice), QString("5"));
    // A type without rows has no score entry at all, while its count falls back to 0.
    QVERIFY(!s.scores.contains(kFillIn));
    // A NULL course reads as an empty string.
    QCOMPARE(s.course, QString());

    s = readPaperSettings(db, "MIXED");
    QCOMPARE(s.counts.value(kFillIn), 2);
    QCOMPARE(s.scores.value(kFillIn), QString("4"));
    QCOMPARE(s.course, QString("物理"));
}

void TestRandomPaper::deletePaper() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addPaperRow(db, "Final", kChoice, 1, 5, QVariant());
    addPaperRow(db, "Final", kChoice, 2, 5, QVariant());
    // Differs from the second "Final" row in the name alone, so a deletion that looked at anything
    // else would remove it too.
    addPaperRow(db, "Other", kChoice, 2, 5, QVariant());
    QCOMPARE(juanzi::deletePaper(db, "无此试卷"), 0);
    // The return value is the number of rows removed, and the name matches regardless of case.
    QCOMPARE(juanzi::deletePaper(db, "FINAL"), 2);
    QCOMPARE(paperRows(db, "Other"), 1);
}

void TestRandomPaper::listPapers() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addPaperRow(db, "B", kChoice, 1, 2, "数学");
    addPaperRow(db, "A", kFillIn, 1, 3, "数学");
    addPaperRow(db, "b", kDesign, 1, 10, "数学");
    addPaperRow(db, "B", kChoice, 2, 2, "数学");
    // The database folds ASCII letters only: "é" and "É" are two papers.
    addPaperRow(db, "é", kChoice, 1, 4, "数学");
    addPaperRow(db, "É", kChoice, 2, 5, "数学");
    const QVector<PaperSummary> papers = juanzi::listPapers(db);
    QCOMPARE(papers.size(), 4);
    // Papers come in order of first appearance, not alphabetically, and "b" is merged into "B",
    // whose spelling came first.
    QCOMPARE(papers[0].name, QString("B"));
    QCOMPARE(papers[0].counts.value(kChoice), 2);
    QCOMPARE(papers[0].counts.value(kDesign), 1);
    // 2 + 2 from the 选择题 and 10 from the row stored under "b".
    QCOMPARE(papers[0].totalScore, 14);
    QCOMPARE(papers[1].name, QString("A"));
    QCOMPARE(papers[1].totalScore, 3);
    QCOMPARE(papers[2].name, QString("é"));
    QCOMPARE(papers[2].totalScore, 4);
    QCOMPARE(papers[3].name, QString("É"));
    QCOMPARE(papers[3].totalScore, 5);
}

// No GUI application is needed. The moc include after it has to stay, because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestRandomPaper)
#include "tst_randompaper.moc"
