#include "core/globals.h"
#include "examfixture.h"
#include "gui/common/filechooser.h"
#include "gui/exam/frmexams.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
};

namespace {

struct ExamsWindow : ExamBank {
    std::unique_ptr<frmExams> w;

    explicit ExamsWindow(const char* level = "2") {
        CurrentUserLevel = QString::fromLatin1(level);
        w = std::make_unique<frmExams>();
        w->show();
    }
    ~ExamsWindow() { setNewFileChooser(nullptr); }
    template <typename T> T* child(const char* name) const { return childOf<T>(w.get(), name); }
    void create(const QString& name, const QString& paper) {
        child<QLineEdit>("txtName")->setText(name);
        child<QComboBox>("cboPaper")->setCurrentText(paper);
        child<QPushButton>("cmdNew")->click();
    }
    QTreeWidget* exams() const { return child<QTreeWidget>("lvwExams"); }
    QTableWidget* students() const { return child<QTableWidget>("grdStudents"); }
};

} // namespace

void TestFrmExams::createdFromTheWindow() {
    ExamsWindow f;
    QCOMPARE(f.exams()->topLevelItemCount(), 0);
    QCOMPARE(f.child<QLabel>("lblStudents")->text(), QString("还没有考试:请在上方新建"));
    QVERIFY(!f.child<QPushButton>("cmdImportRoster")->isEnabled());
    f.create("期中考试", "期中B卷");
    QVERIFY(f.env.messages().boxes.isEmpty());
    QCOMPARE(f.exams()->topLevelItemCount(), 1);
    const QTreeWidgetItem* item = f.exams()->currentItem();
    QCOMPARE(item->text(0), QString("期中考试"));
    QCOMPARE(item->text(2), QString("期中A卷、期中B卷"));
    QCOMPARE(item->text(3), QString("27"));
    QCOMPARE(f.child<QLineEdit>("txtName")->text(), QString());
    const std::optional<Exam> exam = findExam(f.db, "期中考试");
    QVERIFY(exam);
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
    f.exam();
    f.create(name, "单元测验");
    QCOMPARE(f.env.messages().prompts(), QStringList{box});
    QCOMPARE(f.db.CountRecords("考试"), 1);
}

void TestFrmExams::rosterAndAbsence() {
    ExamsWindow f;
    const Exam exam = f.exam();
    f.w = std::make_unique<frmExams>();
    f.w->show();
    const QString roster = f.env.folder() + "名单.csv";
    QFile file(roster);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "考号,姓名,班级\n20260002,李四,高一(2)班\n20260001,张三,高一(1)班\n,无名,高一(1)班\n");
    file.close();
    setNewFileChooser([&](QWidget*) { return roster; });
    f.child<QPushButton>("cmdImportRoster")->click();
    QCOMPARE(f.env.messages().prompts(),
             QStringList{"已导入 2 名学生。\n以下 1 行未导入:\n第4行:缺少考号"});
    QTableWidget* grid = f.students();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(0, 0)->text(), QString("20260001"));
    QCOMPARE(grid->item(0, 1)->text(), QString("张三"));
    QCOMPARE(f.exams()->currentItem()->text(4), QString("2"));
    grid->item(1, 4)->setCheckState(Qt::Checked);
    QVERIFY(examStudent(f.db, exam.id, "20260002")->absent);
    QCOMPARE(f.child<QLabel>("lblStudents")->text(), QString("共 2 人,缺考 1 人"));
    saveShot(f.w.get(), "frmexams.png");
    // At level 3 the box goes back to what the bank holds.
    CurrentUserLevel = "3";
    f.env.messages().clear();
    grid->item(1, 4)->setCheckState(Qt::Unchecked);
    QCOMPARE(grid->item(1, 4)->checkState(), Qt::Checked);
    QVERIFY(examStudent(f.db, exam.id, "20260002")->absent);
    QCOMPARE(f.env.messages().prompts(), QStringList{"权限不足,无法完成此动作!"});
}

QTEST_MAIN(TestFrmExams)
#include "tst_frmexams.moc"
