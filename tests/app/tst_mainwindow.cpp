/*
 * Drives the real main window, mostly by triggering its named menu items, and checks what the user
 * would see: the paper list, the message boxes, the child windows and the database rows left
 * behind. Each test function builds its own environment and database, puts the user's level into
 * the global CurrentUserLevel where rights matter, and then makes the window. The tests replace
 * the window's document writers, window openers and file chooser with lambdas that count or record
 * calls, while message boxes are collected by the environment, which also hands out the queued
 * answers. An answer therefore has to be queued before the command that asks for it. Later tests
 * connect the window through wireMainWindow instead and open the program's own child windows.
 */
#include "compose/paperstore.h"
#include "core/copybank.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/app/frmmain.h"
#include "gui/app/paperlistmodel.h"
#include "gui/app/startup.h"
#include "gui/common/childform.h"
#include "gui/common/filechooser.h"
#include "support/testenv.h"
#include "users/userstore.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <memory>

using namespace juanzi;

namespace {

// The list's cells of one column, top to bottom.
QStringList listed(const frmMain& main, int column = PaperListModel::Name) {
    // Reads the model and not the painted view, so rows scrolled out of sight count too. A long
    // list is read in pages, and then only the rows read so far are returned.
    const QAbstractItemModel* model = main.list()->model();
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row)
        cells << model->index(row, column).data().toString();
    return cells;
}

// An absent name gives an invalid index: indexOf returns -1, and -1 must not reach the model as a
// row.
QModelIndex rowOf(const frmMain& main, const QString& name) {
    const int row = listed(main).indexOf(name);
    return row < 0 ? QModelIndex() : main.list()->model()->index(row, 0);
}

// Finds the item by object name, not by caption; the name is UTF-8 because one item is called
// 生成答案. A failed check returns from this helper only: it marks the test as failed and avoids the
// null action, but the calling test carries on with its next line.
void trigger(frmMain& main, const char* item) {
    QAction* action = main.findChild<QAction*>(QString::fromUtf8(item));
    QVERIFY2(action, item);
    action->trigger();
}

// Makes the paper the current row, which is what the commands on the selected paper act on. As in
// trigger, a missing row fails the test but does not stop the caller.
void select(frmMain& main, const QString& name) {
    const QModelIndex row = rowOf(main, name);
    QVERIFY(row.isValid());
    main.list()->setCurrentIndex(row);
}

// A caption without its access key: "试卷(&S)" is "试卷".
QString withoutMnemonic(QString caption) {
    // The pattern is anchored at the end, so only a closing access key goes and brackets elsewhere
    // in a caption stay. The caption is passed by value, so the action's own text is not touched.
    return caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
}

// Counts the paper's question rows straight from the table, one row per question, so a test can
// tell a paper that is really deleted from one that merely left the list. A deleted paper gives 0.
int paperRows(const QString& name) {
    return CurrentDb()
        .LookupFirstValue(QStringLiteral("SELECT COUNT(*) FROM \"试卷\" WHERE \"试卷名称\" = ?"),
                          {name})
        .toInt();
}

// One of the three papers in the demo bank, so it can be used only after createDatabase(true).
const QString kPaper = QStringLiteral("数据结构期中考试");

// Five papers and a row without a paper name; listed in the order of their names:
//   卷1   数学、物理  3 questions  3
//   卷10  数学、物理  2            7.5
//   卷2   化学        2            20   (its questions are gone; the rows name the course)
//   卷20  (none)      1            4
//   卷3   数学        2            10
void addPapersToSort() {
    // The papers refer to questions by number, which relies on a fresh database numbering each
    // question table from 1: 甲 and 乙 become choice questions 1 and 2, and 丙 becomes fill-in
    // question 1. Call it once, on a database without demo data.
    clsCurrentDb& db = CurrentDb();
    // The table name is put in as text because SQL takes bound parameters for values only, not for
    // names.
    const QString insert = QStringLiteral("INSERT INTO %1 (\"题目\", \"课程\") VALUES (?, ?)");
    db.ExeSql(insert.arg(QStringLiteral("\"选择题\"")), {"甲", "数学"});
    db.ExeSql(insert.arg(QStringLiteral("\"选择题\"")), {"乙", "物理"});
    db.ExeSql(insert.arg(QStringLiteral("\"填空题\"")), {"丙", "数学"});
    addPaperRow(db, "卷3", kChoice, 1, 5);
    addPaperRow(db, "卷3", kFillIn, 1, 5);
    addPaperRow(db, "卷10", kChoice, 1, 2.5);
    // With the row above this makes 2.5 + 5 = 7.5, a total that would show any rounding to whole
    // points.
    addPaperRow(db, "卷10", kChoice, 2, 5);
    addPaperRow(db, "卷2", kChoice, 99, 20, "化学");
    // A row without a score still counts as a question but adds nothing, so 卷2 has 2 questions and
    // a total of 20.
    addPaperRow(db, "卷2", kChoice, 98, QVariant());
    // Out of name order on purpose, so the list's order cannot come from the order of insertion.
    // Questions 1 of both types belong to 数学, which must still be named only once: the course cell
    // is 数学、物理.
    addPaperRow(db, "卷1", kChoice, 1, 1);
    addPaperRow(db, "卷1", kFillIn, 1, 1);
    addPaperRow(db, "卷1", kChoice, 2, 1);
    // Question 97 does not exist and the row names no course either, so the course cell is empty.
    addPaperRow(db, "卷20", kChoice, 97, 4);
    // The paper name is left out and so is null. Such a row must not show up as a sixth paper in
    // the list.
    db.ExeSql(QStringLiteral("INSERT INTO \"试卷\" (\"题目类型\", \"题目编号\", \"题目分值\") "
                             "VALUES (?, 1, 5)"),
              {kChoice});
}

