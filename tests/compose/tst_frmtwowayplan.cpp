// The 双向细目表 window: the table drawn from the cells, short cells in red, and a paper
// composed to it.
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/compose/frmtwowayplan.h"
#include "support/testenv.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace juanzi;

// A single scenario: the later steps work on the table and the bank as the earlier ones left them,
// so their order matters.
class TestFrmTwoWayPlan : public QObject {
    Q_OBJECT
private slots:
    void tableCheckedAndComposed();
};

void TestFrmTwoWayPlan::tableCheckedAndComposed() {
    test::TestEnvironment env;
    env.createDatabase(false);
    CurrentUserLevel = "2";
    clsCurrentDb& db = CurrentDb();
    addCourse(db, "数学");
    // The returned key becomes the parent of 函数 below, which is what makes 函数 a child row of 代数 in
    // the tree.
    const qint64 algebra =
        db.insertRow("知识点", {"课程", "编码", "名称", "顺序"}, {"数学", "1", "代数", 1})
            .toLongLong();
    db.insertRow("知识点", {"课程", "编码", "名称", "上级", "顺序"},
                 {"数学", "1.1", "函数", algebra, 1});
    // Both questions lie at 函数 and 理解, so that cell has a supply of 2 and the cell 代数 and 应用 has
    // none.
    for (int i = 0; i < 2; ++i)
        addQuestion(db, kChoice,
                    {{"题目", QString("题%1").arg(i)},
                     {"课程", "数学"},
                     {"知识点", "函数"},
                     {"认知层次", "理解"}});

    frmTwoWayPlan window;
    window.show();
    auto* grid = window.findChild<QTableWidget*>("grdCells");
    // The button appends an empty row, and the values then go into the last row by column: point,
    // level, type, count, score, difficulty.
    const auto addRow = [&](const QStringList& values) {
        window.findChild<QPushButton*>("cmdAddCell")->click();
        for (int c = 0; c < values.size(); ++c)
            grid->item(grid->rowCount() - 1, c)->setText(values[c]);
    };
    // The point may be given by its code, as here, or by its name, as in the next row.
    addRow({"1.1", "理解", "选择题", "2", "3", ""});
    addRow({"代数", "应用", "选择题", "1", "4", "易"});
    auto* tree = window.findChild<QTreeWidget*>("treePlan");
    QCOMPARE(tree->headerItem()->text(2), QString("理解"));
    const QTreeWidgetItem* algebraRow = tree->topLevelItem(0);
    const QTreeWidgetItem* function = algebraRow->child(0);
    // The tree is read right after the last cell was set, without a call to refresh it. 2×3 gives
    // the 6 分 of the row.
    QCOMPARE(function->text(2), QString("选择题 2×3"));
    QCOMPARE(function->text(7), QString("6 分"));
    // Two are wanted and two exist, so the cell is not red.
    QVERIFY(function->foreground(2).color() != QColor(0xc0, 0x00, 0x00));
    QCOMPARE(algebraRow->text(3), QString("选择题 1×4 易"));
    QCOMPARE(algebraRow->foreground(3).color(), QColor(0xc0, 0x00, 0x00));
    QCOMPARE(algebraRow->toolTip(3), QString("题库中只有 0 道可用,缺 1 道"));
    const QTreeWidgetItem* totals = tree->topLevelItem(1);
    // The two cells give 6 and 4, so 理解 holds 6 of 10, or 60%.
    QCOMPARE(totals->text(2), QString("6 分(60%)"));
    QCOMPARE(totals->text(7), QString("10 分"));
    // Saves a picture of the window to the path in the variable; without the variable nothing is
    // written, and no check depends on it.
    if (qEnvironmentVariableIsSet("GRAB_PLAN"))
        window.grab().save(qEnvironmentVariable("GRAB_PLAN"));

    // The short cell is refused by name; without it the paper is composed.
    test::ScriptedMessages& messages = env.messages();
    window.findChild<QLineEdit*>("txtName")->setText("期末");
    window.findChild<QPushButton*>("cmdCompose")->click();
    QVERIFY(!paperExists(db, "期末"));
    // Row 1 is the short 代数 cell; the cell that remains is fully covered by the bank.
    grid->selectRow(1);
    window.findChild<QPushButton*>("cmdRemoveCell")->click();
    window.findChild<QPushButton*>("cmdCompose")->click();
    QVERIFY(paperExists(db, "期末"));
    // One box for the refusal and one for the success, in that order.
    QCOMPARE(messages.boxes.size(), 2);
    QVERIFY2(
        messages.boxes.at(0).prompt.contains("1 代数 × 应用 的选择题(容易): 需要 1 道,可用 0 道"),
        qPrintable(messages.boxes.at(0).prompt));
    QCOMPARE(messages.boxes.at(1).prompt, QString("成功生成试卷 期末"));
}

QTEST_MAIN(TestFrmTwoWayPlan)
#include "tst_frmtwowayplan.moc"
