/*
 * Exercises frmPaperContent, which shows the questions of one paper and lets them be replaced,
 * moved, rescored or removed, and then the way frmMain opens it. WindowFixture stores a small
 * paper in a new database and shows the window; the tests select a row, click a button and compare
 * both the grid and the rows read back from the database. Message boxes are recorded and answered
 * from a queue, so an answer has to be queued before the click that needs it. The last two tests
 * delete the fixture's window first and work through a main window instead.
 */
#include "bankfixture.h"
#include "core/appinfo.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "core/settings.h"
#include "gui/app/frmmain.h"
#include "gui/app/startup.h"
#include "gui/compose/frmpapercontent.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeView>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("期中");
const QString kRights = QStringLiteral("权限不足,无法完成此动作!");

// A paper of three 选择题 of 数学 (scores 2, 2, 3) and one 填空题, written out of document
// order, with one more 选择题 of 数学 left in the bank; a window on it.
struct WindowFixture {
    TestEnvironment env;
    // Kept so that a test can open a second connection to the same database.
    QString path;
    QVector<qint64> choice;
    // Some tests delete the window early and one waits for it to vanish by itself. The pointer is
    // null in both cases, and the delete in the destructor then does nothing.
    QPointer<frmPaperContent> w;

    // Level "2" may change the paper; "3" is refused.
    explicit WindowFixture(const QString& level = QStringLiteral("2")) {
        path = env.createDatabase();
        clsCurrentDb& db = CurrentDb();
        // Only the first three go into the paper. choice[3] is the single question left over,
        // which makes the result of a replacement certain.
        choice = addQuestions(db, kChoice, "数学", 4);
        const QVector<qint64> fillIn = addQuestions(db, kFillIn, "数学", 1);
        addPaperRow(db, kPaper, kChoice, choice[0], 2, "数学");
        // Stored second but expected last in the window, so the display order cannot simply be the
        // order of storing.
        addPaperRow(db, kPaper, kFillIn, fillIn[0], 4, "数学");
        addPaperRow(db, kPaper, kChoice, choice[1], 2, "数学");
        addPaperRow(db, kPaper, kChoice, choice[2], 3, "数学");
        CurrentUserLevel = level;
        w = new frmPaperContent(kPaper);
        w->show();
    }
    ~WindowFixture() { delete w; }

    QTableWidget* grid() const { return namedChild<QTableWidget>(w, "GD"); }
    void click(const char* button) const { namedChild<QPushButton>(w, button)->click(); }
    QString cell(int row, int column) const { return grid()->item(row, column)->text(); }
    // The grid's rows as "序号 题型 题目 分数".
    QStringList shown() const {
        // The question text contains blanks itself: in "1 选择题 选择题 数学 1 2" the first 1 is the row
        // number, "选择题 数学 1" the question and 2 the score.
        QStringList rows;
        for (int r = 0; r < grid()->rowCount(); ++r)
            rows << QStringList{cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 5)}.join(' ');
        return rows;
    }
    QString summary() const { return namedChild<QLabel>(w, "lblSummary")->text(); }
    // Reads the paper again from the database, so a test can tell a stored change from one that
    // only reached the grid.
    QVector<qint64> storedChoices() const {
        QVector<qint64> ids;
        for (const PaperContentRow& r : readPaperContent(CurrentDb(), kPaper).rows)
            if (r.type == kChoice)
                ids << r.questionId.toLongLong();
        return ids;
    }
};

// The main list's rows showing that paper name.
QModelIndexList listedRows(const frmMain& main, const QString& paper) {
    const QAbstractItemModel* model = main.list()->model();
    // The limit of -1 returns every match instead of the first, so the size of the result tells
    // whether the paper is listed at all.
    return model->match(model->index(0, 0), Qt::DisplayRole, paper, -1, Qt::MatchExactly);
}

} // namespace

