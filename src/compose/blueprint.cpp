#include "blueprint.h"

#include "drawstore.h"
#include "optionorder.h"
#include "paperinfo.h"
#include "paperstore.h"
#include "pointassignment.h"

#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace juanzi {

const QStringList& blueprintDifficulties() {
    static const QStringList difficulties{QStringLiteral("容易"), QStringLiteral("一般"),
                                          QStringLiteral("困难")};
    return difficulties;
}

BlueprintRequest planOf(const RandomPaperRequest& request) {
    BlueprintRequest plan;
    plan.name = request.name;
    plan.course = request.course;
    for (auto it = request.quotas.cbegin(); it != request.quotas.cend(); ++it)
        plan.types.insert(it.key(), {it->count, it->score, {}});
    return plan;
}

QStringList versionNames(const QString& name, int versions) {
    if (versions <= 1)
        return {name};
    QStringList names;
    for (int v = 0; v < versions; ++v)
        names << name + QChar(u'A' + v) + QStringLiteral("卷");
    return names;
}

int QuestionSupply::ofType(const QString& type) const {
    int total = 0;
    for (const int n : counts.value(type))
        total += n;
    return total;
}

int QuestionSupply::of(const QString& type, const QString& difficulty) const {
    return counts.value(type).value(difficulty);
}

namespace {

DrawScope scopeOf(const QString& type, const QString& course, const ReuseExclusion& exclusion) {
    const QString usedSince =
        exclusion.days > 0 ? storedTime(QDateTime::currentDateTime().addDays(-exclusion.days))
                           : QString();
    return {type, course, exclusion.papers, usedSince};
}

} // namespace

QuestionSupply availableSupply(const clsCurrentDb& db, const QString& course,
                               const ReuseExclusion& exclusion) {
    QVector<DrawScope> scopes;
    for (const QString& type : questionTypes())
        scopes << scopeOf(type, course, exclusion);
    const QStringList points = distinctKnowledgePoints(db, course);
    QuestionSupply supply;
    for (const QuestionGroup& group : countQuestionGroups(db, scopes, points)) {
        const QString difficulty =
            blueprintDifficulties().contains(group.difficulty) ? group.difficulty : QString();
        supply.counts[questionTypes().at(group.scope)][difficulty] += group.count;
        for (qsizetype p = 0; p < points.size(); ++p)
            supply.points[points[p]] += group.ofPoint[p];
    }
    return supply;
}

QStringList knowledgePointsOfCourse(const clsCurrentDb& db, const QString& course) {
    QStringList points = distinctKnowledgePoints(db, course);
    points.sort();
    return points;
}

