#pragma once
#include "compose/blueprint.h"

#include <QMap>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;

namespace juanzi {

class PlanPanel;
class UsrText;

// The paper settings window: composes a new paper at random from a name, a count and a score
// per question type and a course; shows an existing paper's settings (SelectedPaperName
// when the window is created) and deletes a paper. 使用组卷方案, when ticked, adds a
// plan (difficulty split, knowledge points, exclusion, versions). Beside each count the
// window shows how many questions the course can give, and below the paper's total score;
// 目标平均分, when filled, aims the draw at that expected mean.
class frmExam : public QWidget {
    Q_OBJECT
public:
    explicit frmExam(QWidget* parent = nullptr);

    // Asks the bank what the course can give now. The window does it a moment after the
    // course or the exclusion last changed, so typing does not wait for the bank.
    void refreshSupply();

signals:
    // The papers in the database changed (or may have): the main list should reload.
    void papersChanged();

private:
    void loadPaper(const QString& name);
    void generate();
    bool readQuotas(RandomPaperRequest* request);
    bool readTargetMean();
    bool aimAtTargetMean(BlueprintRequest* request);
    void generatePlanned(const RandomPaperRequest& quotas);
    void showOutcome(const Result<ComposedPapers>& result);
    void deletePaper();
    void setPlanShown(bool shown);
    void showChecks();

    UsrText* usrExamName;
    QMap<QString, UsrText*> countBoxes_; // by question type
    QMap<QString, UsrText*> scoreBoxes_;
    QComboBox* comSection;
    QMap<QString, QLabel*> supplyLabels_; // by question type
    QLabel* total_;
    QLineEdit* targetMean_;
    std::optional<double> target_; // read by generate(); none: nullopt
    QCheckBox* planOn_;
    QFrame* plan_;
    PlanPanel* panel_;
    QTimer* supplyTimer_;
    std::optional<QuestionSupply> supply_; // of the course in the box; unknown: nullopt
    bool supplyErrorShown_ = false;
    int baseWidth_ = 0;
};

} // namespace juanzi
