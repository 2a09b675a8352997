/*
 * Drives the paper-composing window frmExam as a user would: it fills the boxes, clicks the
 * buttons or presses keys, then compares the prompts, the focus, the signals and the rows in the
 * bank. ExamFixture builds a new bank with known questions and papers and opens the window on it,
 * so no test depends on another's data. The stock it creates is what the numbers in the data
 * tables rest on; changing it changes the expected shortages and row counts. Prompts are collected
 * by the test environment, and an answer a prompt needs must be queued before the click.
 */
#include "bankfixture.h"
#include "compose/paperinfo.h"
#include "compose/randompaper.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "core/writerturn.h"
#include "examwindow.h"
#include "gui/common/slowwork.h"
#include "gui/compose/frmexam.h"
#include "gui/controls/usrtext.h"
#include "report/paperlayout.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kRights = QStringLiteral("权限不足,无法完成此动作!");
const QString kRequired = QStringLiteral("必填项,不允许为空!");

// Courses 数学 and 语文; 数学 holds 5 选择题, 1 填空题, 2 计算题, 2 多选题, 3 判断题; 语文
// holds 5 选择题.
struct ExamFixture {
    TestEnvironment env;
    // A QPointer turns null when its window is destroyed, so the delete in the destructor does no
    // harm if the window has already gone.
    QPointer<frmExam> w;

    // The user level and the selected paper are globals set before the window is built. The
    // selection is cleared straight after construction, so the constructor is the one place where
    // the window can pick it up. Level "3" is the ordinary user whom generating and deleting
    // refuse.
    explicit ExamFixture(const QString& level = QStringLiteral("2"),
                         const QString& selected = QString()) {
        env.createDatabase();
        clsCurrentDb& db = CurrentDb();
        for (const char* course : {"数学", "语文"})
            db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES (?)",
                      {QString::fromUtf8(course)});
        addQuestions(db, kChoice, "数学", 5);
        addQuestions(db, kChoice, "语文", 5);
        addQuestions(db, kFillIn, "数学", 1);
        addQuestions(db, kCalculation, "数学", 2);
        addQuestions(db, kMultiChoice, "数学", 2);
        addQuestions(db, kTrueFalse, "数学", 3);
        addPaperRow(db, "Midterm", kChoice, 1, 2, "数学");
        // 手工 gets three rows of three types without a course; reopen expects an empty course box
        // for it and deletePaper counts these three rows.
        addPaperRow(db, "手工", kChoice, 1, 5, QVariant());
        addPaperRow(db, "手工", kDesign, 2, 5, QVariant());
        addPaperRow(db, "手工", kTrueFalse, 1, 5, QVariant());
        CurrentUserLevel = level;
        SelectedPaperName = selected;
        w = new frmExam;
        SelectedPaperName.clear();
        w->show();
    }
    // Deletes the window before the members go, so the environment and its bank outlive it.
    ~ExamFixture() { delete w; }

    template <typename T> T* child(const QString& name) const { return namedChild<T>(w, name); }
    UsrText* box(const QString& name) const { return child<UsrText>(name); }
    QComboBox* course() const { return child<QComboBox>("comSection"); }
    void fill(const QString& name, const QString& counts, const QString& scores,
              const QString& courseText) {
        fillExam(w, name, counts, scores, courseText);
    }
};

} // namespace

class TestFrmExam : public QObject {
    Q_OBJECT
private slots:
    void opensEmpty();
    void planFitsASmallScreen();
    void generate_data();
    void generate();
    void generateTwiceRefused();
    void targetMean_data();
    void targetMean();
    void composedPaperRecordsTheChosenRule_data();
    void composedPaperRecordsTheChosenRule();
    void reopen_data();
    void reopen();
    void deletePaper_data();
    void deletePaper();
    void keysMoveRowByRow_data();
    void keysMoveRowByRow();
    void generateWaitsForAnotherCopy();
};

