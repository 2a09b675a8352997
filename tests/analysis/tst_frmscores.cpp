/*
 * Types into the score grid as a user would and compares the cells with what the database then
 * holds. Every run starts from a fresh weighted exam whose answers have been deleted, so whatever
 * is found afterwards came from the grid. An accepted entry is rewritten in its normal form,
 * scored and stored at once; a refused one clears the cell and explains itself in the status line.
 * The stored side is always loaded anew through loadExamData.
 */
#include "analysis/examdata.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/exam/frmscores.h"
#include "statfixture.h"
#include "support/testenv.h"

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// The 成绩录入 grid: typed from the keyboard, scored by the key, refusals in place, stored
// as typed.
class TestFrmScores : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each data row as well, so a row never sees the
    // entry typed by the one before.
    void init();
    void cleanup();
    void typedCellsAreStored_data();
    void typedCellsAreStored();
    void enterMovesOnAndStores();
    void absenceIsStored();

private:
    std::unique_ptr<TestEnvironment> env_;
};

namespace {

constexpr int kFirstQuestion = 4; // columns 考号, 姓名, 班级, 缺考 come first

ExamData stored() {
    Result<ExamData> data = loadExamData(CurrentDb(), QStringLiteral("期中考试"));
    // A function that returns a value cannot use QVERIFY, which returns without one; a failed load
    // therefore ends the program with its message.
    if (!data)
        qFatal("%s", qPrintable(data.message()));
    return *data;
}

int storedRows() {
    return CurrentDb().LookupFirstValue(QStringLiteral("SELECT count(*) FROM \"作答\"")).toInt();
}

} // namespace

void TestFrmScores::init() {
    env_ = std::make_unique<TestEnvironment>();
    env_->createDatabase();
    CurrentUserLevel = QStringLiteral("2");
    CurrentUserName = QStringLiteral("admin");
    addSmallExam(CurrentDb(), true);
    // Removes the answers only. The students, the questions and the absence of S06 remain, so the
    // grid still has its six rows.
    CurrentDb().ExeSql(QStringLiteral("DELETE FROM \"作答\""));
}

void TestFrmScores::cleanup() {
    // The windows are locals of the tests and already gone here, so none outlives its database.
    env_.reset();
}

void TestFrmScores::typedCellsAreStored_data() {
    QTest::addColumn<int>("question"); // 1…4; 4 is a 简答题 of 4 points
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // the cell afterwards
    // -1 cannot be a real score, so it can stand for a refusal. Such a row expects an empty cell,
    // no stored answer and the status text.
    QTest::addColumn<double>("score");   // stored; -1: nothing stored
    QTest::addColumn<QString>("status"); // the status line, when refused
    QTest::newRow("letter, right") << 1 << "a"
                                   << "A" << 1.0 << "";
    QTest::newRow("letter, wrong") << 2 << "d"
                                   << "D" << 0.0 << "";
    QTest::newRow("true or false") << 3 << "√"
                                   << "对" << 1.0 << "";
    QTest::newRow("half points") << 4 << "2.5"
                                 << "2.5" << 2.5 << "";
    // Question 4 accepts 0 to 4 in steps of 0.5: 2.5 passes above, while 4.5 is on a step but over
    // the full mark.
    QTest::newRow("above full")
        << 4 << "4.5"
        << "" << -1.0 << "第4题（满分 4 分）：4.5 不是 0 到 4 之间的分数（以 0.5 分为单位）。";
    // On a choice question a number is read as points and not as an option, so it is refused for
    // its step and not for its form.
    QTest::newRow("not a half")
        << 1 << "0.3"
        << "" << -1.0 << "第1题（满分 1 分）：0.3 不是 0 到 1 之间的分数（以 0.5 分为单位）。";
    QTest::newRow("letters on a subjective") << 4 << "A"
                                             << "" << -1.0 << "第4题（满分 4 分）：“A”不是分数。";
    QTest::newRow("neither") << 2 << "?"
                             << "" << -1.0 << "第2题（满分 1 分）：“?”既不是分数也不是选项。";
}

void TestFrmScores::typedCellsAreStored() {
    QFETCH(int, question);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, score);
    QFETCH(QString, status);
    frmScores window;
    auto* grid = window.findChild<QTableWidget*>("grdScores");
    QCOMPARE(grid->rowCount(), 6);
    QTableWidgetItem* cell = grid->item(0, kFirstQuestion + question - 1);
    // The grid reacts to the change within this call, so the cell can be checked on the next line.
    cell->setText(typed);
    QCOMPARE(cell->text(), shown);
    if (score < 0) {
        QCOMPARE(storedRows(), 0);
        QCOMPARE(window.findChild<QLabel*>("lblStatus")->text(), status);
        return;
    }
    QCOMPARE(stored().input.score(0, size_t(question - 1)), score);
    // The total follows the four question columns. The other cells of the row are empty, so it
    // equals the single score.
    QCOMPARE(grid->item(0, kFirstQuestion + 4)->text(), QString::number(score)); // 总分
}

void TestFrmScores::enterMovesOnAndStores() {
    frmScores window;
    window.show();
    // Key presses reach the cell editor only when the window is really shown and can take the
    // focus.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* grid = window.findChild<QTableWidget*>("grdScores");
    grid->setFocus();
    grid->setCurrentCell(1, kFirstQuestion);
    QTest::keyClicks(grid, "B");
    // The first key opens an editor in the cell, which takes the focus from the grid; Return has
    // to go to that editor.
    QTRY_VERIFY(QApplication::focusWidget() != grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(grid->currentColumn(), kFirstQuestion + 1);
    QCOMPARE(grid->item(1, kFirstQuestion)->text(), QStringLiteral("B"));
    // Answers lie student by student, four to each: 1 × 4 + 0 is the second student's first
    // question.
    QCOMPARE(stored().input.responses[4], QStringLiteral("B"));
    QCOMPARE(stored().input.score(1, 0), 0.0);
}

void TestFrmScores::absenceIsStored() {
    frmScores window;
    auto* grid = window.findChild<QTableWidget*>("grdScores");
    QCOMPARE(grid->item(5, 3)->checkState(), Qt::Checked); // S06
    // Ticking the box is enough, without any save button; the next line reads the mark from the
    // database.
    grid->item(0, 3)->setCheckState(Qt::Checked);
    QVERIFY(stored().input.students[0].absent);
    if (qEnvironmentVariableIsSet("JUANZI_SHOTS")) {
        window.show();
        window.grab().save(qEnvironmentVariable("JUANZI_SHOTS") + "/frmScores.png");
    }
}

QTEST_MAIN(TestFrmScores)
#include "tst_frmscores.moc"
