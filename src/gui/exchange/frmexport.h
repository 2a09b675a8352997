#pragma once
#include "exchange/questionexport.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace juanzi {

// "导出试题": the questions of a course, a type or a paper (the choices combine) written as
// .xlsx or .csv in the import layout, GIFT, Aiken or Moodle XML.
class frmExport : public QWidget {
    Q_OBJECT
public:
    explicit frmExport(QWidget* parent = nullptr);

private:
    ExportSelection selection() const;
    ExportFormat format() const;
    // Counts the questions chosen and shows "将导出N题".
    void updateCount();
    void exportQuestions();
    // The file name offered: what is chosen, then the format's suffix.
    QString offeredName() const;

    QComboBox* cboFormat_;
    QComboBox* cboCourse_;
    QComboBox* cboType_;
    QComboBox* cboPaper_;
    QLabel* lblCount_;
    QPushButton* cmdExport_;
};

} // namespace juanzi
