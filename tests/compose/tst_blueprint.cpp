/*
 * Composes papers from small plans and checks the stored result against them. Each test creates a
 * fresh database, fills it from compact text, builds a BlueprintRequest with makeRequest or by
 * hand, composes, and reads the rows back joined to their questions. Refusals are checked by their
 * outcome and by the exact sentence told to the user, and several tests also check that a refused
 * request leaves no rows behind. Where a draw is random, the banks are sized so that the expected
 * result holds whichever questions are picked.
 */
#include "bankfixture.h"
#include "compose/blueprint.h"
#include "compose/optionorder.h"
#include "compose/paperinfo.h"
#include "core/answerforms.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// Lets ComposeEnd travel in a QVariant, which the outcome column of compose_data and its QFETCH
// need. The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(juanzi::test::ComposeEnd)

namespace {

// Shared by addBank and makeRequest, so a bank and a request match without naming the course.
// Questions that must stay out of a paper are added under 语文 instead.
const QString kCourse = QStringLiteral("数学");

// "选择题:容易:3:函数;计算题::2" adds, to the course 数学, 3 easy choice questions of the
// point 函数 and 2 calculation questions without difficulty or point; returns their IDs.
// Questions with options have four.
QVector<qint64> addBank(clsCurrentDb& db, const QString& bank) {
    // Keeps insertion order, part by part, so a caller can address a question by its position in
    // the bank text, as exclusion does with ids[i].
    QVector<qint64> ids;
    db.inWriteTransaction([&] {
        for (const QString& part : bank.split(';', Qt::SkipEmptyParts)) {
            // Empty fields are kept here, unlike in the outer split: "计算题::2" gives 计算题, an empty
            // difficulty and 2. The count is therefore at index 2 whether or not a difficulty is
            // given.
            const QStringList f = part.split(':');
            for (int i = 0; i < f[2].toInt(); ++i) {
                // An empty difficulty or point is stored as NULL, not as empty text. f.value(3)
                // tolerates a part without a fourth field, and f[3] is read only once that field
                // is known to exist.
                QVariantMap values{{"题目", QString("%1 %2").arg(part).arg(i)},
                                   {"难易度", f[1].isEmpty() ? QVariant() : QVariant(f[1])},
                                   {"课程", kCourse},
                                   {"知识点", f.value(3).isEmpty() ? QVariant() : QVariant(f[3])}};
                if (hasOptions(f[0]))
                    for (const char* letter : {"A", "B", "C", "D"})
                        values.insert(letter, QString("选项%1").arg(letter));
                ids << addQuestion(db, f[0], values);
            }
        }
    });
    return ids;
}

// "选择题=6/容易:2,困难:4;计算题=2": counts per type, split by difficulty after "/";
// every score 2.
QMap<QString, TypeBlueprint> parseTypes(const QString& text) {
    QMap<QString, TypeBlueprint> types;
    for (const QString& part : text.split(';', Qt::SkipEmptyParts)) {
        // "选择题=6/容易:2,困难:4" splits at "=" into the type and "6/容易:2,困难:4", and that splits at "/"
        // into the count 6 and the list of cells.
        const QStringList typeAndRest = part.split('=');
        const QStringList countAndSplit = typeAndRest[1].split('/');
        // The map sorts by type name, so the order in which the text lists the types is lost. A
        // type listed twice keeps its last entry.
        TypeBlueprint& t = types[typeAndRest[0]];
        t = {countAndSplit[0].toInt(), 2, {}};
        // Without a "/" value(1) is an empty string, which yields no cells, so byDifficulty stays
        // empty and the type counts as unsplit.
        for (const QString& cell : countAndSplit.value(1).split(',', Qt::SkipEmptyParts))
            t.byDifficulty[cell.section(':', 0, 0)] = cell.section(':', 1).toInt();
    }
    return types;
}

// "函数:2,集合:1"
QVector<PointMinimum> parsePoints(const QString& text) {
    // A vector, so the minimums keep the order of the text; an empty text gives no minimums at
    // all.
    QVector<PointMinimum> points;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts))
        points.push_back({part.section(':', 0, 0), part.section(':', 1).toInt()});
    return points;
}

// Fills in name, course, types and points; versions, exclusion, sharing and the recorded details
// keep their defaults until the test sets them.
BlueprintRequest makeRequest(const QString& name, const QString& types,
                             const QString& points = {}) {
    BlueprintRequest r;
    r.name = name;
    r.course = kCourse;
    r.types = parseTypes(types);
    r.points = parsePoints(points);
    return r;
}