void TestFrmExam::opensEmpty() {
    ExamFixture f;
    QCOMPARE(f.w->windowTitle(), QString("试卷设定-") + "卷子组卷");
    QCOMPARE(f.course()->count(), 2); // each course once, although the set-up fills it too
    QCOMPARE(f.course()->currentText(), QString());
    QCOMPARE(f.box("usrExamName")->Text(), QString());
    QVERIFY(f.box("UsrXZ")->isNumber());
}

// With the plan open the window still fits a 1366×768 screen: the plan scrolls inside.
void TestFrmExam::planFitsASmallScreen() {
    ExamFixture f;
    f.child<QCheckBox>("chkPlan")->setChecked(true);
    // The limit works out at 698 pixels.
    QVERIFY(f.w->height() <= 768 - 40 - 30);
    QVERIFY(f.w->width() <= 1366);
    auto* scroll = f.child<QScrollArea>("scrPlan");
    QVERIFY(scroll && scroll->isVisible());
    // The plan must want more height than the viewport offers; otherwise the size checks would
    // pass without any scrolling being needed.
    QVERIFY(scroll->widget()->sizeHint().height() > scroll->viewport()->height());
}

// The lists follow the order of the window's boxes. Rows with seven entries add 多选 and 判断 after
// the five types named below.
void TestFrmExam::generate_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("counts"); // row order: 选择 填空 设计 简答 计算
    QTest::addColumn<QString>("scores");
    QTest::addColumn<QString>("course");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QString>("focus"); // objectName of the focused control, or empty
    QTest::addColumn<int>("rows");      // rows under `name` afterwards
    // A shortage still signals once although no row is written, while a refusal over rights, a
    // missing field, a bad number or a used name signals nothing.
    QTest::addColumn<int>("reloads");   // papersChanged signals

    const QString z = "0,0,0,0,0";
    // 3 + 1 + 2 questions make the 6 rows expected.
    QTest::newRow("composed") << "2"
                              << "期中"
                              << "3,1,0,0,2"
                              << "2,3,4,5,6"
                              << "数学" << QStringList{"成功生成试卷 期中"} << "" << 6 << 1;
    // Takes all the 填空, 计算, 多选 and 判断 questions 数学 has, so a request equal to the stock must pass:
    // 3 + 1 + 2 + 2 + 3 = 11 rows.
    QTest::newRow("seven types") << "2"
                                 << "七种"
                                 << "3,1,0,0,2,2,3"
                                 << "2,3,4,5,6,7,8"
                                 << "数学" << QStringList{"成功生成试卷 七种"} << "" << 11 << 1;
    QTest::newRow("a new type short")
        << "2"
        << "期中"
        << "1,0,0,0,0,3,0" << z << "数学" << QStringList{"多选题的数据总数只有 2"} << "" << 0 << 1;
    QTest::newRow("a new type's score empty")
        << "2"
        << "期中"
        << "1,0,0,0,0,0,1"
        << "2,0,0,0,0,0,"
        << "数学" << QStringList{kRequired + "\n请填写“判断题分值”。"} << "UsrTrueFalseValue" << 0
        << 0;
    // Asking for nothing counts as success, yet no row carries the name afterwards.
    QTest::newRow("all counts 0") << "1"
                                  << "空卷" << z << z << "数学" << QStringList{"成功生成试卷 空卷"}
                                  << "" << 0 << 1;
    QTest::newRow("ordinary user")
        << "3"
        << "期中"
        << "3,0,0,0,0" << z << "数学" << QStringList{kRights} << "" << 0 << 0;
    QTest::newRow("name empty") << "2"
                                << ""
                                << "3,0,0,0,0" << z << "数学"
                                << QStringList{kRequired + "\n请填写“试卷名称”。"} << "usrExamName"
                                << 0 << 0;
    // The scores of 填空 and 计算 are both missing; the prompt and the focus go to the first one
    // alone.
    QTest::newRow("score empty: first in box order")
        << "2"
        << "期中"
        << "1,1,0,0,1"
        << "2,,4,,"
        << "数学" << QStringList{kRequired + "\n请填写“填空题分值”。"} << "UsrTKValue" << 0 << 0;
    // An empty score is accepted here because its count is empty too, unlike in the row above
    // where the count is 1. The paper gets 2 + 1 = 3 rows.
    QTest::newRow("empty counts and their scores: none of the type")
        << "2"
        << "期中"
        << "2,,,,1,,"
        << "3,,,,6,,"
        << "数学" << QStringList{"成功生成试卷 期中"} << "" << 3 << 1;
    QTest::newRow("course empty") << "2"
                                  << "期中"
                                  << "1,0,0,0,0" << z << ""
                                  << QStringList{kRequired + "\n请填写“课程选择”。"} << "comSection"
                                  << 0 << 0;
    // The single row expected is the fixture's Midterm, which the lookup finds under MIDTERM as
    // well.
    QTest::newRow("name in use ignoring case")
        << "2"
        << "MIDTERM"
        << "1,0,0,0,0" << z << "数学" << QStringList{"库中,已经含有该名称试卷,请使用其他试卷名称!"}
        << "" << 1 << 0;
    // 填空 asks 2 of 1 and 计算 3 of 2, but only the first shortage is told. The one 选择题 that could be
    // had is not written either.
    QTest::newRow("two types short")
        << "2"
        << "期中"
        << "1,2,0,0,3" << z << "数学" << QStringList{"填空题的数据总数只有 1"} << "" << 0 << 1;
    // The 选择题 table holds 10 questions over both courses, so 6 is possible for the table but not
    // for 数学 with its 5.
    QTest::newRow("table passes, course short")
        << "2"
        << "期中"
        << "6,0,0,0,0" << z << "数学" << QStringList{"选择题的数据总数只有 5"} << "" << 0 << 1;
    // The range check comes before the stock check: the prompt speaks of the number 40000, not of
    // the 2 questions there are.
    QTest::newRow("count beyond 16 bits")
        << "2"
        << "期中"
        << "0,0,0,0,40000" << z << "数学"
        << QStringList{"计算题的题数\"40000\"无效:只能是 0 到 32767 之间的整数。"} << "UsrJS" << 0
        << 0;
}

