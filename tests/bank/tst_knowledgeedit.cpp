// The knowledge tree changed by an administrator: entries added, renamed, moved and merged,
// the questions following, on either engine; and the 知识点管理 window doing the same.
#include "bank/bankstore.h"
#include "bank/knowledgeedit.h"
#include "bank/knowledgetree.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/bank/frmknowledge.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace juanzi;

namespace {

// Lists the 数学 tree in reading order, so a comparison checks order as well as shape. An entry
// below another reads "代数>1.2 数列"; one whose parent id is not in the tree, such as parent 0, reads
// "1 代数".
QStringList treeOf(const clsCurrentDb& db) {
    QStringList lines;
    const QVector<KnowledgeEntry> tree = readKnowledgeTree(db, "数学");
    for (const KnowledgeEntry& e : tree) {
        const auto parent = std::find_if(tree.begin(), tree.end(),
                                         [&](const KnowledgeEntry& p) { return p.id == e.parent; });
        lines << (parent == tree.end() ? QString() : parent->name + ">") + e.code + " " + e.name;
    }
    return lines;
}

// Goes by the stored links, not the question's 知识点 text, so the tests can check that the two
// agree.
QStringList pointNames(const clsCurrentDb& db, qint64 question) {
    QStringList names;
    for (const KnowledgeEntry& e : pointsOfQuestion(db, kChoice, question))
        names << e.name;
    return names;
}

// addQuestion also makes the links, and creates a top entry for a name the tree lacks; the entries
// named in `points` must exist first or the tree under test grows.
qint64 question(clsCurrentDb& db, const QString& points) {
    return addQuestion(db, kChoice,
                       {{"题目", "题" + points}, {"课程", "数学"}, {"知识点", points}});
}

// Gives 0 when no entry has the name, in any course.
qint64 entryNamed(const clsCurrentDb& db, const QString& name) {
    return db.LookupField("ID", "知识点", "\"名称\" = ?", {name}).toLongLong();
}

} // namespace

// Each test builds its own environment and database, so no entry or id carries over from one to
// the next.
class TestKnowledgeEdit : public QObject {
    Q_OBJECT
private slots:
    void addRenameMove();
    void mergeMovesLinksOnce();
    void refusals();
    void windowChangesTheTree();
};

void TestKnowledgeEdit::addRenameMove() {
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    const qint64 algebra = *addKnowledgeEntry(db, "数学", 0, "1", "代数");
    const qint64 geometry = *addKnowledgeEntry(db, "数学", 0, "2", "几何");
    const qint64 function = *addKnowledgeEntry(db, "数学", algebra, "1.1", "函数");
    QVERIFY(addKnowledgeEntry(db, "数学", algebra, "1.2", "数列"));
    // The text names 函数 first, but the links are read back in tree order: 代数, then 函数 below it.
    const qint64 q = question(db, "函数；代数");
    QCOMPARE(pointNames(db, q), QStringList({"代数", "函数"}));

    // The spaces around the code are dropped: the tree lines below read "1.1 一次函数".
    QVERIFY(renameKnowledgeEntry(db, function, " 1.1 ", "一次函数"));
    // The question's text names the entry anew, so that saving it again keeps its links.
    QCOMPARE(db.LookupField("知识点", kChoice, "\"ID\" = ?", {q}), QString("一次函数；代数"));
    QCOMPARE(pointNames(db, q), QStringList({"代数", "一次函数"}));

    QVERIFY(moveKnowledgeEntry(db, function, geometry));
    // A move changes the parent only. The entry keeps code 1.1 even under "2 几何".
    QCOMPARE(treeOf(db), QStringList({"1 代数", "代数>1.2 数列", "2 几何", "几何>1.1 一次函数"}));
    QVERIFY(moveKnowledgeEntry(db, function, 0));
    // Moved to the top, the entry comes after 代数 and 几何, although its code starts with 1.
    QCOMPARE(treeOf(db).last(), QString("1.1 一次函数"));
    // The link survived the rename and both moves.
    QCOMPARE(questionCountsOfTree(db, "数学").value(function), 1);
}