namespace {

bool inRange(int value) {
    return value >= 0 && value <= kInt16Max;
}

Failure invalid(const QString& message) {
    return fail(ComposeRefusal::Invalid, message);
}

Status validate(const BlueprintRequest& request) {
    for (auto it = request.types.cbegin(); it != request.types.cend(); ++it) {
        const QString& type = it.key();
        if (!isQuestionType(type))
            return invalid(QStringLiteral("未知的题型: %1").arg(type));
        if (!inRange(it->count))
            return invalid(
                quotaOutOfRangeText(type, QStringLiteral("题数"), QString::number(it->count)));
        if (!inRange(it->score))
            return invalid(
                quotaOutOfRangeText(type, QStringLiteral("分值"), QString::number(it->score)));
        if (it->byDifficulty.isEmpty())
            continue;
        int sum = 0;
        for (auto d = it->byDifficulty.cbegin(); d != it->byDifficulty.cend(); ++d) {
            if (!blueprintDifficulties().contains(d.key()))
                return invalid(
                    QStringLiteral("%1的难易度“%2”无效:只能是%3。")
                        .arg(type, d.key(), blueprintDifficulties().join(QStringLiteral("、"))));
            if (!inRange(*d))
                return invalid(quotaOutOfRangeText(type + QStringLiteral("(%1)").arg(d.key()),
                                                   QStringLiteral("题数"), QString::number(*d)));
            sum += *d;
        }
        if (sum != it->count)
            return invalid(QStringLiteral("%1按难易度分配的题数合计 %2 道,与该题型的题数 %3 "
                                          "道不等。请让各难易度的题数加起来等于题型的题数。")
                               .arg(type)
                               .arg(sum)
                               .arg(it->count));
    }
    for (const PointMinimum& minimum : request.points) {
        if (!inRange(minimum.atLeast))
            return invalid(
                QStringLiteral("知识点“%1”的最低题数 %2 无效:只能是 0 到 %3 之间的整数。")
                    .arg(minimum.point)
                    .arg(minimum.atLeast)
                    .arg(kInt16Max));
        if (minimum.point.isEmpty() && minimum.atLeast > 0)
            return invalid(QStringLiteral("要求最低题数的知识点不能为空。"));
    }
    if (request.exclusion.days < 0)
        return invalid(
            QStringLiteral("排除的天数 %1 无效:不能是负数。").arg(request.exclusion.days));
    if (request.versions < 1 || request.versions > 4)
        return invalid(
            QStringLiteral("版本数 %1 无效:只能是 1 到 4 之间的整数。").arg(request.versions));
    return {};
}

// One cell of the plan: the questions of a type, of one difficulty when the type is split.
struct Cell {
    QString type;
    QString difficulty; // empty: any
    int quota = 0;
};

struct Plan {
    QVector<Cell> cells;   // in check order: types, then difficulties
    QStringList points;    // knowledge points with a minimum, each once
    QVector<int> minimums; // of each point
    // Nothing beyond a count and a score per type: checked and worded as random papers
    // always were.
    bool plain = true;
};

Plan planOf(const BlueprintRequest& request) {
    Plan plan;
    for (const QString& type : supplyCheckOrder()) {
        const TypeBlueprint wanted = request.types.value(type);
        if (wanted.byDifficulty.isEmpty()) {
            if (wanted.count > 0)
                plan.cells.push_back({type, {}, wanted.count});
            continue;
        }
        plan.plain = false;
        for (const QString& difficulty : blueprintDifficulties())
            if (wanted.byDifficulty.value(difficulty) > 0)
                plan.cells.push_back({type, difficulty, wanted.byDifficulty.value(difficulty)});
    }
    // A point named twice keeps the larger minimum.
    for (const PointMinimum& minimum : request.points) {
        if (minimum.atLeast <= 0)
            continue;
        const qsizetype known = plan.points.indexOf(minimum.point);
        if (known < 0) {
            plan.points << minimum.point;
            plan.minimums << minimum.atLeast;
        } else {
            plan.minimums[known] = std::max(plan.minimums[known], minimum.atLeast);
        }
    }
    plan.plain =
        plan.plain && plan.points.isEmpty() && request.exclusion.isEmpty() && request.versions == 1;
    return plan;
}

// What a cell can supply to one paper: its questions in all, and of each point of the plan.
struct CellSupply {
    int total = 0;
    QVector<int> byPoint;
};

QVector<CellSupply> supplyOfCells(const clsCurrentDb& db, const Plan& plan,
                                  const BlueprintRequest& request) {
    QStringList types;
    QVector<DrawScope> scopes;
    for (const Cell& cell : plan.cells)
        if (!types.contains(cell.type)) {
            types << cell.type;
            scopes << scopeOf(cell.type, request.course, request.exclusion);
        }
    QVector<CellSupply> supply(plan.cells.size(),
                               CellSupply{0, QVector<int>(plan.points.size(), 0)});
    for (const QuestionGroup& group : countQuestionGroups(db, scopes, plan.points))
        for (qsizetype c = 0; c < plan.cells.size(); ++c) {
            const Cell& cell = plan.cells[c];
            if (cell.type != types[group.scope] ||
                (!cell.difficulty.isEmpty() && cell.difficulty != group.difficulty))
                continue;
            supply[c].total += group.count;
            for (qsizetype p = 0; p < plan.points.size(); ++p)
                supply[c].byPoint[p] += group.ofPoint[p];
        }
    return supply;
}

// The refusal for the first cell, in check order, holding fewer questions than its quota;
// empty text when every cell can be served.
QString cellShortage(const clsCurrentDb& db, const Plan& plan, const QVector<CellSupply>& supply) {
    qsizetype shortCell = -1;
    for (qsizetype c = 0; c < plan.cells.size() && shortCell < 0; ++c)
        if (supply[c].total < plan.cells[c].quota)
            shortCell = c;
    if (shortCell < 0)
        return {};
    if (plan.plain) {
        // As random papers always said: a type short in its whole table is named first.
        for (const Cell& cell : plan.cells) {
            const int inTable = db.CountRecords(cell.type);
            if (inTable < cell.quota)
                return shortSupplyText(cell.type) + QString::number(inTable);
        }
        return shortSupplyText(plan.cells[shortCell].type) +
               QString::number(supply[shortCell].total);
    }
    const Cell& cell = plan.cells[shortCell];
    const QString where = cell.difficulty.isEmpty()
                              ? cell.type
                              : QStringLiteral("%1(%2)").arg(cell.type, cell.difficulty);
    return QStringLiteral("%1可用的试题只有 %2 道,需要 %3 道。")
        .arg(where)
        .arg(supply[shortCell].total)
        .arg(cell.quota);
}

QVector<int> quotasOf(const Plan& plan) {
    QVector<int> quotas;
    for (const Cell& cell : plan.cells)
        quotas << cell.quota;
    return quotas;
}

// The refusal when the knowledge-point minimums cannot all be met within the cells'
// quotas; empty text when they can.
QString pointShortage(const Plan& plan, const QVector<CellSupply>& supply) {
    QVector<QVector<int>> available;
    for (const CellSupply& cell : supply)
        available << cell.byPoint;
    if (assignPoints(quotasOf(plan), available, plan.minimums))
        return {};
    for (qsizetype p = 0; p < plan.points.size(); ++p) {
        int inCells = 0, withinQuotas = 0;
        for (qsizetype c = 0; c < plan.cells.size(); ++c) {
            inCells += available[c][p];
            withinQuotas += std::min(available[c][p], plan.cells[c].quota);
        }
        if (inCells < plan.minimums[p])
            return QStringLiteral("知识点“%1”在所选题型和难易度中可用的试题只有 %2 "
                                  "道,需要至少 %3 道。")
                .arg(plan.points[p])
                .arg(inCells)
                .arg(plan.minimums[p]);
        if (withinQuotas < plan.minimums[p])
            return QStringLiteral("知识点“%1”的试题在各题型和难易度的题数之内最多能选 %2 "
                                  "道,需要至少 %3 道。请调整题数或降低该知识点的最低题数。")
                .arg(plan.points[p])
                .arg(withinQuotas)
                .arg(plan.minimums[p]);
    }
    return QStringLiteral("各知识点的最低题数无法同时满足:它们的试题所在题型和难易度的题数不够"
                          "分。请调整题数或降低知识点的最低题数。");
}

// The questions one paper takes, per cell of the plan.
using CellQuestions = QVector<QVector<DrawnQuestion>>;

// Draws the versions of a paper one after the other. Each draw is uniform among the cell's
// questions no earlier version took and, only where those run out, among those they took,
// so versions share as few questions as the supply allows.
class VersionDrawer {
public:
    VersionDrawer(const clsCurrentDb& db, const Plan& plan, const QVector<CellSupply>& supply,
                  const BlueprintRequest& request)
        : db_(db), plan_(plan), supply_(supply), earlier_(plan.cells.size()),
          earlierByPoint_(plan.cells.size(), QVector<int>(plan.points.size(), 0)) {
        for (const Cell& cell : plan.cells)
            scopes_ << scopeOf(cell.type, request.course, request.exclusion);
    }

