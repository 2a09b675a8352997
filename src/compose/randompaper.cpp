#include "randompaper.h"

#include "paperstore.h"

#include "bank/bankstore.h"
#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"

namespace juanzi {

const QStringList& supplyCheckOrder() {
    static const QStringList order{kChoice, kFillIn, kDesign, kShortAnswer, kCalculation};
    return order;
}

const QStringList& generationOrder() {
    static const QStringList order{kChoice, kCalculation, kShortAnswer, kDesign, kFillIn};
    return order;
}

QString shortSupplyText(const QString& type) {
    return type + QStringLiteral("的数据总数只有 ");
}

QString nameInUseText() {
    return QStringLiteral("库中,已经含有该名称试卷,请使用其他试卷名称!");
}

QString composedText(const QString& name) {
    return QStringLiteral("成功生成试卷 ") + name;
}

std::optional<int> parseQuotaNumber(const QString& text) {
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

QString readTypeQuota(const QString& type, const QString& countText, const QString& scoreText,
                      TypeQuota* quota) {
    const auto count = parseQuotaNumber(countText);
    if (!count)
        return outOfRangeText(type, QStringLiteral("题数"), countText);
    const auto score = parseQuotaNumber(scoreText);
    if (!score)
        return outOfRangeText(type, QStringLiteral("分值"), scoreText);
    *quota = {*count, *score};
    return {};
}

namespace {

// The first type (in check order) that asks for more questions than `supply` gives, with
// that supply; nullopt when every type can be served.
template <typename Supply>
std::optional<QPair<QString, int>> firstShortfall(const RandomPaperRequest& request,
                                                  Supply supply) {
    for (const QString& type : supplyCheckOrder()) {
        const int wanted = request.quotas.value(type).count;
        if (wanted == 0)
            continue;
        const int have = supply(type);
        if (have < wanted)
            return qMakePair(type, have);
    }
    return std::nullopt;
}

ComposeResult validate(const RandomPaperRequest& request) {
    for (auto it = request.quotas.cbegin(); it != request.quotas.cend(); ++it) {
        if (!isQuestionType(it.key()))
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

ComposeResult composeRandomPaper(const clsCurrentDb& db, const RandomPaperRequest& request,
                                 const ComposeProgress& progress) {
    ComposeResult result = validate(request);
    if (result.outcome != ComposeOutcome::Composed)
        return result;
    try {
        db.inWriteTransaction([&] {
            if (paperExists(db, request.name)) {
                result = {ComposeOutcome::NameInUse, nameInUseText()};
                return;
            }
            // The whole table is checked before the chosen course, in check order. A course
            // that holds enough implies a table that does, so the (slower) whole-table counts
            // are only needed to word a refusal.
            auto shortfall = firstShortfall(request, [&](const QString& type) {
                return countQuestions(db, type, request.course);
            });
            if (shortfall) {
                if (const auto tableShort = firstShortfall(
                        request, [&](const QString& type) { return db.CountRecords(type); }))
                    shortfall = tableShort;
            }
            if (shortfall) {
                result = {ComposeOutcome::ShortSupply,
                          shortSupplyText(shortfall->first) + QString::number(shortfall->second)};
                return;
            }
            // The paper holds no rows yet (its name was unused when the transaction began)
            // and each type is drawn once, so no question is drawn twice.
            int written = 0;
            for (const QString& type : generationOrder()) {
                const TypeQuota quota = request.quotas.value(type);
                if (quota.count == 0)
                    continue;
                const int drawn =
                    drawIntoPaper(db, request.name, type, quota.score, request.course, quota.count);
                if (drawn < quota.count) // cannot happen inside the transaction
                    throw DbError(shortSupplyText(type) + QString::number(drawn));
                written += drawn;
                if (progress)
                    progress(written);
            }
            result = {ComposeOutcome::Composed, composedText(request.name), written};
        });
    } catch (const DbError& e) {
        return {ComposeOutcome::Failed, e.text()};
    }
    return result;
}

} // namespace juanzi