// Clicks a column's header, as the user sorts by it.
void clickHeader(frmMain& main, int column) {
    // The window must be exposed first, since the click goes to a position in the laid-out header.
    // It aims at the middle of the section, because a click near an edge would take hold of the
    // resize handle instead of sorting: a section that starts at 200 and is 80 wide is clicked at
    // 240.
    QHeaderView* header = main.list()->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

namespace {

// A demo bank, the level set, and the main window wired as the program wires it, shown.
struct WiredMain {
    // Declared before main, so it is destroyed after it: members go in reverse order, and the
    // window still has its environment and database while it is torn down.
    test::TestEnvironment env;
    std::unique_ptr<frmMain> main;
    explicit WiredMain(const char* level) {
        env.createDatabase(true);
        // Set before the window is made and wired, because the tool tips on its items depend on
        // the level. A test that needs another level's tips makes a second window.
        CurrentUserLevel = QString::fromLatin1(level);
        main = std::make_unique<frmMain>();
        wireMainWindow(*main);
        main->show();
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test of its own: it fills the table for the slot of the same name, which then runs once per
// row and reads its values with QFETCH. A new test has to be declared here to run at all.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void menusInOrder();
    void listsPapersWithKeys();
    void columnsShowCoursesQuestionsAndTotal();
    void namesDifferingInCaseAreOnePaper();
    void headerClickSorts_data();
    void headerClickSorts();
    void sortingKeepsSelectionAndSurvivesReload();
    void pagesFollowNamesDifferingInCase();
    void longListReadsMoreAsItScrolls();
    void statusLineNamesUser_data();
    void statusLineNamesUser();
    void keyboardOpensPopUpAtSelection_data();
    void keyboardOpensPopUpAtSelection();
    void emptyDatabaseCommandsDoNothing();
    void deletePaper_data();
    void deletePaper();
    void documentCommands_data();
    void documentCommands();
    void teacherCommand();
    void userManagementLevelOneOnly();
    void privilegedActionsReadTheLevelAgain_data();
    void privilegedActionsReadTheLevelAgain();
    void backupLevelOneOnlyToANewFile();
    void childWindowsSingleInstanceAndStamped();
    void doubleClickOpensPaperWindow();
    void closingClosesEverything();
    void exitEndsAtOnce();
    void exitAsksAboutUnsavedEditors();
    void levelToldBeforeTheWork();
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
    QStringList keys; // per menu, the access keys in the order of its items
    // Flattens the menu bar into lines of object name and caption, entries of a menu indented
    // below it, so one comparison covers names, captions, order and separators. A top-level item
    // without a menu, such as mnuBackup, is listed under its action's own name.
    for (QAction* top : main.menuBar()->actions()) {
        const QMenu* menu = top->menu();
        items << (menu ? menu->objectName() : top->objectName()) + QLatin1Char(':') +
                     withoutMnemonic(top->text());
        // For 试卷(&S) this gives Alt+S. A caption without an access key would give an empty string
        // and so fail the comparison below.
        keys << QKeySequence::mnemonic(top->text()).toString();
        if (!menu)
            continue;
        QStringList menuKeys;
        for (QAction* a : menu->actions()) {
            items << QStringLiteral("  ") + a->objectName() + QLatin1Char(':') +
                         (a->isSeparator() ? QStringLiteral("-") : withoutMnemonic(a->text()));
            // Separators have no key and are skipped, so mnuStart yields 12 keys although 14 lines
            // are listed under it.
            if (!a->isSeparator())
                menuKeys << QKeySequence::mnemonic(a->text()).toString();
        }
        keys << menuKeys.join(QLatin1Char(' '));
    }
    const QStringList expected{"menuUser:用户管理",
                               "mnuChangePassword:修改密码",
                               "mnuBackup:备份题库…",
                               "mnuProblem:试题录入",
                               "  mnuStep:课程录入",
                               "  menLoadXZ:选择题录入",
                               "  menLoadMulti:多选题录入",
                               "  menLoadTrueFalse:判断题录入",
                               "  menLoadTK:填空题录入",
                               "  menLoadJS:计算题录入",
                               "  menLoadJD:简答题录入",
                               "  menLoadDesign:设计题录入",
                               "  mnuExchangeBar:-",
                               "  mnuImport:导入试题…",
                               "  mnuExport:导出试题…",
                               "  mnuImportTemplate:下载导入模板…",
                               "  mnuPictures:图片管理",
                               "  mnuKnowledge:知识点管理",
                               "mnuStart:试卷",
                               "  mnuNew:新建随机试卷",
                               "  mnuHandMake:手动新建试卷",
                               "  mnuTwoWayPlan:双向细目表组卷…",
                               "  mnuMake:生成试卷",
                               "  生成答案:生成答案",
                               "  mnuTeacher:生成教师用卷",
                               "  mnuPdf:导出 PDF",
                               "  mnuAnswerPdf:导出答案 PDF",
                               "  mnuContent:试卷内容",
                               "  mnuDblClickContent:双击时查看试卷内容",
                               "  mnuBar:-",
                               "  mnuDel:删除选中试卷",
                               "  mnuLayoutBar:-",
                               "  mnuLayout:试卷版式…",
                               "mnuExamMenu:考试",
                               "  mnuExams:考试管理",
                               "  mnuMarkReview:阅卷复核",
                               "mnuScores:成绩",
                               "  mnuScoreEntry:成绩录入",
                               "  mnuAnalysis:试卷分析",
                               "  mnuRegradeBar:-",
                               "  mnuRegrade:按实测难度调整难易度…",
                               "mnuAbout:关于",
                               "mnuEnd:退出"};
    QCOMPARE(items, expected);
    // Every item has its own access key within its menu.
    const QStringList expectedKeys{
        "Alt+U",
        "Alt+P",
        "Alt+B",
        "Alt+T",
        "Alt+K Alt+X Alt+O Alt+P Alt+T Alt+J Alt+D Alt+S Alt+I Alt+E Alt+M Alt+G Alt+Z",
        "Alt+S",
        "Alt+N Alt+H Alt+W Alt+M Alt+A Alt+T Alt+P Alt+F Alt+C Alt+K Alt+D Alt+L",
        "Alt+E",
        "Alt+M Alt+R",
        "Alt+R",
        "Alt+E Alt+A Alt+D",
        "Alt+A",
        "Alt+X"};
    QCOMPARE(keys, expectedKeys);
    const QAbstractItemModel* model = main.list()->model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"考卷名称", "课程", "题数", "总分"}));
    // The flags are tested with the window never shown: it can be minimised but not maximised.
    QVERIFY(!(main.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    // isHidden and not isVisible, because the window itself is not shown yet: every child of it is
    // then invisible, and a panel that would appear along with the window would go unnoticed.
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
    const QModelIndex item = rowOf(main, kPaper);
    // The key role carries the paper's name with the letter a in front, while the displayed cell
    // holds the name alone.
    QCOMPARE(item.data(PaperListModel::KeyRole).toString(), QLatin1Char('a') + kPaper);
    QVERIFY(!item.data(Qt::DecorationRole).value<QIcon>().isNull());

    // A paper written elsewhere appears at the next reload.
    CurrentDb().ExeSql(
        QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", "
                       "\"题目编号\", \"题目分值\") VALUES ('新卷', '选择题', 1, 5)"));
    // Still the three demo papers: the list is a snapshot and does not notice a write made past
    // the window until ListViewLoadData runs.
    QCOMPARE(listed(main).size(), 3);
    main.ListViewLoadData();
    QVERIFY(listed(main).contains(QStringLiteral("新卷")));
}

void TestMainWindow::columnsShowCoursesQuestionsAndTotal() {
    test::TestEnvironment env;
    env.createDatabase();
    addPapersToSort();
    frmMain main;
    // Before any header click the names are in plain text order, so 卷10 stands before 卷2. Sorting
    // by the name column compares the numbers instead, as the rows of headerClickSorts_data show.
    QCOMPARE(listed(main), (QStringList{"卷1", "卷10", "卷2", "卷20", "卷3"}));
    QCOMPARE(listed(main, PaperListModel::Course),
             (QStringList{"数学、物理", "数学、物理", "化学", "", "数学"}));
    QCOMPARE(listed(main, PaperListModel::Questions), (QStringList{"3", "2", "2", "1", "2"}));
    QCOMPARE(listed(main, PaperListModel::Total), (QStringList{"3", "7.5", "20", "4", "10"}));
}

void TestMainWindow::namesDifferingInCaseAreOnePaper() {
    test::TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // The bank has no questions here, so the courses come from the paper rows themselves. Final
    // and FINAL merge into one line with both courses, 2 questions and 2 + 3 = 5 points, while é
    // and É stay apart, which makes three lines.
    addPaperRow(db, "Final", kChoice, 1, 2, "数学");
    addPaperRow(db, "é", kChoice, 1, 4, "数学");
    addPaperRow(db, "FINAL", kChoice, 2, 3, "物理");
    addPaperRow(db, "É", kChoice, 2, 5); // the database folds ASCII letters only
    frmMain main;
    const QStringList names = listed(main);
    QCOMPARE(names.size(), 3);
    QVERIFY(names.contains("é") && names.contains("É"));
    // Which of the two spellings names the merged line is left open, so either one is accepted;
    // the checks after this use the position only.
    const int final = names.contains("Final") ? names.indexOf("Final") : names.indexOf("FINAL");
    QVERIFY(final >= 0);
    QCOMPARE(listed(main, PaperListModel::Course).at(final), QStringLiteral("数学、物理"));
    QCOMPARE(listed(main, PaperListModel::Questions).at(final), QStringLiteral("2"));
    QCOMPARE(listed(main, PaperListModel::Total).at(final), QStringLiteral("5"));
}

void TestMainWindow::headerClickSorts_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks"); // 1: ascending, 2: descending
    QTest::addColumn<QStringList>("names");
    // Equal values keep the order in which the papers were read, both ways.
    QTest::newRow("name, numbers in order")
        << int(PaperListModel::Name) << 1 << QStringList{"卷1", "卷2", "卷3", "卷10", "卷20"};
    QTest::newRow("name descending")
        << int(PaperListModel::Name) << 2 << QStringList{"卷20", "卷10", "卷3", "卷2", "卷1"};
    // 卷20 has no course and comes first, since an empty text sorts before any other. 卷1 and 卷10
    // share 数学、物理 and keep the order in which they were read.
    QTest::newRow("course") << int(PaperListModel::Course) << 1
                            << QStringList{"卷20", "卷2", "卷3", "卷1", "卷10"};
    QTest::newRow("questions") << int(PaperListModel::Questions) << 1
                               << QStringList{"卷20", "卷10", "卷2", "卷3", "卷1"};
    // Shows that descending is not simply the ascending list reversed: 卷10, 卷2 and 卷3 all have 2
    // questions and stay in that order in both directions.
    QTest::newRow("questions descending")
        << int(PaperListModel::Questions) << 2 << QStringList{"卷1", "卷10", "卷2", "卷3", "卷20"};
    // Totals compare as numbers: 3, 4, 7.5, 10, 20. Compared as text, 10 and 20 would come before
    // 3.
    QTest::newRow("total") << int(PaperListModel::Total) << 1
                           << QStringList{"卷1", "卷20", "卷10", "卷3", "卷2"};
    QTest::newRow("total descending")
        << int(PaperListModel::Total) << 2 << QStringList{"卷2", "卷3", "卷10", "卷20", "卷1"};
}

