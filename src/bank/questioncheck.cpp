/*
 * Checks a question's options and answer before they are kept, and returns the first problem as
 * Chinese text, or an empty string. Options come first, because an answer is judged by how many
 * are filled in. An accepted answer may be rewritten in `values` to its stored form, so the caller
 * should save `values` as they are after the call.
 */
#include "questioncheck.h"

#include "core/answerforms.h"
#include "core/questiontypes.h"
#include "core/schema.h"

namespace juanzi {

namespace {

// A missing column and a NULL both read as empty text.
QString textOf(const QVariantHash& values, const QString& column) {
    const QVariant value = values.value(column);
    return value.isNull() ? QString() : value.toString();
}

// "A–D" for four options, "A" for one.
QString letterRange(int count) {
    // Needs a count of at least 1; the callers deal with 0 first.
    return count == 1 ? QString(optionLetter(0))
                      : QStringLiteral("A–%1").arg(optionLetter(count - 1));
}

// The refusal of options with a gap: an empty one before a filled one.
QString optionGap(const QStringList& options) {
    const int count = optionCount(options);
    // The count reaches to the last filled option, so blanks after it are no gap. With A and C
    // filled and B blank it is 3, and the text names B and C.
    for (int i = 0; i < count; ++i)
        if (options.at(i).trimmed().isEmpty())
            return QStringLiteral("选项 %1 是空的,而其后的选项 %2 已填写。选项须从 A 起依次填写,"
                                  "中间不能空缺:请填写选项 %1,或把后面的选项前移。")
                .arg(optionLetter(i))
                .arg(optionLetter(count - 1));
    return {};
}

// The option a 选择题's answer names when it is one letter (any case or width); -1 else.
int answerLetterIndex(const QString& answer) {
    // NFKC turns full-width letters into plain ones, so "ｂ" gives 1, as "b" and "B" do. "AB" gives
    // -1.
    const QString plain = answer.normalized(QString::NormalizationForm_KC).trimmed().toUpper();
    if (plain.size() != 1 || plain.at(0) < u'A' || plain.at(0) > u'Z')
        return -1;
    return plain.at(0).unicode() - u'A';
}

QString noOptionsYet(const QString& answer) {
    return QStringLiteral("答案是“%1”,但还没有填写任何选项。请先从选项 A 起填写选项,再定答案。")
        .arg(answer.trimmed());
}

QString choiceProblem(const QString& answer, int count) {
    const int letter = answerLetterIndex(answer);
    // With four options "C" (2) passes and "E" (4) is refused. An answer that is not one letter
    // gives -1 and passes too, so below this line `letter` is a real index.
    if (letter < count)
        return {};
    if (count == 0)
        return noOptionsYet(answer);
    return QStringLiteral("答案 %1 超出了已填写的选项(%2)。请把答案改为 %2 中的一个,或先填写"
                          "选项 %1。")
        .arg(optionLetter(letter))
        .arg(letterRange(count));
}

// `answer` is replaced by the normal form when accepted and left alone when refused, so that the
// message quotes what was typed.
QString multiChoiceProblem(QString& answer, int count) {
    const QString letters = multiChoiceAnswer(answer, count);
    if (!letters.isEmpty()) {
        answer = letters;
        return {};
    }
    if (count == 0)
        return noOptionsYet(answer);
    return QStringLiteral("答案“%1”不是已填写选项(%2)的字母。请勾选正确的选项,或输入它们的字母,"
                          "例如 AB。")
        .arg(answer.trimmed(), letterRange(count));
}

QString trueFalseProblem(QString& answer) {
    const QString stored = trueFalseAnswer(answer);
    if (!stored.isEmpty()) {
        answer = stored;
        return {};
    }
    return QStringLiteral("答案“%1”不是判断题的答案:请选“对”或“错”。").arg(answer.trimmed());
}

} // namespace

QString checkQuestion(const QString& type, QVariantHash& values) {
    const SchemaTable& table = schemaTableNamed(type);
    QStringList options;
    for (const QString& column : table.columnsOf(QuestionPart::Option))
        options << textOf(values, column);
    // Every type is checked for gaps, even those whose answers are not; a type without option
    // columns has none.
    if (const QString gap = optionGap(options); !gap.isEmpty())
        return gap;
    const QString answerColumn = QStringLiteral("答案");
    QString answer = textOf(values, answerColumn);
    // A question without an answer yet is accepted.
    if (answer.trimmed().isEmpty())
        return {};
    QString problem;
    if (type == kChoice)
        problem = choiceProblem(answer, optionCount(options));
    else if (type == kMultiChoice)
        problem = multiChoiceProblem(answer, optionCount(options));
    else if (type == kTrueFalse)
        problem = trueFalseProblem(answer);
    else
        return {};
    // Written back only when accepted and changed, so a refusal leaves `values` untouched.
    if (problem.isEmpty() && answer != textOf(values, answerColumn))
        values.insert(answerColumn, answer);
    return problem;
}

} // namespace juanzi
