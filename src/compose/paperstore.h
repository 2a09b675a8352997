#pragma once
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// Paper names compare ignoring letter case, as the database compares them.
bool paperExists(const clsCurrentDb& db, const QString& name);

// Deletes every row of the paper; returns how many.
int deletePaper(clsCurrentDb& db, const QString& name);

// Adds one paper row: the question of that type and ID, its score and the course (both
// may be null).
void addPaperRow(clsCurrentDb& db, const QString& name, const QString& type,
                 const QVariant& questionId, const QVariant& score, const QVariant& course = {});

// Adds a row with the question of that type and ID and the score, no course, unless the
// paper already holds that question; one statement, so the test and the insert are one.
void addPaperRowOnce(clsCurrentDb& db, const QString& name, const QString& type, qint64 questionId,
                     int score);

// The IDs of the questions of that type the paper holds.
QSet<qint64> paperQuestionIds(const clsCurrentDb& db, const QString& name, const QString& type);

// What an existing paper holds: rows per type, the score of the last row read of each type
// (empty for a type without rows) and the course of the last row read.
struct PaperSettings {
    QMap<QString, int> counts;
    QMap<QString, QString> scores;
    QString course;
};
PaperSettings readPaperSettings(const clsCurrentDb& db, const QString& name);

// One line of the main window's paper list.
struct PaperListLine {
    QString name; // null for the rows without a name
    // The courses of its questions as the question tables name them, or, for a question
    // that is gone, as the paper row names it; each once.
    QStringList courses;
    int questions = 0;     // its rows
    double totalScore = 0; // the sum of its rows' scores; a row without one adds nothing
};
// Every paper, one per group of rows the database takes for one name, in the order of
// the names as the database compares them. Read a page at a time: `after` (not null) keeps
// only the papers whose names come after it, `limit` (above 0) reads at most that many.
QVector<PaperListLine> paperListLines(const clsCurrentDb& db, const QString& after = {},
                                      int limit = 0);

// One line of the paper list: the paper's name, rows per type, the sum of the scores and
// what its record says (nothing for a paper without one).
struct PaperSummary {
    QString name;
    QMap<QString, int> counts;
    qint64 totalScore = 0;
    QDateTime createdAt; // null without a record
    QString version;     // "A", "B", … for a paper composed with others
};
// Every paper, in the order in which their first rows were written.
QVector<PaperSummary> listPapers(const clsCurrentDb& db);

} // namespace juanzi
