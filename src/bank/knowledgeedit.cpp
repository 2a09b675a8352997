/*
 * Edits the tree of entries in 知识点, where 上级 holds the ID of the parent and 0 stands for the top
 * level, and keeps the questions' texts and the links in 题目知识点 in step with it. Adding, renaming,
 * moving and merging each run as one body in inTransaction, which reads the entries afresh,
 * refuses before writing anything, and then makes its changes. renameInTexts finds its questions
 * through the links, so a merge has to call it before the links are moved.
 */
#include "knowledgeedit.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/knowledgelinks.h"
#include "core/questiontypes.h"

#include <functional>
#include <optional>

namespace juanzi {

namespace {

struct StoredEntry {
    QString course;
    QString name;
    qint64 parent = 0;
};

std::optional<StoredEntry> storedEntry(const clsCurrentDb& db, qint64 entry) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"课程\", \"名称\", \"上级\" FROM \"知识点\" WHERE \"ID\" = ?"),
        {entry});
    // The entry may have been removed since the caller listed it; callers turn the empty result
    // into goneEntry().
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return StoredEntry{rs.value(0, 0).toString(), rs.value(0, 1).toString(),
                       rs.value(0, 2).toLongLong()};
}

Failure goneEntry() {
    return Failure{QStringLiteral("所选知识点已不在题库中，请关闭窗口后重新打开"), {}};
}

// Whether `entry` is `ancestor` or lies below it.
bool isWithin(const clsCurrentDb& db, qint64 entry, qint64 ancestor) {
    // Climbs from the entry through its parents: with 7 under 3 under 1, asking whether 7 is
    // within 1 tests 7, 3, 1 and finds it. The limit of 1000 steps ends the climb should the
    // stored parents form a ring.
    for (int depth = 0; entry != 0 && depth < 1000; ++depth) {
        if (entry == ancestor)
            return true;
        entry = db.LookupField(QStringLiteral("上级"), QStringLiteral("知识点"),
                               QStringLiteral("\"ID\" = ?"), {entry})
                    .toLongLong();
    }
    return false;
}

int nextOrder(const clsCurrentDb& db, const QString& course, qint64 parent) {
    // MAX over no rows is null and reads as 0, so the first child gets 1. Children at 1, 2 and 5
    // give 6; gaps are not filled.
    return db.LookupFirstValue(QStringLiteral("SELECT MAX(\"顺序\") FROM \"知识点\" WHERE "
                                              "\"课程\" = ? AND \"上级\" = ?"),
                               {course, parent})
               .toInt() +
           1;
}

// Every question linked to `entry` names `newName` in its 知识点 text where it named
// `oldName` (compared as the linking compares), each name once.
void renameInTexts(clsCurrentDb& db, qint64 entry, const QString& oldName, const QString& newName) {
    const QString oldNormal = normalizedPointName(oldName);
    for (const QString& type : questionTypes()) {
        // Only questions with a link row are found, so the links must still point to this entry
        // when this runs.
        const Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT q.\"ID\", q.\"知识点\" FROM %1 q JOIN \"题目知识点\" l ON "
                           "l.\"题目\" = q.\"ID\" WHERE l.\"题型\" = ? AND l.\"知识点\" = ?")
                .arg(quotedName(type)),
            {type, entry});
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList parts;
            for (const QString& part : splitKnowledgeText(rs.value(r, 1).toString())) {
                const QString named =
                    (part == oldName || normalizedPointName(part) == oldNormal) ? newName : part;
                // The new name may already be in the text. Renaming A to C in "A；B；C" gives "C；B",
                // in the order of first appearance.
                if (!parts.contains(named))
                    parts << named;
            }
            // A linked question whose text has no part matching the old name gets the new name at
            // the end, so that text and link agree.
            if (!parts.contains(newName))
                parts << newName;
            db.ExeSql(QStringLiteral("UPDATE %1 SET \"知识点\" = ? WHERE \"ID\" = ?")
                          .arg(quotedName(type)),
                      {parts.join(QStringLiteral("；")), rs.value(r, 0)});
        }
    }
}

// Runs body in one write transaction; its refusal, when it returns one, is the answer (the
// transaction then writes nothing, as a refusing body returns before its first write).
Status inTransaction(clsCurrentDb& db, const std::function<std::optional<Failure>()>& body) {
    std::optional<Failure> refused;
    // A refusal is a normal return, not an exception, so it does not undo anything. A body must
    // therefore make all its checks before its first write.
    db.inWriteTransaction([&] { refused = body(); });
    if (refused)
        return *refused;
    return {};
}

} // namespace

Result<qint64> addKnowledgeEntry(clsCurrentDb& db, const QString& course, qint64 parent,
                                 const QString& code, const QString& name) {
    if (name.trimmed().isEmpty())
        return fail(QStringLiteral("请填写知识点名称"));
    qint64 added = 0;
    const Status done = inTransaction(db, [&]() -> std::optional<Failure> {
        // Parent 0 is the top level and has no row to look for.
        if (parent != 0 && !storedEntry(db, parent))
            return goneEntry();
        // The order number is read in the same transaction as the insert that uses it.
        added =
            db.insertRow(
                  QStringLiteral("知识点"),
                  {QStringLiteral("课程"), QStringLiteral("编码"), QStringLiteral("名称"),
                   QStringLiteral("上级"), QStringLiteral("顺序")},
                  {course, code.trimmed(), name.trimmed(), parent, nextOrder(db, course, parent)})
                .toLongLong();
        return std::nullopt;
    });
    if (!done)
        return done.failure();
    return added;
}

