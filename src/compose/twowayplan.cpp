/*
 * Fills a two-way plan with questions from the bank and writes the resulting papers. Each cell is
 * first resolved against the course's knowledge tree, then its candidate questions are read, then
 * every version is drawn in memory, and only after that are rows, paper records and plans written.
 * composePlannedPapers runs all of this in one write transaction. planSupply uses the same
 * resolving and candidate query without drawing, so its answers follow the same rules for what
 * fits a cell. storedPlan reads back what storePlan wrote.
 */
#include "twowayplan.h"

#include "bank/knowledgetree.h"
#include "blueprint.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/knowledgelinks.h"
#include "core/questiontypes.h"
#include "paperinfo.h"
#include "paperstore.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <optional>

namespace juanzi {

// The empty and the null result mean different things: empty is "any difficulty", null is "not a
// difficulty", and resolveCell tells them apart with isNull(). Returning {} for blank text would
// make every cell without a difficulty invalid.
QString planDifficulty(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("");
    if (t == QStringLiteral("易") || t == QStringLiteral("容易"))
        return QStringLiteral("容易");
    if (t == QStringLiteral("中") || t == QStringLiteral("一般"))
        return QStringLiteral("一般");
    if (t == QStringLiteral("难") || t == QStringLiteral("困难"))
        return QStringLiteral("困难");
    return {};
}

namespace {

constexpr int kMaxCount = 32767;

Failure refused(ComposeRefusal why, const QString& message) {
    return fail(why, message);
}

// A cell with its entry found in the tree and the entries below it.
struct ResolvedCell {
    PlanCell cell;
    KnowledgeEntry entry;
    QVector<qint64> entries; // the entry and every one below it
};

// The entry a cell names: by code, then by name, then by a unique normalised name.
std::optional<KnowledgeEntry> entryNamed(const QVector<KnowledgeEntry>& tree, const QString& text) {
    for (const KnowledgeEntry& e : tree)
        if (e.code == text)
            return e;
    QVector<KnowledgeEntry> found;
    for (const KnowledgeEntry& e : tree)
        if (e.name == text)
            found << e;
    if (found.isEmpty())
        for (const KnowledgeEntry& e : tree)
            if (normalizedPointName(e.name) == normalizedPointName(text))
                found << e;
    if (found.size() == 1)
        return found.first();
    return std::nullopt;
}

// Walks the tree breadth-first with the result itself as the queue: the loop reads ids.size()
// afresh, so entries appended on the way are visited too. With 5 and 8 under 3, and 9 under 5, top
// 3 gives 3, 5, 8, 9. The contains test keeps each ID single and ends the walk even if parents
// form a loop.
QVector<qint64> withDescendants(const QVector<KnowledgeEntry>& tree, qint64 top) {
    QVector<qint64> ids{top};
    for (qsizetype i = 0; i < ids.size(); ++i)
        for (const KnowledgeEntry& e : tree)
            if (e.parent == ids[i] && !ids.contains(e.id))
                ids << e.id;
    return ids;
}

QString cellName(const ResolvedCell& c) {
    QString name = QStringLiteral("%1 %2 × %3 的%4")
                       .arg(c.entry.code, c.entry.name, c.cell.level, c.cell.type);
    if (!c.cell.difficulty.isEmpty())
        name += QStringLiteral("(%1)").arg(c.cell.difficulty);
    return name;
}

// The cell checked and its entry found, or the refusal; `where` names it in messages.
Result<ResolvedCell> resolveCell(const QVector<KnowledgeEntry>& tree, const QString& course,
                                 PlanCell cell, const QString& where) {
    // This test comes first because candidatesOf uses the type as a table name; only known types
    // may get that far.
    if (!isQuestionType(cell.type))
        return refused(ComposeRefusal::Invalid,
                       QStringLiteral("%1: 未知的题型“%2”(可用: %3)")
                           .arg(where, cell.type, questionTypes().join(QStringLiteral("、"))));
    if (cell.level.trimmed().isEmpty())
        return refused(ComposeRefusal::Invalid, QStringLiteral("%1: 没有写认知层次。").arg(where));
    // A cell must ask for at least one question, while a score of 0 is allowed.
    if (cell.count < 1 || cell.count > kMaxCount || cell.score < 0 || cell.score > kMaxCount)
        return refused(
            ComposeRefusal::Invalid,
            QStringLiteral("%1: 题数应为 1 至 32767,每题分值应为 0 至 32767。").arg(where));
    const QString difficulty = planDifficulty(cell.difficulty);
    if (difficulty.isNull())
        return refused(ComposeRefusal::Invalid,
                       QStringLiteral("%1: 难度“%2”无效,应为 易、中、难(或 容易、一般、困难),"
                                      "也可不写。")
                           .arg(where, cell.difficulty));
    // The cell is a copy, so the caller's plan stays as typed. From here on it carries the trimmed
    // level and the full difficulty word (易 has become 容易), which is what candidatesOf compares
    // with and storePlan writes.
    cell.difficulty = difficulty;
    cell.level = cell.level.trimmed();
    const std::optional<KnowledgeEntry> entry = entryNamed(tree, cell.point.trimmed());
    if (!entry)
        return refused(ComposeRefusal::Invalid,
                       QStringLiteral("%1: 课程“%2”的知识点中没有“%3”,或有不止一个同名的知识点"
                                      "(请写知识点编码)。")
                           .arg(where, course, cell.point));
    return ResolvedCell{cell, *entry, withDescendants(tree, entry->id)};
}

// Stops at the first cell that fails and returns its refusal, unlike planSupply, which goes on and
// reports a problem per cell. The result keeps the order of request.cells; later steps use the
// same index for a cell, its candidates and its chosen questions.
Result<QVector<ResolvedCell>> resolve(const clsCurrentDb& db, const PlannedRequest& request) {
    if (request.versions < 1 || request.versions > 4)
        return refused(ComposeRefusal::Invalid, QStringLiteral("版本数应为 1 至 4。"));
    if (request.cells.isEmpty())
        return refused(ComposeRefusal::Invalid, QStringLiteral("细目表中没有任何一格。"));
    const QVector<KnowledgeEntry> tree = readKnowledgeTree(db, request.course);
    QVector<ResolvedCell> cells;
    for (qsizetype i = 0; i < request.cells.size(); ++i) {
        const Result<ResolvedCell> cell = resolveCell(tree, request.course, request.cells[i],
                                                      QStringLiteral("细目表第 %1 格").arg(i + 1));
        if (!cell)
            return cell.failure();
        cells << *cell;
    }
    return cells;
}

// The questions that could fill the cell: of its type and course, linked to its entry or
// one below it, at its level (and difficulty).
QVector<qint64> candidatesOf(const clsCurrentDb& db, const QString& course, const ResolvedCell& c) {
    // The parameters must stand in the order of the placeholders in the SQL below: type, entry
    // IDs, course, level, and last the difficulty if there is one. The 4 in reserve covers those
    // besides the entries.
    QVariantList params{c.cell.type};
    params.reserve(c.entries.size() + 4);
    for (const qint64 id : c.entries)
        params << id;
    params << course << c.cell.level;
    // DISTINCT is needed because a question linked to both the entry and one below it joins twice,
    // yet can fill only one place. The link's type is compared as well as its ID, since each type
    // has its own table and the same ID can occur in several.
    QString sql =
        QStringLiteral("SELECT DISTINCT q.\"ID\" FROM %1 q JOIN \"题目知识点\" l ON l.\"题目\" = "
                       "q.\"ID\" AND l.\"题型\" = ? WHERE l.\"知识点\" IN (%2) AND %3 AND "
                       "q.\"认知层次\" = ?")
            .arg(quotedName(c.cell.type),
                 QStringList(c.entries.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                 db.engine().sameName(QStringLiteral("课程")));
    if (!c.cell.difficulty.isEmpty()) {
        sql += QStringLiteral(" AND q.\"难易度\" = ?");
        params << c.cell.difficulty;
    }
    const Recordset rs = db.OpenRecordset(sql + QStringLiteral(" ORDER BY q.\"ID\""), params);
    QVector<qint64> ids;
    ids.reserve(rs.RecordCount());
    for (int r = 0; r < rs.RecordCount(); ++r)
        ids << rs.value(r, 0).toLongLong();
    return ids;
}

using Chosen = QVector<QVector<qint64>>; // per cell

// One version's draw: each cell's questions, distinct within the paper, those that no
// earlier version took preferred; the cells it cannot fill named in `short`.
Chosen drawVersion(const QVector<ResolvedCell>& cells, const QVector<QVector<qint64>>& candidates,
                   const QHash<QString, int>& used, QStringList* shortCells) {
    // Indexed like cells, whatever order they are filled in; a cell that falls short keeps an
    // empty list.
    Chosen chosen(cells.size());
    QSet<QString> taken; // "type/ID"
    // Cells with the fewest candidates first, so that a narrow cell is not emptied by a
    // wide one sharing its questions.
    QVector<qsizetype> order(cells.size());
    std::iota(order.begin(), order.end(), 0);
    // The key is the number of candidates to spare, not the bare number: a cell with 12 candidates
    // for 10 places (2 to spare) is filled before one with 5 candidates for 1 place (4 to spare).
    // The difference is negative for a cell that cannot be filled at all.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return candidates[a].size() - cells[a].cell.count <
               candidates[b].size() - cells[b].cell.count;
    });
    for (const qsizetype c : order) {
        const QString& type = cells[c].cell.type;
        QVector<qint64> free;
        for (const qint64 id : candidates[c])
            if (!taken.contains(type + QLatin1Char('/') + QString::number(id)))
                free << id;
        // The shuffle must come before the stable sort, which then orders by use and keeps the
        // random order among equals. If a was used once and b and c not at all, b and c come first
        // in random order, then a.
        std::shuffle(free.begin(), free.end(), *QRandomGenerator::global());
        std::stable_sort(free.begin(), free.end(), [&](qint64 a, qint64 b) {
            return used.value(type + QLatin1Char('/') + QString::number(a)) <
                   used.value(type + QLatin1Char('/') + QString::number(b));
        });
        // Going on instead of returning lets the remaining cells be tried, so one message can name
        // several short cells. The available number leaves out what cells filled earlier in this
        // version took, so it can be lower than planSupply's number for the same cell.
        if (free.size() < cells[c].cell.count) {
            *shortCells << QStringLiteral("%1: 需要 %2 道,可用 %3 道")
                               .arg(cellName(cells[c]))
                               .arg(cells[c].cell.count)
                               .arg(free.size());
            continue;
        }
        chosen[c] = free.mid(0, cells[c].cell.count);
        for (const qint64 id : std::as_const(chosen[c]))
            taken.insert(type + QLatin1Char('/') + QString::number(id));
    }
    return chosen;
}

// The position counts from 1 and is what storedPlan sorts by. The entry's code and name are
// written beside its ID, so the plan can be read without the tree.
void storePlan(clsCurrentDb& db, const QString& paper, const QVector<ResolvedCell>& cells) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const ResolvedCell& c = cells[i];
        db.insertRow(QStringLiteral("试卷细目"),
                     {QStringLiteral("试卷名称"), QStringLiteral("顺序"), QStringLiteral("知识点"),
                      QStringLiteral("知识点编码"), QStringLiteral("知识点名称"),
                      QStringLiteral("认知层次"), QStringLiteral("题型"), QStringLiteral("题数"),
                      QStringLiteral("每题分值"), QStringLiteral("难度")},
                     {paper, int(i) + 1, c.entry.id, c.entry.code, c.entry.name, c.cell.level,
                      c.cell.type, c.cell.count, c.cell.score, c.cell.difficulty});
    }
}