// One row of a paper with its question's difficulty and point.
struct PaperQuestion {
    QString type;
    qint64 id = 0;
    // Empty when the question has no difficulty, since a NULL turns into an empty string; the same
    // goes for the point.
    QString difficulty;
    QString point;
    // The letters of the question's options in the order this paper prints them; empty when the
    // row records no order.
    QString optionOrder;
};

// Every type has its own question table, so the rows are read with one query per type and come
// back grouped in the order of questionTypes(). The join drops rows whose question number is NULL
// or matches no question, so such a row shows up as a missing question in the counts.
QVector<PaperQuestion> paperQuestions(const clsCurrentDb& db, const QString& paper) {
    QVector<PaperQuestion> questions;
    for (const QString& type : questionTypes()) {
        // The type's table name goes into %1 and the engine's own comparison of paper names into
        // %2. The bound values must follow the order of the placeholders: type first, then paper.
        const Recordset rs = db.OpenRecordset(
            QString("SELECT p.\"题目编号\", q.\"难易度\", q.\"知识点\", p.\"选项顺序\" "
                    "FROM \"试卷\" p JOIN %1 q ON q.\"ID\" = p.\"题目编号\" "
                    "WHERE p.\"题目类型\" = ? AND %2")
                .arg(quotedName(type), db.engine().sameName("试卷名称")),
            {type, paper});
        for (int i = 0; i < rs.RecordCount(); ++i)
            questions.push_back({type, rs.value(i, 0).toLongLong(), rs.value(i, 1).toString(),
                                 rs.value(i, 2).toString(), rs.value(i, 3).toString()});
    }
    return questions;
}

// Restricted to one type because the same ID can occur in the tables of two types.
QSet<qint64> idsOf(const QVector<PaperQuestion>& questions, const QString& type = kChoice) {
    QSet<qint64> ids;
    for (const PaperQuestion& q : questions)
        if (q.type == type)
            ids.insert(q.id);
    return ids;
}

