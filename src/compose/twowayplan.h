#pragma once
#include "core/result.h"
#include "randompaper.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// One cell of a 双向细目表: so many questions of a type that test a knowledge point (or an
// entry below it in the tree) at a cognitive level, each worth `score`, optionally of one
// difficulty.
struct PlanCell {
    QString point; // the entry's code or name in the course's tree
    QString level; // 认知层次
    QString type;
    int count = 0;
    int score = 0;
    QString difficulty; // 容易, 一般, 困难 (or 易, 中, 难); empty: any
};

struct PlannedRequest {
    QString name;
    QString course;
    QVector<PlanCell> cells;
    int versions = 1; // 2…4: versions named name+"A卷", …, each filling the whole plan
    QString createdBy = {};
    int examMinutes = 0;
    QDateTime createdAt = {}; // invalid: now
};

// The difficulty a plan names: 易/中/难 as 容易/一般/困难; empty text for none; a null
// text for one that is neither.
QString planDifficulty(const QString& text);

// Composes the paper (or its versions) to fill every cell of the plan exactly, in one write
// transaction, and stores the plan with each paper. Each version takes distinct questions,
// sharing with the other versions only what the supply forces. Refusals (nothing written):
// Invalid for an unknown type, level-less cell, a count or score outside 1…32767, a point
// the course's tree lacks or names twice, versions outside 1…4; NameInUse; ShortSupply
// naming every cell the bank cannot fill, with what it needs and holds.
Result<ComposedPapers> composePlannedPapers(clsCurrentDb& db, const PlannedRequest& request);

// What the bank holds for one cell of a plan, the other cells aside.
struct CellSupply {
    qint64 entry = 0;  // the knowledge point's entry; 0 when the cell names none the tree has
    int available = 0; // questions that could fill it
    QString problem;   // why the cell cannot be used (unknown point, type, …); empty when it can
};
// Each cell's supply, for a live check while a plan is drawn up. Throws DbError.
QVector<CellSupply> planSupply(const clsCurrentDb& db, const QString& course,
                               const QVector<PlanCell>& cells);

// The plan stored with a paper, in the order it was given; none for a paper without one.
QVector<PlanCell> storedPlan(const clsCurrentDb& db, const QString& paper);

} // namespace juanzi
