#pragma once
#include "core/result.h"

#include <QHash>
#include <QString>

namespace juanzi {

class clsCurrentDb;

// Changes to a course's knowledge tree, each in one write transaction. The questions follow:
// their links move with a merge, and their 知识点 texts name the entry as it is now named, so
// that a question edited later links to the same entry again. A refusal is returned with its
// Chinese text; a database error is thrown (DbError).

// Adds an entry as the last child of `parent` (0: at the top); returns its ID.
Result<qint64> addKnowledgeEntry(clsCurrentDb& db, const QString& course, qint64 parent,
                                 const QString& code, const QString& name);
// Gives the entry a new code and name.
Status renameKnowledgeEntry(clsCurrentDb& db, qint64 entry, const QString& code,
                            const QString& name);
// Puts the entry, with everything below it, last under `parent` (0: at the top).
Status moveKnowledgeEntry(clsCurrentDb& db, qint64 entry, qint64 parent);
// Merges `entry` into `into`: its questions are linked to `into` (a question linked to both
// keeps one link), the entries below it move under `into`, and the entry is removed.
Status mergeKnowledgeEntry(clsCurrentDb& db, qint64 entry, qint64 into);

// How many questions are linked to each entry of the course's tree (entries without any are
// left out).
QHash<qint64, int> questionCountsOfTree(const clsCurrentDb& db, const QString& course);

} // namespace juanzi
