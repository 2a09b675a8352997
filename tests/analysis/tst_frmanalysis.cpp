/*
 * Drives the analysis window through its widgets, found by object name, and compares what they
 * show with the figures known for the small exam. Each test creates the database, sets the user
 * level and adds the exam before it opens the window. What the window stores is read back from the
 * database or from a second window, and the report from the files it leaves on disk. The last test
 * goes the other way: it records measured figures and then looks for them in the question editor.
 */
#include "analysis/examdata.h"
#include "analysis/measured.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "exchange/sheetfile.h"
#include "gui/bank/recordeditors.h"
#include "gui/common/filechooser.h"
#include "gui/exam/frmanalysis.h"
#include "statfixture.h"
#include "support/testenv.h"

#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// The 试卷分析 window: figures per class, live charts, the evaluation stored as typed, the
// report written where the user chose.
class TestFrmAnalysis : public QObject {
    Q_OBJECT
private slots:
    void showsTheExamAndItsClasses();
    void storesTheEvaluationAsTyped();
    void writesTheReport();
    void editorShowsMeasuredDifficulty();
};

namespace {

QString storedEvaluation() {
    // There is no WHERE clause: this relies on the test database holding a single exam.
    return CurrentDb().LookupFirstValue(QStringLiteral("SELECT \"评价\" FROM \"考试\""));
}

} // namespace

void TestFrmAnalysis::showsTheExamAndItsClasses() {
    TestEnvironment env;
    env.createDatabase();
    CurrentUserLevel = QStringLiteral("2");
    addSmallExam(CurrentDb());
    frmAnalysis window;
    window.show();
    auto* classes = window.findChild<QComboBox*>("cboClass");
    QCOMPARE(classes->count(), 3); // 全部班级, 一班, 二班
    auto* items = window.findChild<QTableWidget*>("grdItems");
    QCOMPARE(items->rowCount(), 4);
    // Column 4 holds the difficulty P and column 8 the remarks.
    QCOMPARE(items->item(0, 4)->text(), QStringLiteral("0.200"));
    QCOMPARE(items->item(0, 8)->text(), QStringLiteral("偏难；干扰项BD无人选"));
    QVERIFY(window.findChild<QChartView*>("chtBands")->chart());
    QCOMPARE(window.findChild<QLabel*>("lblSummary")->text(),
             QStringLiteral("实考 5 人，缺考 1 人，平均分 2.00，及格率 40.0%"));
    // Only the selection changes; the label and the table must follow by themselves. In 一班 S01 is
    // right on question 1 and S02 is not, hence 0.500, and S01 alone passes, hence 50 %.
    classes->setCurrentIndex(classes->findText(QStringLiteral("一班")));
    QCOMPARE(window.findChild<QLabel*>("lblSummary")->text(),
             QStringLiteral("实考 2 人，缺考 1 人，平均分 2.00，及格率 50.0%"));
    QCOMPARE(items->item(0, 4)->text(), QStringLiteral("0.500"));
    // With the variable set to a folder, the run also saves a picture of the window there; unset,
    // nothing is written.
    if (qEnvironmentVariableIsSet("JUANZI_SHOTS"))
        window.grab().save(qEnvironmentVariable("JUANZI_SHOTS") + "/frmAnalysis.png");
}

void TestFrmAnalysis::storesTheEvaluationAsTyped() {
    // Declared ahead of the windows and so destroyed after them, which matters because a closing
    // window still writes to the database.
    TestEnvironment env;
    env.createDatabase();
    CurrentUserLevel = QStringLiteral("2");
    addSmallExam(CurrentDb());
    {
        frmAnalysis window;
        auto* text = window.findChild<QPlainTextEdit*>("txtEvaluation");
        QVERIFY(!text->isReadOnly());
        text->setPlainText(QStringLiteral("第1题偏难。"));
        // Storing waits for a pause in typing, so the check is repeated while the event loop runs.
        QTRY_COMPARE(storedEvaluation(), QStringLiteral("第1题偏难。"));
        text->setPlainText(QStringLiteral("第1题偏难，第3题讲评。"));
    } // closed before the pause ends: stored all the same
    // A plain comparison without waiting: the text must already be stored once the window is
    // destroyed.
    QCOMPARE(storedEvaluation(), QStringLiteral("第1题偏难，第3题讲评。"));
    frmAnalysis again;
    QCOMPARE(again.findChild<QPlainTextEdit*>("txtEvaluation")->toPlainText(),
             QStringLiteral("第1题偏难，第3题讲评。"));
}

void TestFrmAnalysis::writesTheReport() {
    TestEnvironment env;
    env.createDatabase();
    CurrentUserLevel = QStringLiteral("2");
    addSmallExam(CurrentDb());
    // No extension is given: the window adds .docx for the report and puts the statistics in a
    // second file named after the same choice.
    const QString chosen = env.folder() + "分析";
    setNewFileChooser([&](QWidget*) { return chosen; });
    // Takes the chooser away even when a check fails and leaves the test early. The lambda refers
    // to a local variable, so it must not remain installed after this function.
    const auto restore = qScopeGuard([] { setNewFileChooser(nullptr); });
    frmAnalysis window;
    QTest::mouseClick(window.findChild<QPushButton*>("cmdReport"), Qt::LeftButton);
    QVERIFY(QFile::exists(chosen + ".docx"));
    const Result<Sheet> totals = readSheetFile(env.folder() + "分析（统计）.xlsx");
    QVERIFY(totals.ok());
    QCOMPARE(totals->name, QStringLiteral("总体"));
    QCOMPARE(env.messages().boxes.size(), 1);
}

void TestFrmAnalysis::editorShowsMeasuredDifficulty() {
    TestEnvironment env;
    env.createDatabase();
    CurrentUserLevel = QStringLiteral("2");
    addSmallExam(CurrentDb());
    const Result<ExamData> data = loadExamData(CurrentDb(), QStringLiteral("期中考试"));
    QVERIFY(data.ok());
    // The figures of the whole exam are recorded, not those of one class, which is why the label
    // below speaks of five students.
    QVERIFY(recordMeasured(CurrentDb(), *data, examStats(data->input).whole).ok());
    // Created without a parent, so the pointer owns the editor and deletes it before the
    // environment goes.
    std::unique_ptr<QWidget> editor(createRecordEditor(QStringLiteral("frm选择题"), nullptr));
    QCOMPARE(editor->findChild<QLabel*>("lblUse")->text(),
             QStringLiteral("已用于 1 份试卷；实测难度 0.20，区分度 1.00（5 人）"));
}

QTEST_MAIN(TestFrmAnalysis)
#include "tst_frmanalysis.moc"