void TestFrmExam::generate() {
    QFETCH(QString, level);
    QFETCH(QString, name);
    QFETCH(QString, counts);
    QFETCH(QString, scores);
    QFETCH(QString, course);
    QFETCH(QStringList, prompts);
    QFETCH(QString, focus);
    QFETCH(int, rows);
    QFETCH(int, reloads);
    ExamFixture f(level);
    // QApplication::focusWidget() gives null while no window of the program is active, so the
    // focus check below depends on this.
    QApplication::setActiveWindow(f.w);
    QSignalSpy changed(f.w.data(), &frmExam::papersChanged);
    f.fill(name, counts, scores, course);
    f.child<QPushButton>("Command1")->click();
    QCOMPARE(f.env.messages().prompts(), prompts);
    QCOMPARE(paperRows(CurrentDb(), name), rows);
    QCOMPARE(changed.size(), reloads);
    QVERIFY(f.w->isEnabled());
    QVERIFY(f.w->isVisible());
    if (!focus.isEmpty()) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // A text box may hand the focus to its inner editor, so the parent of the focused widget
        // is accepted too.
        QVERIFY2(focused == f.w->findChild<QWidget*>(focus) ||
                     focused->parentWidget() == f.w->findChild<QWidget*>(focus),
                 qPrintable(focused->objectName()));
    }
    // Each successful row with questions gives 计算 the score 6. A new one must do the same and ask
    // for at least one 计算 question, or this lookup fails.
    if (rows > 0 && prompts.first().startsWith("成功")) {
        // Scores by type, in the rows written.
        QCOMPARE(CurrentDb().LookupFirstValue("SELECT \"题目分值\" FROM \"试卷\" WHERE "
                                              "\"试卷名称\" = ? AND \"题目类型\" = ?",
                                              {name, kCalculation}),
                 QString("6"));
    }
}

