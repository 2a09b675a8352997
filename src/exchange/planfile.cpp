/*
 * Turns sheets into exam-plan cells or knowledge-tree entries, and turns a course's tree back into
 * rows. Both readers first map column names to positions through headerColumns, then read each
 * non-empty row through cellOf, so column order does not matter. The import works in two stages:
 * it checks the rows in memory against the stored tree, and then writes everything in one
 * transaction. Refusals name the row as counted in the sheet, with the header as row 1.
 */
#include "planfile.h"

#include "bank/knowledgetree.h"
#include "core/currentdb.h"
#include "core/knowledgelinks.h"

#include <QHash>

#include <optional>

namespace juanzi {

namespace {

// Where each named column stands in the header; -1 for one it lacks.
QHash<QString, int> columnsOf(const QStringList& header, const QStringList& names) {
    // Exact names are looked up first. The second pass compares trimmed header cells, so " 题型"
    // still serves as 题型. There, -2 marks a header cell nobody asked for and -1 a name still
    // missing; once a name is found, later duplicates no longer replace it.
    QHash<QString, int> at;
    for (const QString& name : names)
        at.insert(name, int(header.indexOf(name)));
    for (int c = 0; c < header.size(); ++c)
        if (at.value(header[c].trimmed(), -2) == -1)
            at[header[c].trimmed()] = c;
    return at;
}

// A column of -1 or a row shorter than the header gives an empty string, so callers need no bounds
// check of their own.
QString cellOf(const QStringList& row, int column) {
    return column >= 0 && column < row.size() ? row[column].trimmed() : QString();
}

bool emptyRow(const QStringList& row) {
    for (const QString& cell : row)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

// The header's columns, or the refusal naming the first required one it lacks.
Result<QHash<QString, int>> headerColumns(const Sheet& sheet, const QStringList& required,
                                          const QStringList& optional) {
    if (sheet.rows.isEmpty())
        return fail(QStringLiteral("表格是空的:第一行应为列名 %1。")
                        .arg(required.join(QStringLiteral("、"))));
    const QHash<QString, int> at = columnsOf(sheet.rows.first(), required + optional);
    // Only required names can refuse the sheet. A missing optional one stays in the map as -1,
    // which cellOf reads as empty.
    for (const QString& name : required)
        if (at.value(name) < 0)
            return fail(QStringLiteral("表格的第一行没有“%1”列(需要的列: %2)。")
                            .arg(name, required.join(QStringLiteral("、"))));
    return at;
}

} // namespace

Result<QVector<PlanCell>> planOfSheet(const Sheet& sheet) {
    const auto header =
        headerColumns(sheet,
                      {QStringLiteral("知识点"), QStringLiteral("认知层次"), QStringLiteral("题型"),
                       QStringLiteral("题数"), QStringLiteral("每题分值")},
                      {QStringLiteral("难度")});
    if (!header)
        return header.failure();
    const QHash<QString, int>& at = *header;
    QVector<PlanCell> cells;
    // Row 0 is the header. Messages use r + 1, so the first data row is reported as row 2.
    for (int r = 1; r < sheet.rows.size(); ++r) {
        const QStringList& row = sheet.rows[r];
        if (emptyRow(row))
            continue;
        PlanCell cell{cellOf(row, at["知识点"]),
                      cellOf(row, at["认知层次"]),
                      cellOf(row, at["题型"]),
                      0,
                      0,
                      cellOf(row, at.value(QStringLiteral("难度"), -1))};
        // toInt reports failure for an empty cell as well as for text or "2.5", so a blank count
        // or score is refused rather than taken as 0.
        bool countOk = false;
        bool scoreOk = false;
        cell.count = cellOf(row, at["题数"]).toInt(&countOk);
        cell.score = cellOf(row, at["每题分值"]).toInt(&scoreOk);
        if (!countOk || !scoreOk)
            return fail(QStringLiteral("第 %1 行: 题数和每题分值应为整数。").arg(r + 1));
        if (cell.point.isEmpty())
            return fail(QStringLiteral("第 %1 行: 没有写知识点(编码或名称)。").arg(r + 1));
        cells << cell;
    }
    if (cells.isEmpty())
        return fail(QStringLiteral("细目表中没有任何一格:第一行列名之下每行写一格。"));
    return cells;
}

QVector<QStringList> knowledgeTreeRows(const clsCurrentDb& db, const QString& course) {
    const QVector<KnowledgeEntry> tree = readKnowledgeTree(db, course);
    // Entries refer to their parent by ID while the sheet names it by code, so the codes are
    // gathered before any row is built. A parent ID without an entry, as for a top-level one,
    // gives an empty cell.
    QHash<qint64, QString> codes;
    for (const KnowledgeEntry& e : tree)
        codes.insert(e.id, e.code);
    QVector<QStringList> rows{
        {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("上级编码")}};
    for (const KnowledgeEntry& e : tree)
        rows << QStringList{e.code, e.name, codes.value(e.parent)};
    return rows;
}

Result<KnowledgeImported> importKnowledgeTree(clsCurrentDb& db, const QString& course,
                                              const Sheet& sheet) {
    const auto header = headerColumns(sheet, {QStringLiteral("编码"), QStringLiteral("名称")},
                                      {QStringLiteral("上级编码")});
    if (!header)
        return header.failure();
    const QHash<QString, int>& at = *header;
    struct Row {
        QString code, name, parent;
        int line;
    };
    QVector<Row> rows;
    // Each code's parent code, the tree's first and then the sheet's over it.
    QHash<QString, QString> parentOf;
    // Holds the tree's IDs at first. The write below adds those of new entries, so that parent
    // codes can be resolved to either kind.
    QHash<QString, qint64> idOf;
    const QVector<KnowledgeEntry> tree = readKnowledgeTree(db, course);
    QHash<qint64, QString> codeOf;
    for (const KnowledgeEntry& e : tree) {
        idOf.insert(e.code, e.id);
        codeOf.insert(e.id, e.code);
    }
    // Needs codeOf complete, hence a pass of its own: a parent's code is found wherever it stands
    // in the tree.
    for (const KnowledgeEntry& e : tree)
        parentOf.insert(e.code, codeOf.value(e.parent));
    // The row where each code was first seen, to refuse a repeat and name both rows.
    QHash<QString, int> lineOf;
    for (int r = 1; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows[r];
        if (emptyRow(cells))
            continue;
        const Row row{cellOf(cells, at["编码"]), cellOf(cells, at["名称"]),
                      cellOf(cells, at.value(QStringLiteral("上级编码"), -1)), r + 1};
        if (row.code.isEmpty() || row.name.isEmpty())
            return fail(QStringLiteral("第 %1 行: 编码和名称都要写。").arg(row.line));
        if (lineOf.contains(row.code))
            return fail(QStringLiteral("第 %1 行: 编码 %2 在第 %3 行已经出现过。")
                            .arg(row.line)
                            .arg(row.code)
                            .arg(lineOf.value(row.code)));
        lineOf.insert(row.code, row.line);
        // The sheet's parent replaces the stored one, so the loop check below sees the tree as it
        // will be after the import. An empty cell or an absent 上级编码 column makes the entry
        // top-level.
        parentOf[row.code] = row.parent;
        rows << row;
    }
    // Parents are checked only after all rows are read, so a parent may stand below its children
    // in the sheet.
    for (const Row& row : rows) {
        if (!row.parent.isEmpty() && !parentOf.contains(row.parent))
            return fail(QStringLiteral("第 %1 行: 上级编码 %2 在表格和课程“%3”的知识点中都没有。")
                            .arg(row.line)
                            .arg(row.parent, course));
        // Up from the entry: its own code met again is a loop.
        QString up = row.parent;
        // With 1 under 1.2 and 1.2 under 1, the climb from 1 goes to 1.2 and back to 1, and is
        // refused. The step limit ends a climb caught in a loop that does not pass through this
        // row's code; a chain without a loop cannot be longer than the number of codes.
        for (int steps = 0; !up.isEmpty(); ++steps, up = parentOf.value(up))
            if (up == row.code || steps > parentOf.size())
                return fail(QStringLiteral("第 %1 行: 编码 %2 的上级最终又是它自己。")
                                .arg(row.line)
                                .arg(row.code));
    }
    KnowledgeImported imported;
    const Status written = dbStatus([&] {
        db.inWriteTransaction([&] {
            for (const Row& row : rows) {
                // The number after the last dot gives the position: 1.2.10 gives 10, so it can
                // sort after 1.2.9, which as text it would not. A last part that is no number
                // gives 0. Only new entries get it; existing ones keep theirs.
                const int order = row.code.section(QLatin1Char('.'), -1).toInt();
                // Codes are unique within the sheet by now, so a code found here was in the tree
                // before the import. It counts as changed even if its name and parent stay the
                // same.
                if (idOf.contains(row.code)) {
                    db.ExeSql(QStringLiteral("UPDATE \"知识点\" SET \"名称\" = ? WHERE \"ID\" = ?"),
                              {row.name, idOf.value(row.code)});
                    ++imported.changed;
                } else {
                    idOf.insert(row.code,
                                db.insertRow(QStringLiteral("知识点"),
                                             {QStringLiteral("课程"), QStringLiteral("编码"),
                                              QStringLiteral("名称"), QStringLiteral("顺序")},
                                             {course, row.code, row.name, order})
                                    .toLongLong());
                    ++imported.added;
                }
            }
            // Parents are set in a second pass, when every new entry has its ID; a child may come
            // before its parent in the sheet. A parent of 0 means top level.
            for (const Row& row : rows)
                db.ExeSql(QStringLiteral("UPDATE \"知识点\" SET \"上级\" = ? WHERE \"ID\" = ?"),
                          {row.parent.isEmpty() ? QVariant(0) : QVariant(idOf.value(row.parent)),
                           idOf.value(row.code)});
            // Runs after the entries are written and inside the same transaction, so texts can
            // match the new entries. Matches with entry 0 found none and are not counted.
            for (const PointMatchRow& match : linkKnowledgeTexts(db, LinkMode::LinkExisting))
                if (match.entry != 0)
                    imported.placed += match.questions;
        });
    });
    if (!written)
        return fail(QStringLiteral("知识点没有导入,题库没有改变: %1").arg(written.message()));
    return imported;
}

} // namespace juanzi
