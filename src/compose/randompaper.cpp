#include "randompaper.h"

#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "core/sqlengine.h"

namespace juanzi {

const QStringList& SupplyCheckOrder() {
    static const QStringList order{kChoice, kFillIn, kDesign, kShortAnswer, kCalculation};
    return order;
}

const QStringList& GenerationOrder() {
    static const QStringList order{kChoice, kCalculation, kShortAnswer, kDesign, kFillIn};
    return order;
}

QString ShortSupplyText(const QString& type) {
    return type + QStringLiteral("的数据总数只有 ");
}

QString NameInUseText() {
    return QStringLiteral("库中,已经含有该名称试卷,请使用其他试卷名称!");
}

QString ComposedText(const QString& name) {
    return QStringLiteral("成功生成试卷 ") + name;
}

std::optional<int> ParseQuotaNumber(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    qsizetype first = 0; // leading zeros do not count towards the length
    while (first < text.size() - 1 && text[first] == QLatin1Char('0'))
        ++first;
    if (text.size() - first > 5)
        return std::nullopt;
    const int value = text.mid(first).toInt();
    if (value > kInt16Max)
        return std::nullopt;
    return value;
}

namespace {

QString outOfRangeText(const QString& type, const QString& what, const QString& text) {
    return QStringLiteral("%1的%2\"%3\"无效:只能是 0 到 %4 之间的整数。")
        .arg(type, what, text)
        .arg(kInt16Max);
}

bool inRange(int value) {
    return value >= 0 && value <= kInt16Max;
}

} // namespace

QString ReadTypeQuota(const QString& type, const QString& countText, const QString& scoreText,
                      TypeQuota* quota) {
    const auto count = ParseQuotaNumber(countText);
    if (!count)
        return outOfRangeText(type, QStringLiteral("题数"), countText);
    const auto score = ParseQuotaNumber(scoreText);
    if (!score)
        return outOfRangeText(type, QStringLiteral("分值"), scoreText);
    *quota = {*count, *score};
    return {};
}

bool PaperExists(const clsCurrentDb& db, const QString& name) {
    return !db.OpenRecordset(
                  QStringLiteral("SELECT 1 FROM \"试卷\" WHERE \"试卷名称\" = ? LIMIT 1"), {name})
                .isEmpty();
}

namespace {

int courseSupply(const clsCurrentDb& db, const QString& type, const QString& course) {
    return db
        .LookupFirstValue(QStringLiteral("SELECT count(*) FROM %1 WHERE \"课程\" = ?")
                              .arg(sqlengine::quoted(type)),
                          {course})
        .toInt();
}

// The first type (in check order) that asks for more questions than `supply` gives, with
// that supply; nullopt when every type can be served.
template <typename Supply>
std::optional<QPair<QString, int>> firstShortfall(const RandomPaperRequest& request,
                                                  Supply supply) {
    for (const QString& type : SupplyCheckOrder()) {
        const int wanted = request.quotas.value(type).count;
        if (wanted == 0)
            continue;
        const int have = supply(type);
        if (have < wanted)
            return qMakePair(type, have);
    }
    return std::nullopt;
}

// Writes `quota.count` rows of the type, drawn uniformly without repetition among the
// course's questions of that type, in random order; returns how many rows it wrote. The
// paper holds none of them yet: its name was unused when the transaction began, and each
// type is drawn once.
int drawIntoPaper(const clsCurrentDb& db, const RandomPaperRequest& request, const QString& type,
                  const TypeQuota& quota) {
    return db.ExeSql(
        QStringLiteral(
            "INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\", \"题目分值\", "
            "\"课程\") SELECT ?, ?, \"ID\", ?, ? FROM %1 WHERE \"课程\" = ? ORDER BY %2 LIMIT ?")
            .arg(sqlengine::quoted(type), sqlengine::randomOrder()),
        {request.name, type, quota.score, request.course, request.course, quota.count});
}

ComposeResult validate(const RandomPaperRequest& request) {
    for (auto it = request.quotas.cbegin(); it != request.quotas.cend(); ++it) {
        if (!IsQuestionType(it.key()))
            return {ComposeOutcome::Invalid, QStringLiteral("未知的题型: %1").arg(it.key())};
        if (!inRange(it->count))
            return {ComposeOutcome::Invalid,
                    outOfRangeText(it.key(), QStringLiteral("题数"), QString::number(it->count))};
        if (!inRange(it->score))
            return {ComposeOutcome::Invalid,
                    outOfRangeText(it.key(), QStringLiteral("分值"), QString::number(it->score))};
    }
    return {ComposeOutcome::Composed, {}};
}

} // namespace

ComposeResult ComposeRandomPaper(const clsCurrentDb& db, const RandomPaperRequest& request,
                                 const ComposeProgress& progress) {
    ComposeResult result = validate(request);
    if (result.outcome != ComposeOutcome::Composed)
        return result;
    try {
        db.InWriteTransaction([&] {
            if (PaperExists(db, request.name)) {
                result = {ComposeOutcome::NameInUse, NameInUseText()};
                return;
            }
            // The whole table is checked before the chosen course, in check order. A course
            // that holds enough implies a table that does, so the (slower) whole-table counts
            // are only needed to word a refusal.
            auto shortfall = firstShortfall(request, [&](const QString& type) {
                return courseSupply(db, type, request.course);
            });
            if (shortfall) {
                if (const auto tableShort = firstShortfall(
                        request, [&](const QString& type) { return db.CountRecords(type); }))
                    shortfall = tableShort;
            }
            if (shortfall) {
                result = {ComposeOutcome::ShortSupply,
                          ShortSupplyText(shortfall->first) + QString::number(shortfall->second)};
                return;
            }
            int written = 0;
            for (const QString& type : GenerationOrder()) {
                const TypeQuota quota = request.quotas.value(type);
                if (quota.count == 0)
                    continue;
                const int drawn = drawIntoPaper(db, request, type, quota);
                if (drawn < quota.count) // cannot happen inside the transaction
                    throw DbError(ShortSupplyText(type) + QString::number(drawn));
                written += drawn;
                if (progress)
                    progress(written);
            }
            result = {ComposeOutcome::Composed, ComposedText(request.name), written};
        });
    } catch (const DbError& e) {
        return {ComposeOutcome::Failed, e.text()};
    }
    return result;
}

PaperSettings ReadPaperSettings(const clsCurrentDb& db, const QString& name) {
    PaperSettings settings;
    const Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT \"题目类型\", \"题目分值\", \"课程\" FROM \"试卷\" "
                                        "WHERE \"试卷名称\" = ? ORDER BY \"ID\""),
                         {name});
    for (const QString& type : QuestionTypes())
        settings.counts[type] = 0;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QString type = rs.value(row, 0).toString();
        if (IsQuestionType(type)) {
            ++settings.counts[type];
            settings.scores[type] =
                rs.value(row, 1).isNull() ? QString() : rs.value(row, 1).toString();
        }
        settings.course = rs.value(row, 2).isNull() ? QString() : rs.value(row, 2).toString();
    }
    return settings;
}

