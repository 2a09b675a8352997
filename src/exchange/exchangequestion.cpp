/*
 * Holds what the exchange formats share when questions enter or leave the bank. For reading, it
 * turns options and numerical answers with their credit into a typed question, or fills `skipped`
 * or `problems` to say what is wrong, and maps categories to a course and knowledge point. Fields
 * without a place in a format travel as labels: they are parsed into a separate question, which is
 * then applied to the real one. For writing, it checks answers, replaces picture references and
 * words the notes. One table of labels and member pointers drives the writing, parsing and
 * applying of labels.
 */
#include "exchangequestion.h"
#include "core/answerforms.h"
#include "core/questiontypes.h"
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace juanzi {

// A field added here is written, parsed and applied without further code, but the array size must
// change here and in the header.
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

// Labels are recognised by the full-width colon alone; text with an ASCII colon is not taken as
// one.
const QChar kLabelColon(u'：');

} // namespace

QStringList carriedFields(const ExchangeQuestion& question) {
    QStringList labelled;
    for (const auto& [label, field] : labelledFields()) {
        static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
        // Line breaks become one space so that a label and its value stay on a single line.
        const QString value =
            QString(question.*field).replace(lineBreaks, QStringLiteral(" ")).trimmed();
        if (!value.isEmpty())
            labelled << label + kLabelColon + value;
    }
    return labelled;
}

// Splits at the first colon, so a value may hold more of them: "课程：A：B" gives "A：B". Without a
// colon, or with one at the very start, nothing is taken.
bool takeCarriedField(const QString& text, ExchangeQuestion& into) {
    const int colon = text.indexOf(kLabelColon);
    for (const auto& [label, field] : labelledFields()) {
        if (colon > 0 && text.left(colon).trimmed() == label) {
            into.*field = text.mid(colon + 1).trimmed();
            return true;
        }
    }
    return false;
}

// A carried value replaces what the format gave, but an empty one leaves it alone. The type is
// kept out of the loop because it may only refine a kShortAnswer into kDesign or kCalculation; it
// cannot turn a choice question into something else.
void applyCarried(const ExchangeQuestion& carried, ExchangeQuestion& question) {
    for (const auto& [label, field] : labelledFields()) {
        if (field != &ExchangeQuestion::type && !(carried.*field).isEmpty())
            question.*field = carried.*field;
    }
    const bool essayKind = carried.type == kDesign || carried.type == kCalculation;
    if (question.type == kShortAnswer && essayKind)
        question.type = carried.type;
}

void takeChoiceOptions(const QList<OfferedOption>& options, RightOptions right,
                       const QString& noRight, ExchangeQuestion& question) {
    QString full;     // the letters of the options giving full credit
    QString credited; // and of those giving any
    // Letters stop at kMaxOptions, while the count check below still sees the full number and
    // refuses the question.
    for (int i = 0; i < options.size() && i < kMaxOptions; ++i) {
        if (options[i].percent >= 100)
            full += optionLetter(i);
        if (options[i].percent > 0)
            credited += optionLetter(i);
    }
    // For Unsaid, credits 100, 0, 0 give full "A" and stay a single choice; 50, 50, 0 give an
    // empty full and credited "AB", so several. With no credit at all it stays a single choice and
    // `noRight` is reported.
    const bool several = right == RightOptions::Several ||
                         (right == RightOptions::Unsaid && !credited.isEmpty() && full.size() != 1);
    const QString type = several ? kMultiChoice : kChoice;
    if (options.size() < kMinOptions || options.size() > kMaxOptions) {
        question.skipped = wrongOptionCount(options.size(), type);
        return;
    }
    // From here on the options are known to fit the array, so indexing by their number is within
    // bounds.
    question.type = type;
    for (int i = 0; i < options.size(); ++i)
        question.options[i] = options[i].text;
    if (several)
        question.answer = credited;
    else if (!full.isEmpty())
        question.answer = full.left(1);
    if (question.answer.isEmpty()) {
        question.problems << noRight;
        return;
    }
    QStringList others;
    // Only a single choice can leave letters here, since the answer of a multiple choice is
    // `credited` itself. Credits 100 and 50 give the answer "A" and name B as dropped.
    for (const QChar letter : credited)
        if (!question.answer.contains(letter))
            others << QString(letter);
    if (!others.isEmpty())
        question.problems << QStringLiteral("选项 %1 也给分，导入后只有 %2 算对")
                                 .arg(others.join(QStringLiteral("、")), question.answer);
}

