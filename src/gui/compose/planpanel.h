#pragma once
#include "compose/blueprint.h"

#include <QDateTime>
#include <QMap>
#include <QVector>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace juanzi {

class UsrText;

// A paper the new one may be kept apart from, with its creation time when the bank knows it.
struct PaperChoice {
    QString name;
    QDateTime createdAt;
};

// The plan of frmExam beyond a count and a score per type: the difficulty split of each
// type, knowledge-point minimums, the papers and days whose questions are left out, the
// number of versions and the full marks the paper should reach.
class PlanPanel : public QWidget {
    Q_OBJECT
public:
    // `types`: the question types in the window's row order.
    explicit PlanPanel(const QStringList& types, QWidget* parent = nullptr);

    // Adds the plan to `request`. On a refusal returns its message and sets *focus to the
    // control to correct; else returns empty text.
    QString readInto(BlueprintRequest* request, QWidget** focus) const;
    // The exclusion as typed so far; a days text that is not a count means no day rule.
    ReuseExclusion exclusion() const;
    int versions() const;
    std::optional<int> fullMarks() const;

    // Marks each difficulty cell and knowledge point against the supply (unknown: nullopt).
    void showSupply(const std::optional<QuestionSupply>& supply);
    // The points the course's questions name, offered in each point row; typed text stays.
    void setKnowledgePoints(const QStringList& points);
    // The papers offered for exclusion; ticks of papers still listed stay.
    void setPapers(const QVector<PaperChoice>& papers);

signals:
    void exclusionChanged(); // the supply must be asked again
    void edited();           // a count, the versions or the full marks changed

private:
    struct MixRow {
        QString type;
        QMap<QString, UsrText*> boxes; // by difficulty
        QMap<QString, QLabel*> supply;
    };
    struct PointRow {
        QComboBox* point;
        UsrText* atLeast;
        QLabel* supply;
    };
    QWidget* buildMix(const QStringList& types);
    QWidget* buildPoints();
    QWidget* buildExclusion();
    QWidget* buildVersions();
    UsrText* newCountBox(const QString& objectName, int width);

    QVector<MixRow> mix_;
    QVector<PointRow> points_;
    QListWidget* papers_;
    UsrText* days_;
    QCheckBox* versionsOn_;
    QSpinBox* versionCount_;
    UsrText* fullMarks_;
};

} // namespace juanzi
