#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace juanzi {

class clsCurrentDb;

struct QuestionItem {
    qint64 id = 0;
    QString text;
};

// The questions of a type with the given difficulty (without one, of every difficulty), of
// one course or, without a course, of every course; in the database's order. None for a
// type that is no question table.
QVector<QuestionItem> readQuestionItems(const clsCurrentDb& db, const QString& type,
                                        const std::optional<QString>& difficulty,
                                        const std::optional<QString>& course);

// Every question of a type, in the order of their IDs; none for a type that is no question
// table.
QVector<QuestionItem> readQuestionTexts(const clsCurrentDb& db, const QString& type);

// The number of questions of a type and course.
int countQuestions(const clsCurrentDb& db, const QString& type, const QString& course);

// The least ID of another question of the type whose text is the same as `text` once both
// are normalised (normalizedStem); `except` is the ID of the question the text belongs to,
// none for one not stored yet. None for a text that normalises to nothing.
std::optional<qint64> questionWithSameStem(const clsCurrentDb& db, const QString& type,
                                           const QString& text, std::optional<qint64> except);

// Every knowledge point of the courses' trees by name, each once, sorted; blank ones left out.
QStringList knowledgePoints(const clsCurrentDb& db);

// Adds a question holding the values by column name (the others stay empty), linked to the
// knowledge points its 知识点 text names; returns its ID.
qint64 addQuestion(clsCurrentDb& db, const QString& type, const QVariantMap& values);

// Adds a course; returns its ID.
qint64 addCourse(clsCurrentDb& db, const QString& name);
// Every course name, in the database's order: the list of the course boxes.
QStringList courseNames(const clsCurrentDb& db);

} // namespace juanzi