// The paper holds what the plan asks: per cell its quota of distinct questions, and each
// point's minimum.
void verifyPaper(const clsCurrentDb& db, const BlueprintRequest& request, const QString& name) {
    const QVector<PaperQuestion> questions = paperQuestions(db, name);
    // perCell is keyed by type and difficulty joined with "/", such as "选择题/容易", the same key the
    // quota check below builds.
    QMap<QString, int> perCell, perType, perPoint;
    // Pairs of type and ID, as an ID alone does not identify a question across types.
    QSet<QPair<QString, qint64>> distinct;
    for (const PaperQuestion& q : questions) {
        ++perType[q.type];
        ++perCell[q.type + "/" + q.difficulty];
        ++perPoint[q.point];
        distinct.insert({q.type, q.id});
    }
    // A question drawn twice collapses in the set and makes it smaller than the list. A failing
    // check returns from this helper only; the calling test carries on, though it is marked as
    // failed.
    QCOMPARE(distinct.size(), questions.size());
    for (auto it = request.types.cbegin(); it != request.types.cend(); ++it) {
        QCOMPARE(perType.value(it.key()), it->count);
        // Runs over the difficulties the plan lists, so an unsplit type is held to its total
        // alone.
        for (auto d = it->byDifficulty.cbegin(); d != it->byDifficulty.cend(); ++d)
            QCOMPARE(perCell.value(it.key() + "/" + d.key()), *d);
    }
    // A minimum is a lower bound summed over all types of the paper, so more questions of the
    // point are fine.
    for (const PointMinimum& m : request.points)
        QVERIFY2(perPoint.value(m.point) >= m.atLeast, qPrintable(m.point));
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of the
// slot of the same name ending in _data, so the two names must stay in step.
class TestBlueprint : public QObject {
    Q_OBJECT
private slots:
    void compose_data();
    void compose();
    void drawIsUniformWithinCell();
    void plainRequestAsRandomPaper();
    void exclusion_data();
    void exclusion();
    void versionsDisjoint();
    void versionsOfAllSevenTypes();
    void versionsSharing_data();
    void versionsSharing();
    void versionNameInUse();
    void supplyAndPoints();
};

// The column names and types must agree with the QFETCH lines in compose(). The rows go from
// quotas per cell, through invalid splits, to minimums per point.
void TestBlueprint::compose_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("points");
    QTest::addColumn<ComposeEnd>("outcome");
    QTest::addColumn<QString>("message");

    const auto ok = ComposeEnd::Composed;
    const auto shortSupply = ComposeEnd::ShortSupply;
    const auto invalid = ComposeEnd::Invalid;
    // Six choice questions (2 easy, 3 medium, 1 hard) and three calculation questions (1 medium, 2
    // hard).
    const QString bank = "选择题:容易:2;选择题:一般:3;选择题:困难:1;计算题:困难:2;计算题:一般:1";
    // Asks for every question of the bank, so a quota equal to its supply must still succeed.
    QTest::newRow("exact supply per cell")
        << bank << "选择题=6/容易:2,一般:3,困难:1;计算题=3/一般:1,困难:2"
        << "" << ok << "成功生成试卷 P";
    // The spare third 一般 question must not fill in for the second 困难 one that is lacking.
    QTest::newRow("one cell short")
        << bank << "选择题=6/容易:2,一般:2,困难:2;计算题=1"
        << "" << shortSupply << "选择题(困难)可用的试题只有 1 道,需要 2 道。";
    // The message names no difficulty, because 计算题 is asked for as a whole: 1 + 2 = 3 questions
    // against 4.
    QTest::newRow("unsplit type beside a split one, short")
        << bank << "选择题=1/困难:1;计算题=4"
        << "" << shortSupply << "计算题可用的试题只有 3 道,需要 4 道。";
    // Both cells are short, 2 of 3 and 1 of 3. The refusal names 选择题, although 计算题 comes first
    // both in the text and in the sorted map.
    QTest::newRow("first short cell in check order")
        << bank << "计算题=3/困难:3;选择题=3/困难:3"
        << "" << shortSupply << "选择题(困难)可用的试题只有 1 道,需要 3 道。";
    // The type has four questions, but the three with no difficulty or with 中等 do not supply the
    // 容易 cell.
    QTest::newRow("other difficulties only in an unsplit type")
        << "选择题::2;选择题:中等:1;选择题:容易:1"
        << "选择题=2/容易:2"
        << "" << shortSupply << "选择题(容易)可用的试题只有 1 道,需要 2 道。";
    // Here the same bank meets a count of 4, because an unsplit type also draws questions with no
    // difficulty or one outside the three.
    QTest::newRow("unsplit type takes any difficulty")
        << "选择题::2;选择题:中等:1;选择题:容易:1;计算题:容易:1"
        << "选择题=4;计算题=1/容易:1"
        << "" << ok << "成功生成试卷 P";
    // 2 + 2 = 4 against a count of 5. The bank holds enough questions, so the plan itself is what
    // gets refused.
    QTest::newRow("counts not adding up") << bank << "选择题=5/容易:2,困难:2"
                                          << "" << invalid
                                          << "选择题按难易度分配的题数合计 4 道,与该题型的题数 5 "
                                             "道不等。请让各难易度的题数加起来等于题型的题数。";
    // The split adds up, 1 of 1, which leaves the unknown name as the sole reason for the refusal.
    QTest::newRow("unknown difficulty")
        << bank << "选择题=1/很难:1"
        << "" << invalid << "选择题的难易度“很难”无效:只能是容易、一般、困难。";
    // Both drawn questions must come from the three of 函数. A draw that ignored the minimum would
    // manage this in 3 of 15 pairs, or one time in five.
    QTest::newRow("point minimum met") << "选择题:容易:3:函数;选择题:容易:3"
                                       << "选择题=2/容易:2"
                                       << "函数:2" << ok << "成功生成试卷 P";
    // The four calculation questions of 函数 do not help, since the plan has no 计算题; the 2 choice
    // questions remain.
    QTest::newRow("point minimum unmet")
        << "选择题:容易:2:函数;选择题:容易:3;计算题:困难:4:函数"
        << "选择题=4/容易:4"
        << "函数:3" << shortSupply
        << "知识点“函数”在所选题型和难易度中可用的试题只有 2 道,需要至少 3 道。";
    // Three questions of 函数 exist, enough for the minimum of 2, but all are 困难 and that cell takes
    // only 1. The refusal therefore speaks of quotas, not of supply.
    QTest::newRow("point beyond the quotas holding it")
        << "选择题:困难:3:函数;选择题:容易:3"
        << "选择题=4/容易:3,困难:1"
        << "函数:2" << shortSupply
        << "知识点“函数”的试题在各题型和难易度的题数之内最多能选 1 "
           "道,需要至少 2 道。请调整题数或降低该知识点的最低题数。";
    // Taking 函数 from the choice cell first leaves no room for 集合.
    QTest::newRow("points met only by a careful assignment")
        << "选择题:容易:1:函数;选择题:容易:1:集合;计算题:容易:1:函数;计算题:容易:3"
        << "选择题=1/容易:1;计算题=1/容易:1"
        << "函数:1,集合:1" << ok << "成功生成试卷 P";
    // Either point could be met alone, but both need the single place of the cell, so the message
    // names neither.
    QTest::newRow("points that cannot all be met")
        << "选择题:容易:1:函数;选择题:容易:1:集合"
        << "选择题=1/容易:1"
        << "函数:1,集合:1" << shortSupply
        << "各知识点的最低题数无法同时满足:它们的试题所在题型和难易度的题数不够分。"
           "请调整题数或降低知识点的最低题数。";
    // The bank has no question of 函数, which must not matter for a minimum of 0.
    QTest::newRow("minimum of 0 asks nothing") << "选择题:容易:1"
                                               << "选择题=1/容易:1"
                                               << "函数:0" << ok << "成功生成试卷 P";
}