void TestMainWindow::headerClickSorts() {
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, names);
    test::TestEnvironment env;
    env.createDatabase();
    addPapersToSort();
    frmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The first click on a column sorts ascending and the second turns it round, so the number of
    // clicks alone decides the direction.
    for (int i = 0; i < clicks; ++i)
        clickHeader(main, column);
    QCOMPARE(listed(main), names);
}

void TestMainWindow::sortingKeepsSelectionAndSurvivesReload() {
    test::TestEnvironment env;
    env.createDatabase();
    addPapersToSort();
    frmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    select(main, QStringLiteral("卷3"));
    clickHeader(main, PaperListModel::Total);
    QCOMPARE(main.selectedPaper(), QStringLiteral("卷3"));
    // By total the order is 卷1, 卷20, 卷10, 卷3, 卷2, so the selected 卷3 has moved to row 3, counted
    // from 0. The selection follows the paper and not the row number.
    QCOMPARE(main.list()->currentIndex().row(), 3);

    // Its total of 1 is the smallest, so after the reload 卷0 has to stand first. That shows the
    // new row was sorted in by total and the sort was not lost.
    addPaperRow(CurrentDb(), "卷0", kChoice, 1, 1);
    main.ListViewLoadData();
    QCOMPARE(listed(main), (QStringList{"卷0", "卷1", "卷20", "卷10", "卷3", "卷2"}));
}

