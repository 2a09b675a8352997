#pragma once
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

#include "analysis/examdata.h"
#include "analysis/examstats.h"
#include "core/result.h"

namespace juanzi {

class clsCurrentDb;

// A question's difficulty as measured by the exams it was in: P and D summed over the
// exams weighted by their students, and whether any exam found it 反向 (to be reviewed).
struct Measured {
    int students = 0;
    double p = 0;
    double d = 0;
    bool reversed = false;
};

// Records what the exam measured of each of its questions (题目统计), replacing what an
// earlier analysis of that exam recorded, in one write transaction. Only the whole exam
// counts: call it with the statistics of every class.
Status recordMeasured(clsCurrentDb& db, const ExamData& data, const GroupStats& whole);

// The measured difficulty of the questions of `type` that any exam measured, by ID.
QHash<qlonglong, Measured> measuredOfType(const clsCurrentDb& db, const QString& type);
// One question's; nullopt when no exam measured it.
std::optional<Measured> measuredOf(const clsCurrentDb& db, const QString& type, const QVariant& id);
// "实测难度 0.62，区分度 0.35（120 人）", with "，反向：请复核" when reversed; empty for none.
QString measuredText(const std::optional<Measured>& m);

// The P a question of that stated 难易度 is expected to have when none was measured:
// 容易 0.8, 一般 0.6, 困难 0.4 (another text: 一般's).
double usualDifficulty(const QString& difficulty);

// A paper's expected mean: the sum of score × P over its questions, P measured where any
// exam measured it, else the usual value of the question's 难易度.
struct ExpectedMean {
    double mean = 0;
    int measured = 0; // questions with a measured P
    int questions = 0;
};
ExpectedMean expectedMean(const clsCurrentDb& db, const QString& paper); // throws DbError

// The share of its score a question is expected to earn, for composing towards an expected
// mean (BlueprintRequest::expectedShare): its measured P, else usualDifficulty of its
// 难易度. Reads the measures of a type once; throws DbError.
std::function<double(const QString& type, qint64 id, const QString& difficulty)>
measuredShares(const clsCurrentDb& db);

// The bands an administrator re-grades 难易度 by: P at least `easy` is 容易, below `hard`
// 困难, between 一般; only questions measured on at least `minStudents` students.
struct DifficultyBands {
    double easy = 0.7;
    double hard = 0.4;
    int minStudents = 30;
    QString gradeOf(double p) const;
    bool valid() const { return hard > 0 && hard < easy && easy <= 1 && minStudents >= 1; }
};
// One question whose 难易度 a re-grade changes.
struct RegradeChange {
    QString type;
    qint64 id = 0;
    QString question; // its 题目 text as stored
    int students = 0;
    double p = 0;
    QString from;
    QString to;
};
// What a re-grade changed, per type.
struct Regrade {
    int measured = 0;               // questions with enough students
    int changed = 0;                // of them, those whose 难易度 changed
    QVector<RegradeChange> changes; // those, type by type in ID order
};
// Sets the 难易度 of every measured question of the bank from its P, in one write
// transaction; `dryRun` counts without writing. Refused for bands that are not valid().
Result<Regrade> regradeDifficulty(clsCurrentDb& db, const DifficultyBands& bands, bool dryRun);

} // namespace juanzi