void TestBlueprint::compose() {
    QFETCH(QString, bank);
    QFETCH(QString, types);
    QFETCH(QString, points);
    QFETCH(ComposeEnd, outcome);
    QFETCH(QString, message);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addBank(db, bank);
    addQuestions(db, kChoice, "语文", 5, "容易"); // another course: never drawn

    BlueprintRequest request = makeRequest("P", types, points);
    request.createdBy = "admin";
    request.examMinutes = 90;
    const Result<ComposedPapers> result = composeBlueprintPapers(db, request);
    QCOMPARE(endOf(result), outcome);
    QCOMPARE(toldBy(result), message);
    // Read before the branch, because a refusal must leave neither rows nor a record, while a
    // success must leave both.
    const std::optional<PaperInfo> info = readPaperInfo(db, "P");
    if (outcome != ComposeEnd::Composed) {
        QCOMPARE(paperRows(db, "P"), 0);
        QVERIFY(!info);
        return;
    }
    // A single version keeps the requested name, without a letter added.
    QCOMPARE(result->papers, QStringList{"P"});
    verifyPaper(db, request, "P");
    QCOMPARE(paperRows(db, "P"), result->rowsWritten);
    QVERIFY(info);
    QCOMPARE(info->course, kCourse);
    QCOMPARE(info->createdBy, QString("admin"));
    QCOMPARE(info->examMinutes, 90);
    QCOMPARE(info->version, QString());
    // Only closeness to the present is checked; ten minutes either way leave room for a slow run.
    QVERIFY(qAbs(info->createdAt.secsTo(QDateTime::currentDateTime())) < 600);
}

// One question of each of two cells of four, drawn again and again: each question about
// equally often in its cell.
void TestBlueprint::drawIsUniformWithinCell() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    const QVector<qint64> easy = addBank(db, "选择题:容易:4");
    const QVector<qint64> hard = addBank(db, "选择题:困难:4");
    // A third cell the plan does not ask for; the comparison of keys below fails if any of it is
    // drawn.
    addBank(db, "选择题:一般:4");
    // Sorted by ID, so keys() can be compared with easy followed by hard, which relies on IDs
    // growing in the order of insertion.
    QMap<qint64, int> hits;
    for (int i = 0; i < 200; ++i) {
        const auto r = composeBlueprintPapers(db, makeRequest("U", "选择题=2/容易:1,困难:1"));
        QCOMPARE(endOf(r), ComposeEnd::Composed);
        for (const PaperQuestion& q : paperQuestions(db, "U"))
            ++hits[q.id];
        // Frees the name U, which the next round uses again.
        deletePaper(db, "U");
    }
    QCOMPARE(hits.keys(),
             QList<qint64>(easy.begin(), easy.end()) + QList<qint64>(hard.begin(), hard.end()));
    // Each question has a chance of 1 in 4 per round, so 200 rounds give 50 hits with a standard
    // deviation of about 6. A floor of 20 lies almost five deviations below, so an even draw
    // hardly ever fails here.
    for (const int n : hits)
        QVERIFY2(n >= 20, qPrintable(QString::number(n))); // expected 50 each
}