void TestMainWindow::pagesFollowNamesDifferingInCase() {
    // Page by page, two papers at a time, the list is the list read at once: each name
    // group once, the unnamed rows only on the first page.
    test::TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addPapersToSort();
    // Adds three spellings of one name, the two accented names that stay apart, and one more
    // question for 卷1, which then has 4. The order of insertion mixes the groups, so a page
    // boundary can fall next to any of them.
    for (const char* name : {"Final", "é", "FINAL", "É", "final", "卷1"})
        addPaperRow(db, name, kChoice, 1, 2, "数学");
    QStringList expected;
    // Name and question count are compared together, for example 卷1/4, so a group that a page
    // boundary split in two would show up even if its name appeared in the right place.
    for (const PaperListLine& line : paperListLines(db))
        if (!line.name.isNull())
            expected << line.name + QLatin1Char('/') + QString::number(line.questions);
    QStringList paged;
    QString after;
    // Each page starts after the last name of the page before; a null name asks for the first
    // page. The bound on the number of pages ends the loop if the paging failed to move on, and
    // the comparison below then reports it.
    for (int pages = 0; pages <= expected.size(); ++pages) {
        const QVector<PaperListLine> page = paperListLines(db, after, 2);
        for (const PaperListLine& line : page) {
            // An unnamed line is accepted only while no name has been passed yet, that is on the
            // first page. It does not change the starting point of the next page.
            QVERIFY(!line.name.isNull() || after.isNull());
            if (!line.name.isNull()) {
                paged << line.name + QLatin1Char('/') + QString::number(line.questions);
                after = line.name;
            }
        }
        if (page.size() < 2)
            break;
    }
    QCOMPARE(paged, expected);
    QCOMPARE(paged.size(), 8); // five papers, Final in three spellings, é and É
}

void TestMainWindow::longListReadsMoreAsItScrolls() {
    test::TestEnvironment env;
    env.createDatabase();
    // Two full pages and a rest, so reaching the end takes at least three reads, the last of them
    // a short page.
    constexpr int kPapers = 2 * PaperListModel::kPageSize + 30;
    // One transaction around the whole loop, so the many rows are not committed one by one.
    CurrentDb().inWriteTransaction([] {
        // Numbers are padded to four digits, as in 卷0005 and 卷0012, so plain text order and order
        // by number agree and the expected list can be built by counting up.
        for (int i = 0; i < kPapers; ++i)
            addPaperRow(CurrentDb(), QStringLiteral("卷%1").arg(i, 4, 10, QLatin1Char('0')),
                        kChoice, 1, i % 7);
    });
    frmMain main;
    main.resize(600, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTreeView* list = main.list();
    const int shown = list->model()->rowCount();
    // The upper bound is the point here: merely showing the window must not read the whole list.
    // More than one page is allowed, since a view may ask for more rows to fill itself.
    QVERIFY(shown >= PaperListModel::kPageSize && shown < kPapers);
    QCOMPARE(listed(main).first(), QStringLiteral("卷0000"));

    // Scrolled to the end, the list reads the next page, and so on to the last paper.
    for (int turn = 0; turn < 5 && list->model()->rowCount() < kPapers; ++turn) {
        // Scrolling and then handling events gives the view the chance to ask for the next page.
        // The limit of five turns keeps the test from hanging if no more rows arrive; the
        // comparison below fails in that case.
        list->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QStringList expected;
    for (int i = 0; i < kPapers; ++i)
        expected << QStringLiteral("卷%1").arg(i, 4, 10, QLatin1Char('0'));
    QCOMPARE(listed(main), expected);

    // Reloaded, it starts again from the first page; a sort reads the rest first and keeps
    // the selection on its paper.
    main.ListViewLoadData();
    QVERIFY(list->model()->rowCount() < kPapers);
    select(main, QStringLiteral("卷0005"));
    // Two clicks sort by name descending, so the last paper comes first. That can only be right if
    // the unread pages were fetched before sorting.
    clickHeader(main, PaperListModel::Name);
    clickHeader(main, PaperListModel::Name);
    QCOMPARE(list->model()->rowCount(), kPapers);
    QCOMPARE(listed(main).first(), expected.constLast());
    QCOMPARE(main.selectedPaper(), QStringLiteral("卷0005"));
    // While sorted, a reload reads every paper.
    main.ListViewLoadData();
    QCOMPARE(list->model()->rowCount(), kPapers);
    QCOMPARE(listed(main).first(), expected.constLast());
}

void TestMainWindow::statusLineNamesUser_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1") << "1"
                       << "当前用户:张三(超级管理员)";
    QTest::newRow("2") << "2"
                       << "当前用户:张三(管理员)";
    QTest::newRow("3") << "3"
                       << "当前用户:张三(普通用户)";
}

void TestMainWindow::statusLineNamesUser() {
    QFETCH(QString, level);
    QFETCH(QString, shown);
    test::TestEnvironment env;
    env.createDatabase();
    // The name and level are globals read by the window, so they are set before it is made. The
    // name is cleared at the end to keep it out of the tests that follow.
    CurrentUserName = QStringLiteral("张三");
    CurrentUserLevel = level;
    frmMain main;
    main.show();
    const auto* line = main.statusBar()->findChild<QLabel*>(QStringLiteral("lblCurrentUser"));
    QVERIFY(line);
    QCOMPARE(line->text(), shown);
    QVERIFY(line->isVisible());
    CurrentUserName.clear();
}

void TestMainWindow::keyboardOpensPopUpAtSelection_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    // F10 without Shift must leave the pop-up closed, so the key alone is not enough to open it.
    QTest::newRow("F10 alone") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
}