void takeNumerical(const QList<OfferedOption>& answers, ExchangeQuestion& question) {
    // Capture 1 is the number and capture 2 the tolerance, so "2006:1" gives "2006" and "1". The
    // pattern must cover the whole text, which is why "1..5" fails. ".5" and "1e3" are accepted.
    static const QRegularExpression value(QStringLiteral(
        "^\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*(?::\\s*([0-9.eE+-]+))?\\s*$"));
    QStringList right;
    for (const OfferedOption& answer : answers)
        if (answer.percent >= 100)
            right << answer.text.trimmed();
    if (right.isEmpty()) {
        question.skipped = QStringLiteral("数值题没有满分答案，不能导入");
        return;
    }
    const QRegularExpressionMatch match = value.match(right.first());
    if (!match.hasMatch()) {
        question.skipped =
            QStringLiteral("数值题的答案“%1”是一个范围，不是一个数，不能作为填空题导入")
                .arg(right.first());
        return;
    }
    question.type = kFillIn;
    question.blanks = {match.captured(1)};
    // A missing tolerance converts to 0, so "5" and "5:0" both pass without a problem.
    if (match.captured(2).toDouble() != 0)
        question.problems << QStringLiteral("数值题的误差 ±%1 未导入，只有 %2 算对")
                                 .arg(match.captured(2), match.captured(1));
    QStringList others;
    for (qsizetype i = 1; i < right.size(); ++i) {
        const QRegularExpressionMatch other = value.match(right[i]);
        // Further answers are named without their tolerance; one that is not a plain number is
        // named as it stands.
        others << (other.hasMatch() ? other.captured(1) : right[i]);
    }
    if (!others.isEmpty())
        question.problems << otherAnswersDropped(others);
}

// The pointers lead into this question, so use them before `blanks` is changed or the question
// goes away. The labelled fields, such as the course, are not among them.
QList<QString*> ExchangeQuestion::texts() {
    QList<QString*> all{&stem, &answer, &analysis};
    for (QString& option : options)
        all << &option;
    for (QString& blank : blanks)
        all << &blank;
    return all;
}

QString suggestedPictureName(const QString& file) {
    static const QRegularExpression ending(QStringLiteral("[\\[\\]$\\\\,，:：]"));
    QString name = file.section(u'/', -1);
    // Only the last extension goes, and a dot at the start is not taken for one: "图/a.b.png" gives
    // "a.b", while ".png" stays whole.
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    name.remove(ending);
    return name.trimmed().isEmpty() ? QStringLiteral("图片") : name;
}

QStringList ExchangeQuestion::placedPictures() {
    // The name ends at "]" or a comma, so a size after it is not part of the name. Names come in
    // the order texts() gives the fields: stem, answer, analysis, options, then blanks.
    static const QRegularExpression reference(QStringLiteral("\\[图[:：]([^\\],，]+)[\\],，]"));
    QStringList names;
    for (const QString* text : texts())
        for (const QRegularExpressionMatch& m : reference.globalMatch(*text))
            if (!names.contains(m.captured(1).trimmed()))
                names << m.captured(1).trimmed();
    return names;
}