// A plan of counts and scores alone is checked and worded as a random paper always was.
void TestBlueprint::plainRequestAsRandomPaper() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addQuestions(db, kChoice, kCourse, 3);
    addQuestions(db, kChoice, "语文", 3);
    addQuestions(db, kFillIn, "语文", 1);
    // The whole table holds 6 choice questions, the course 3.
    QCOMPARE(toldBy(composeBlueprintPapers(db, makeRequest("P", "选择题=4"))),
             QString("选择题的数据总数只有 3"));
    // A type short in its whole table is named before one short only in the course.
    QCOMPARE(toldBy(composeBlueprintPapers(db, makeRequest("P", "选择题=4;填空题=2"))),
             QString("填空题的数据总数只有 1"));
    // The shorter entry point takes name, course and counts with scores, and must leave the same
    // kind of record as a plan.
    const auto random = composeRandomPaper(db, {"R", kCourse, {{kChoice, {3, 2}}}});
    QCOMPARE(endOf(random), ComposeEnd::Composed);
    QCOMPARE(random->papers, QStringList{"R"});
    const auto info = readPaperInfo(db, "R");
    QVERIFY(info);
    QCOMPARE(info->course, kCourse);
    QCOMPARE(paperQuestions(db, "R").first().optionOrder, QString());
    // A paper deleted by a copy that knows nothing of 试卷信息 leaves its record behind;
    // the name is free again all the same.
    deletePaper(db, "R");
    // Differs from the old name in case alone, so this also shows that the leftover record does
    // not block it.
    QCOMPARE(endOf(composeRandomPaper(db, {"r", kCourse, {{kChoice, {1, 2}}}})),
             ComposeEnd::Composed);
    // Looking up "R" finds "r": the lookup ignores case and the new record has taken the place of
    // the old one.
    QCOMPARE(readPaperInfo(db, "R")->name, QString("r"));
}

// Where a paper is expected, count equals the number of questions left, so the draw has no choice
// and the exact set can be compared.
void TestBlueprint::exclusion_data() {
    QTest::addColumn<QStringList>("papers");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("free"); // positions of the bank's questions left, or the message

    QTest::newRow("by paper") << QStringList{"近卷"} << 0 << 4 << "2,3,4,5";
    // "FAR" has to find the paper stored as "far", which takes question 2 away as well.
    QTest::newRow("by papers, case ignored") << QStringList{"近卷", "FAR"} << 0 << 3 << "3,4,5";
    // 30 days reach the paper of 2 days ago but not the one of 40 days ago, so question 2 stays
    // available.
    QTest::newRow("by days") << QStringList{} << 30 << 4 << "2,3,4,5";
    // 60 days reach both dated papers. Question 3 stays free because its paper has no record and
    // so no date.
    QTest::newRow("by more days") << QStringList{} << 60 << 3 << "3,4,5";
    QTest::newRow("by days, short")
        << QStringList{} << 60 << 4 << "选择题(容易)可用的试题只有 3 道,需要 4 道。";
    // A name that matches no paper is refused instead of being passed over, so a typing error
    // cannot silently exclude nothing.
    QTest::newRow("unknown paper")
        << QStringList{"无此卷"} << 0 << 1 << "要排除的试卷“无此卷”不存在。";
}