    // The next version: the knowledge-point minimums first, then the cells of each type
    // filled by one draw.
    CellQuestions drawVersion() {
        chosen_ = CellQuestions(plan_.cells.size());
        chosenIds_ = QVector<QSet<qint64>>(plan_.cells.size());
        const QVector<QVector<int>> byPoint = pointAssignment();
        for (int c = 0; c < plan_.cells.size(); ++c)
            for (int p = 0; p < plan_.points.size(); ++p)
                if (byPoint[c][p] > 0)
                    take({c}, plan_.points[p], {byPoint[c][p]});
        for (const QString& type : supplyCheckOrder()) {
            QVector<int> cells, needs;
            for (int c = 0; c < plan_.cells.size(); ++c)
                if (plan_.cells[c].type == type && chosen_[c].size() < plan_.cells[c].quota) {
                    cells << c;
                    needs << plan_.cells[c].quota - int(chosen_[c].size());
                }
            if (!cells.isEmpty())
                take(cells, QString(), needs);
        }
        for (int c = 0; c < plan_.cells.size(); ++c)
            for (const DrawnQuestion& q : chosen_[c]) {
                if (earlier_[c].contains(q.id))
                    continue;
                earlier_[c].insert(q.id);
                if (const qsizetype p = plan_.points.indexOf(q.point); p >= 0 && !q.point.isEmpty())
                    ++earlierByPoint_[c][p];
            }
        return chosen_;
    }

private:
    // Questions of each point per cell: from those no earlier version took when they
    // suffice, else from all (the checks made sure they do).
    QVector<QVector<int>> pointAssignment() const {
        if (plan_.points.isEmpty())
            return QVector<QVector<int>>(plan_.cells.size());
        QVector<QVector<int>> untaken, all;
        for (int c = 0; c < plan_.cells.size(); ++c) {
            all << supply_[c].byPoint;
            untaken << supply_[c].byPoint;
            for (int p = 0; p < plan_.points.size(); ++p)
                untaken[c][p] -= earlierByPoint_[c][p];
        }
        const QVector<int> quotas = quotasOf(plan_);
        if (auto fresh = assignPoints(quotas, untaken, plan_.minimums))
            return *fresh;
        if (auto shared = assignPoints(quotas, all, plan_.minimums))
            return *shared;
        throw DbError(pointShortage(plan_, supply_)); // cannot happen after the checks
    }