// The merged entry's questions go to the other one, a question on both keeps one link, the
// entries below it move along, and the entry is gone.
void TestKnowledgeEdit::mergeMovesLinksOnce() {
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    const qint64 function = *addKnowledgeEntry(db, "数学", 0, "1", "函数");
    const qint64 mapping = *addKnowledgeEntry(db, "数学", 0, "2", "映射");
    QVERIFY(addKnowledgeEntry(db, "数学", mapping, "2.1", "单射"));
    const qint64 both = question(db, "函数；映射");
    const qint64 only = question(db, "映射");
    const qint64 other = question(db, "单射");

    QVERIFY(mergeKnowledgeEntry(db, mapping, function));
    QCOMPARE(treeOf(db), QStringList({"1 函数", "函数>2.1 单射"}));
    QCOMPARE(pointNames(db, both), QStringList{"函数"});
    QCOMPARE(pointNames(db, only), QStringList{"函数"});
    QCOMPARE(pointNames(db, other), QStringList{"单射"});
    // The text "函数；映射" becomes "函数", not the same name twice.
    QCOMPARE(db.LookupField("知识点", kChoice, "\"ID\" = ?", {both}), QString("函数"));
    QCOMPARE(db.LookupField("知识点", kChoice, "\"ID\" = ?", {only}), QString("函数"));
    // Four links before the merge (two, one and one); the question on both entries gave up one.
    QCOMPARE(db.CountRecords("题目知识点"), 3);
    // Counts the questions linked to the entry itself: `both` and `only`, but not the one on 单射
    // below it.
    QCOMPARE(questionCountsOfTree(db, "数学").value(function), 2);
}

void TestKnowledgeEdit::refusals() {
    test::TestEnvironment env;
    env.createDatabase(false);
    clsCurrentDb& db = CurrentDb();
    const qint64 top = *addKnowledgeEntry(db, "数学", 0, "1", "代数");
    const qint64 below = *addKnowledgeEntry(db, "数学", top, "1.1", "函数");
    const qint64 elsewhere = *addKnowledgeEntry(db, "语文", 0, "1", "字词");
    // A name of spaces alone counts as empty.
    QVERIFY(!addKnowledgeEntry(db, "数学", 0, "3", " "));
    QVERIFY(!renameKnowledgeEntry(db, below, "1.1", ""));
    // An entry put under its own descendant, or under itself, would form a loop cut off from the
    // top.
    QVERIFY(!moveKnowledgeEntry(db, top, below));
    QVERIFY(!moveKnowledgeEntry(db, top, top));
    // The entries below a merged one move to the target, which here is itself one of them.
    QVERIFY(!mergeKnowledgeEntry(db, top, below));
    // Each course has its own tree, so a merge across courses is refused; the next call names an
    // id that does not exist.
    QVERIFY(!mergeKnowledgeEntry(db, below, elsewhere));
    QVERIFY(!mergeKnowledgeEntry(db, below, 999999));
    QCOMPARE(treeOf(db), QStringList({"1 代数", "代数>1.1 函数"}));
}

void TestKnowledgeEdit::windowChangesTheTree() {
    test::TestEnvironment env;
    env.createDatabase(false);
    CurrentUserLevel = "2";
    clsCurrentDb& db = CurrentDb();
    addCourse(db, "数学");
    const qint64 algebra = *addKnowledgeEntry(db, "数学", 0, "1", "代数");
    QVERIFY(addKnowledgeEntry(db, "数学", algebra, "1.1", "函数"));
    QVERIFY(addKnowledgeEntry(db, "数学", 0, "2", "方程"));
    question(db, "函数");
    question(db, "方程");

    frmKnowledge window;
    window.show();
    auto* tree = window.findChild<QTreeWidget*>("treeKnowledge");
    auto* target = window.findChild<QComboBox*>("cboTarget");
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* function = tree->topLevelItem(0)->child(0);
    QCOMPARE(function->text(1), QString("函数"));
    // Column 2 holds the entry's question count; the merge below raises it from 1 to 2.
    QCOMPARE(function->text(2), QString("1"));

    // Added under 代数.
    target->setCurrentIndex(target->findText("1 代数"));
    window.findChild<QLineEdit*>("txtCode")->setText("1.2");
    window.findChild<QLineEdit*>("txtName")->setText("数列");
    window.findChild<QPushButton*>("cmdAdd")->click();
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);

    // 方程 merged into 函数 after the question is answered Yes.
    tree->setCurrentItem(tree->topLevelItem(1));
    // The selected tree item is the entry that goes; the one chosen in the box stays.
    target->setCurrentIndex(target->findText("1.1 函数"));
    // Queued before the click, because the window asks while click() is still running.
    env.messages().queueAnswer(AnswerYes);
    window.findChild<QPushButton*>("cmdMerge")->click();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(2), QString("2"));
    // The entry has left the database too, not just the tree on screen.
    QCOMPARE(entryNamed(db, "方程"), 0);

    // When set, the variable is the path the window's picture is saved to.
    if (!qEnvironmentVariableIsEmpty("JUANZI_GRAB"))
        window.grab().save(qEnvironmentVariable("JUANZI_GRAB"));
}

// The window test needs a QApplication, which the guiless main does not create.
QTEST_MAIN(TestKnowledgeEdit)
#include "tst_knowledgeedit.moc"
