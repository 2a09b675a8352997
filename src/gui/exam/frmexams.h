#pragma once
#include "exam/examstore.h"

#include <QVector>
#include <QWidget>

class QComboBox;
class QRadioButton;
class QSpinBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;

namespace juanzi {

struct SheetIntake;

// "考试管理": the exams of the bank with their rosters. A new exam is made from a paper (or
// every version of its set), a roster read into it from a .xlsx or .csv sheet, and a
// student marked absent (缺考) by the check box of their row; each change is written at
// once, by a user of level 1 or 2. The exam's answer sheets are printed (pre-printed for
// the roster or blank) and read back from scans, each student's 总分 shown beside them.
class frmExams : public QWidget {
    Q_OBJECT
public:
    explicit frmExams(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Reads the exams again and selects the one with that ID (the first when none).
    void loadExams(qint64 selected);
    void loadStudents();
    void showCounts(); // "共 N 人,缺考 M 人"
    const Exam* currentExam() const;
    void createExam();
    void importRoster();
    void absenceClicked(QTableWidgetItem* item);
    void showTotals(); // 总分 of each student from the stored results
    void printSheets();
    void readSheets();
    void showIntake(const Exam& exam, const SheetIntake& intake, int openMarks);
    void openReview(qint64 exam);

    QVector<Exam> exams_;
    QVector<ExamStudent> students_;
    QLineEdit* txtName_;
    QComboBox* cboPaper_;
    QDateEdit* dtpDate_;
    QPushButton* cmdNew_;
    QTreeWidget* lvwExams_;
    QTableWidget* grdStudents_;
    QLabel* lblStudents_;
    QPushButton* cmdImportRoster_;
    QComboBox* cboSheetPage_;
    QRadioButton* optRosterSheets_;
    QRadioButton* optBlankSheets_;
    QSpinBox* spnBlankSheets_;
    QPushButton* cmdPrintSheets_;
    QPushButton* cmdReadSheets_;
};

} // namespace juanzi