void TestFrmExam::targetMean_data() {
    QTest::addColumn<bool>("planned");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("rows");
    // Both questions are worth 5, so two hard ones give 2 × 5 × 0.1 = 1.0. A mixed pair would give
    // 5.0 and two easy ones 9.0, so this text also proves which questions were drawn.
    const QString aimed = "成功生成试卷 期中\n期中 预计平均分 1.0(2 题按实测难度,其余按难易度估计)";
    // The blanks around the 1 check that the target is trimmed before it is read as a number.
    QTest::newRow("aimed") << false << " 1 " << aimed << 2;
    QTest::newRow("aimed with a plan") << true << "1" << aimed << 2;
    QTest::newRow("not a number")
        << false << "七十"
        << "目标平均分“七十”无效:请写一个不小于 0 的数,例如 75;不设请留空。" << 0;
    QTest::newRow("below 0") << false << "-1"
                             << "目标平均分“-1”无效:请写一个不小于 0 的数,例如 75;不设请留空。"
                             << 0;
}

// Two of the five 选择题 of 数学 measured easy (P 0.9), three hard (P 0.1): aiming at 1.0
// draws two hard ones (a single draw does so three times in ten, the repeated draws miss it
// about once in 50 million runs), and the message tells the expected mean.
void TestFrmExam::targetMean() {
    QFETCH(bool, planned);
    QFETCH(QString, target);
    QFETCH(QString, prompt);
    QFETCH(int, rows);
    ExamFixture f;
    clsCurrentDb& db = CurrentDb();
    // The 选择题 table also holds the five of 语文, so the course filter is needed. The order by ID
    // fixes which two become the easy ones.
    const QVector<QVariant> ids =
        db.OpenRecordset(
              QString("SELECT \"ID\" FROM \"%1\" WHERE \"课程\" = ? ORDER BY \"ID\"").arg(kChoice),
              {"数学"})
            .takeValues();
    // The expected mean and the odds given above hold only for exactly five questions.
    QCOMPARE(ids.size(), 5);
    for (int i = 0; i < ids.size(); ++i)
        db.insertRow("题目统计", {"题型", "题目", "考试", "人数", "难度", "区分度", "反向"},
                     {kChoice, ids[i], 1, 40, i < 2 ? 0.9 : 0.1, 0.3, 0});
    f.child<QCheckBox>("chkPlan")->setChecked(planned);
    f.fill("期中", "2,0,0,0,0", "5,0,0,0,0", "数学");
    f.child<QLineEdit>("txtTargetMean")->setText(target);
    QApplication::setActiveWindow(f.w);
    f.child<QPushButton>("Command1")->click();
    QCOMPARE(f.env.messages().prompts(), QStringList{prompt});
    QCOMPARE(paperRows(db, "期中"), rows);
    if (rows == 0)
        QCOMPARE(QApplication::focusWidget(), f.child<QWidget>("txtTargetMean"));
}

// The boxes keep their contents after the first click, so the second asks for the same paper. The
// count of 2 shows that the refusal added nothing to it.
void TestFrmExam::generateTwiceRefused() {
    ExamFixture f;
    f.fill("期中", "2,0,0,0,0", "2,0,0,0,0", "数学");
    f.child<QPushButton>("Command1")->click();
    f.child<QPushButton>("Command1")->click();
    QCOMPARE(f.env.messages().prompts(),
             (QStringList{"成功生成试卷 期中", "库中,已经含有该名称试卷,请使用其他试卷名称!"}));
    QCOMPARE(paperRows(CurrentDb(), "期中"), 2);
}

// A paper composed with or without a plan scores its 多选题 as the 试卷版式 dialog chose.
void TestFrmExam::composedPaperRecordsTheChosenRule_data() {
    QTest::addColumn<bool>("planned");
    QTest::newRow("plain") << false;
    QTest::newRow("planned") << true;
}