class TestFrmPaperContent : public QObject {
    Q_OBJECT
private slots:
    void showsPaperInDocumentOrder();
    void viewersMayNotChange_data();
    void viewersMayNotChange();
    void replaceButton();
    void moveButtons();
    void scoreButton();
    void removeAsksFirst();
    void changedElsewhereReloads();
    void mainWindowOpensAndReloads();
    void doubleClickChoiceRemembered();
};

void TestFrmPaperContent::showsPaperInDocumentOrder() {
    WindowFixture f;
    QCOMPARE(f.w->objectName(), QString("frmPaperContent"));
    QCOMPARE(f.w->windowTitle(), QString("试卷内容-") + AppTitle());
    QCOMPARE(f.shown(), QStringList({"1 选择题 选择题 数学 1 2", "2 选择题 选择题 数学 2 2",
                                     "3 选择题 选择题 数学 3 3", "4 填空题 填空题 数学 1 4"}));
    QCOMPARE(f.cell(0, 3), QString("数学"));
    QCOMPARE(f.cell(0, 4), QString("一般"));
    // 2 + 2 + 3 + 4 = 11.
    QCOMPARE(f.summary(), QString("试卷:期中    共 4 题,总分 11 分"));
    QCOMPARE(f.grid()->currentRow(), 0);
    QVERIFY(!namedChild<QPushButton>(f.w, "cmdUp")->isEnabled());
    QVERIFY(namedChild<QPushButton>(f.w, "cmdDown")->isEnabled());
    // The score box follows the selected row; the first question is worth 2.
    QCOMPARE(namedChild<QSpinBox>(f.w, "txtScore")->value(), 2);
}

void TestFrmPaperContent::viewersMayNotChange_data() {
    QTest::addColumn<QString>("button");
    // cmdUp is left out: the first row is current when the window opens, the button is disabled
    // there, and click() on a disabled button does nothing, so no message would appear.
    for (const char* b : {"cmdRemove", "cmdReplace", "cmdDown", "cmdScore"})
        QTest::newRow(b) << b;
}

void TestFrmPaperContent::viewersMayNotChange() {
    QFETCH(QString, button);
    WindowFixture f(QStringLiteral("3"));
    const QStringList before = f.shown();
    // Differs from the stored score of 2, so cmdScore has an actual change to refuse.
    namedChild<QSpinBox>(f.w, "txtScore")->setValue(9);
    f.click(button.toLatin1());
    QCOMPARE(f.env.messages().prompts(), QStringList{kRights});
    QCOMPARE(f.shown(), before);
    // The grid was compared above; this shows that the stored questions and their order are
    // untouched as well.
    QCOMPARE(f.storedChoices(), (QVector<qint64>{f.choice[0], f.choice[1], f.choice[2]}));
}

// "换一题" puts the one question left in the bank in the row's place and shows it.
void TestFrmPaperContent::replaceButton() {
    WindowFixture f;
    QSignalSpy changed(f.w.data(), &frmPaperContent::papersChanged);
    f.grid()->selectRow(1);
    f.click("cmdReplace");
    // choice[3] takes the place of choice[1] between its neighbours, and the row keeps its score
    // of 2.
    QCOMPARE(f.storedChoices(), (QVector<qint64>{f.choice[0], f.choice[3], f.choice[2]}));
    QCOMPARE(f.shown().at(1), QString("2 选择题 选择题 数学 4 2"));
    QCOMPARE(f.grid()->currentRow(), 1);
    QCOMPARE(changed.count(), 1);
    // The question taken out is the one left; without it, none is.
    CurrentDb().ExeSql("DELETE FROM \"选择题\" WHERE \"ID\" = ?", {f.choice[1]});
    // After the deletion no 选择题 lies outside the paper, so this click can only report that. The
    // signal count stays at 1 because nothing was written.
    f.click("cmdReplace");
    QCOMPARE(f.env.messages().prompts(),
             QStringList{"没有可换的题目:课程\"数学\"、难易度\"一般\"的选择题已全部在本试卷中。"
                         "请先在题库中添加这类题目。"});
    QCOMPARE(changed.count(), 1);
}

