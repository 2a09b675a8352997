/*
 * Drives the exams window as a user would, setting its fields and clicking its buttons, then
 * compares the widgets with the bank underneath. Message boxes are collected by the test
 * environment and file dialogs are replaced by functions that return a path, so no test waits for
 * a person. The last test follows an answer sheet the whole way: drawn as an image, read, summed
 * up, reviewed by key press and totalled in the student grid. The user's level is global state,
 * set before each window opens.
 */
#include "core/globals.h"
#include "examfixture.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"
#include "gui/exam/frmexams.h"
#include "gui/exam/frmmarkreview.h"
#include "sheetfixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

class TestFrmExams : public QObject {
    Q_OBJECT
private slots:
    void createdFromTheWindow();
    void refusalsShown_data();
    void refusalsShown();
    void rosterAndAbsence();
    void sheetsPrinted_data();
    void sheetsPrinted();
    void sheetsReadReviewedAndTotalled();
};

namespace {

// An ExamBank with a window on top. The bank is the base class, so it is ready before the window
// is built and is destroyed only after the window has gone.
struct ExamsWindow : ExamBank {
    std::unique_ptr<frmExams> w;

    explicit ExamsWindow(const char* level = "2") {
        CurrentUserLevel = QString::fromLatin1(level);
        w = std::make_unique<frmExams>();
        w->show();
    }
    // The choosers installed by the tests capture local variables by reference, so none may stay
    // installed for the next test.
    ~ExamsWindow() { setNewFileChooser(nullptr); }
    template <typename T> T* child(const char* name) const { return childOf<T>(w.get(), name); }
    void create(const QString& name, const QString& paper) {
        child<QLineEdit>("txtName")->setText(name);
        child<QComboBox>("cboPaper")->setCurrentText(paper);
        child<QPushButton>("cmdNew")->click();
    }
    QTreeWidget* exams() const { return child<QTreeWidget>("lvwExams"); }
    QTableWidget* students() const { return child<QTableWidget>("grdStudents"); }
    // The window again, showing what the bank holds now.
    void reopen() {
        // Widget pointers taken from the old window are invalid after this, so tests fetch them
        // again through child().
        w = std::make_unique<frmExams>();
        w->show();
    }
};

} // namespace

void TestFrmExams::createdFromTheWindow() {
    ExamsWindow f;
    QCOMPARE(f.exams()->topLevelItemCount(), 0);
    QCOMPARE(f.child<QLabel>("lblStudents")->text(), QString("还没有考试:请在上方新建"));
    // Without an exam there is nothing to import a roster into, so the button stays disabled.
    QVERIFY(!f.child<QPushButton>("cmdImportRoster")->isEnabled());
    f.create("期中考试", "期中B卷");
    QVERIFY(f.env.messages().boxes.isEmpty());
    QCOMPARE(f.exams()->topLevelItemCount(), 1);
    const QTreeWidgetItem* item = f.exams()->currentItem();
    QCOMPARE(item->text(0), QString("期中考试"));
    // The list shows the papers of both versions although only B was chosen; the record keeps the
    // chosen name, as checked below.
    QCOMPARE(item->text(2), QString("期中A卷、期中B卷"));
    QCOMPARE(item->text(3), QString("27"));
    // The name field is emptied after a successful creation, ready for the next exam.
    QCOMPARE(f.child<QLineEdit>("txtName")->text(), QString());
    const std::optional<Exam> exam = findExam(f.db, "期中考试");
    QVERIFY(exam);
    // The test leaves the date in the window alone, and the exam then gets today's date.
    QCOMPARE(exam->date, QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(exam->paper, QString("期中B卷"));
    f.create("单元一", "单元测验");
    QCOMPARE(f.exams()->topLevelItemCount(), 2);
    QCOMPARE(f.exams()->currentItem()->text(0), QString("单元一")); // the new one chosen
}

void TestFrmExams::refusalsShown_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::newRow("name in use") << "2"
                                 << "期中考试"
                                 << "考试“期中考试”已存在,请换一个名称";
    QTest::newRow("no name") << "2"
                             << ""
                             << "必填项,不允许为空!";
    QTest::newRow("level 3") << "3"
                             << "期末"
                             << "权限不足,无法完成此动作!";
}

void TestFrmExams::refusalsShown() {
    QFETCH(QString, level);
    QFETCH(QString, name);
    QFETCH(QString, box);
    ExamsWindow f(qPrintable(level));
    // Stored after the window was opened, and the window is not reopened.
    f.exam();
    f.create(name, "单元测验");
    // Comparing the whole list also shows that a refusal gives exactly one message.
    QCOMPARE(f.env.messages().prompts(), QStringList{box});
    QCOMPARE(f.db.CountRecords("考试"), 1);
}