// Six questions: 0 and 1 in a paper of 2 days ago, 2 in one of 40 days ago, 3 in a paper
// without a record (composed before records were kept), 4 and 5 in none.
void TestBlueprint::exclusion() {
    QFETCH(QStringList, papers);
    QFETCH(int, days);
    QFETCH(int, count);
    QFETCH(QString, free);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    const QVector<qint64> ids = addBank(db, "选择题:容易:6");
    const QDateTime now = QDateTime::currentDateTime();
    // The third value is the paper's age in days; -1 stands for a paper that gets rows but no
    // record.
    for (const auto& [name, positions, age] : {std::tuple{QString("近卷"), QVector<int>{0, 1}, 2},
                                               std::tuple{QString("far"), QVector<int>{2}, 40},
                                               std::tuple{QString("旧卷"), QVector<int>{3}, -1}}) {
        for (const int i : positions)
            addPaperRow(db, name, kChoice, ids[i], 2, kCourse);
        if (age >= 0)
            addPaperInfo(db, {name, now.addDays(-age), {}, kCourse, 0, {}});
    }
    addPaperRow(db, "近卷", kChoice, QVariant(), 2); // a row without a question excludes none
    // One arg() call replaces both %1, so a count of 4 gives "选择题=4/容易:4".
    BlueprintRequest request = makeRequest("P", QString("选择题=%1/容易:%1").arg(count));
    request.exclusion = {papers, days};
    // Counted before composing: the new paper P is dated today, so with an exclusion by days its
    // own questions would drop out of a later count.
    const int supplied = availableSupply(db, kCourse, request.exclusion).of(kChoice, "容易");
    const Result<ComposedPapers> result = composeBlueprintPapers(db, request);
    // A text ending in a full stop is an expected refusal, otherwise it is a list of positions.
    if (free.endsWith("。")) {
        QCOMPARE(toldBy(result), free);
        QCOMPARE(paperRows(db, "P"), 0);
        return;
    }
    QCOMPARE(endOf(result), ComposeEnd::Composed);
    QSet<qint64> expected;
    for (const QString& i : free.split(','))
        expected.insert(ids[i.toInt()]);
    QCOMPARE(idsOf(paperQuestions(db, "P")), expected);
    // The window's live count leaves out the same questions.
    QCOMPARE(supplied, int(expected.size()));
}

void TestBlueprint::versionsDisjoint() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // Just enough for three versions without overlap: 6 easy for 3 x 2, 4 hard for 3 x 1 and 3
    // calculations for 3 x 1.
    addBank(db, "选择题:容易:6:函数;选择题:困难:4;计算题:一般:3");
    // The minimum of 2 applies to each version, not to the three together.
    BlueprintRequest request = makeRequest("期中", "选择题=3/容易:2,困难:1;计算题=1", "函数:2");
    request.versions = 3;
    request.createdBy = "admin";
    request.multiChoiceScoring = {MultiChoiceScoring::Kind::PerLetter, 0};
    request.headParts = "secret=1";
    int progressCalls = 0;
    const Result<ComposedPapers> result =
        composeBlueprintPapers(db, request, [&](int) { ++progressCalls; });
    QCOMPARE(endOf(result), ComposeEnd::Composed);
    const QStringList names{"期中A卷", "期中B卷", "期中C卷"};
    QCOMPARE(result->papers, names);
    QCOMPARE(toldBy(result), QString("成功生成试卷 期中A卷、期中B卷、期中C卷"));
    // Three versions of 3 + 1 questions.
    QCOMPARE(result->rowsWritten, 12);
    QCOMPARE(result->sharedQuestions, 0);
    QCOMPARE(progressCalls, 6); // after each type of each version
    // Kept apart by type, because a choice question and a calculation question may have the same
    // ID.
    QSet<qint64> choiceSeen, calculationSeen;
    for (int v = 0; v < names.size(); ++v) {
        verifyPaper(db, request, names[v]);
        const QVector<PaperQuestion> questions = paperQuestions(db, names[v]);
        for (const PaperQuestion& q : questions) {
            QSet<qint64>& seen = q.type == kChoice ? choiceSeen : calculationSeen;
            QVERIFY2(!seen.contains(q.id), "versions share a question");
            seen.insert(q.id);
            // Each choice row holds its own order of the four options; others none.
            QString sorted = q.optionOrder;
            // Sorting reduces any permutation to "ABCD", so every order passes while a missing or
            // doubled letter fails.
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, q.type == kChoice ? QString("ABCD") : QString());
        }
        const auto info = readPaperInfo(db, names[v]);
        QVERIFY(info);
        QCOMPARE(info->version, QString(QChar('A' + v)));
        QCOMPARE(info->createdBy, QString("admin"));
        QCOMPARE(info->multiChoiceScoring, request.multiChoiceScoring);
        QCOMPARE(info->headParts, QString("secret=1"));
    }
    // With several versions, the name without a letter must not turn up as a paper of its own.
    QVERIFY(!paperExists(db, "期中"));
}

