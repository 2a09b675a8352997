#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// One entry of a course's knowledge tree.
struct KnowledgeEntry {
    qint64 id = 0;
    QString code; // "2.3.1"
    QString name;
    qint64 parent = 0; // 0 at the top
    int order = 0;     // among its siblings
};

// Whether code a comes before code b: part by part, numbers as numbers ("2.10" after "2.9").
bool codeBefore(const QString& a, const QString& b);

// The course's tree, each entry after the one above it, siblings in their order.
QVector<KnowledgeEntry> readKnowledgeTree(const clsCurrentDb& db, const QString& course);

// The entries a question is linked to, in the tree's order of codes.
QVector<KnowledgeEntry> pointsOfQuestion(const clsCurrentDb& db, const QString& type, qint64 id);

// The cognitive levels a course grades its questions by, in order: those stored for it, else
// defaultCognitiveLevels().
QStringList cognitiveLevels(const clsCurrentDb& db, const QString& course);
// Bloom's six as Chinese guides name them: 识记 理解 应用 分析 综合 评价.
QStringList defaultCognitiveLevels();
// Stores the course's levels in that order (none: back to the default). Throws DbError.
void setCognitiveLevels(clsCurrentDb& db, const QString& course, const QStringList& levels);
// Every level any course uses, the default ones first, each once: the editors' list.
QStringList everyCognitiveLevel(const clsCurrentDb& db);

} // namespace juanzi