// Writes one version whole: its question rows, its paper record and its plan. Rows go in by type
// in generationOrder, and within a type by the plan's order of cells. The returned number counts
// question rows only.
int writeVersion(clsCurrentDb& db, const PlannedRequest& request, const QString& name,
                 const QString& letter, const QVector<ResolvedCell>& cells, const Chosen& chosen) {
    int written = 0;
    for (const QString& type : generationOrder())
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (cells[c].cell.type != type)
                continue;
            for (const qint64 id : chosen[c]) {
                addPaperRow(db, name, type, id, cells[c].cell.score, request.course);
                ++written;
            }
        }
    const QDateTime createdAt =
        request.createdAt.isValid() ? request.createdAt : QDateTime::currentDateTime();
    addPaperInfo(db,
                 {name, createdAt, request.createdBy, request.course, request.examMinutes, letter});
    storePlan(db, name, cells);
    return written;
}

// Every refusal is returned before the first row is written, and that order must stay: a refusal
// is an ordinary return, not an exception, so it does not by itself make the transaction fail. All
// versions are therefore drawn before any is stored, and a shortage in the last one still leaves
// nothing behind.
Result<ComposedPapers> composeInTransaction(clsCurrentDb& db, const PlannedRequest& request) {
    const Result<QVector<ResolvedCell>> resolved = resolve(db, request);
    if (!resolved)
        return resolved.failure();
    const QVector<ResolvedCell>& cells = *resolved;
    const QStringList names = versionNames(request.name, request.versions);
    for (const QString& name : names)
        if (paperExists(db, name))
            return refused(ComposeRefusal::NameInUse, nameInUseText());
    // Read once for all versions, as drawing writes nothing to the bank; only `used` changes from
    // one version to the next.
    QVector<QVector<qint64>> candidates;
    for (const ResolvedCell& c : cells)
        candidates << candidatesOf(db, request.course, c);
    QHash<QString, int> used;
    QVector<Chosen> versions;
    int shared = 0;
    for (int v = 0; v < request.versions; ++v) {
        QStringList shortCells;
        const Chosen chosen = drawVersion(cells, candidates, used, &shortCells);
        if (!shortCells.isEmpty())
            return refused(
                ComposeRefusal::ShortSupply,
                QStringLiteral("题库中的试题不能填满双向细目表的这些格(试卷没有生成):\n%1")
                    .arg(shortCells.join(QLatin1Char('\n'))));
        for (qsizetype c = 0; c < cells.size(); ++c)
            for (const qint64 id : chosen[c])
                if (used[cells[c].cell.type + QLatin1Char('/') + QString::number(id)]++ == 1)
                    ++shared;
        versions << chosen;
    }
    int written = 0;
    // Versions are lettered from A, so v = 2 gives "C"; a single paper gets an empty letter.
    for (int v = 0; v < request.versions; ++v)
        written += writeVersion(db, request, names[v],
                                request.versions > 1 ? QString(QChar(u'A' + v)) : QString(), cells,
                                versions[v]);
    return ComposedPapers{composedText(names.join(QStringLiteral("、"))), written, names, shared};
}

} // namespace

