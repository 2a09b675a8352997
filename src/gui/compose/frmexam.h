#pragma once
#include <QMap>
#include <QWidget>

class QComboBox;

namespace juanzi {

class UsrText;

// The paper settings window: composes a new paper at random from a name, a count and a score
// per question type and a course; shows an existing paper's settings (SelectedPaperName
// when the window is created) and deletes a paper.
class frmExam : public QWidget {
    Q_OBJECT
public:
    explicit frmExam(QWidget* parent = nullptr);

signals:
    // The papers in the database changed (or may have): the main list should reload.
    void papersChanged();

private:
    void loadPaper(const QString& name);
    void generate();
    void deletePaper();

    UsrText* usrExamName;
    QMap<QString, UsrText*> countBoxes_; // by question type
    QMap<QString, UsrText*> scoreBoxes_;
    QComboBox* comSection;
};

} // namespace juanzi