    // Adds to each of the cells (all of one type) its number of questions, of that point
    // (null: any), that this version has not taken, or as many as there are, in one draw.
    // Each cell's draw holds enough questions to leave that many once those taken already
    // are set aside: a uniform choice among the rest, in random order.
    void take(const QVector<int>& cells, const QString& point, const QVector<int>& needs) {
        QVector<DrawLimit> limits;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const int c = cells[i];
            limits.push_back({plan_.cells[c].difficulty,
                              needs[i] + int(chosenIds_[c].size() + earlier_[c].size())});
        }
        QVector<QVector<DrawnQuestion>> fresh(cells.size()), reused(cells.size());
        for (const DrawnQuestion& q : drawQuestions(db_, scopes_[cells.first()], limits, point)) {
            // A type not split is one cell of any difficulty.
            qsizetype i = 0;
            while (i < cells.size() && !limits[i].difficulty.isEmpty() &&
                   limits[i].difficulty != q.difficulty)
                ++i;
            if (i == cells.size()) // the database compared the difficulty more loosely
                continue;
            const int c = cells[i];
            if (!chosenIds_[c].contains(q.id))
                (earlier_[c].contains(q.id) ? reused[i] : fresh[i]) << q;
        }
        for (qsizetype i = 0; i < cells.size(); ++i) {
            std::shuffle(fresh[i].begin(), fresh[i].end(), *QRandomGenerator::global());
            std::shuffle(reused[i].begin(), reused[i].end(), *QRandomGenerator::global());
            fresh[i] += reused[i];
            for (const DrawnQuestion& q :
                 fresh[i].first(std::min(fresh[i].size(), qsizetype(needs[i])))) {
                chosen_[cells[i]] << q;
                chosenIds_[cells[i]].insert(q.id);
            }
        }
    }

    const clsCurrentDb& db_;
    const Plan& plan_;
    const QVector<CellSupply>& supply_;
    QVector<DrawScope> scopes_;
    QVector<QSet<qint64>> earlier_;        // per cell: questions earlier versions took
    QVector<QVector<int>> earlierByPoint_; // per cell and point: how many of those
    CellQuestions chosen_;                 // the version being drawn
    QVector<QSet<qint64>> chosenIds_;      // its questions, per cell
};

// The supply a paper's draws show: each cell drawn whole when it came short.
QVector<CellSupply> drawnSupply(const CellQuestions& drawn) {
    QVector<CellSupply> supply;
    for (const QVector<DrawnQuestion>& cell : drawn)
        supply.push_back({int(cell.size()), {}});
    return supply;
}

// Questions in more than one version.
int sharedQuestions(const QVector<CellQuestions>& versions, qsizetype cells) {
    int shared = 0;
    for (qsizetype c = 0; c < cells; ++c) {
        QHash<qint64, int> uses;
        for (const CellQuestions& version : versions)
            for (const DrawnQuestion& q : version[c])
                if (++uses[q.id] == 2)
                    ++shared;
    }
    return shared;
}

