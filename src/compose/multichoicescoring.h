#pragma once
#include <QString>
#include <optional>

namespace juanzi {

// How a paper scores a 多选题. Every right letter and no wrong one earns the full score, any
// wrong letter 0; some right letters and no wrong one earn 0 (all or nothing), a fixed number
// of points, or a part by letters: score × chosen right ÷ all right, rounded down to a half
// point.
struct MultiChoiceScoring {
    enum class Kind { AllOrNothing, FixedPartial, PerLetter };
    Kind kind = Kind::AllOrNothing;
    double partialPoints = 0; // FixedPartial: the points for a part of the right letters

    // The rule as 试卷信息.多选题评分 holds it: "全对" (or null), "部分:2", "按个数".
    static MultiChoiceScoring fromStored(const QString& text);
    QString stored() const;
    // The rule in words for the answer document's 评分标准.
    QString description() const;

    bool operator==(const MultiChoiceScoring& other) const {
        return kind == other.kind && partialPoints == other.partialPoints;
    }
};

// The rule a person names as it is stored: "全对", "部分:N" (N points, a positive number up
// to 32767; a full-width colon too) or "按个数"; nullopt for anything else.
std::optional<MultiChoiceScoring> multiChoiceScoringNamed(const QString& name);

// The points an answer earns: `right` and `chosen` are letter sets as stored ("ABD"), in any
// order. An empty choice earns 0.
double multiChoicePoints(const MultiChoiceScoring& rule, double score, const QString& right,
                         const QString& chosen);

} // namespace juanzi