// Versions of a plan of all seven types: each 选择题 and 多选题 row holds an order of its
// own question's options (two to six), under which the printed answer names the options
// the stored answer names; the other types hold none.
void TestBlueprint::versionsOfAllSevenTypes() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // The option texts carry the option count and their index, so they differ within a question
    // and can later be compared in place of letters.
    const auto addOptioned = [&](const QString& type, int options, const QString& answer,
                                 const QString& difficulty) {
        QVariantMap values{{"题目", QString("%1 %2").arg(type).arg(options)},
                           {"难易度", difficulty},
                           {"课程", kCourse},
                           {"答案", answer}};
        for (int i = 0; i < options; ++i)
            values.insert(QString(QChar('A' + i)), QString("%1选项%2").arg(options).arg(i));
        addQuestion(db, type, values);
    };
    // Ten questions, and two versions of 5 need them all, so every option count from two to six is
    // exercised on each run.
    for (int options = 2; options <= 6; ++options)
        for (const char* answer : {"A", "B"})
            addOptioned(kChoice, options, answer, "容易");
    // Four easy and four hard, all used by two versions of 2 + 2. BDE needs an option E, so
    // questions with fewer than five options get B.
    for (int options = 3; options <= 6; ++options) {
        addOptioned(kMultiChoice, options, "AC", "容易");
        addOptioned(kMultiChoice, options, options >= 5 ? "BDE" : "B", "困难");
    }
    addBank(db, "判断题:一般:4;填空题:一般:2;简答题:一般:2;设计题:一般:2;计算题:一般:2");
    BlueprintRequest request =
        makeRequest("期末", "选择题=5;多选题=4/容易:2,困难:2;判断题=2;填空题=1;简答题=1;"
                            "设计题=1;计算题=1");
    request.versions = 2;
    const Result<ComposedPapers> result = composeBlueprintPapers(db, request);
    QCOMPARE(endOf(result), ComposeEnd::Composed);
    // 5 + 4 + 2 + 1 + 1 + 1 + 1 = 15 rows in each of two versions.
    QCOMPARE(result->rowsWritten, 30);
    for (const QString& name : {QString("期末A卷"), QString("期末B卷")}) {
        verifyPaper(db, request, name);
        for (const PaperQuestion& q : paperQuestions(db, name)) {
            if (!hasOptions(q.type)) {
                QCOMPARE(q.optionOrder, QString());
                continue;
            }
            const Recordset rs = db.OpenRecordset(
                QString("SELECT \"A\", \"B\", \"C\", \"D\", \"E\", \"F\", \"答案\" FROM %1 "
                        "WHERE \"ID\" = ?")
                    .arg(quotedName(q.type)),
                {q.id});
            QStringList options;
            for (int c = 0; c < 6; ++c)
                options << rs.value(0, c).toString();
            const QString answer = rs.value(0, 6).toString();
            const int count = optionCount(options);
            QString sorted = q.optionOrder;
            std::sort(sorted.begin(), sorted.end());
            // A question with three options must hold some order of exactly A, B and C, never a
            // letter for an empty column.
            QCOMPARE(sorted, QString("ABCDEF").left(count));
            const PrintedChoice printed = printedChoice(options, answer, q.optionOrder);
            QSet<QString> named, meant;
            // Turns letters into option texts on both sides. If the stored answer is B and the
            // text of B is printed first, the printed answer must be A, and both sets hold that
            // one text. Sets make the order of the letters irrelevant.
            for (const QChar letter : printed.answer)
                named << printed.options.at(letter.unicode() - u'A');
            for (const QChar letter : answer)
                meant << options.at(letter.unicode() - u'A');
            QCOMPARE(named, meant);
        }
    }
}

void TestBlueprint::versionsSharing_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("points");
    QTest::addColumn<int>("versions");
    QTest::addColumn<int>("shared"); // the fewest questions in more than one version

    // 2 x 2 = 4 places for 3 questions, so one has to appear twice.
    QTest::newRow("two of three") << "选择题:容易:3"
                                  << "选择题=2/容易:2"
                                  << "" << 2 << 1;
    // 3 x 2 = 6 places for 5 questions.
    QTest::newRow("three of five") << "选择题:容易:5"
                                   << "选择题=2/容易:2"
                                   << "" << 3 << 1;
    // The easy and calculation questions suffice for both versions; the only hard one has to serve
    // twice.
    QTest::newRow("one cell short of others") << "选择题:容易:4;选择题:困难:1;计算题::2"
                                              << "选择题=3/容易:2,困难:1;计算题=1"
                                              << "" << 2 << 1;
    // Six easy questions would cover the 4 places, but both versions need 函数 and only one question
    // has it.
    QTest::newRow("point short for the second version") << "选择题:容易:1:函数;选择题:容易:5"
                                                        << "选择题=2/容易:2"
                                                        << "函数:1" << 2 << 1;
}