// A question moved up and down keeps its score and stays selected; the ends of a section
// cannot be passed.
void TestFrmPaperContent::moveButtons() {
    WindowFixture f;
    // The third 选择题 is the only one with score 3, so its score shows that it travels with the
    // question.
    f.grid()->selectRow(2);
    f.click("cmdUp");
    QCOMPARE(f.shown().mid(0, 3),
             QStringList({"1 选择题 选择题 数学 1 2", "2 选择题 选择题 数学 3 3",
                          "3 选择题 选择题 数学 2 2"}));
    QCOMPARE(f.grid()->currentRow(), 1);
    // No row is selected again before this click; it moves the same question only because the
    // selection followed it to row 1.
    f.click("cmdUp");
    QCOMPARE(f.storedChoices(), (QVector<qint64>{f.choice[2], f.choice[0], f.choice[1]}));
    QCOMPARE(f.grid()->currentRow(), 0);
    QVERIFY(!namedChild<QPushButton>(f.w, "cmdUp")->isEnabled());
    f.grid()->selectRow(2);
    QVERIFY(!namedChild<QPushButton>(f.w, "cmdDown")->isEnabled()); // the 填空题 follows
    QVERIFY(f.env.messages().boxes.isEmpty());
}

void TestFrmPaperContent::scoreButton() {
    WindowFixture f;
    f.grid()->selectRow(2);
    namedChild<QSpinBox>(f.w, "txtScore")->setValue(7);
    f.click("cmdScore");
    QCOMPARE(f.cell(2, 5), QString("7"));
    QCOMPARE(f.cell(1, 5), QString("2"));
    // The third question goes from 3 to 7, so the total becomes 11 - 3 + 7 = 15.
    QCOMPARE(f.summary(), QString("试卷:期中    共 4 题,总分 15 分"));
}

// Removing asks with No as the default; removing the last question closes the window.
void TestFrmPaperContent::removeAsksFirst() {
    WindowFixture f;
    f.grid()->selectRow(1);
    f.env.messages().queueAnswer(AnswerNo);
    f.click("cmdRemove");
    QCOMPARE(f.env.messages().boxes.size(), 1);
    QCOMPARE(f.env.messages().boxes[0].prompt,
             QString("确定要从试卷中删除第 2 题吗?\n选择题 数学 2"));
    QCOMPARE(f.env.messages().boxes[0].style, MsgYesNoAsk | 256);
    QCOMPARE(f.grid()->rowCount(), 4);
    // The loop selects nothing itself, so a row has to stay current after each removal for the
    // next click to act on. Four passes empty the paper.
    for (int left = 3; left >= 0; --left) {
        f.env.messages().queueAnswer(AnswerYes);
        f.click("cmdRemove");
        QCOMPARE(paperRows(CurrentDb(), kPaper), left);
        // Also read when no row is left, so the window must still exist at the end of the last
        // click.
        QCOMPARE(f.grid()->rowCount(), left);
    }
    QCOMPARE(f.env.messages().prompts().last(),
             QString("试卷\"期中\"中已没有题目,它已不在试卷列表中。"));
    // The window goes away only once events are processed, so this polls instead of testing once.
    QTRY_VERIFY(f.w.isNull());
}

// Another copy changed the paper: nothing is written, the user is told, the window shows
// the paper as the other copy left it.
void TestFrmPaperContent::changedElsewhereReloads() {
    WindowFixture f;
    // A second connection stands for the other copy of the program; the open window gets no notice
    // of what it writes.
    auto other = test::valueOf(clsCurrentDb::open(f.path));
    QVERIFY(other);
    // Changes the score of the third question, while the click below concerns the first. A change
    // anywhere in the paper is enough to refuse the action.
    other->ExeSql("UPDATE \"试卷\" SET \"题目分值\" = 6 WHERE \"题目分值\" = 3");
    f.grid()->selectRow(0);
    f.click("cmdReplace");
    QCOMPARE(f.env.messages().prompts(),
             QStringList{"该试卷已在别处被修改(另一个窗口或另一台电脑),本次操作没有保存。"
                         "已重新读取试卷内容,请查看后再操作。"});
    QCOMPARE(f.storedChoices(), (QVector<qint64>{f.choice[0], f.choice[1], f.choice[2]}));
    QCOMPARE(f.cell(2, 5), QString("6"));
}

