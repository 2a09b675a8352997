/*
 * Reads knowledge entries and cognitive levels from the bank and writes the levels of a course.
 * Entries are fetched without an SQL order and arranged here: the whole tree by parent and sibling
 * order, the entries of one question by code. A course with no stored levels gets the built-in
 * six, so no rows for a course is a normal state and not an error.
 */
#include "knowledgetree.h"

#include "core/currentdb.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace juanzi {

namespace {

// entriesOf reads these columns by position, so the order here and the indexes there change
// together. A query using them must give 知识点 the alias k.
const QString kEntryColumns =
    QStringLiteral("k.\"ID\", k.\"编码\", k.\"名称\", k.\"上级\", k.\"顺序\"");

// A NULL 上级 reads as 0 and so means the top, like a stored 0.
QVector<KnowledgeEntry> entriesOf(const Recordset& rs) {
    QVector<KnowledgeEntry> entries;
    for (int r = 0; r < rs.RecordCount(); ++r)
        entries.push_back({rs.value(r, 0).toLongLong(), rs.value(r, 1).toString(),
                           rs.value(r, 2).toString(), rs.value(r, 3).toLongLong(),
                           rs.value(r, 4).toInt()});
    return entries;
}

} // namespace

bool codeBefore(const QString& a, const QString& b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // The first differing part decides. Parts equal as numbers, such as "02" and "2", count as
    // equal and the next part is compared.
    for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
        bool leftNumber = false;
        bool rightNumber = false;
        const int l = left[i].toInt(&leftNumber);
        const int r = right[i].toInt(&rightNumber);
        if (leftNumber && rightNumber && l != r)
            return l < r;
        if (!(leftNumber && rightNumber) && left[i] != right[i])
            return left[i] < right[i];
    }
    // With all shared parts equal, the shorter code comes first: "2.3" before "2.3.1".
    return left.size() < right.size();
}

QVector<KnowledgeEntry> readKnowledgeTree(const clsCurrentDb& db, const QString& course) {
    const QVector<KnowledgeEntry> all = entriesOf(db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM \"知识点\" k WHERE k.\"课程\" = ?").arg(kEntryColumns),
        {course}));
    QHash<qint64, QVector<KnowledgeEntry>> children;
    QHash<qint64, bool> known;
    for (const KnowledgeEntry& e : all)
        known.insert(e.id, true);
    // An entry whose parent is gone shows at the top rather than not at all.
    for (const KnowledgeEntry& e : all)
        children[known.contains(e.parent) ? e.parent : 0] << e;
    // The ID breaks ties, so siblings with the same 顺序 keep the same order on every read.
    for (QVector<KnowledgeEntry>& siblings : children)
        std::sort(siblings.begin(), siblings.end(),
                  [](const KnowledgeEntry& a, const KnowledgeEntry& b) {
                      return a.order != b.order ? a.order < b.order : a.id < b.id;
                  });
    QVector<KnowledgeEntry> tree;
    // A depth-first walk with a stack instead of recursion. The last element is taken first, so
    // each group of siblings is pushed in reverse: with A and B at the top and A1, A2 below A, the
    // stack goes [B, A], then [B, A2, A1], giving A, A1, A2, B.
    QVector<KnowledgeEntry> stack = children.value(0);
    std::reverse(stack.begin(), stack.end());
    while (!stack.isEmpty()) {
        const KnowledgeEntry e = stack.takeLast();
        tree << e;
        QVector<KnowledgeEntry> below = children.value(e.id);
        std::reverse(below.begin(), below.end());
        stack += below;
    }
    return tree;
}

QVector<KnowledgeEntry> pointsOfQuestion(const clsCurrentDb& db, const QString& type, qint64 id) {
    QVector<KnowledgeEntry> entries = entriesOf(db.OpenRecordset(
        QStringLiteral(
            "SELECT %1 FROM \"知识点\" k JOIN \"题目知识点\" l ON l.\"知识点\" = k.\"ID\" "
            "WHERE l.\"题型\" = ? AND l.\"题目\" = ?")
            .arg(kEntryColumns),
        {type, id}));
    // Sorted here because SQL would compare the codes as plain text and put "2.10" before "2.9".
    std::sort(entries.begin(), entries.end(), [](const KnowledgeEntry& a, const KnowledgeEntry& b) {
        return codeBefore(a.code, b.code);
    });
    return entries;
}

QStringList defaultCognitiveLevels() {
    return {QStringLiteral("识记"), QStringLiteral("理解"), QStringLiteral("应用"),
            QStringLiteral("分析"), QStringLiteral("综合"), QStringLiteral("评价")};
}

QStringList cognitiveLevels(const clsCurrentDb& db, const QString& course) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT \"名称\" FROM \"认知层次\" WHERE \"课程\" = ? ORDER BY \"顺序\", \"ID\""),
        {course});
    QStringList levels;
    for (int r = 0; r < rs.RecordCount(); ++r)
        levels << rs.value(r, 0).toString();
    return levels.isEmpty() ? defaultCognitiveLevels() : levels;
}

void setCognitiveLevels(clsCurrentDb& db, const QString& course, const QStringList& levels) {
    // The old levels go and the new ones come in one transaction, so a failed insert does not
    // leave the course with half a list.
    db.inWriteTransaction([&] {
        db.ExeSql(QStringLiteral("DELETE FROM \"认知层次\" WHERE \"课程\" = ?"), {course});
        QStringList written;
        for (const QString& level : levels) {
            const QString name = level.trimmed();
            if (name.isEmpty() || written.contains(name))
                continue;
            // 顺序 counts the levels written, not those given, so skipped blanks and repeats leave
            // no gap: "识记", " ", "识记", "应用" are stored as 识记 1 and 应用 2.
            db.insertRow(QStringLiteral("认知层次"),
                         {QStringLiteral("课程"), QStringLiteral("名称"), QStringLiteral("顺序")},
                         {course, name, int(written.size()) + 1});
            written << name;
        }
    });
}

QStringList everyCognitiveLevel(const clsCurrentDb& db) {
    QStringList levels = defaultCognitiveLevels();
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"名称\" FROM \"认知层次\" ORDER BY \"课程\", \"顺序\", \"ID\""));
    // A level that several courses share, or that is a default, is kept at its first place only.
    for (int r = 0; r < rs.RecordCount(); ++r)
        if (!levels.contains(rs.value(r, 0).toString()))
            levels << rs.value(r, 0).toString();
    return levels;
}

} // namespace juanzi