void TestBlueprint::versionsSharing() {
    QFETCH(QString, bank);
    QFETCH(QString, types);
    QFETCH(QString, points);
    QFETCH(int, versions);
    QFETCH(int, shared);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addBank(db, bank);
    BlueprintRequest request = makeRequest("期末", types, points);
    request.versions = versions;
    const QStringList names = versionNames("期末", versions);

    // The first attempt has to stop and ask, giving the number that will be shared, and may not
    // write anything yet.
    const Result<ComposedPapers> asked = composeBlueprintPapers(db, request);
    QCOMPARE(endOf(asked), ComposeEnd::NeedsSharing);
    QCOMPARE(toldBy(asked), QString("题库中的试题不够让 %1 份试卷互不重复:将有 %2 "
                                    "道试题同时出现在不止一份试卷中。是否继续?")
                                .arg(versions)
                                .arg(shared));
    for (const QString& name : names) {
        QCOMPARE(paperRows(db, name), 0);
        QVERIFY(!readPaperInfo(db, name));
    }

    // Repeating the same request with the consent set has to reach the very number announced
    // before.
    request.allowShared = true;
    const Result<ComposedPapers> composed = composeBlueprintPapers(db, request);
    QCOMPARE(endOf(composed), ComposeEnd::Composed);
    QCOMPARE(composed->sharedQuestions, shared);
    // verifyPaper rules out repeats within a paper, so a count here is the number of versions that
    // hold the question.
    QHash<QPair<QString, qint64>, int> uses;
    for (const QString& name : names) {
        verifyPaper(db, request, name);
        for (const PaperQuestion& q : paperQuestions(db, name))
            ++uses[{q.type, q.id}];
    }
    int inMoreThanOne = 0;
    for (const int n : uses)
        inMoreThanOne += n > 1;
    QCOMPARE(inMoreThanOne, shared);
}

void TestBlueprint::versionNameInUse() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addBank(db, "选择题:容易:6");
    // Clashes with the second version, 期中B卷, in spite of the different case; the name of the first
    // is free.
    addPaperRow(db, "期中b卷", kChoice, 1, 2, kCourse);
    BlueprintRequest request = makeRequest("期中", "选择题=1/容易:1");
    request.versions = 2;
    const Result<ComposedPapers> result = composeBlueprintPapers(db, request);
    QCOMPARE(endOf(result), ComposeEnd::NameInUse);
    QCOMPARE(toldBy(result), QString("库中,已经含有该名称试卷,请使用其他试卷名称!"));
    // All names are settled before any writing, so the free first version must not be left behind
    // alone.
    QCOMPARE(paperRows(db, "期中A卷"), 0);
    // 期中b卷 is still there, yet the refusal is about the number of versions, so that check comes
    // ahead of the names.
    request.versions = 5;
    QCOMPARE(toldBy(composeBlueprintPapers(db, request)),
             QString("版本数 5 无效:只能是 1 到 4 之间的整数。"));
}

void TestBlueprint::supplyAndPoints() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addBank(db, "选择题:容易:2:函数;选择题::1:集合;选择题:中等:1;计算题:困难:3:函数;简答题:一般:1");
    // Empty text as a point: the question counts towards its type but must not add a nameless
    // point.
    addQuestion(db, kFillIn, {{"课程", "数学"}, {"知识点", ""}});
    // Another course, so neither the question nor its point 修辞 may appear below.
    addQuestion(db, kFillIn, {{"课程", "语文"}, {"知识点", "修辞"}});
    const QuestionSupply supply = availableSupply(db, "数学", {});
    QCOMPARE(supply.of(kChoice, "容易"), 2);
    QCOMPARE(supply.of(kChoice, ""), 2); // no difficulty, or one outside the three
    QCOMPARE(supply.ofType(kChoice), 4);
    QCOMPARE(supply.of(kCalculation, "困难"), 3);
    QCOMPARE(supply.ofType(kFillIn), 1);
    QCOMPARE(supply.ofType(kDesign), 0);
    // Points are summed over types: 函数 has 2 choice and 3 calculation questions.
    QCOMPARE(supply.points, (QMap<QString, int>{{"函数", 5}, {"集合", 1}}));
    QCOMPARE(knowledgePointsOfCourse(db, "数学"), (QStringList{"函数", "集合"}));
}

// Runs under a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBlueprint)
#include "tst_blueprint.moc"