// Works on its own copy, so the caller's question keeps its references. The names must be
// collected before the replacement, which removes the references they are read from.
ExchangeQuestion withoutPictures(ExchangeQuestion question, QStringList& leftOut) {
    static const QRegularExpression reference(
        QStringLiteral("\\[图[:：]([^\\],，]+)(?:[,，][^\\]]*)?\\]"));
    leftOut = question.placedPictures();
    for (QString* text : question.texts())
        text->replace(reference, QStringLiteral("（图片“\\1”未导出）"));
    return question;
}

QString picturesLeftOut(const QString& format, const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << QStringLiteral("“%1”").arg(name);
    return QStringLiteral("%1 不能带图片，图片%2未导出").arg(format, quoted.join(u'、'));
}

QString pictureNotImported() {
    return QStringLiteral("图片未导入：题目中的图片没有带进题库，请导入后补上");
}

QString foreignKind(const QString& moodleType) {
    static const QHash<QString, QString> names{
        {QStringLiteral("matching"), QStringLiteral("匹配题")},
        {QStringLiteral("numerical"), QStringLiteral("数值题")},
        {QStringLiteral("ddwtos"), QStringLiteral("拖放填词题")},
        {QStringLiteral("ddimageortext"), QStringLiteral("图片拖放题")},
        {QStringLiteral("ddmarker"), QStringLiteral("拖放标记题")},
        {QStringLiteral("gapselect"), QStringLiteral("下拉选词题")},
        {QStringLiteral("calculated"), QStringLiteral("计算公式题")},
        {QStringLiteral("calculatedsimple"), QStringLiteral("简单计算公式题")},
        {QStringLiteral("calculatedmulti"), QStringLiteral("计算公式选择题")},
        {QStringLiteral("randomsamatch"), QStringLiteral("随机简答匹配题")},
        {QStringLiteral("description"), QStringLiteral("说明文字")},
        {QStringLiteral("ordering"), QStringLiteral("排序题")},
    };
    // A name not in the table comes back empty, and the question type is then described by its
    // Moodle name alone.
    const QString name = names.value(moodleType);
    return name.isEmpty() ? QStringLiteral("Moodle 题型“%1”").arg(moodleType)
                          : QStringLiteral("%1（%2）").arg(name, moodleType);
}

// Fills only what is still empty, so a course or knowledge point set earlier wins over the
// category.
void applyCategory(const QString& path, ExchangeQuestion& question) {
    static const QRegularExpression defaultFor(QStringLiteral("^Default for (.+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Starts with one empty part so that last() is valid from the first character on. "A//B/C"
    // becomes "A/B" and "C": the second slash of a pair is skipped by the ++i.
    QStringList parts{QString()};
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] != u'/')
            parts.last() += path[i];
        else if (i + 1 < path.size() && path[i + 1] == u'/')
            parts.last() += path[++i];
        else
            parts << QString();
    }
    for (QString& part : parts)
        part = part.trimmed();
    // Trimming comes first, so parts made of spaces alone are dropped too, as are those from a
    // slash at the start or end.
    parts.removeAll(QString());
    // The context, such as "$course$", must go before "top" is looked for, since both tests look
    // at the first part. The size test keeps a lone "$" from passing as a context.
    if (!parts.isEmpty() && parts.first().size() > 1 && parts.first().startsWith(u'$') &&
        parts.first().endsWith(u'$'))
        parts.removeFirst();
    if (!parts.isEmpty() && parts.first() == QStringLiteral("top"))
        parts.removeFirst();
    if (parts.isEmpty())
        return;
    if (const QRegularExpressionMatch match = defaultFor.match(parts.first()); match.hasMatch())
        parts.first() = match.captured(1).trimmed();
    if (question.course.isEmpty())
        question.course = parts.first();
    if (question.knowledgePoint.isEmpty() && parts.size() > 1)
        question.knowledgePoint = parts.mid(1).join(u'/');
}

QString courseCategory(const QString& course) {
    // Doubling the slash lets applyCategory read the course back as one part: "A/B" is written
    // "$course$/A//B".
    return QStringLiteral("$course$/") + QString(course).replace(u'/', QStringLiteral("//"));
}