void TestMainWindow::keyboardOpensPopUpAtSelection() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    test::TestEnvironment env;
    env.createDatabase();
    addPapersToSort();
    frmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    select(main, QStringLiteral("卷1"));
    main.list()->setFocus();
    QTest::keyClick(main.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The pop-up is the same mnuStart menu that hangs in the menu bar, so its visibility tells
    // whether the key opened it.
    auto* menu = main.findChild<QMenu*>(QStringLiteral("mnuStart"));
    QCOMPARE(menu->isVisible(), opens);
    if (!opens)
        return;
    // With the keyboard there is no mouse position to open at, so the menu belongs under the
    // selected row. The row's rectangle is in viewport coordinates and the menu's position in
    // screen coordinates, hence the mapping; 2 pixels of difference are allowed.
    const QRect row = main.list()->visualRect(main.list()->currentIndex());
    const QPoint rowBottom = main.list()->viewport()->mapToGlobal(row.bottomLeft());
    QVERIFY2(qAbs(menu->pos().y() - rowBottom.y()) <= 2,
             qPrintable(QStringLiteral("%1 %2").arg(menu->pos().y()).arg(rowBottom.y())));
    menu->hide();
}

void TestMainWindow::emptyDatabaseCommandsDoNothing() {
    test::TestEnvironment env;
    env.createDatabase();
    // At level 1 deleting is permitted, so it is the empty selection and not a lack of rights that
    // stops the commands.
    CurrentUserLevel = QStringLiteral("1");
    frmMain main;
    int writes = 0, opened = 0;
    main.setDocumentWriter([&](const QString&, bool) { ++writes; });
    // The PDF export is a pair of functions: the first returns a path, the second receives one.
    // Both count as writes, so neither step may be reached.
    main.setPdfExport({[&](const QString&, bool) {
                           ++writes;
                           return QStringLiteral("/tmp/x.pdf");
                       },
                       [&](const QString&, bool, const QString&) { ++writes; }});
    // A double click on a paper opens the window registered as mnuNew, so this counter catches
    // lvw_DblClick acting without a paper.
    main.setWindowOpener(QStringLiteral("mnuNew"), [&]() -> QWidget* {
        ++opened;
        return nullptr;
    });
    QCOMPARE(main.list()->model()->rowCount(), 0);
    trigger(main, "mnuDel");
    trigger(main, "mnuMake");
    trigger(main, "生成答案");
    trigger(main, "mnuPdf");
    trigger(main, "mnuAnswerPdf");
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
    // The refused rows queue Yes as well, so the paper must survive on account of the level and
    // not because of the answer.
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
    // Without this check a paper missing from the bank would make the unchanged rows below compare
    // 0 with 0 and pass.
    QVERIFY(rows > 0);
    env.messages().queueAnswer(answer);
    trigger(main, "mnuDel");
    // Exactly one box per run: a refusal comes in place of the confirmation and not after it.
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
    // Records whether the progress panel is visible at the moment of writing, then fails. For the
    // answers the recorded line is the paper name followed by 1 1, for the paper itself 0 1: first
    // the mode, then the panel. The exception shows that the window catches a writer's error and
    // displays its text.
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
    // After No the question is the only box. After Yes the text of the thrown error follows it,
    // since the writer here fails on each call.
    const QStringList expected =
        yes ? QStringList{prompt, QStringLiteral("磁盘已满")} : QStringList{prompt};
    QCOMPARE(env.messages().prompts(), expected);
    QVERIFY(!panel->isVisible()); // hidden again after a failure too
}

