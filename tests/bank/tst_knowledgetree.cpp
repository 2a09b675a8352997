// Questions' 知识点 texts matched to the courses' knowledge trees, and the links kept as
// questions are written, on either engine.
#include "bank/bankstore.h"
#include "bank/editrecordset.h"
#include "bank/knowledgetree.h"
#include "core/currentdb.h"
#include "core/knowledgelinks.h"
#include "core/questiontypes.h"
#include "exchange/exchangestore.h"
#include "exchange/importcommit.h"
#include "exchange/importpreview.h"
#include "exchange/sheetquestions.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;

namespace {

qint64 addEntry(clsCurrentDb& db, const QString& course, const QString& code, const QString& name,
                qint64 parent = 0) {
    return db
        .insertRow("知识点", {"课程", "编码", "名称", "上级", "顺序"},
                   {course, code, name, parent, code.section('.', -1).toInt()})
        .toLongLong();
}

// A question written as an older program does: its text only, no links.
qint64 addUnlinked(clsCurrentDb& db, const QString& type, const QString& course,
                   const QString& point) {
    return db.insertRow(type, {"题目", "课程", "知识点"}, {"题", course, point}).toLongLong();
}

QString matchName(PointMatch match) {
    switch (match) {
    case PointMatch::Exact:
        return "exact";
    case PointMatch::Code:
        return "code";
    case PointMatch::Normalised:
        return "normalised";
    case PointMatch::Created:
        return "created";
    case PointMatch::Ambiguous:
        return "ambiguous";
    case PointMatch::Unknown:
        return "unknown";
    }
    return {};
}

// Each row as "course|text|match|questions|entry name".
QStringList described(const clsCurrentDb& db, const QVector<PointMatchRow>& rows) {
    QStringList lines;
    for (const PointMatchRow& row : rows)
        lines << QStringList{row.course, row.text, matchName(row.match),
                             QString::number(row.questions),
                             db.LookupField("名称", "知识点", "\"ID\" = ?", {row.entry})}
                     .join('|');
    lines.sort();
    return lines;
}

QStringList namesOf(const QVector<KnowledgeEntry>& entries) {
    QStringList names;
    for (const KnowledgeEntry& e : entries)
        names << e.code + " " + e.name;
    return names;
}

int linkCount(const clsCurrentDb& db) {
    return db.CountRecords("题目知识点");
}

} // namespace

class TestKnowledgeTree : public QObject {
    Q_OBJECT
private slots:
    void splitAndNormalised();
    void matchingTable();
    void editorsKeepTheLinks();
    void treeInOrderOfCodes();
    void importAndExportCarryPointsAndLevel();
};

void TestKnowledgeTree::splitAndNormalised() {
    QCOMPARE(splitKnowledgeText(" 函数；数列;极限,导数，积分；；函数 "),
             QStringList({"函数", "数列", "极限", "导数", "积分"}));
    QCOMPARE(splitKnowledgeText("  "), QStringList());
    QCOMPARE(normalizedPointName("ＡＢ　二次 函数（一）"), QString("AB二次函数(一)"));
}

// Exact, normalised, ambiguous and unknown texts; several per question; per course. A text
// left unplaced keeps its question's text as it was, and creating entries later places it.
void TestKnowledgeTree::matchingTable() {
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    addEntry(db, "数学", "1", "有理数");
    addEntry(db, "数学", "2", "X轴");
    const qint64 algebra = addEntry(db, "数学", "3", "代数");
    const qint64 geometry = addEntry(db, "数学", "4", "几何");
    addEntry(db, "数学", "3.1", "函数", algebra);
    addEntry(db, "数学", "4.1", "函数", geometry);
    addEntry(db, "数学", "5", "二次函数");
    addEntry(db, "数学", "6", "二次 函数");
    const qint64 exact = addUnlinked(db, kChoice, "数学", "有理数");
    const qint64 several = addUnlinked(db, kFillIn, "数学", "有 理 数；Ｘ轴;立体几何");
    addUnlinked(db, kShortAnswer, "数学", "函数");
    addUnlinked(db, kShortAnswer, "数学", "二次　函数");
    addUnlinked(db, kTrueFalse, "语文", "有理数");
    addUnlinked(db, kTrueFalse, "数学", "");
    addUnlinked(db, kDesign, "数学", "3.1；4.1");

    QCOMPARE(
        described(db, linkKnowledgeTexts(db, LinkMode::LinkExisting)),
        QStringList({"数学|3.1|code|1|函数", "数学|4.1|code|1|函数", "数学|二次　函数|ambiguous|1|",
                     "数学|函数|ambiguous|1|", "数学|有 理 数|normalised|1|有理数",
                     "数学|有理数|exact|1|有理数", "数学|立体几何|unknown|1|",
                     "数学|Ｘ轴|normalised|1|X轴", "语文|有理数|unknown|1|"}));
    QCOMPARE(namesOf(pointsOfQuestion(db, kChoice, exact)), QStringList{"1 有理数"});
    QCOMPARE(namesOf(pointsOfQuestion(db, kFillIn, several)), QStringList({"1 有理数", "2 X轴"}));
    QCOMPARE(linkCount(db), 5);
    // Linked questions are not matched again; the texts are kept as written.
    QCOMPARE(described(db, linkKnowledgeTexts(db, LinkMode::LinkExisting)).size(), 3);
    QCOMPARE(db.LookupField("知识点", kFillIn, "\"ID\" = ?", {several}),
             QString("有 理 数；Ｘ轴;立体几何"));

    // Creating: the unknown texts become top entries of their course, the ambiguous stay.
    const QStringList created = described(db, linkKnowledgeTexts(db, LinkMode::CreateMissing));
    QCOMPARE(created, QStringList({"数学|二次　函数|ambiguous|1|", "数学|函数|ambiguous|1|",
                                   "语文|有理数|created|1|有理数"}));
    // The question with a known and an unknown part was linked: it is not met again, and
    // its unknown part stays unplaced (listed once more only when the question is relinked).
    QCOMPARE(namesOf(readKnowledgeTree(db, "语文")), QStringList{"1 有理数"});
    QCOMPARE(linkCount(db), 6);
}