QString sharingText(int versions, int shared) {
    return QStringLiteral("题库中的试题不够让 %1 份试卷互不重复:将有 %2 "
                          "道试题同时出现在不止一份试卷中。是否继续?")
        .arg(versions)
        .arg(shared);
}

// Writes one version's rows, type by type in generation order, each type's questions in
// random order, and its 试卷信息 record; returns the rows written so far in all.
int writeVersion(clsCurrentDb& db, const BlueprintRequest& request, const Plan& plan,
                 const QString& name, const QString& version, const CellQuestions& chosen,
                 int written, const ComposeProgress& progress) {
    // Every type's rows in one write; the progress then tells them type by type.
    QVector<PaperRow> rows;
    QVector<int> writtenByType;
    for (const QString& type : generationOrder()) {
        QVector<DrawnQuestion> questions;
        for (qsizetype c = 0; c < plan.cells.size(); ++c)
            if (plan.cells[c].type == type)
                questions += chosen[c];
        if (questions.isEmpty())
            continue;
        std::shuffle(questions.begin(), questions.end(), *QRandomGenerator::global());
        const int score = request.types.value(type).score;
        for (const DrawnQuestion& q : questions) {
            // Versions print each question's options in an order of their own; a question
            // of fewer than two options has none to shuffle.
            const bool ordered =
                hasOptions(type) && request.versions > 1 && q.options >= kMinOptions;
            rows.push_back({type, q.id, score, ordered ? randomOptionOrder(q.options) : QString()});
        }
        writtenByType << written + int(rows.size());
    }
    addDrawnRows(db, name, request.course, rows);
    for (const int w : writtenByType)
        if (progress)
            progress(w);
    written += int(rows.size());
    const QDateTime createdAt =
        request.createdAt.isValid() ? request.createdAt : QDateTime::currentDateTime();
    addPaperInfo(db, {name, createdAt, request.createdBy, request.course, request.examMinutes,
                      version, request.multiChoiceScoring, request.headParts});
    return written;
}

// The papers drawn, before any is written.
struct DrawnPapers {
    Plan plan;
    QVector<CellQuestions> versions;
    int shared = 0;
};

// The refusal when a version's name is in use; empty text when none is.
Status namesFree(const clsCurrentDb& db, const QStringList& names) {
    for (const QString& name : names)
        if (paperExists(db, name))
            return fail(ComposeRefusal::NameInUse, nameInUseText());
    return {};
}

// Every check and draw of the request, outside the write: reads only, so that copies
// composing at once draw side by side and queue only for their writes.
Result<DrawnPapers> drawPapers(const clsCurrentDb& db, const BlueprintRequest& request) {
    if (const Status free = namesFree(db, versionNames(request.name, request.versions)); !free)
        return free.failure();
    for (const QString& paper : request.exclusion.papers)
        if (!paperExists(db, paper))
            return invalid(QStringLiteral("要排除的试卷“%1”不存在。").arg(paper));
    DrawnPapers drawn{planOf(request), {}, 0};
    const Plan& plan = drawn.plan;
    // With knowledge points the supply is counted first, to assign them. Without, the
    // first version's draws tell what a short cell holds: they take all it has.
    QVector<CellSupply> supply;
    if (!plan.points.isEmpty()) {
        supply = supplyOfCells(db, plan, request);
        for (const QString& refusal : {cellShortage(db, plan, supply), pointShortage(plan, supply)})
            if (!refusal.isEmpty())
                return fail(ComposeRefusal::ShortSupply, refusal);
    }
    auto drawer = std::make_unique<VersionDrawer>(db, plan, supply, request);
    drawn.versions << drawer->drawVersion();
    // Aiming at an expected mean: the nearest of several first versions, with its drawer.
    if (request.targetMean && request.expectedShare) {
        const auto offTarget = [&](const CellQuestions& draw) {
            double mean = 0;
            for (qsizetype c = 0; c < plan.cells.size(); ++c)
                for (const DrawnQuestion& q : draw[c])
                    mean += request.types.value(plan.cells[c].type).score *
                            request.expectedShare(plan.cells[c].type, q.id, q.difficulty);
            return std::abs(mean - *request.targetMean);
        };
        double best = offTarget(drawn.versions.first());
        for (int i = 1; i < kMeanDraws && best > 0; ++i) {
            auto other = std::make_unique<VersionDrawer>(db, plan, supply, request);
            CellQuestions draw = other->drawVersion();
            if (const double off = offTarget(draw); off < best) {
                best = off;
                drawer = std::move(other);
                drawn.versions.first() = std::move(draw);
            }
        }
    }
    if (supply.isEmpty()) {
        const QString refusal = cellShortage(db, plan, drawnSupply(drawn.versions.first()));
        if (!refusal.isEmpty())
            return fail(ComposeRefusal::ShortSupply, refusal);
    }
    while (drawn.versions.size() < request.versions)
        drawn.versions << drawer->drawVersion();
    for (const CellQuestions& version : drawn.versions)
        for (qsizetype c = 0; c < plan.cells.size(); ++c)
            if (version[c].size() < plan.cells[c].quota) // cannot happen after the checks
                throw DbError(shortSupplyText(plan.cells[c].type) +
                              QString::number(version[c].size()));
    drawn.shared = sharedQuestions(drawn.versions, plan.cells.size());
    if (drawn.shared > 0 && !request.allowShared)
        return fail(ComposeRefusal::NeedsSharing, sharingText(request.versions, drawn.shared));
    return drawn;
}

