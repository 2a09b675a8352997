#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/app/frmmain.h"
#include "gui/app/startup.h"
#include "gui/common/childform.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace juanzi;

namespace {

QStringList listed(const frmMain& main) {
    QStringList names;
    for (int i = 0; i < main.list()->topLevelItemCount(); ++i)
        names << main.list()->topLevelItem(i)->text(0);
    return names;
}

void trigger(frmMain& main, const char* item) {
    QAction* action = main.findChild<QAction*>(QString::fromUtf8(item));
    QVERIFY2(action, item);
    action->trigger();
}

void select(frmMain& main, const QString& name) {
    const auto items = main.list()->findItems(name, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    main.list()->setCurrentItem(items.first());
}

int paperRows(const QString& name) {
    return CurrentDb()
        .LookupFirstValue(QStringLiteral("SELECT COUNT(*) FROM \"试卷\" WHERE \"试卷名称\" = ?"),
                          {name})
        .toInt();
}

const QString kPaper = QStringLiteral("数据结构期中考试");

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void menusInOrder();
    void listsPapersWithKeys();
    void emptyDatabaseCommandsDoNothing();
    void deletePaper_data();
    void deletePaper();
    void documentCommands_data();
    void documentCommands();
    void userManagementLevelOneOnly();
    void childWindowsSingleInstanceAndStamped();
    void doubleClickOpensPaperWindow();
    void closingClosesEverything();
    void exitEndsAtOnce();
    void wiredPaperWindowsReloadTheList();
    void wiredMenusOpenTheirWindows_data();
    void wiredMenusOpenTheirWindows();
};

void TestMainWindow::menusInOrder() {
    test::TestEnvironment env;
    env.createDatabase();
    frmMain main;
    QCOMPARE(main.windowTitle(), QStringLiteral("试卷生成系统"));
    QStringList items;
    for (QAction* top : main.menuBar()->actions()) {
        const QMenu* menu = top->menu();
        items << (menu ? menu->objectName() : top->objectName()) + QLatin1Char(':') + top->text();
        if (menu)
            for (QAction* a : menu->actions())
                items << QStringLiteral("  ") + a->objectName() + QLatin1Char(':') +
                             (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    const QStringList expected{"menuUser:用户管理",
                               "mnuChangePassword:修改密码",
                               "mnuProblem:试题录入",
                               "  mnuStep:课程录入",
                               "  menLoadXZ:选择题录入",
                               "  menLoadTK:填空题录入",
                               "  menLoadJS:计算题录入",
                               "  menLoadJD:简答题录入",
                               "  menLoadDesign:设计题录入",
                               "mnuStart:试卷",
                               "  mnuNew:新建随机试卷",
                               "  mnuHandMake:手动新建试卷",
                               "  mnuMake:生成试卷",
                               "  生成答案:生成答案",
                               "  mnuContent:试卷内容",
                               "  mnuDblClickContent:双击时查看试卷内容",
                               "  mnuBar:-",
                               "  mnuDel:删除选中试卷",
                               "mnuAbout:关于",
                               "mnuEnd:退出"};
    QCOMPARE(items, expected);
    QCOMPARE(main.list()->headerItem()->text(0), QStringLiteral("考卷名称"));
    QVERIFY(!(main.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(main.findChild<QFrame*>(QStringLiteral("Picture1"))->isHidden());
    QVERIFY(main.progressBar()->isHidden());
}

void TestMainWindow::listsPapersWithKeys() {
    test::TestEnvironment env;
    env.createDatabase(true);
    frmMain main;
    QStringList names = listed(main);
    QCOMPARE(names.size(), 3);
    QVERIFY(names.contains(kPaper));
    const QTreeWidgetItem* item = main.list()->findItems(kPaper, Qt::MatchExactly).first();
    QCOMPARE(item->data(0, Qt::UserRole).toString(), QLatin1Char('a') + kPaper);
    QVERIFY(!item->icon(0).isNull());

    // A paper written elsewhere appears at the next reload.
    CurrentDb().ExeSql(
        QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", "
                       "\"题目编号\", \"题目分值\") VALUES ('新卷', '选择题', 1, 5)"));
    QCOMPARE(listed(main).size(), 3);
    main.ListViewLoadData();
    QVERIFY(listed(main).contains(QStringLiteral("新卷")));
}

void TestMainWindow::emptyDatabaseCommandsDoNothing() {
    test::TestEnvironment env;
    env.createDatabase();
    CurrentUserLevel = QStringLiteral("1");
    frmMain main;
    int writes = 0, opened = 0;
    main.setDocumentWriter([&](const QString&, bool) { ++writes; });
    main.setWindowOpener(QStringLiteral("mnuNew"), [&]() -> QWidget* {
        ++opened;
        return nullptr;
    });
    QCOMPARE(main.list()->topLevelItemCount(), 0);
    trigger(main, "mnuDel");
    trigger(main, "mnuMake");
    trigger(main, "生成答案");
    main.lvw_DblClick();
    QVERIFY(env.messages().boxes.isEmpty());
    QCOMPARE(writes, 0);
    QCOMPARE(opened, 0);
}

void TestMainWindow::deletePaper_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("deleted");
    const QString confirm = QStringLiteral("您确认要删除试卷名为 %1对应的试卷文档吗?").arg(kPaper);
    const QString refused = QStringLiteral("权限不足,无法完成此动作!");
    QTest::newRow("level 2 refused") << "2" << int(AnswerYes) << refused << false;
    QTest::newRow("level 3 refused") << "3" << int(AnswerYes) << refused << false;
    QTest::newRow("level 1, No") << "1" << int(AnswerNo) << confirm << false;
    QTest::newRow("level 1, Yes") << "1" << int(AnswerYes) << confirm << true;
}

void TestMainWindow::deletePaper() {
    QFETCH(QString, level);
    QFETCH(int, answer);
    QFETCH(QString, prompt);
    QFETCH(bool, deleted);
    test::TestEnvironment env;
    env.createDatabase(true);
    CurrentUserLevel = level;
    frmMain main;
    select(main, kPaper);
    const int rows = paperRows(kPaper);
    QVERIFY(rows > 0);
    env.messages().queueAnswer(answer);
    trigger(main, "mnuDel");
    QCOMPARE(env.messages().prompts(), QStringList{prompt});
    QCOMPARE(paperRows(kPaper), deleted ? 0 : rows);
    QCOMPARE(listed(main).contains(kPaper), !deleted);
    QCOMPARE(listed(main).size(), deleted ? 2 : 3);
}

void TestMainWindow::documentCommands_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("answerMode");
    QTest::addColumn<QString>("prompt");
    const QString paper = QStringLiteral("您确认要生成试卷 %1对应的试卷文档吗?").arg(kPaper);
    const QString key = QStringLiteral("您确认要生成试卷 %1对应的试卷答案文档吗?").arg(kPaper);
    QTest::newRow("paper") << "mnuMake" << int(AnswerYes) << false << paper;
    QTest::newRow("paper, No") << "mnuMake" << int(AnswerNo) << false << paper;
    QTest::newRow("answers") << "生成答案" << int(AnswerYes) << true << key;
    QTest::newRow("answers, No") << "生成答案" << int(AnswerNo) << true << key;
}

void TestMainWindow::documentCommands() {
    QFETCH(QString, item);
    QFETCH(int, answer);
    QFETCH(bool, answerMode);
    QFETCH(QString, prompt);
    test::TestEnvironment env;
    env.createDatabase(true);
    CurrentUserLevel = QStringLiteral("3"); // writing documents needs no rights
    frmMain main;
    main.show();
    const auto* panel = main.findChild<QFrame*>(QStringLiteral("Picture1"));
    QStringList calls;
    main.setDocumentWriter([&](const QString& name, bool mode) {
        calls << QStringLiteral("%1 %2 %3").arg(name).arg(mode).arg(panel->isVisible());
        throw DbError(QStringLiteral("磁盘已满"));
    });
    select(main, kPaper);
    env.messages().queueAnswer(answer);
    trigger(main, item.toUtf8().constData());
    const bool yes = answer == AnswerYes;
    QCOMPARE(calls, yes ? QStringList{QStringLiteral("%1 %2 1").arg(kPaper).arg(answerMode)}
                        : QStringList{});
    const QStringList expected =
        yes ? QStringList{prompt, QStringLiteral("磁盘已满")} : QStringList{prompt};
    QCOMPARE(env.messages().prompts(), expected);
    QVERIFY(!panel->isVisible()); // hidden again after a failure too
}

void TestMainWindow::userManagementLevelOneOnly() {
    test::TestEnvironment env;
    env.createDatabase();
    frmMain main;
    int opened = 0;
    main.setUserWindowOpener([&](QWidget* parent) {
        QCOMPARE(parent, &main);
        ++opened;
    });
    CurrentUserLevel = QStringLiteral("2");
    trigger(main, "menuUser");
    QCOMPARE(env.messages().prompts(), QStringList{QStringLiteral("权限不足,无法完成此动作!")});
    QCOMPARE(opened, 0);
    CurrentUserLevel = QStringLiteral("1");
    trigger(main, "menuUser");
    QCOMPARE(opened, 1);
}

void TestMainWindow::childWindowsSingleInstanceAndStamped() {
    test::TestEnvironment env;
    env.createDatabase(true);
    frmMain main;
    setMainWindow(&main);
    main.show();
    int made = 0;
    main.setWindowOpener(QStringLiteral("mnuStep"), [&] {
        ++made;
        auto* w = new QWidget;
        w->setWindowTitle(QStringLiteral("课程"));
        InitChildForm(w);
        return w;
    });
    trigger(main, "mnuStep");
    QPointer<QWidget> child = main.openWindow(QStringLiteral("mnuStep"));
    QVERIFY(child && child->isVisible());
    QCOMPARE(main.windowTitle(), QStringLiteral("试卷生成系统-卷子组卷"));
    trigger(main, "mnuStep");
    QCOMPARE(made, 1);
    QCOMPARE(main.openWindow(QStringLiteral("mnuStep")), child.data());

    child->close(); // closing unloads it: the next choice loads it again
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!child);
    QCOMPARE(main.windowTitle(), QStringLiteral("试卷生成系统-卷子组卷"));
    trigger(main, "mnuStep");
    QCOMPARE(made, 2);
    main.close();
}

void TestMainWindow::doubleClickOpensPaperWindow() {
    test::TestEnvironment env;
    env.createDatabase(true);
    frmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QStringList seen;
    main.setWindowOpener(QStringLiteral("mnuNew"), [&] {
        seen << SelectedPaperName;
        return new QWidget;
    });
    const QTreeWidgetItem* item = main.list()->findItems(kPaper, Qt::MatchExactly).first();
    const QPoint at = main.list()->visualItemRect(item).center();
    QTest::mouseClick(main.list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(main.list()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(seen, QStringList{kPaper});
    QVERIFY(SelectedPaperName.isEmpty());
    QTest::mouseDClick(main.list()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(seen.size(), 1); // already open: only brought forward
    trigger(main, "mnuNew");
    QCOMPARE(seen.size(), 1);
    main.close();
}

void TestMainWindow::closingClosesEverything() {
    test::TestEnvironment env;
    env.createDatabase();
    auto* main = new frmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    main->setWindowOpener(QStringLiteral("mnuStep"), [] { return new QWidget; });
    trigger(*main, "mnuStep");
    trigger(*main, "mnuAbout");
    QPointer<QWidget> editor = main->openWindow(QStringLiteral("mnuStep"));
    QPointer<QWidget> about = main->openWindow(QStringLiteral("mnuAbout"));
    QVERIFY(editor && editor->isVisible() && about && about->isVisible());
    QVERIFY(currentDbCreated());
    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!editor);
    QVERIFY(!about);
    QVERIFY(!currentDbCreated());
    QCOMPARE(env.programEnds(), 0);
}

void TestMainWindow::exitEndsAtOnce() {
    test::TestEnvironment env;
    env.createDatabase();
    frmMain main;
    trigger(main, "mnuEnd");
    QCOMPARE(env.programEnds(), 1);
}

void TestMainWindow::wiredPaperWindowsReloadTheList() {
    test::TestEnvironment env;
    env.createDatabase(true);
    CurrentUserLevel = QStringLiteral("2");
    frmMain main;
    wireMainWindow(main);
    main.show();
    select(main, kPaper);
    main.lvw_DblClick();
    QWidget* exam = main.openWindow(QStringLiteral("mnuNew"));
    QVERIFY(exam);
    env.messages().queueAnswer(AnswerYes);
    QPushButton* del = exam->findChild<QPushButton*>(QStringLiteral("cmdDel"));
    QVERIFY(del);
    del->click();
    QCOMPARE(paperRows(kPaper), 0);
    QVERIFY(!listed(main).contains(kPaper));
}

void TestMainWindow::wiredMenusOpenTheirWindows_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("window");
    QTest::newRow("课程录入") << "mnuStep"
                              << "frm课程";
    QTest::newRow("选择题录入") << "menLoadXZ"
                                << "frm选择题";
    QTest::newRow("填空题录入") << "menLoadTK"
                                << "frm填空题";
    QTest::newRow("计算题录入") << "menLoadJS"
                                << "frm计算题";
    QTest::newRow("简答题录入") << "menLoadJD"
                                << "frm简答题";
    QTest::newRow("设计题录入") << "menLoadDesign"
                                << "frm设计题";
    QTest::newRow("新建随机试卷") << "mnuNew"
                                  << "frmExam";
    QTest::newRow("手动新建试卷") << "mnuHandMake"
                                  << "frmHand";
}

void TestMainWindow::wiredMenusOpenTheirWindows() {
    QFETCH(QString, menu);
    QFETCH(QString, window);
    test::TestEnvironment env;
    env.createDatabase(true);
    CurrentUserLevel = QStringLiteral("1");
    frmMain main;
    wireMainWindow(main);
    main.show();
    trigger(main, menu.toUtf8().constData());
    QWidget* opened = main.openWindow(menu);
    QVERIFY(opened);
    QCOMPARE(opened->objectName(), window);
    QVERIFY(opened->isVisible());
    QVERIFY(env.messages().boxes.isEmpty());
    opened->close();
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