void TestFrmExams::rosterAndAbsence() {
    ExamsWindow f;
    const Exam exam = f.exam();
    // The window from the constructor is older than the exam, so a new one is opened to list and
    // select it.
    f.w = std::make_unique<frmExams>();
    f.w->show();
    const QString roster = f.env.folder() + "名单.csv";
    QFile file(roster);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "考号,姓名,班级\n20260002,李四,高一(2)班\n20260001,张三,高一(1)班\n,无名,高一(1)班\n");
    file.close();
    // Stands in for the file dialog and hands the window the path at once.
    setNewFileChooser([&](QWidget*) { return roster; });
    f.child<QPushButton>("cmdImportRoster")->click();
    QCOMPARE(f.env.messages().prompts(),
             QStringList{"已导入 2 名学生。\n以下 1 行未导入:\n第4行:缺少考号"});
    QTableWidget* grid = f.students();
    QCOMPARE(grid->rowCount(), 2);
    // The file has 20260002 first; the grid is ordered by number.
    QCOMPARE(grid->item(0, 0)->text(), QString("20260001"));
    QCOMPARE(grid->item(0, 1)->text(), QString("张三"));
    QCOMPARE(f.exams()->currentItem()->text(4), QString("2"));
    // Column 4 of the grid is the tick box for absence. Ticking it writes to the bank at once,
    // with no button to save.
    grid->item(1, 4)->setCheckState(Qt::Checked);
    QVERIFY(examStudent(f.db, exam.id, "20260002")->absent);
    QCOMPARE(f.child<QLabel>("lblStudents")->text(), QString("共 2 人,缺考 1 人"));
    saveShot(f.w.get(), "frmexams.png");
    // At level 3 the box goes back to what the bank holds.
    CurrentUserLevel = "3";
    // Removes the import message, so that the list compared below holds only the refusal.
    f.env.messages().clear();
    grid->item(1, 4)->setCheckState(Qt::Unchecked);
    QCOMPARE(grid->item(1, 4)->checkState(), Qt::Checked);
    QVERIFY(examStudent(f.db, exam.id, "20260002")->absent);
    QCOMPARE(f.env.messages().prompts(), QStringList{"权限不足,无法完成此动作!"});
}

void TestFrmExams::sheetsPrinted_data() {
    QTest::addColumn<bool>("roster");
    // Also decides the setup: 0 imports two students, 3 prints that many blank sheets without a
    // roster, and -1 leaves the roster empty to provoke the refusal.
    QTest::addColumn<int>("blanks");
    QTest::addColumn<bool>("a3");
    QTest::addColumn<bool>("exists"); // a file of that name is there: not replaced
    QTest::addColumn<QString>("box");
    QTest::newRow("roster") << true << 0 << false << false << "2 份答题卡,每份 1 页,共 2 页";
    QTest::newRow("blank A3") << false << 3 << true << false << "3 份答题卡,每份 1 页,共 3 页";
    QTest::newRow("no roster") << true << -1 << false << false
                               << "考试“期中考试”的名单中还没有学生:请先导入名单,"
                                  "或选择空白答题卡";
    QTest::newRow("kept") << true << 0 << false << true << "已存在,是否替换?";
}