int DeletePaper(const clsCurrentDb& db, const QString& name) {
    return db.ExeSql(QStringLiteral("DELETE FROM \"试卷\" WHERE \"试卷名称\" = ?"), {name});
}

QVector<PaperSummary> ListPapers(const clsCurrentDb& db) {
    // The database groups the names (its own comparison, which folds ASCII letters only);
    // each paper is then told apart by the first ID among its rows.
    const Recordset rs = db.OpenRecordset(QStringLiteral(
        "SELECT \"试卷名称\", \"题目类型\", count(*), total(\"题目分值\"), min(\"ID\") AS first, "
        "min(min(\"ID\")) OVER (PARTITION BY \"试卷名称\") AS paper "
        "FROM \"试卷\" GROUP BY \"试卷名称\", \"题目类型\" ORDER BY paper, first"));
    QVector<PaperSummary> papers;
    QVariant current;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        if (papers.isEmpty() || rs.value(row, 5) != current) {
            current = rs.value(row, 5);
            papers.push_back({rs.value(row, 0).toString(), {}, 0});
        }
        papers.last().counts[rs.value(row, 1).toString()] += rs.value(row, 2).toInt();
        papers.last().totalScore += qint64(rs.value(row, 3).toDouble());
    }
    return papers;
}

} // namespace juanzi