// "试卷内容" opens one window per paper; its changes reload the main list, and a paper
// emptied there leaves the list.
void TestFrmPaperContent::mainWindowOpensAndReloads() {
    WindowFixture f;
    // Removes the fixture's own window, so that those found later are the ones the main window
    // opened.
    delete f.w;
    // 期末 gets a single question, so one removal empties the paper.
    addPaperRow(CurrentDb(), "期末", kChoice, f.choice[3], 5);
    frmMain main;
    wireMainWindow(main);
    main.show();
    // 期中 comes up twice. The third pass must reuse its window, which is why two windows are
    // expected and not three.
    for (const QString& paper : {kPaper, QString("期末"), kPaper}) {
        main.list()->setCurrentIndex(listedRows(main, paper).value(0));
        namedChild<QAction>(&main, "mnuContent")->trigger();
    }
    const auto windows = main.findChildren<frmPaperContent*>();
    QCOMPARE(windows.size(), 2);
    // Chosen by paper name, because the order in which findChildren returns the windows is not
    // relied on.
    frmPaperContent* last = windows[0]->content().name == "期末" ? windows[0] : windows[1];
    QVERIFY(last->isVisible());
    f.env.messages().queueAnswer(AnswerYes);
    namedChild<QPushButton>(last, "cmdRemove")->click();
    QCOMPARE(listedRows(main, "期末").size(), 0);
    QCOMPARE(main.list()->model()->rowCount(), 1);
    // The emptied window is deleted later, through the event loop; only the one for 期中 remains.
    QTRY_COMPARE(main.findChildren<frmPaperContent*>().size(), 1);
    QVERIFY(SelectedPaperName.isEmpty());
}

// Unchecked (the default) the double-click opens the random paper window; checked, it shows
// the paper's content, and the choice is remembered in the settings file.
void TestFrmPaperContent::doubleClickChoiceRemembered() {
    WindowFixture f;
    delete f.w;
    // Held by a pointer so that a second main window can take its place further down, as after a
    // restart.
    auto main = std::make_unique<frmMain>();
    wireMainWindow(*main);
    QAction* option = namedChild<QAction>(main.get(), "mnuDblClickContent");
    QVERIFY(option->isCheckable() && !option->isChecked());
    main->list()->setCurrentIndex(main->list()->model()->index(0, 0));
    main->lvw_DblClick();
    QVERIFY(main->openWindow("mnuNew"));
    QVERIFY(!main->findChild<frmPaperContent*>());
    // trigger() toggles the checkable action, and the setting is expected in the file at once, not
    // when the window closes.
    option->trigger();
    QCOMPARE(ReadIniValue("DblClickContent"), QString("1"));

    // The new window is constructed before the old one is destroyed, so it can learn the choice
    // only from what has already been saved.
    main = std::make_unique<frmMain>();
    wireMainWindow(*main);
    QVERIFY(namedChild<QAction>(main.get(), "mnuDblClickContent")->isChecked());
    main->list()->setCurrentIndex(main->list()->model()->index(0, 0));
    main->lvw_DblClick();
    QVERIFY(!main->openWindow("mnuNew"));
    const frmPaperContent* shown = main->findChild<frmPaperContent*>();
    QVERIFY(shown);
    QCOMPARE(shown->content().name, kPaper);
}

QTEST_MAIN(TestFrmPaperContent)
#include "tst_frmpapercontent.moc"
