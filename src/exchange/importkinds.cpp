/*
 * Brings type names and answers from imported files to the forms the rest of the program compares
 * with. kindTypes is a lookup table, and its values are the type names settleAnswer tests, so a
 * question's type must be settled before its answer. settleAnswer edits the question in place and
 * relies on hasTrueFalseOptions to decide whether a letter may be read as true or false.
 */
#include "importkinds.h"

#include "core/answerforms.h"
#include "core/questiontypes.h"

#include <algorithm>

namespace juanzi {

// The lookup is exact, so a name with stray spaces is not found. The table is built on the first
// call and shared afterwards.
const QHash<QString, QString>& kindTypes() {
    static const QHash<QString, QString> types{
        {kChoice, kChoice},
        {QStringLiteral("单选题"), kChoice},
        {QStringLiteral("单项选择题"), kChoice},
        {kMultiChoice, kMultiChoice},
        {QStringLiteral("多项选择题"), kMultiChoice},
        {QStringLiteral("不定项选择题"), kMultiChoice},
        {kTrueFalse, kTrueFalse},
        {QStringLiteral("是非题"), kTrueFalse},
        {kFillIn, kFillIn},
        {kShortAnswer, kShortAnswer},
        {QStringLiteral("问答题"), kShortAnswer},
        {QStringLiteral("论述题"), kShortAnswer},
        {kDesign, kDesign},
        {QStringLiteral("程序设计题"), kDesign},
        {kCalculation, kCalculation},
        // Short names sheets write in their 题型 column.
        {QStringLiteral("单选"), kChoice},
        {QStringLiteral("选择"), kChoice},
        {QStringLiteral("多选"), kMultiChoice},
        {QStringLiteral("不定项"), kMultiChoice},
        {QStringLiteral("判断"), kTrueFalse},
        {QStringLiteral("是非"), kTrueFalse},
        {QStringLiteral("对错题"), kTrueFalse},
        {QStringLiteral("判断正误"), kTrueFalse},
        {QStringLiteral("填空"), kFillIn},
        {QStringLiteral("简答"), kShortAnswer},
        {QStringLiteral("问答"), kShortAnswer},
        {QStringLiteral("主观题"), kShortAnswer},
        {QStringLiteral("主观"), kShortAnswer},
        {QStringLiteral("论述"), kShortAnswer},
        {QStringLiteral("计算"), kCalculation},
        {QStringLiteral("设计"), kDesign},
    };
    return types;
}

bool hasTrueFalseOptions(const ExchangeQuestion& question) {
    const auto& options = question.options;
    // Text in a third or later option means a real choice question. The code reads slots 0 and 1
    // without a check, so `options` must have at least two.
    if (std::any_of(options.cbegin() + 2, options.cend(),
                    [](const QString& option) { return !option.trimmed().isEmpty(); }))
        return false;
    const QString first = trueFalseAnswer(options[0]);
    const QString second = trueFalseAnswer(options[1]);
    // The two must differ once normalised: "对" with "正确" is refused because both mean true.
    return !first.isEmpty() && !second.isEmpty() && first != second;
}

void settleAnswer(ExchangeQuestion& question) {
    QString& answer = question.answer;
    if (question.type == kTrueFalse) {
        if (hasTrueFalseOptions(question)) {
            // Compatibility normalisation turns a full-width "Ｂ" into "B". With options "错误" and
            // "正确", that answer picks index 1, "正确", which is stored below as "对".
            const QString letter = answer.normalized(QString::NormalizationForm_KC).trimmed();
            const int chosen = letter.compare(QStringLiteral("A"), Qt::CaseInsensitive) == 0   ? 0
                               : letter.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0 ? 1
                                                                                               : -1;
            // The option text must be copied before the options are cleared. An answer that is no
            // single A or B, such as "√", stays for the conversion below, and the options go all
            // the same.
            if (chosen >= 0)
                answer = question.options[size_t(chosen)];
            question.options = {};
        }
        if (const QString stored = trueFalseAnswer(answer); !stored.isEmpty())
            answer = stored;
    } else if (question.type == kMultiChoice) {
        const QStringList options(question.options.cbegin(), question.options.cend());
        // An empty result means the answer could not be read, so the original text is kept.
        if (const QString letters = multiChoiceAnswer(answer, optionCount(options));
            !letters.isEmpty())
            answer = letters;
    }
}

} // namespace juanzi
