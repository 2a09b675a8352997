#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// The questions of one type and course a new paper may take.
struct DrawScope {
    QString type;
    QString course;
    QStringList excludedPapers; // questions used by these papers are left out
    // Also left out: questions used by papers whose 试卷信息 创建时间 is at or after this
    // stored time; empty: no such rule.
    QString usedSince;
};

// The scope's questions counted by difficulty and knowledge point as stored (null read as
// empty text).
struct QuestionGroup {
    QString difficulty;
    QString point;
    int count = 0;
};
QVector<QuestionGroup> countQuestionGroups(const clsCurrentDb& db, const DrawScope& scope);

struct DrawnQuestion {
    qint64 id = 0;
    QString point; // empty when it has none
};
// Up to `limit` of the scope's questions in random order, each once: of that difficulty
// (empty: any) and of that knowledge point (null: any).
QVector<DrawnQuestion> drawQuestions(const clsCurrentDb& db, const DrawScope& scope,
                                     const QString& difficulty, const QString& point, int limit);

// Adds one row per question, in order, each with the type, score and course, and the
// option order at the same position of `optionOrders` (missing or empty: none).
void addDrawnRows(const clsCurrentDb& db, const QString& paper, const QString& type, int score,
                  const QString& course, const QVector<qint64>& ids,
                  const QStringList& optionOrders);

// The knowledge points the course's questions of every type name, each once, unsorted.
QStringList distinctKnowledgePoints(const clsCurrentDb& db, const QString& course);

} // namespace juanzi
