#pragma once
#include "multichoicescoring.h"
#include "randompaper.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace juanzi {

class clsCurrentDb;

// A paper planned beyond a count and a score per type: the difficulties within each type,
// knowledge points it must cover, questions it must not reuse, and versions composed at once.

// The difficulties a type's count may be split into, in the order windows show them.
const QStringList& blueprintDifficulties(); // 容易, 一般, 困难

// One type of the plan.
struct TypeBlueprint {
    int count = 0;
    int score = 0;
    // Empty: any difficulty. Else the count of each difficulty of blueprintDifficulties()
    // (a missing one counts 0); they must add up to `count`.
    QMap<QString, int> byDifficulty;
};

// At least `atLeast` questions of the paper (of any type) test this knowledge point.
struct PointMinimum {
    QString point;
    int atLeast = 0;
};

// Questions a new paper may not take.
struct ReuseExclusion {
    QStringList papers; // used by these papers (names compare ignoring letter case)
    int days = 0;       // used by papers created in the last `days` days; 0: no such rule

    bool isEmpty() const { return papers.isEmpty() && days <= 0; }
};

struct BlueprintRequest {
    QString name;
    QString course;
    QMap<QString, TypeBlueprint> types; // by question type; a missing type asks for none
    QVector<PointMinimum> points;
    ReuseExclusion exclusion;
    // 1: one paper named `name`. 2…4: that many versions named name+"A卷", name+"B卷", …,
    // each with the whole plan, the options of their 选择题 and 多选题 shuffled.
    int versions = 1;
    // Versions may share questions where the supply cannot keep them apart. Without it such
    // a request ends NeedsSharing, saying how many questions would be shared.
    bool allowShared = false;
    int examMinutes = 0;                        // 考试时间 recorded with the paper; 0: none
    QString createdBy;                          // recorded with the paper
    QDateTime createdAt;                        // recorded with the paper; invalid: now
    MultiChoiceScoring multiChoiceScoring = {}; // recorded with the paper (试卷信息.多选题评分)
    QString headParts = {};                     // recorded with the paper (试卷信息.版式)
    // Aiming at an expected mean: the first version is, of kMeanDraws draws, the one whose
    // sum of score × expectedShare(type, question ID, stated 难易度) comes nearest
    // `targetMean`. Without either, one draw as always.
    std::optional<double> targetMean = {};
    std::function<double(const QString& type, qint64 id, const QString& difficulty)> expectedShare =
        {};
};
// The draws compared when a request aims at an expected mean.
inline constexpr int kMeanDraws = 50;

// The plan of a plain request: its name, course, counts and scores, nothing more.
BlueprintRequest planOf(const RandomPaperRequest& request);

// The version names of a request: {name} for one version, else name+"A卷", name+"B卷", …
QStringList versionNames(const QString& name, int versions);

// Questions of a course that a new paper could take, after an exclusion.
struct QuestionSupply {
    // type → difficulty → number of questions; a difficulty outside
    // blueprintDifficulties() (or none) is counted under empty text.
    QMap<QString, QMap<QString, int>> counts;
    // knowledge point → number of questions of any type; questions without one not counted.
    QMap<QString, int> points;

    int ofType(const QString& type) const; // every difficulty
    int of(const QString& type, const QString& difficulty) const;
};
// Throws DbError.
QuestionSupply availableSupply(const clsCurrentDb& db, const QString& course,
                               const ReuseExclusion& exclusion);

// The knowledge points the course's questions name, each once, sorted. Throws DbError.
QStringList knowledgePointsOfCourse(const clsCurrentDb& db, const QString& course);

// Composes the paper or papers of the plan: the checks and draws first, reading only, then
// one write transaction holding the name tests (every version's name is unused), every row
// and every 试卷信息 record, or nothing.
// Each cell (type × difficulty, or type when not split) is drawn uniformly among the
// course's questions of that cell that the exclusion leaves, after the knowledge-point
// minimums are met. Refusals (nothing written), failures tagged with a ComposeRefusal:
//  - Invalid: a count or score outside 0…32767, difficulty counts not adding up to the
//    type's count (message names the type and both sums), versions outside 1…4, a
//    knowledge-point minimum outside 0…32767 or without a point, negative days, an
//    excluded paper that does not exist;
//  - NameInUse: nameInUseText(), for any version's name;
//  - ShortSupply: the first short cell, naming type, difficulty and the number available,
//    or the unmet knowledge point with the number available;
//  - NeedsSharing: versions cannot be kept apart and allowShared is false; the message
//    names how many questions would be shared and asks whether to go on.
// A request without difficulty split, knowledge points, exclusion or versions behaves,
// messages included, as composeRandomPaper.
// A failure without a reason is the database's.
Result<ComposedPapers> composeBlueprintPapers(clsCurrentDb& db, const BlueprintRequest& request,
                                              const ComposeProgress& progress = {});

} // namespace juanzi