void TestFrmExam::composedPaperRecordsTheChosenRule() {
    QFETCH(bool, planned);
    ExamFixture f;
    PaperLayout layout;
    layout.multiChoiceScoring = {MultiChoiceScoring::Kind::FixedPartial, 2};
    layout.head.barcode = true;
    // The layout must be stored before the click, because the paper takes its scoring rule and
    // head from it while being composed.
    QVERIFY(writePaperLayout(layout));
    f.child<QCheckBox>("chkPlan")->setChecked(planned);
    // The sixth entry asks for two 多选题 at 5 points, the type the scoring rule concerns.
    f.fill("期中", "1,0,0,0,0,2,0", "2,0,0,0,0,5,0", "数学");
    f.child<QPushButton>("Command1")->click();
    QCOMPARE(f.env.messages().prompts(), QStringList{"成功生成试卷 期中"});
    const auto info = readPaperInfo(CurrentDb(), "期中");
    QVERIFY(info);
    QCOMPARE(info->multiChoiceScoring, layout.multiChoiceScoring);
    QCOMPARE(info->headParts, layout.head.stored()); // and the head it prints
}

// Opening a paper from the main list shows its counts, the score of its last row of each
// type and the course of its last row.
void TestFrmExam::reopen_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("scores");
    QTest::addColumn<QString>("course");
    // One row each of 选择, 设计 and 判断 gives the three counts of 1. A type without rows shows the
    // count 0 but an empty score, not 0.
    QTest::newRow("made by hand") << "手工"
                                  << "1,0,1,0,0,0,1"
                                  << "5,,5,,,,5"
                                  << "";
    QTest::newRow("random, name in other case") << "MIDTERM"
                                                << "1,0,0,0,0,0,0"
                                                << "2,,,,,,"
                                                << "数学";
}

void TestFrmExam::reopen() {
    QFETCH(QString, paper);
    QFETCH(QString, counts);
    QFETCH(QString, scores);
    QFETCH(QString, course);
    // Level "3" is used on purpose: an ordinary user may look at a paper although generating and
    // deleting are refused.
    ExamFixture f("3", paper);
    QStringList shownCounts, shownScores;
    for (int i = 0; i < kCountBoxes.size(); ++i) {
        shownCounts << f.box(kCountBoxes[i])->Text();
        shownScores << f.box(kScoreBoxes[i])->Text();
    }
    QCOMPARE(shownCounts.join(','), counts);
    QCOMPARE(shownScores.join(','), scores);
    QCOMPARE(f.course()->currentText(), course);
    // The name box keeps the name as it was passed in, so MIDTERM stays in capitals although the
    // bank holds Midterm.
    QCOMPARE(f.box("usrExamName")->Text(), paper);
}

void TestFrmExam::deletePaper_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft"); // rows of 手工
    QTest::addColumn<bool>("closed");
    QTest::newRow("yes") << "2"
                         << "手工" << int(AnswerYes) << 0 << true;
    QTest::newRow("no") << "2"
                        << "手工" << int(AnswerNo) << 3 << false;
    // Deleting a name that has no rows still asks, signals and closes the window, and leaves the
    // rows of 手工 alone.
    QTest::newRow("unknown name") << "1"
                                  << "无此卷" << int(AnswerYes) << 3 << true;
    // The queued Yes must have no effect: the rights prompt appears in place of the question.
    QTest::newRow("ordinary user") << "3"
                                   << "手工" << int(AnswerYes) << 3 << false;
}

void TestFrmExam::deletePaper() {
    QFETCH(QString, level);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    QFETCH(bool, closed);
    ExamFixture f(level);
    QSignalSpy changed(f.w.data(), &frmExam::papersChanged);
    f.box("usrExamName")->setText(name);
    // The prompt is answered while click() is still running, so the answer has to be waiting
    // beforehand.
    f.env.messages().queueAnswer(answer);
    f.child<QPushButton>("cmdDel")->click();
    const QString ask = "您确认要删除试卷 " + name + "对应的全部信息?";
    QCOMPARE(f.env.messages().prompts(), QStringList{level == "3" ? kRights : ask});
    QCOMPARE(paperRows(CurrentDb(), "手工"), rowsLeft);
    // The signal and the closing of the window go together: both happen, or neither does.
    QCOMPARE(changed.size(), closed ? 1 : 0);
    QCOMPARE(f.w->isVisible(), !closed);
}

