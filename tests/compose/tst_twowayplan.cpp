// Papers composed to a 双向细目表: every cell filled exactly, versions to the same plan, the
// plan stored with each paper, and the cells the bank cannot fill named; on either engine.
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "compose/twowayplan.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;

namespace {

// Returns the new row's key, which a caller passes as parent to hang further entries below it; 0
// is used for a top entry. The order is the last part of the dotted code, so "1.1" gives 1 and "2"
// gives 2.
qint64 addEntry(clsCurrentDb& db, const QString& code, const QString& name, qint64 parent = 0) {
    return db
        .insertRow("知识点", {"课程", "编码", "名称", "上级", "顺序"},
                   {"数学", code, name, parent, code.section('.', -1).toInt()})
        .toLongLong();
}

// Adds count questions alike in everything but their text, which ends in the loop index: "函数 理解 容易
// 0", then "函数 理解 容易 1". The counts passed in fillBank are the supply that the tests' expected
// numbers rest on.
void addQuestions(clsCurrentDb& db, const QString& type, const QString& point, const QString& level,
                  const QString& difficulty, int count) {
    for (int i = 0; i < count; ++i)
        addQuestion(db, type,
                    {{"题目", QString("%1 %2 %3 %4").arg(point, level, difficulty).arg(i)},
                     {"课程", "数学"},
                     {"知识点", point},
                     {"认知层次", level},
                     {"难易度", difficulty}});
}

// 代数 (1) holds 函数 (1.1); 几何 (2) beside it.
void fillBank(clsCurrentDb& db) {
    const qint64 algebra = addEntry(db, "1", "代数");
    addEntry(db, "1.1", "函数", algebra);
    addEntry(db, "2", "几何");
    addQuestions(db, kChoice, "函数", "理解", "容易", 2);
    addQuestions(db, kChoice, "函数", "理解", "一般", 1);
    addQuestions(db, kChoice, "代数", "识记", "容易", 1);
    addQuestions(db, kShortAnswer, "几何", "应用", "一般", 2);
    // One question filed under two points, joined by "；". It counts towards 几何 as well, bringing
    // the 几何 × 应用 short answers to three.
    addQuestions(db, kShortAnswer, "函数；几何", "应用", "困难", 1);
}

// The paper's rows as "type level point score", sorted.
QStringList rowsOf(const clsCurrentDb& db, const QString& paper) {
    QStringList rows;
    // A paper row gives a question's type and number, and each type has its own table, so the join
    // is made once per type with the table name put into the statement.
    for (const QString& type : questionTypes()) {
        const Recordset rs = db.OpenRecordset(
            QString(
                "SELECT q.\"认知层次\", q.\"知识点\", p.\"题目分值\" FROM \"试卷\" p JOIN %1 q ON "
                "q.\"ID\" = p.\"题目编号\" WHERE p.\"题目类型\" = ? AND p.\"试卷名称\" = ?")
                .arg(quotedName(type)),
            {type, paper});
        for (int r = 0; r < rs.RecordCount(); ++r)
            rows << QString("%1 %2 %3 %4")
                        .arg(type, rs.value(r, 0).toString(), rs.value(r, 1).toString(),
                             rs.value(r, 2).toString());
    }
    // The loop yields rows grouped by type and the query sets no order, so sorting gives the list
    // a fixed one.
    rows.sort();
    return rows;
}

} // namespace

// Lets a PlanCell travel in a QVariant, which the data table of invalidPlansAreRefused needs; the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PlanCell)

class TestTwoWayPlan : public QObject {
    Q_OBJECT
private slots:
    void versionsFillThePlanExactly();
    void shortCellsAreNamed();
    void invalidPlansAreRefused_data();
    void invalidPlansAreRefused();
};

