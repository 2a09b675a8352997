#pragma once
#include <QWidget>
#include <memory>
#include <optional>

#include "exam/answerkey.h"
#include "exam/examstore.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTableWidgetItem;

namespace juanzi {

// "成绩录入": the students × questions of an exam, typed from the keyboard. A cell takes
// the points, or for an objective question the letters marked, scored by the key; Tab
// and Enter move on; a score the question cannot have is refused in place; 缺考 per
// student. Every accepted cell is stored at once: there is no Save button to forget.
class frmScores : public QWidget {
    Q_OBJECT
public:
    explicit frmScores(QWidget* parent = nullptr);
    ~frmScores() override;

private:
    void loadExam();
    void cellChanged(QTableWidgetItem* item);
    void showTotal(int row);
    void refuse(QTableWidgetItem* item, const QString& why);

    QComboBox* cboExam_;
    QLabel* lblStatus_;
    QTableWidget* grdScores_;
    std::optional<Exam> exam_;
    std::optional<AnswerKey> key_;
    QVector<ExamStudent> students_;
    bool filling_ = false;
    bool readOnly_ = false;
};

} // namespace juanzi