QString categoryNote() {
    return QStringLiteral("题目按文件中的类别（category）归类：类别的第一层作课程（“Default for "
                          "X”取 X），其下各层作知识点；导入时选定的课程只用于不在类别中的题目");
}

QString shareOfCredit(int rightCount) {
    // A count of 0 is treated as 1, which avoids a division by zero and gives "100".
    return QString::number(100.0 / std::max(rightCount, 1), 'g', 7);
}

QString unsupportedKind(const QString& kind) {
    return QStringLiteral("%1不能导入：题库没有这种题型").arg(kind);
}

QString wrongOptionCount(int count, const QString& type) {
    return QStringLiteral("%1须有二至六个选项，这道题有 %2 个").arg(type).arg(count);
}

QString tooManyBlanks(int count) {
    return QStringLiteral("填空题最多五个空，这道题有 %1 个").arg(count);
}

QString otherAnswersDropped(const QStringList& others) {
    return QStringLiteral("只导入第一个答案，其余可接受的答案未导入：%1")
        .arg(others.join(QStringLiteral("；")));
}

QStringList offeredOptions(const ExchangeQuestion& question) {
    const QStringList all(question.options.cbegin(), question.options.cend());
    return all.mid(0, optionCount(all));
}

// Types without options pass here unless they are kTrueFalse. The number of options is checked
// before the letters, because the last allowed letter in the messages comes from it.
QString unexportableAnswer(const ExchangeQuestion& question) {
    if (question.type == kTrueFalse) {
        if (question.answer == kTrue || question.answer == kFalse)
            return {};
        return QStringLiteral("答案“%1”不是“对”或“错”，未导出").arg(question.answer);
    }
    if (!hasOptions(question.type))
        return {};
    const int count = int(offeredOptions(question).size());
    if (count < kMinOptions)
        return QStringLiteral("%1只有 %2 个选项，未导出").arg(question.type).arg(count);
    const QString letters = multiChoiceAnswer(question.answer, count);
    if (question.type == kChoice && (question.answer.size() != 1 || letters != question.answer))
        return QStringLiteral("答案“%1”不是 A–%2 之一，未导出")
            .arg(question.answer, optionLetter(count - 1));
    // The empty test is needed beside the comparison, since an empty answer could equal an empty
    // result.
    if (question.type == kMultiChoice && (letters.isEmpty() || letters != question.answer))
        return QStringLiteral("答案“%1”不是 A–%2 中的字母，未导出")
            .arg(question.answer, optionLetter(count - 1));
    return {};
}

QString questionTitle(const ExchangeQuestion& question) {
    // The stem simplified (blanks trimmed, runs of them one space) only as far as it is
    // shown: a long stem is not copied whole.
    constexpr int kLength = 20;
    QString line;
    // The line holds at most 20 characters when a pass begins, and that pass can add a space and a
    // character, hence the 2.
    line.reserve(kLength + 2);
    bool blank = false;
    for (const QChar c : question.stem) {
        if (c.isSpace()) {
            // Spaces before the first character are ignored, and later ones are written only when
            // another character follows, so none is left at the end.
            blank = !line.isEmpty();
            continue;
        }
        if (blank)
            line += u' ';
        blank = false;
        line += c;
        if (line.size() > kLength)
            break;
    }
    // A stem without visible characters gives the type as title. Exactly 20 characters are shown
    // whole; with more, the first 20 and "…".
    if (line.isEmpty())
        return question.type;
    return line.size() > kLength ? line.left(kLength) + QStringLiteral("…") : line;
}

QString exportNote(int index, const ExchangeQuestion& question, const QString& text) {
    // Title and text go in through one arg call, so a "%3" inside a question's stem is not
    // mistaken for a placeholder.
    return QStringLiteral("第%1题（%2）：%3").arg(index + 1).arg(questionTitle(question), text);
}

} // namespace juanzi