Status renameKnowledgeEntry(clsCurrentDb& db, qint64 entry, const QString& code,
                            const QString& name) {
    const QString newName = name.trimmed();
    if (newName.isEmpty())
        return fail(QStringLiteral("请填写知识点名称"));
    const Status done = inTransaction(db, [&]() -> std::optional<Failure> {
        // Read before the update, because renameInTexts needs the old name.
        const auto stored = storedEntry(db, entry);
        if (!stored)
            return goneEntry();
        db.ExeSql(
            QStringLiteral("UPDATE \"知识点\" SET \"编码\" = ?, \"名称\" = ? WHERE \"ID\" = ?"),
            {code.trimmed(), newName, entry});
        // A change of code alone leaves the questions' texts as they are.
        if (stored->name != newName)
            renameInTexts(db, entry, stored->name, newName);
        return std::nullopt;
    });
    return done;
}

Status moveKnowledgeEntry(clsCurrentDb& db, qint64 entry, qint64 parent) {
    const Status done = inTransaction(db, [&]() -> std::optional<Failure> {
        const auto stored = storedEntry(db, entry);
        // The top level has no row, so an empty entry is used to pass the check for missing
        // entries below. Its course is not compared.
        const auto target =
            parent == 0 ? std::optional<StoredEntry>(StoredEntry{}) : storedEntry(db, parent);
        if (!stored || !target)
            return goneEntry();
        // Moving an entry below itself would cut its branch off in a ring. With 7 under 3 under 1,
        // moving 1 under 7 climbs 7, 3, 1 and is refused; a move onto itself matches at the first
        // step.
        if (parent != 0 && (target->course != stored->course || isWithin(db, parent, entry)))
            return Failure{QStringLiteral("不能把知识点移到它自己或它下面的知识点之下，请另选上级"),
                           {}};
        // Without this, choosing the parent it already has would send the entry to the end of its
        // siblings.
        if (stored->parent == parent)
            return std::nullopt;
        db.ExeSql(
            QStringLiteral("UPDATE \"知识点\" SET \"上级\" = ?, \"顺序\" = ? WHERE \"ID\" = ?"),
            {parent, nextOrder(db, stored->course, parent), entry});
        return std::nullopt;
    });
    return done;
}

Status mergeKnowledgeEntry(clsCurrentDb& db, qint64 entry, qint64 into) {
    const Status done = inTransaction(db, [&]() -> std::optional<Failure> {
        const auto stored = storedEntry(db, entry);
        const auto target = storedEntry(db, into);
        if (!stored || !target)
            return goneEntry();
        // isWithin also catches merging an entry into itself, which would end with its deletion. A
        // target below the entry could become its own parent when the children are moved.
        if (target->course != stored->course || isWithin(db, into, entry))
            return Failure{
                QStringLiteral("只能合并到同一课程中不在所选知识点之下的另一个知识点，请另选"), {}};
        // Must precede the changes to the links, which are what leads to the questions naming the
        // old entry.
        renameInTexts(db, entry, stored->name, target->name);
        // A question linked to both keeps its link to `into` only.
        db.ExeSql(QStringLiteral("DELETE FROM \"题目知识点\" WHERE \"知识点\" = ? AND EXISTS "
                                 "(SELECT 1 FROM \"题目知识点\" o WHERE o.\"知识点\" = ? AND "
                                 "o.\"题型\" = \"题目知识点\".\"题型\" AND "
                                 "o.\"题目\" = \"题目知识点\".\"题目\")"),
                  {entry, into});
        db.ExeSql(QStringLiteral("UPDATE \"题目知识点\" SET \"知识点\" = ? WHERE \"知识点\" = ?"),
                  {into, entry});
        // The list is complete before the first child is moved, so the updates do not affect which
        // rows are visited.
        const Recordset children = db.OpenRecordset(
            QStringLiteral(
                "SELECT \"ID\" FROM \"知识点\" WHERE \"上级\" = ? ORDER BY \"顺序\", \"ID\""),
            {entry});
        for (int r = 0; r < children.RecordCount(); ++r)
            db.ExeSql(
                QStringLiteral("UPDATE \"知识点\" SET \"上级\" = ?, \"顺序\" = ? WHERE \"ID\" = ?"),
                {into, nextOrder(db, stored->course, into), children.value(r, 0)});
        // Comes last, when no link or child refers to the entry any more.
        db.ExeSql(QStringLiteral("DELETE FROM \"知识点\" WHERE \"ID\" = ?"), {entry});
        return std::nullopt;
    });
    return done;
}

QHash<qint64, int> questionCountsOfTree(const clsCurrentDb& db, const QString& course) {
    // Counts links made directly to each entry, without adding those of the entries below it. An
    // entry with no linked question has no key in the result.
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT l.\"知识点\", COUNT(*) FROM \"题目知识点\" l JOIN \"知识点\" k ON "
                       "k.\"ID\" = l.\"知识点\" WHERE k.\"课程\" = ? GROUP BY l.\"知识点\""),
        {course});
    QHash<qint64, int> counts;
    for (int r = 0; r < rs.RecordCount(); ++r)
        counts.insert(rs.value(r, 0).toLongLong(), rs.value(r, 1).toInt());
    return counts;
}

} // namespace juanzi