// 生成教师用卷 asks first and then writes the selected paper's teacher's copy.
void TestMainWindow::teacherCommand() {
    test::TestEnvironment env;
    env.createDatabase(true);
    CurrentUserLevel = QStringLiteral("3");
    frmMain main;
    main.show();
    QStringList calls;
    main.setTeacherWriter([&](const QString& name) { calls << name; });
    select(main, kPaper);
    // No comes first and must write nothing, so the single recorded call belongs to the Yes of the
    // second round.
    for (const int answer : {int(AnswerNo), int(AnswerYes)}) {
        env.messages().queueAnswer(answer);
        trigger(main, "mnuTeacher");
    }
    QCOMPARE(calls, QStringList{kPaper});
    QCOMPARE(env.messages().prompts().value(0),
             QStringLiteral("您确认要生成试卷 %1对应的教师用卷（答案写在题中）吗?").arg(kPaper));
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
    // The level changes while the same window stays open, so the right is tested when the item is
    // chosen and not when the window is made.
    CurrentUserLevel = QStringLiteral("2");
    trigger(main, "menuUser");
    QCOMPARE(env.messages().prompts(), QStringList{QStringLiteral("权限不足,无法完成此动作!")});
    QCOMPARE(opened, 0);
    CurrentUserLevel = QStringLiteral("1");
    trigger(main, "menuUser");
    QCOMPARE(opened, 1);
}

void TestMainWindow::privilegedActionsReadTheLevelAgain_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("demotedTo");
    QTest::addColumn<QString>("shown");
    const QString admin = QStringLiteral("当前用户:admin(管理员)");
    // demotedTo is a level that the action refuses: 2 is already too low for user management,
    // backup and deletion, and the other rows go down to 3.
    QTest::newRow("用户管理") << "menuUser" << 2 << admin;
    QTest::newRow("备份题库") << "mnuBackup" << 2 << admin;
    QTest::newRow("删除试卷") << "mnuDel" << 2 << admin;
    QTest::newRow("导入试题") << "mnuImport" << 3 << QStringLiteral("当前用户:admin(普通用户)");
    QTest::newRow("图片管理") << "mnuPictures" << 3 << QStringLiteral("当前用户:admin(普通用户)");
    QTest::newRow("知识点管理") << "mnuKnowledge" << 3
                                << QStringLiteral("当前用户:admin(普通用户)");
    QTest::newRow("调整难易度") << "mnuRegrade" << 3 << QStringLiteral("当前用户:admin(普通用户)");
}

// Logged in at level 1, then demoted by another administrator: each privileged action reads
// the level again, refuses and shows the new level in the status bar.
void TestMainWindow::privilegedActionsReadTheLevelAgain() {
    QFETCH(QString, menu);
    QFETCH(int, demotedTo);
    QFETCH(QString, shown);
    test::TestEnvironment env;
    env.createDatabase(true);
    // With boss there is still a level 1 user left once admin has been demoted.
    addUser(CurrentDb(), QStringLiteral("boss"), QStringLiteral("x"), 1);
    const QVariant admin = CurrentDb().LookupFirstValue(
        QStringLiteral("SELECT \"ID\" FROM \"tblUser\" WHERE \"UserName\" = ?"),
        {QStringLiteral("admin")});
    CurrentUserName = QStringLiteral("admin");
    CurrentUserLevel = QStringLiteral("1");
    CurrentUserId = admin;
    // A scope guard and not plain lines at the end, because a failed check returns early and the
    // login would otherwise leak into the next test.
    const auto loggedOut = qScopeGuard([] {
        CurrentUserName.clear();
        CurrentUserId = {};
    });
    frmMain main;
    wireMainWindow(main);
    int opened = 0;
    // Has to come after wireMainWindow, so that the counting opener replaces the wired one.
    // Together with the chooser below it shows that a refused action does not even get as far as
    // asking for a file.
    main.setUserWindowOpener([&](QWidget*) { ++opened; });
    setNewFileChooser([&](QWidget*) {
        ++opened;
        return QString();
    });
    const auto restore = qScopeGuard([] { setNewFileChooser(nullptr); });
    main.show();
    select(main, kPaper);
    const int rows = paperRows(kPaper);
    // The level changes in the database while the window is already open and was set up for level
    // 1. The action below has to find that out by itself.
    QCOMPARE(setUserLevel(CurrentDb(), admin, demotedTo), UserChangeResult::Done);

    trigger(main, menu.toUtf8().constData());
    QCOMPARE(env.messages().prompts(),
             QStringList{QStringLiteral("您的用户级别已被改为%1,权限不足,无法完成此动作!")
                             .arg(levelName(demotedTo))});
    QCOMPARE(opened, 0);
    // openWindow gives null for a menu whose window is not open, so this covers the actions that
    // would have opened a child window. The unchanged row count below covers the deletion.
    QVERIFY(!main.openWindow(menu));
    QCOMPARE(paperRows(kPaper), rows);
    QCOMPARE(CurrentUserLevel, QString::number(demotedTo));
    QCOMPARE(main.statusBar()->findChild<QLabel*>(QStringLiteral("lblCurrentUser"))->text(), shown);
}

