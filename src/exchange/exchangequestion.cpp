/*
 * Holds the rules the exchange formats share: which fields travel as "label：value" text, how
 * weighted options become a single-choice question, and how messages are worded. carriedFields()
 * writes the labels, takeCarriedField() collects them one at a time into a scratch question, and
 * applyCarried() then merges that scratch into the question the format itself produced.
 */
#include "exchangequestion.h"
#include "core/questiontypes.h"
#include <QRegularExpression>
#include <algorithm>

namespace juanzi {

// The loops that write, read and merge labels all run over this table, so a pair added here takes
// part in all three. The array size stands in the declaration too and must change with it.
const std::array<std::pair<QString, QuestionField>, 7>& labelledFields() {
    static const std::array<std::pair<QString, QuestionField>, 7> fields{{
        {QStringLiteral("题型"), &ExchangeQuestion::type},
        {QStringLiteral("难易度"), &ExchangeQuestion::difficulty},
        {QStringLiteral("课程"), &ExchangeQuestion::course},
        {QStringLiteral("知识点"), &ExchangeQuestion::knowledgePoint},
        {QStringLiteral("题目文档名"), &ExchangeQuestion::questionDocument},
        {QStringLiteral("答案文档名"), &ExchangeQuestion::answerDocument},
        {QStringLiteral("公式文档名"), &ExchangeQuestion::formulaDocument},
    }};
    return fields;
}

namespace {

const QChar kLabelColon(u'：');

} // namespace

QStringList carriedFields(const ExchangeQuestion& question) {
    QStringList labelled;
    for (const auto& [label, field] : labelledFields()) {
        static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
        // A label has to fit on one line to be read back, so each run of line breaks becomes one
        // space.
        const QString value =
            QString(question.*field).replace(lineBreaks, QStringLiteral(" ")).trimmed();
        if (!value.isEmpty())
            labelled << label + kLabelColon + value;
    }
    return labelled;
}

bool takeCarriedField(const QString& text, ExchangeQuestion& into) {
    const int colon = text.indexOf(kLabelColon);
    for (const auto& [label, field] : labelledFields()) {
        // Without `colon > 0`, a text with no colon would give left(-1), which is the whole
        // string, and a bare "课程" would pass as a label. Only the first colon splits, so the value
        // may hold more of them.
        if (colon > 0 && text.left(colon).trimmed() == label) {
            into.*field = text.mid(colon + 1).trimmed();
            return true;
        }
    }
    return false;
}

void applyCarried(const ExchangeQuestion& carried, ExchangeQuestion& question) {
    for (const auto& [label, field] : labelledFields()) {
        if (field != &ExchangeQuestion::type && !(carried.*field).isEmpty())
            question.*field = carried.*field;
    }
    // The carried type can refine a short answer but cannot turn a choice or fill-in question into
    // something else.
    const bool essayKind = carried.type == kDesign || carried.type == kCalculation;
    if (question.type == kShortAnswer && essayKind)
        question.type = carried.type;
}

void takeChoiceOptions(const QList<OfferedOption>& options, const QString& noRight,
                       ExchangeQuestion& question) {
    const int credited =
        std::count_if(options.cbegin(), options.cend(),
                      [](const OfferedOption& option) { return option.percent > 0; });
    const auto right =
        std::find_if(options.cbegin(), options.cend(),
                     [](const OfferedOption& option) { return option.percent >= 100; });
    // Credits of 50 and 50 are skipped here, and so is a lone 50, since no option is then fully
    // right. With no credit at all the question goes on and gets `noRight` as its problem.
    if (credited > 1 || (credited == 1 && right == options.cend())) {
        question.skipped = unsupportedKind(QStringLiteral("多选题"));
        return;
    }
    if (options.size() != 4) {
        question.skipped = wrongOptionCount(options.size());
        return;
    }
    question.type = kChoice;
    for (int i = 0; i < 4; ++i)
        question.options[i] = options[i].text;
    // The letter follows from the position: a right option at index 2 gives "C".
    if (right != options.cend())
        question.answer = QChar(u'A' + int(right - options.cbegin()));
    else
        question.problems << noRight;
}

QString unsupportedKind(const QString& kind) {
    return QStringLiteral("%1不能导入：题库没有这种题型").arg(kind);
}

QString wrongOptionCount(int count) {
    return QStringLiteral("选择题须有四个选项，这道题有 %1 个").arg(count);
}

QString tooManyBlanks(int count) {
    return QStringLiteral("填空题最多五个空，这道题有 %1 个").arg(count);
}

QString otherAnswersDropped(const QStringList& others) {
    return QStringLiteral("只导入第一个答案，其余可接受的答案未导入：%1")
        .arg(others.join(QStringLiteral("；")));
}

QString wrongChoiceAnswer(const QString& answer) {
    return QStringLiteral("答案“%1”不是 A–D 之一，未导出").arg(answer);
}

QString questionTitle(const ExchangeQuestion& question) {
    const QString line = question.stem.simplified();
    if (line.isEmpty())
        return question.type;
    constexpr int kLength = 20;
    // A line of 20 characters stays whole; one of 21 is cut to 20 and gets the ellipsis.
    return line.size() > kLength ? line.left(kLength) + QStringLiteral("…") : line;
}

QString exportNote(int index, const ExchangeQuestion& question, const QString& text) {
    // Title and text go into one arg() call, so a "%3" inside a stem is not taken for a
    // placeholder.
    return QStringLiteral("第%1题（%2）：%3").arg(index + 1).arg(questionTitle(question), text);
}

} // namespace juanzi