// Saving in an editor and adding a question link it; deleting drops its links; the editors'
// list is the trees' names.
void TestKnowledgeTree::editorsKeepTheLinks() {
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    const qint64 id =
        addQuestion(db, kShortAnswer, {{"题目", "甲"}, {"课程", "数学"}, {"知识点", "函数；数列"}});
    QCOMPARE(namesOf(pointsOfQuestion(db, kShortAnswer, id)), QStringList({"1 函数", "2 数列"}));

    EditRecordset rs(db, kShortAnswer, {"ID", "题目", "课程", "知识点"});
    rs.Requery();
    rs.setValue(3, "数列；极限");
    rs.SaveCurrent();
    QCOMPARE(namesOf(pointsOfQuestion(db, kShortAnswer, id)), QStringList({"2 数列", "3 极限"}));
    // Another course has a tree of its own.
    rs.setValue(2, "物理");
    rs.SaveCurrent();
    QCOMPARE(namesOf(pointsOfQuestion(db, kShortAnswer, id)), QStringList({"1 数列", "2 极限"}));
    QCOMPARE(knowledgePoints(db), QStringList({"函数", "数列", "极限"}));
    // An edit of another field leaves the links as they are.
    rs.setValue(1, "乙");
    rs.SaveCurrent();
    QCOMPARE(linkCount(db), 2);

    rs.Delete();
    QCOMPARE(linkCount(db), 0);
    QCOMPARE(db.CountRecords("知识点"), 5); // entries stay when their questions go
}

void TestKnowledgeTree::treeInOrderOfCodes() {
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    const qint64 two = addEntry(db, "数学", "2", "方程");
    addEntry(db, "数学", "2.10", "不等式组", two);
    addEntry(db, "数学", "1", "有理数");
    addEntry(db, "数学", "2.9", "不等式", two);
    addEntry(db, "数学", "9.1", "无主", 999);
    QCOMPARE(namesOf(readKnowledgeTree(db, "数学")),
             QStringList({"1 有理数", "9.1 无主", "2 方程", "2.9 不等式", "2.10 不等式组"}));
    QVERIFY(codeBefore("2.9", "2.10") && !codeBefore("2.10", "2.9") && codeBefore("2", "2.1"));
}

// An imported question names its knowledge points by code or name, several in one cell, and
// its level; the sheet export gives them back.
void TestKnowledgeTree::importAndExportCarryPointsAndLevel() {
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    addEntry(db, "数学", "2", "函数");
    ImportPreview preview;
    ExchangeQuestion q;
    q.type = kShortAnswer;
    q.stem = "求导数";
    q.answer = "略";
    q.course = "数学";
    q.difficulty = "一般";
    q.knowledgePoint = "2；导数,极限";
    q.cognitiveLevel = "应用";
    preview.questions << q;
    const Result<ImportedQuestions> imported = commitImport(db, preview, {});
    QVERIFY2(imported.ok(), qPrintable(imported.message()));
    const qint64 id = db.LookupFirstValue("SELECT max(\"ID\") FROM \"简答题\"").toLongLong();
    QCOMPARE(namesOf(pointsOfQuestion(db, kShortAnswer, id)),
             QStringList({"2 函数", "3 导数", "4 极限"}));

    const auto stored = storedQuestions(db, kShortAnswer, "数学", {});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().second.cognitiveLevel, QString("应用"));
    const QVector<QStringList> rows = questionSheetRows({stored.first().second});
    const auto cell = [&](const QString& column) {
        return rows.at(1).at(rows.at(0).indexOf(column));
    };
    QCOMPARE(cell("知识点"), QString("2；导数,极限"));
    QCOMPARE(cell("认知层次"), QString("应用"));
}

QTEST_GUILESS_MAIN(TestKnowledgeTree)
#include "tst_knowledgetree.moc"