void TestMainWindow::backupLevelOneOnlyToANewFile() {
    test::TestEnvironment env;
    env.createDatabase(true);
    frmMain main;
    const QString existing = env.folder() + "taken.mdb";
    QFile taken(existing);
    // A file with known content stands in the way; its bytes are compared afterwards to show that
    // the refused backup did not write to it.
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("keep me");
    taken.close();
    // The folder 备份 is not made by the test, so the backup has to create it.
    const QString backup = env.folder() + "备份/题库.mdb";
    QStringList answers{existing, backup};
    int asked = 0;
    setNewFileChooser([&](QWidget* parent) {
        // The check sits in a lambda of its own because QCOMPARE leaves by a plain return, which
        // would not compile in a function that returns a QString.
        [&] { QCOMPARE(parent, &main); }();
        ++asked;
        // One answer is used up per question, so the lists of answers must match the number of
        // times the dialog is expected to ask.
        return answers.takeFirst();
    });
    const auto restore = qScopeGuard([] { setNewFileChooser(nullptr); });

    CurrentUserLevel = QStringLiteral("2");
    trigger(main, "mnuBackup");
    QCOMPARE(env.messages().prompts(), QStringList{QStringLiteral("权限不足,无法完成此动作!")});
    QCOMPARE(asked, 0);

    env.messages().clear();
    CurrentUserLevel = QStringLiteral("1");
    trigger(main, "mnuBackup");
    QCOMPARE(asked, 2); // the existing file is refused, and a new name asked for
    const QStringList prompts = env.messages().prompts();
    QCOMPARE(prompts.size(), 2);
    QVERIFY2(prompts[0].contains("已经存在") && prompts[0].contains(existing),
             qPrintable(prompts[0]));
    // The closing message names the new file and what was copied: the 210 questions of the demo
    // bank and the number of its papers.
    QVERIFY2(
        prompts[1].contains(backup) && prompts[1].contains("试题 210 道") &&
            prompts[1].contains(QStringLiteral("试卷 %1 份").arg(listPapers(CurrentDb()).size())),
        qPrintable(prompts[1]));
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("keep me"));
    taken.close();

    // A file under a file cannot be made: the reason is shown; a cancelled dialog says nothing.
    env.messages().clear();
    // Each of the two commands takes one answer. The first names a path below an ordinary file, so
    // its folder cannot be made; the second is empty, which stands for a cancelled dialog. One box
    // in total means that the failure did not ask again and the cancelling stayed silent.
    answers = QStringList{existing + "/题库.mdb", QString()};
    trigger(main, "mnuBackup");
    trigger(main, "mnuBackup");
    QCOMPARE(env.messages().prompts().size(), 1);
    QVERIFY2(env.messages().prompts()[0].contains("无法创建文件夹"),
             qPrintable(env.messages().prompts()[0]));
    // The backup is a bank of its own: a second copy of it refuses nothing, loses nothing.
    const auto again = copyBank(backup, env.folder() + "again.mdb");
    QVERIFY2(again.ok(), qPrintable(again.message()));
    for (const CopiedTable& t : again->tables)
        QCOMPARE(t.rows, qint64(CurrentDb().CountRecords(t.table)));
}

void TestMainWindow::childWindowsSingleInstanceAndStamped() {
    test::TestEnvironment env;
    env.createDatabase(true);
    frmMain main;
    setMainWindow(&main);
    main.show();
    int made = 0;
    // Replaces the opener of the course window by one that counts, so made tells a window newly
    // built from one brought forward.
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
    // Closing only queues the deletion. The test does not return to an event loop, so the queued
    // deletion is delivered by hand; after that the QPointer reads as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!child);
    // The suffix that the title gained when the first child opened stays after that child is gone.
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
        // The paper's name reaches the new window through the global SelectedPaperName, which is
        // filled while the opener runs. It has to be empty again afterwards, or a later 新建随机试卷
        // would start out with this paper.
        seen << SelectedPaperName;
        return new QWidget;
    });
    const QPoint at = main.list()->visualRect(rowOf(main, kPaper)).center();
    // A plain click first, as a user's double click also begins with one; it makes the row
    // current.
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
    // On the heap because WA_DeleteOnClose makes the window delete itself; a window on the stack
    // would be destroyed twice. The pointer must not be used once the deferred deletions below
    // have run.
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
    // Closing the main window also lets go of the shared database object. The program's end is not
    // called for here, unlike with mnuEnd, so the count of ends stays 0.
    QVERIFY(!currentDbCreated());
    QCOMPARE(env.programEnds(), 0);
}

void TestMainWindow::exitEndsAtOnce() {
    test::TestEnvironment env;
    env.createDatabase();
    frmMain main;
    trigger(main, "mnuEnd");
    // The environment counts the request to end instead of ending the process, so the test can go
    // on and check it.
    QCOMPARE(env.programEnds(), 1);
}