void TestFrmExams::sheetsPrinted() {
    QFETCH(bool, roster);
    QFETCH(int, blanks);
    QFETCH(bool, a3);
    QFETCH(bool, exists);
    QFETCH(QString, box);
    ExamsWindow f("3"); // printing writes nothing into the bank
    const Exam exam = f.exam();
    if (blanks == 0)
        QVERIFY(importRoster(f.db, exam.id,
                             {{"20260001", "张三", "一班"}, {"20260002", "李四", "一班"}}));
    f.reopen();
    const QString pdf = f.env.folder() + "答题卡.pdf";
    if (exists) {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The question appears while the click is being handled, so the answer has to be queued
        // beforehand.
        f.env.messages().queueAnswer(AnswerNo);
    }
    setNewFileChooser([&](QWidget*) { return pdf; });
    f.child<QRadioButton>(roster ? "optRosterSheets" : "optBlankSheets")->setChecked(true);
    if (blanks > 0)
        f.child<QSpinBox>("spnBlankSheets")->setValue(blanks);
    f.child<QComboBox>("cboSheetPage")->setCurrentIndex(a3 ? 1 : 0);
    f.child<QPushButton>("cmdPrintSheets")->click();
    // One box in every case, be it the summary, the refusal or the question. Declining to replace
    // the file is therefore not followed by a report of printed sheets.
    QCOMPARE(f.env.messages().boxes.size(), 1);
    QVERIFY2(f.env.messages().prompts().first().contains(box),
             qPrintable(f.env.messages().prompts().first()));
    QFile file(pdf);
    // A refused print must not even create the file.
    if (blanks < 0) {
        QVERIFY(!file.exists());
        return;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    // At most four bytes are read: the signature that starts a PDF, or all three bytes of the old
    // file when it was kept.
    QCOMPARE(file.read(4), exists ? QByteArray("old") : QByteArray("%PDF"));
}

void TestFrmExams::sheetsReadReviewedAndTotalled() {
    ExamsWindow f;
    CurrentUserName = "王老师";
    const Exam exam = f.exam();
    QVERIFY(
        importRoster(f.db, exam.id, {{"20260001", "张三", "一班"}, {"20260002", "李四", "一班"}}));
    f.reopen();
    const Sheets sheets = sheetsOf(f, exam);
    // 张三 answers every objective question of version A right (12 points) and gets 7 for
    // the 计算题; the 填空题's strip is marked past its 5 points: one place to check.
    QMap<int, QString> right;
    QMap<int, QStringList> scores;
    for (const KeyItem& item : sheets.key.items()) {
        // The bank keeps true/false keys as 对 or another word, while the sheet is marked with T or
        // F. Among the subjective questions, one worth 10 gets a single mark at 7; any other gets
        // marks at 4 and 5, which together make 9 and so exceed 5.
        if (item.kind != AnswerKind::Subjective)
            right.insert(item.number, item.kind == AnswerKind::TrueFalse
                                          ? (item.keys.value("A") == "对" ? "T" : "F")
                                          : item.keys.value("A"));
        else
            scores.insert(item.number,
                          item.fullScore == 10 ? QStringList{"7"} : QStringList{"4", "5"});
    }
    const QString sheet = f.env.folder() + "张三.png";
    QVERIFY(sheets
                .image({static_cast<int>(exam.id), "A", {"20260001", "张三", "一班"}},
                       sheets.marked(right, scores))
                .save(sheet));
    const QString blank = f.env.folder() + "空白.png";
    // A page with nothing on it cannot be matched to an exam or student, so it has to end up among
    // the refused ones.
    QImage white(800, 1100, QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(white.save(blank));
    // Several chosen files are passed as one string, with a line break between the paths.
    setNewFileChooser([&](QWidget*) { return sheet + "\n" + blank; });
    f.child<QPushButton>("cmdReadSheets")->click();
    // The outcome of a reading is shown in the summary window, not in a message box.
    QVERIFY(f.env.messages().boxes.isEmpty());

    auto* summary = f.w->findChild<QWidget*>("frmSheetIntake");
    QVERIFY(summary);
    QCOMPARE(childOf<QLabel>(summary, "lblIntake")->text(),
             QString("共 2 页:已读 1 页(1 名学生),拒收 1 页。\n"
                     "待复核 1 处:请在“阅卷复核”中逐一确认。"));
    auto* refused = childOf<QTableWidget>(summary, "grdRefused");
    QCOMPARE(refused->rowCount(), 1);
    QCOMPARE(refused->item(0, 0)->text(), QString("空白.png"));
    QCOMPARE(refused->item(0, 1)->text(), QString("1"));
    // Only the presence of a reason is checked, so its wording is free to change.
    QVERIFY(!refused->item(0, 2)->text().isEmpty());
    saveShot(summary, "sheetintake.png");
    QTableWidget* grid = f.students();
    // 12 for the objective questions plus 7. The doubtful strip adds nothing until it is settled.
    QCOMPARE(grid->item(0, 5)->text(), QString("19"));
    // 李四 has no sheet yet: the total is blank, not 0.
    QCOMPARE(grid->item(1, 5)->text(), QString());
    saveShot(f.w.get(), "frmexams-sheets.png");

    // The place to check settled in 阅卷复核 with 5 points: the total follows.
    childOf<QPushButton>(summary, "cmdOpenReview")->click();
    auto* review = f.w->findChild<frmMarkReview*>();
    QVERIFY(review);
    auto* marks = childOf<QTableWidget>(review, "grdMarks");
    QCOMPARE(marks->rowCount(), 1);
    // The keys go to the grid itself, so a reviewer can settle marks without first clicking into
    // an input field.
    QTest::keyClick(marks, Qt::Key_5);
    QTest::keyClick(marks, Qt::Key_Return);
    QCOMPARE(marks->rowCount(), 0);
    // 19 plus the 5 just settled. The window is not reopened, so it has to refresh the total by
    // itself.
    QCOMPARE(grid->item(0, 5)->text(), QString("24"));

    // Read again: nothing stored twice.
    const int pages = f.db.CountRecords("答题卡页");
    // The chooser still returns the same two images.
    f.child<QPushButton>("cmdReadSheets")->click();
    summary = nullptr;
    // The summary of the first reading may still be a child of the window, so the visible one is
    // looked for.
    for (auto* window : f.w->findChildren<QWidget*>("frmSheetIntake"))
        if (window->isVisible())
            summary = window;
    QVERIFY(summary);
    QVERIFY(childOf<QLabel>(summary, "lblIntake")->text().contains("1 页以前读过,未重复保存"));
    QCOMPARE(f.db.CountRecords("答题卡页"), pages);
    // Still 24: reading the sheet again must not undo the 5 points settled by hand.
    QCOMPARE(grid->item(0, 5)->text(), QString("24"));
}

QTEST_MAIN(TestFrmExams)
#include "tst_frmexams.moc"
