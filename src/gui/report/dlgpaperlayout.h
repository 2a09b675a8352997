#pragma once
#include "report/paperlayout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace juanzi {

// "试卷版式": the layout of the paper and answer documents and where they are kept, shown
// from and remembered in UserDefault.ini. OK remembers the choice; a choice that cannot be
// kept (no folder to save by name, the settings file not writable) is told and the dialog
// stays open.
class dlgPaperLayout : public QDialog {
    Q_OBJECT
public:
    explicit dlgPaperLayout(QWidget* parent = nullptr);

    void accept() override;

private:
    void showLayout(const PaperLayout& layout);
    PaperLayout chosen() const;
    // Empty when the save-by-name choice can be kept, else what to do about it.
    QString folderProblem() const;
    void enableFields();
    void chooseSaveFolder();

    QRadioButton* optClassic_ = nullptr;
    QRadioButton* optStandard_ = nullptr;
    QComboBox* cboPage_ = nullptr;
    QComboBox* cboSeal_ = nullptr;
    QComboBox* cboSides_ = nullptr; // 单面 or 双面
    QLineEdit* txtSchool_ = nullptr;
    QLineEdit* txtTerm_ = nullptr;
    QSpinBox* spnMinutes_ = nullptr;
    QPlainTextEdit* txtNotes_ = nullptr;
    QPushButton* cmdDefaultNotes_ = nullptr;
    QCheckBox* chkSaveByName_ = nullptr;
    QLineEdit* txtFolder_ = nullptr;
    QPushButton* cmdFolder_ = nullptr;
    QWidget* standardFields_ = nullptr;
    QRadioButton* optMultiAll_ = nullptr;
    QRadioButton* optMultiFixed_ = nullptr;
    QRadioButton* optMultiPerLetter_ = nullptr;
    QDoubleSpinBox* spnMultiPoints_ = nullptr;

    // The parts of the standard paper's head and its answer space.
    QWidget* headParts();
    void showHeadParts(const PaperHeadParts& parts);
    PaperHeadParts chosenHeadParts() const;
    QCheckBox* chkSecretMark_ = nullptr;
    QCheckBox* chkCourse_ = nullptr;
    QCheckBox* chkMinutes_ = nullptr;
    QCheckBox* chkFullMarks_ = nullptr;
    QCheckBox* chkScoreTable_ = nullptr;
    QCheckBox* chkSectionScores_ = nullptr;
    QCheckBox* chkBarcode_ = nullptr;
    QComboBox* cboExamForm_ = nullptr;
    QSpinBox* spnCandidateDigits_ = nullptr;
    QSpinBox* spnBlankWidth_ = nullptr;
    QSpinBox* spnAnswerLines_ = nullptr;
    QSpinBox* spnAnswerHeight_ = nullptr;
    QLineEdit* txtSealFields_ = nullptr;
};

} // namespace juanzi