// 退出 and the main window's close box first close the record editors: one with an unsaved
// question asks 保存/放弃/取消, and 取消 keeps it open, its text kept, the program running.
void TestMainWindow::exitAsksAboutUnsavedEditors() {
    WiredMain wired("2");
    test::TestEnvironment& env = wired.env;
    frmMain& main = *wired.main;
    trigger(main, "menLoadJD");
    QPointer<QWidget> editor = main.openWindow(QStringLiteral("menLoadJD"));
    QVERIFY(editor);
    // Starts a new question, which leaves the editor with unsaved input once text is typed. That
    // takes level 2, since at level 3 the button is not available.
    editor->findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
    auto* text = editor->findChild<QPlainTextEdit*>(QStringLiteral("txtFields_1"));
    QVERIFY(text);
    text->setFocus();
    // The whole text is sent as one key event, since Chinese characters have no key codes of their
    // own. It goes to the viewport like real typing, so the editor sees an edit by the user and
    // not a text set by the program.
    QTest::sendKeyEvent(QTest::Click, text->viewport(), Qt::Key_unknown, QString("新的简答题"),
                        Qt::NoModifier);
    const int before = CurrentDb().CountRecords(QStringLiteral("简答题"));

    env.messages().queueAnswer(AnswerCancel);
    trigger(main, "mnuEnd");
    QCOMPARE(env.programEnds(), 0);
    QCOMPARE(env.messages().boxes.size(), 1);
    QCOMPARE(env.messages().boxes.first().style, int(MsgSaveDiscardCancel));
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(text->toPlainText(), QString("新的简答题"));

    // The same question again, this time through the close box: close returns false when the
    // closing was refused, and both windows stay open.
    env.messages().queueAnswer(AnswerCancel);
    QVERIFY(!main.close());
    QVERIFY(main.isVisible() && editor && editor->isVisible());

    // Discarding lets the exit go through: the program's end is requested once, the editor is
    // deleted, and the number of questions is the same as before.
    env.messages().queueAnswer(AnswerNo); // 放弃
    trigger(main, "mnuEnd");
    QCOMPARE(env.programEnds(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!editor);
    QCOMPARE(CurrentDb().CountRecords(QStringLiteral("简答题")), before);
}

// A window whose whole work the level forbids is refused when it would open; entries and
// buttons the level may not use name the levels that may.
void TestMainWindow::levelToldBeforeTheWork() {
    WiredMain wired("3");
    test::TestEnvironment& env = wired.env;
    frmMain& main = *wired.main;
    trigger(main, "mnuHandMake");
    QVERIFY(!main.openWindow(QStringLiteral("mnuHandMake")));
    QCOMPARE(env.messages().prompts(), QStringList{"权限不足,无法完成此动作!"});
    // Looks the item up again on each call and reads its tool tip from the first window, the one
    // made at level 3.
    const auto tip = [&](const char* name) {
        return main.findChild<QAction*>(QString::fromLatin1(name))->toolTip();
    };
    QCOMPARE(tip("mnuDel"), QString("仅超级管理员可用"));
    QCOMPARE(tip("mnuHandMake"), QString("仅管理员和超级管理员可用"));
    trigger(main, "menLoadXZ"); // viewing questions is allowed
    QWidget* editor = main.openWindow(QStringLiteral("menLoadXZ"));
    QVERIFY(editor);
    for (const char* button : {"cmdAdd", "cmdEdit", "cmdDelete"})
        QCOMPARE(editor->findChild<QPushButton*>(QString::fromLatin1(button))->toolTip(),
                 QString("仅管理员和超级管理员可用"));
    trigger(main, "mnuNew");
    QWidget* exam = main.openWindow(QStringLiteral("mnuNew"));
    QVERIFY(exam);
    QCOMPARE(exam->findChild<QPushButton*>(QStringLiteral("Command1"))->toolTip(),
             QString("仅管理员和超级管理员可用"));
    editor->close();
    exam->close();

    CurrentUserLevel = QStringLiteral("2");
    env.messages().clear();
    // A second window, because the tips of the first were set for level 3. At level 2 deleting is
    // still reserved for level 1, while 手动新建试卷 loses its restriction and opens without a message.
    frmMain admin;
    wireMainWindow(admin);
    admin.show();
    QCOMPARE(admin.findChild<QAction*>(QStringLiteral("mnuDel"))->toolTip(),
             QString("仅超级管理员可用"));
    QVERIFY(admin.findChild<QAction*>(QStringLiteral("mnuHandMake"))->toolTip() !=
            QString("仅管理员和超级管理员可用"));
    trigger(admin, "mnuHandMake");
    QWidget* hand = admin.openWindow(QStringLiteral("mnuHandMake"));
    QVERIFY(hand);
    QVERIFY(env.messages().boxes.isEmpty());
    hand->close();
}

void TestMainWindow::wiredPaperWindowsReloadTheList() {
    WiredMain wired("2");
    test::TestEnvironment& env = wired.env;
    frmMain& main = *wired.main;
    select(main, kPaper);
    // Opens the random paper window on the selected paper, so its delete button acts on that
    // paper.
    main.lvw_DblClick();
    QWidget* exam = main.openWindow(QStringLiteral("mnuNew"));
    QVERIFY(exam);
    env.messages().queueAnswer(AnswerYes);
    QPushButton* del = exam->findChild<QPushButton*>(QStringLiteral("cmdDel"));
    QVERIFY(del);
    del->click();
    QCOMPARE(paperRows(kPaper), 0);
    // The test does not call ListViewLoadData itself: the wiring has to reload the main list after
    // the child window has changed the papers.
    QVERIFY(!listed(main).contains(kPaper));
}

void TestMainWindow::wiredMenusOpenTheirWindows_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("window");
    // Pairs a menu item's object name with the object name of the window it must open. A new menu
    // window gets a row here.
    QTest::newRow("课程录入") << "mnuStep"
                              << "frm课程";
    QTest::newRow("选择题录入") << "menLoadXZ"
                                << "frm选择题";
    QTest::newRow("多选题录入") << "menLoadMulti"
                                << "frm多选题";
    QTest::newRow("判断题录入") << "menLoadTrueFalse"
                                << "frm判断题";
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
    QTest::newRow("导入试题") << "mnuImport"
                              << "frmImport";
    QTest::newRow("导出试题") << "mnuExport"
                              << "frmExport";
    QTest::newRow("图片管理") << "mnuPictures"
                              << "dlgPictures";
    QTest::newRow("知识点管理") << "mnuKnowledge"
                                << "frmKnowledge";
    // Exams.
    QTest::newRow("考试管理") << "mnuExams"
                              << "frmExams";
    QTest::newRow("阅卷复核") << "mnuMarkReview"
                              << "frmMarkReview";
}

void TestMainWindow::wiredMenusOpenTheirWindows() {
    QFETCH(QString, menu);
    QFETCH(QString, window);
    // Level 1, so no item is refused for lack of rights, and any message box counts as a failure.
    WiredMain wired("1");
    test::TestEnvironment& env = wired.env;
    frmMain& main = *wired.main;
    trigger(main, menu.toUtf8().constData());
    QWidget* opened = main.openWindow(menu);
    QVERIFY(opened);
    // Checks which window was registered under the menu's name, so two openers swapped in the
    // wiring are noticed even though a window does appear.
    QCOMPARE(opened->objectName(), window);
    QVERIFY(opened->isVisible());
    QVERIFY(env.messages().boxes.isEmpty());
    opened->close();
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header, so its
// generated code has to be compiled along with it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
