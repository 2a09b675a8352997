/*
 * Holds the type orders, the messages and the quota parsing that composing random papers needs.
 * Text typed for a type goes through readTypeQuota, which parses the count, then the score, and
 * stops at the first one refused. The drawing and writing are left to composeBlueprintPapers,
 * which gets the request turned into a plan by planOf.
 */
#include "randompaper.h"

#include "blueprint.h"

#include "core/conversions.h"
#include "core/questiontypes.h"

namespace juanzi {

// The types added to the first five come after them, so that the five keep their order.
const QStringList& supplyCheckOrder() {
    static const QStringList order{kChoice,      kFillIn,      kDesign,   kShortAnswer,
                                   kCalculation, kMultiChoice, kTrueFalse};
    return order;
}

const QStringList& generationOrder() {
    static const QStringList order{kChoice, kCalculation, kShortAnswer, kDesign,
                                   kFillIn, kMultiChoice, kTrueFalse};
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
    // Only ASCII digits pass, so a sign, a space, a decimal point or a full-width digit refuses
    // the whole text.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    qsizetype first = 0; // leading zeros do not count towards the length
    // Stops before the last character, so "000" still leaves one digit and reads as 0.
    while (first < text.size() - 1 && text[first] == QLatin1Char('0'))
        ++first;
    // At most five digits go on, so toInt cannot overflow: "0000012" leaves "12" and passes,
    // "100000" is refused here, and "40000" only by the range test below.
    if (text.size() - first > 5)
        return std::nullopt;
    const int value = text.mid(first).toInt();
    if (value > kInt16Max)
        return std::nullopt;
    return value;
}

QString quotaOutOfRangeText(const QString& type, const QString& what, const QString& text) {
    return QStringLiteral("%1的%2\"%3\"无效:只能是 0 到 %4 之间的整数。")
        .arg(type, what, text)
        .arg(kInt16Max);
}

Result<TypeQuota> readTypeQuota(const QString& type, const QString& countText,
                                const QString& scoreText) {
    const auto count = parseQuotaNumber(countText);
    if (!count)
        return fail(quotaOutOfRangeText(type, QStringLiteral("题数"), countText));
    const auto score = parseQuotaNumber(scoreText);
    if (!score)
        return fail(quotaOutOfRangeText(type, QStringLiteral("分值"), scoreText));
    return TypeQuota{*count, *score};
}

Result<ComposedPapers> composeRandomPaper(clsCurrentDb& db, const RandomPaperRequest& request,
                                          const ComposeProgress& progress) {
    return composeBlueprintPapers(db, planOf(request), progress);
}

} // namespace juanzi
