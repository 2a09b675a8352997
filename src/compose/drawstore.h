#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace juanzi {

class clsCurrentDb;
class Recordset;

// The questions of one type and course a new paper may take.
struct DrawScope {
    QString type;
    QString course;
    QStringList excludedPapers; // questions used by these papers are left out
    // Also left out: questions used by papers whose 试卷信息 创建时间 is at or after this
    // stored time; empty: no such rule.
    QString usedSince;
};

// The scopes' questions counted by difficulty as stored (null read as empty text): in all,
// and of each of `points`; all in one statement. `scope` is the index of the group's scope.
struct QuestionGroup {
    int scope = 0;
    QString difficulty;
    int count = 0;
    QVector<int> ofPoint; // in the order of `points`
};
QVector<QuestionGroup> countQuestionGroups(const clsCurrentDb& db, const QVector<DrawScope>& scopes,
                                           const QStringList& points);

struct DrawnQuestion {
    qint64 id = 0;
    QString difficulty; // as stored; empty when it has none
    QString point;      // empty when it has none
    int options = 0;    // a 选择题's or 多选题's option count (up to the last non-empty one)
};
// How many questions a draw takes of one difficulty (empty: of any).
struct DrawLimit {
    QString difficulty;
    int limit = 0;
};
// For each limit, up to that many of the scope's questions of its difficulty and of that
// knowledge point (null: any), chosen uniformly, each once, in one statement; the order of
// the rows means nothing.
QVector<DrawnQuestion> drawQuestions(const clsCurrentDb& db, const DrawScope& scope,
                                     const QVector<DrawLimit>& limits, const QString& point);

// One row of a paper: its question and score, and the order its options print in (empty:
// as stored).
struct PaperRow {
    QString type;
    qint64 id = 0;
    int score = 0;
    QString optionOrder;
};
// Adds the rows to the paper, in order, each with the course.
void addDrawnRows(clsCurrentDb& db, const QString& paper, const QString& course,
                  const QVector<PaperRow>& rows);

// ", \"A\", …, \"F\"": the option columns to read after others of a 选择题 or 多选题
// table; empty text for the other types.
QString optionColumnsOf(const QString& type);
// The option count of a question read with optionColumnsOf(), its options starting at
// column `first` of the row.
int optionCountOfRow(const Recordset& rs, int row, int first);

// The knowledge points the course's questions of every type name, each once, unsorted.
QStringList distinctKnowledgePoints(const clsCurrentDb& db, const QString& course);

} // namespace juanzi