// A cell of 代数 takes questions of 函数 below it; each version fills every cell, the
// versions share only what the supply forces, and each keeps the plan.
void TestTwoWayPlan::versionsFillThePlanExactly() {
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    fillBank(db);
    // The cells name their point by code ("1") or by name ("几何"), and one gives its difficulty in
    // the short form "中". The last number asks for two versions.
    PlannedRequest request{"期末",
                           "数学",
                           {{"1", "理解", kChoice, 2, 3, {}},
                            {"几何", "应用", kShortAnswer, 1, 10, "中"},
                            {"代数", "识记", kChoice, 1, 2, {}}},
                           2};
    const Result<ComposedPapers> composed = composePlannedPapers(db, request);
    QVERIFY2(composed.ok(), qPrintable(composed.message()));
    QCOMPARE(composed->papers, QStringList({"期末A卷", "期末B卷"}));
    // Each version holds 2 + 1 + 1 = 4 questions, so two versions make 8 rows.
    QCOMPARE(composed->rowsWritten, 8);
    // Three 理解 questions for two versions of two, one 识记 question for both.
    QCOMPARE(composed->sharedQuestions, 2);
    for (const QString& paper : composed->papers) {
        const QStringList rows = rowsOf(db, paper);
        QCOMPARE(rows.size(), 4);
        // The cell asked for 代数, but the bank's 理解 questions are all filed under 函数, so these two
        // rows show that entries below the named point are searched too.
        QCOMPARE(rows.filter(QRegularExpression("^选择题 理解 函数 3$")).size(), 2);
        QCOMPARE(rows.filter(QRegularExpression("^选择题 识记 代数 2$")).size(), 1);
        QCOMPARE(rows.filter(QRegularExpression("^简答题 应用 几何 10$")).size(), 1);
        // The stored plan keeps the order of the cells but in settled terms: "几何" comes back as
        // its code "2" and "中" as "一般".
        const QVector<PlanCell> plan = storedPlan(db, paper);
        QCOMPARE(plan.size(), 3);
        QCOMPARE(plan[1].point, QString("2"));
        QCOMPARE(plan[1].difficulty, QString("一般"));
        QCOMPARE(plan[0].count * plan[0].score, 6);
    }
    // The same name again is refused, nothing added.
    QVERIFY(composePlannedPapers(db, request).failure().is(ComposeRefusal::NameInUse));
}

// Two cells of three lack questions. The message must name both with their needed and available
// counts, leave out the one that can be filled, and nothing may be stored.
void TestTwoWayPlan::shortCellsAreNamed() {
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    fillBank(db);
    // The first cell wants three easy 函数 questions: the bank has two, and the third 理解 question is
    // 一般 and does not count. No question has the level 评价. The last cell needs exactly the three
    // there are, the one with two points included.
    const PlannedRequest request{"期中",
                                 "数学",
                                 {{"1.1", "理解", kChoice, 3, 3, "易"},
                                  {"几何", "评价", kShortAnswer, 1, 10, {}},
                                  {"几何", "应用", kShortAnswer, 3, 10, {}}}};
    const Result<ComposedPapers> composed = composePlannedPapers(db, request);
    QVERIFY(!composed.ok());
    QVERIFY(composed.failure().is(ComposeRefusal::ShortSupply));
    const QString& message = composed.message();
    QVERIFY2(message.contains("1.1 函数 × 理解 的选择题(容易): 需要 3 道,可用 2 道"),
             qPrintable(message));
    QVERIFY2(message.contains("2 几何 × 评价 的简答题: 需要 1 道,可用 0 道"), qPrintable(message));
    QVERIFY2(!message.contains("2 几何 × 应用"), qPrintable(message)); // three there: filled
    // Neither the paper nor any cell of its plan stays behind, although one cell could have been
    // filled.
    QVERIFY(!paperExists(db, "期中"));
    QCOMPARE(db.CountRecords("试卷细目"), 0);
}

// Each row spoils a single part of a cell and gives the words that the refusal must contain.
void TestTwoWayPlan::invalidPlansAreRefused_data() {
    QTest::addColumn<PlanCell>("cell");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown point")
        << PlanCell{"微积分", "理解", kChoice, 1, 1, {}} << "知识点中没有“微积分”";
    QTest::newRow("unknown type") << PlanCell{"1", "理解", "论述题", 1, 1, {}}
                                  << "未知的题型“论述题”";
    // The level is a space, not an empty text: blank counts as not written.
    QTest::newRow("no level") << PlanCell{"1", " ", kChoice, 1, 1, {}} << "没有写认知层次";
    QTest::newRow("no count") << PlanCell{"1", "理解", kChoice, 0, 1, {}} << "题数应为 1 至 32767";
    QTest::newRow("bad difficulty")
        << PlanCell{"1", "理解", kChoice, 1, 1, "很难"} << "难度“很难”无效";
}

void TestTwoWayPlan::invalidPlansAreRefused() {
    QFETCH(PlanCell, cell);
    QFETCH(QString, says);
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    fillBank(db);
    // The version count is left at its default. The bank is filled first, so that the points and
    // questions the valid parts refer to exist.
    const Result<ComposedPapers> composed = composePlannedPapers(db, {"卷", "数学", {cell}});
    QVERIFY(composed.failure().is(ComposeRefusal::Invalid));
    QVERIFY2(composed.message().contains(says), qPrintable(composed.message()));
}

QTEST_GUILESS_MAIN(TestTwoWayPlan)
#include "tst_twowayplan.moc"