// Tab and Enter move along each type's row (count, then score) before the next row. Enter
// moves on from the text boxes only: on the course box it opens nothing and on a button it
// clicks.
void TestFrmExam::keysMoveRowByRow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("order"); // objectNames, starting at the name box
    // Count and score of a type alternate, followed by the course box, which gives the row-by-row
    // order both keys must follow.
    QStringList boxes{"usrExamName"};
    for (int i = 0; i < kCountBoxes.size(); ++i)
        boxes << kCountBoxes[i] << kScoreBoxes[i];
    boxes << "comSection";
    // Tab goes on through the three buttons and comes round to the name box, which proves that the
    // chain is closed.
    QTest::newRow("Tab") << int(Qt::Key_Tab)
                         << boxes + QStringList{"Command1", "cmdDel", "Command3", "usrExamName"};
    // The walk ends at the course box, since Enter does not move on from there.
    QTest::newRow("Enter") << int(Qt::Key_Return) << boxes;
}

void TestFrmExam::keysMoveRowByRow() {
    QFETCH(int, key);
    QFETCH(QStringList, order);
    ExamFixture f;
    QApplication::setActiveWindow(f.w);
    f.box("usrExamName")->setFocus(Qt::OtherFocusReason);
    // The window's control holding the focus (a text box's inner editor stands for its box).
    const auto focused = [&f]() -> QString {
        QWidget* w = QApplication::focusWidget();
        // Climbs from the focused widget to the direct child of the window. If the focus has left
        // the window the climb ends at null, and the empty name makes the comparison fail.
        while (w && w->parentWidget() != f.w)
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    };
    QStringList visited{focused()};
    // One key press per expected stop, so a key that fails to move the focus repeats a name and
    // fails the comparison instead of looping for ever.
    while (visited.size() < order.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCoreApplication::processEvents(); // Enter moves on once the key is handled
        visited << focused();
    }
    QCOMPARE(visited, order);
    // No prompt may have appeared, so walking through the boxes did not set off a generate or a
    // delete.
    QVERIFY(f.env.messages().prompts().isEmpty());
}

// Another copy composing on the bank: the paper waits for its turn behind the dialog, the
// windows painting meanwhile, and Cancel ends the wait with nothing written.
void TestFrmExam::generateWaitsForAnotherCopy() {
    ExamFixture f;
    const auto other = startStoppedComposer(CurrentDb().path());
    // Kept now because processId() returns 0 once the process has ended, and the label is compared
    // after that.
    const qint64 otherPid = other->processId();
    // Without a runner set here the wait would not go through the dialog this test looks for.
    setWriteWaitRunner(activeWindowSlowRunner());
    QApplication::setActiveWindow(f.w);
    QString label;
    QTimer look;
    // The click on Command1 does not return while the dialog is open, so a timer running inside
    // the dialog's event loop has to find it. Once the label is filled, later ticks do nothing and
    // Cancel is clicked a single time.
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QStringLiteral("dlgSlowWork") || !label.isEmpty())
            return;
        // The text is taken before Cancel is clicked, as the dialog may be gone afterwards.
        label = dialog->findChild<QLabel*>(QStringLiteral("lblSlowWork"))->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                          Qt::LeftButton);
    });
    look.start(20);
    f.fill("期中", "2,0,0,0,0", "2,0,0,0,0", "数学");
    f.child<QPushButton>("Command1")->click();
    look.stop();
    // The runner is reset and the other process ended before the first comparison, since a failing
    // QCOMPARE returns at once and would skip this.
    setWriteWaitRunner({});
    other->kill();
    other->waitForFinished();
    QCOMPARE(label,
             QStringLiteral("正在等待另一个卷子程序（进程 %1，正在组卷）写完题库…").arg(otherPid));
    const QStringList prompts = f.env.messages().prompts();
    // Exactly one prompt may appear, and it must tell of the cancelling; the rest of its wording
    // is left open.
    QVERIFY2(prompts.size() == 1 && prompts.first().contains("已取消"),
             qPrintable(prompts.join('|')));
    QCOMPARE(paperRows(CurrentDb(), "期中"), 0);
    // The window must be usable again after a cancelled wait.
    QVERIFY(f.w->isEnabled());
}

QTEST_MAIN(TestFrmExam)
#include "tst_frmexam.moc"
