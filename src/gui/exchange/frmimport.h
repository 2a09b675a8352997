#pragma once
#include "exchange/importpreview.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace juanzi {

class ImportPreviewModel;

// "导入试题": reads a question file, shows every question it holds with what is wrong with
// it, and on "导入" writes the importable ones in one transaction. Changing the file or an
// option drops the preview, so what is imported is always what was shown.
class frmImport : public QWidget {
    Q_OBJECT
public:
    explicit frmImport(QWidget* parent = nullptr);

    const ImportPreview& preview() const { return preview_; }

private:
    void browse();
    void showPreview();
    void importQuestions();
    void clearPreview();
    // The course list: none, then every course of the bank; the text shown is kept.
    void fillCourses();
    ImportOptions options() const;

    QLineEdit* txtFile_;
    QLineEdit* txtSheet_;
    QComboBox* cboCourse_;
    QComboBox* cboDifficulty_;
    QRadioButton* optSkipDuplicates_;
    QPushButton* cmdImport_;
    QLabel* lblSummary_;
    QLabel* lblNotes_;
    QTableView* grdPreview_;
    ImportPreviewModel* model_;
    ImportPreview preview_;
};

} // namespace juanzi
