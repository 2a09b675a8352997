/*
 * Converts the scoring rule of a multiple-answer question between its stored text, its wording for
 * readers and the points an answer earns. Reading stored text is lenient and falls back to all or
 * nothing, while reading a rule typed by a person rejects what it does not understand.
 */
#include "multichoicescoring.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace juanzi {

namespace {

const QString kAllStored = QStringLiteral("全对");
const QString kFixedPrefix = QStringLiteral("部分:");
const QString kPerLetterStored = QStringLiteral("按个数");

QString points(double value) {
    return QString::number(value, 'g', 6);
}

} // namespace

MultiChoiceScoring MultiChoiceScoring::fromStored(const QString& text) {
    const QString t = text.trimmed();
    if (t == kPerLetterStored)
        return {Kind::PerLetter, 0};
    if (t.startsWith(kFixedPrefix)) {
        bool ok = false;
        const double value = t.mid(kFixedPrefix.size()).toDouble(&ok);
        // Zero, negative, infinite and unreadable numbers fall through to the all-or-nothing rule.
        if (ok && value > 0 && std::isfinite(value))
            return {Kind::FixedPartial, value};
    }
    return {};
}

QString MultiChoiceScoring::stored() const {
    switch (kind) {
    case Kind::FixedPartial:
        return kFixedPrefix + points(partialPoints);
    case Kind::PerLetter:
        return kPerLetterStored;
    case Kind::AllOrNothing:
        break;
    }
    return kAllStored;
}

QString MultiChoiceScoring::description() const {
    switch (kind) {
    case Kind::FixedPartial:
        return QStringLiteral(
                   "多项选择题：全部选对得满分，部分选对且没有选错得 %1 分，有选错的得 0 分。")
            .arg(points(partialPoints));
    case Kind::PerLetter:
        return QStringLiteral(
            "多项选择题：全部选对得满分；部分选对且没有选错的，按选对的个数得分"
            "（该题分值 × 选对个数 ÷ 正确选项个数，按半分向下取整）；有选错的得 0 分。");
    case Kind::AllOrNothing:
        break;
    }
    return QStringLiteral("多项选择题：全部选对得满分，漏选或有选错的得 0 分。");
}

std::optional<MultiChoiceScoring> multiChoiceScoringNamed(const QString& name) {
    QString text = name.trimmed();
    text.replace(QChar(u'：'), QLatin1Char(':'));
    // This has to be tested first: fromStored() also returns all or nothing for text it cannot
    // read, so below that kind means a refusal.
    if (text == kAllStored)
        return MultiChoiceScoring{};
    const MultiChoiceScoring rule = MultiChoiceScoring::fromStored(text);
    if (rule.kind == MultiChoiceScoring::Kind::AllOrNothing || rule.partialPoints > 32767)
        return std::nullopt;
    return rule;
}

double multiChoicePoints(const MultiChoiceScoring& rule, double score, const QString& right,
                         const QString& chosen) {
    // Sets make letter order and repeated letters irrelevant.
    const QSet<QChar> rightSet(right.cbegin(), right.cend());
    const QSet<QChar> chosenSet(chosen.cbegin(), chosen.cend());
    if (chosenSet.isEmpty() || rightSet.isEmpty() || !rightSet.contains(chosenSet))
        return 0;
    // The chosen letters are known to be a subset of the right ones here, so equal sizes mean
    // equal sets.
    if (chosenSet.size() == rightSet.size())
        return score;
    const int rightChosen = int(chosenSet.size());
    switch (rule.kind) {
    case MultiChoiceScoring::Kind::FixedPartial:
        // A part never earns more than the question's full score.
        return std::min(rule.partialPoints, score);
    case MultiChoiceScoring::Kind::PerLetter:
        // Doubling before floor() and halving after it rounds down to half points: score 5 with 2
        // of 3 letters gives floor(6.67) / 2 = 3.
        return std::floor(2 * score * rightChosen / double(rightSet.size())) / 2;
    case MultiChoiceScoring::Kind::AllOrNothing:
        break;
    }
    return 0;
}

} // namespace juanzi