// Whether every drawn question is still in its table: one deleted since the draw would
// leave its paper short. One statement, each type's keys bound as one list.
bool drawnStillThere(const clsCurrentDb& db, const DrawnPapers& drawn) {
    QHash<QString, QSet<qint64>> idsByType;
    for (const CellQuestions& version : drawn.versions)
        for (qsizetype c = 0; c < drawn.plan.cells.size(); ++c)
            for (const DrawnQuestion& q : version[c])
                idsByType[drawn.plan.cells[c].type].insert(q.id);
    if (idsByType.isEmpty())
        return true;
    const Engine& engine = db.engine();
    QStringList counts;
    QVariantList lists;
    qsizetype expected = 0;
    for (auto it = idsByType.cbegin(); it != idsByType.cend(); ++it) {
        counts << QStringLiteral("(SELECT count(*) FROM %1 WHERE %2)")
                      .arg(quotedName(it.key()), engine.inKeyList(QStringLiteral("ID")));
        lists << engine.keyList(QVector<qint64>(it->cbegin(), it->cend()));
        expected += it->size();
    }
    return db.LookupFirstValue(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")),
                               lists)
               .toLongLong() == expected;
}

// Writes the drawn papers inside the write transaction, after the test that must hold
// when it commits: every version's name still unused.
Result<ComposedPapers> storePapers(clsCurrentDb& db, const BlueprintRequest& request,
                                   const DrawnPapers& drawn, const ComposeProgress& progress) {
    const QStringList names = versionNames(request.name, request.versions);
    if (const Status free = namesFree(db, names); !free)
        return free.failure();
    int written = 0;
    for (int v = 0; v < request.versions; ++v) {
        const QString letter = request.versions > 1 ? QString(QChar(u'A' + v)) : QString();
        written = writeVersion(db, request, drawn.plan, names[v], letter, drawn.versions[v],
                               written, progress);
    }
    return ComposedPapers{composedText(names.join(QStringLiteral("、"))), written, names,
                          drawn.shared};
}

} // namespace

Result<ComposedPapers> composeBlueprintPapers(clsCurrentDb& db, const BlueprintRequest& request,
                                              const ComposeProgress& progress) {
    if (const Status valid = validate(request); !valid)
        return valid.failure();
    // The draws run before the write transaction; the write holds the bank only for the
    // name test and the rows. A question deleted in between (another copy's write) makes
    // the draw start again.
    constexpr int kDraws = 5;
    try {
        for (int attempt = 1;; ++attempt) {
            const Result<DrawnPapers> drawn = drawPapers(db, request);
            if (!drawn)
                return drawn.failure();
            std::optional<Result<ComposedPapers>> result;
            db.inWriteTransaction(
                [&] {
                    if (drawnStillThere(db, *drawn))
                        result = storePapers(db, request, *drawn, progress);
                    else if (attempt == kDraws)
                        result = fail(QStringLiteral("组卷期间题库中的试题一直在被删除,没有生成"
                                                     "试卷。请稍后再试。"));
                },
                QStringLiteral("正在组卷"));
            if (result)
                return *result;
        }
    } catch (const DbError& e) {
        return fail(e.text());
    }
}

} // namespace juanzi