Result<ComposedPapers> composePlannedPapers(clsCurrentDb& db, const PlannedRequest& request) {
    // Empty until the body of the transaction fills it; a DbError leaves through the catch and
    // never reaches the dereference at the end. That failure carries only the text, without a
    // ComposeRefusal.
    std::optional<Result<ComposedPapers>> result;
    try {
        db.inWriteTransaction([&] { result = composeInTransaction(db, request); },
                              QStringLiteral("正在组卷"));
    } catch (const DbError& e) {
        return fail(e.text());
    }
    return *result;
}

// Counts each cell on its own, so the numbers cannot be added up: two cells that fit the same five
// questions both report 5. A cell that does not resolve gets entry 0 and the message, and the
// others are still counted, so the result has one item per cell in the same order.
QVector<CellSupply> planSupply(const clsCurrentDb& db, const QString& course,
                               const QVector<PlanCell>& cells) {
    const QVector<KnowledgeEntry> tree = readKnowledgeTree(db, course);
    QVector<CellSupply> supply;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const Result<ResolvedCell> cell =
            resolveCell(tree, course, cells[i], QStringLiteral("第 %1 格").arg(i + 1));
        if (!cell)
            supply.push_back({0, 0, cell.message()});
        else
            supply.push_back({cell->entry.id, int(candidatesOf(db, course, *cell).size()), {}});
    }
    return supply;
}

QVector<PlanCell> storedPlan(const clsCurrentDb& db, const QString& paper) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT \"知识点编码\", \"认知层次\", \"题型\", \"题数\", \"每题分值\", \"难度\" "
            "FROM \"试卷细目\" WHERE %1 ORDER BY \"顺序\"")
            .arg(db.engine().sameName(QStringLiteral("试卷名称"))),
        {paper});
    QVector<PlanCell> cells;
    // The columns are selected in the order of PlanCell's members, which the braces fill by
    // position. The point comes back as the entry's code, the form entryNamed tries first, so the
    // plan can be used for composing again.
    for (int r = 0; r < rs.RecordCount(); ++r)
        cells.push_back({rs.value(r, 0).toString(), rs.value(r, 1).toString(),
                         rs.value(r, 2).toString(), rs.value(r, 3).toInt(), rs.value(r, 4).toInt(),
                         rs.value(r, 5).toString()});
    return cells;
}

} // namespace juanzi
