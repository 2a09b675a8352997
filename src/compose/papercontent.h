#pragma once
#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// One row of a paper as the documents print it, with what its question holds.
struct PaperContentRow {
    // The paper row itself.
    qint64 rowId = 0;
    QString type;
    QVariant questionId;  // null when the row names no question
    QVariant score;       // null when the row holds none
    QVariant rowCourse;   // the course the paper was composed for; null for hand-picked rows
    QVariant optionOrder; // the order its options print in ("CADB"); null: stored
    // Its question; empty texts when the question is gone from its table.
    bool questionExists = false;
    QString text; // the question's 题目, or missingQuestionText()
    QString course;
    QString difficulty;
};

// Shown in place of the text of a question that is no longer in the bank.
QString missingQuestionText(); // "(该题已从题库删除)"

// A paper's rows in document order: by section (the order of questionTypes()), within a
// section in the order the rows were written. Rows of an unknown type are left out, as the
// documents leave them out.
struct PaperContent {
    QString name;
    QVector<PaperContentRow> rows;

    qint64 totalScore() const; // a row without a score counts 0
};
PaperContent readPaperContent(const clsCurrentDb& db, const QString& name);

// Why a change of a paper's content was refused; nothing was written. A failure without
// one of these reasons is the database refusing.
enum class ContentRefusal {
    Stale,            // the paper is no longer as shown (another copy changed it)
    NothingToReplace, // no question of that type and course left outside the paper
    Invalid,          // no row chosen, a score outside 1…32767, or a move past the section's end
};

// Each change runs in one write transaction that first re-reads the paper and writes
// nothing unless it still holds exactly the rows of `shown`; `index` is a row of
// shown.rows. The failure's message is what to tell the user.

// Removes the row from the paper.
Status removePaperRow(clsCurrentDb& db, const PaperContent& shown, int index);

// Puts in the row's place a question drawn at random among those of the same type and
// course (and the same difficulty when the old question's is known) that the paper does
// not hold; score, the row's course and its option order stay (a 选择题 or 多选题 of another
// number of options gets a new order of that many). The course of a question
// that is gone is the paper row's course.
// The paper's other versions are avoided: their questions are taken only when no other is
// left, and then `sharedWith` (when given) gets the names of those holding the one taken.
Status replacePaperQuestion(clsCurrentDb& db, const PaperContent& shown, int index,
                            QStringList* sharedWith = nullptr);

// The other versions of a paper composed as one of several (its 试卷信息 names its
// version): "期中B卷", "期中C卷" for "期中A卷"; empty for a paper of one version.
QStringList otherVersions(const clsCurrentDb& db, const QString& paper);

// Swaps the row with its neighbour of the same type (up: step -1, down: step +1), so that
// the documents print the two questions the other way round, each with its option order.
Status movePaperRow(clsCurrentDb& db, const PaperContent& shown, int index, int step);

// Gives the row's question the score, a whole number from 1 to 32767.
Status setPaperRowScore(clsCurrentDb& db, const PaperContent& shown, int index, int score);

} // namespace juanzi
