/*
 * Turns GIFT text into exchange questions and back. Reading gathers lines into a block until a
 * blank line, cuts the block at its braces, lets the answer part decide the question type, and
 * converts the texts to the bank's markup last. Delimiters are searched in the still escaped text
 * and a piece is unescaped after it is cut out, so an escaped sign does not split it. Writing
 * passes over questions GIFT cannot hold, with a note. In both directions the current category
 * runs on from one question to the next.
 */
#include "giftformat.h"
#include "core/answerforms.h"
#include "core/questiontypes.h"
#include "htmltext.h"
#include <QRegularExpression>
#include <algorithm>

namespace juanzi {
namespace {

// Escaping and unescaping share this list so that they undo each other. The colon is in it because
// an unescaped "::" would end a title early.
const QString kSpecial = QStringLiteral("~=#{}:");

// A text of the bank as GIFT holds it: formulas as Moodle shows them ("\\(x^2\\)").
QString escapeGift(const QString& text) {
    QString escaped;
    // The markup is converted first, so that the backslashes it brings are escaped too: "$x=1$"
    // becomes "\(x=1\)" and is written "\\(x\=1\\)".
    for (const QChar c : markupToMath(text)) {
        // A real line break could leave a blank line, which ends a question.
        if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\\' || kSpecial.contains(c))
            escaped += QString(u'\\') + c;
        else if (c != u'\r')
            escaped += c;
    }
    return escaped;
}

// As Moodle reads GIFT: "\\n" is a line break and a backslash before a special character
// or another backslash stands for that character; any other backslash ("\\(" of a formula)
// stays.
QString unescapeGift(const QString& text) {
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        // Pairs are taken from left to right: two backslashes followed by n give one backslash and
        // an n, not a line break.
        if (text[i] == u'\\' && (next == u'n' || next == u'\\' || kSpecial.contains(next))) {
            ++i;
            plain += next == u'n' ? QChar(u'\n') : next;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The format a text may start with: "[html]", "[moodle]", "[plain]" or "[markdown]".
const QRegularExpression& textFormat() {
    static const QRegularExpression format(
        QStringLiteral("^\\s*\\[(html|moodle|plain|markdown)\\]"));
    return format;
}

// Where `needle` first stands in `text` from `from` on, not preceded by a backslash.
int findUnescaped(const QString& text, const QString& needle, int from = 0) {
    // A backslash skips whatever follows it, so after two backslashes a "=" counts as unescaped.
    // `from` must therefore not point into the middle of such a pair.
    for (int i = from; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (QStringView(text).mid(i).startsWith(needle))
            return i;
    }
    return -1;
}

// The answers between the braces, each starting at an unescaped "=" (full credit unless
// weighted) or "~" (none unless weighted).
QList<OfferedOption> splitAnswers(const QString& body, bool* understood) {
    static const QRegularExpression weight(QStringLiteral("^%(-?[0-9.]+)%"));
    QStringList raw;
    QString markers;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'=' || c == u'~') {
            markers += c;
            raw << QString();
            continue;
        }
        if (raw.isEmpty()) {
            if (!c.isSpace())
                *understood = false;
            continue;
        }
        raw.last() += c;
        // The escape is copied together with the character it protects, so "\=" starts no answer
        // here and keeps its backslash for unescapeGift().
        if (c == u'\\' && i + 1 < body.size())
            raw.last() += body[++i];
    }
    QList<OfferedOption> answers;
    for (int i = 0; i < raw.size(); ++i) {
        QString text = raw[i];
        // The sign gives the credit unless a weight follows: "=%50%a#ok" ends as the text "a" with
        // 50, while "~b" is "b" with 0.
        double percent = markers[i] == u'=' ? 100 : 0;
        const QRegularExpressionMatch match = weight.match(text);
        if (match.hasMatch()) {
            percent = match.captured(1).toDouble();
            text = text.mid(match.capturedLength());
        }
        text.remove(textFormat());
        // Feedback is cut off before unescaping, while "\#" can still be told from the sign that
        // starts it.
        const int feedback = findUnescaped(text, QStringLiteral("#"));
        answers << OfferedOption{unescapeGift(feedback < 0 ? text : text.left(feedback)).trimmed(),
                                 percent};
    }
    return answers;
}

// Needs at least one answer, which readAnswerPart() has checked. The blank takes the first
// whatever its weight; the others are reported as a problem.
void readShortAnswer(const QList<OfferedOption>& answers, ExchangeQuestion& question) {
    question.type = kFillIn;
    question.blanks << answers.first().text;
    QStringList others;
    for (int i = 1; i < answers.size(); ++i)
        others << answers[i].text;
    if (!others.isEmpty())
        question.problems << otherAnswersDropped(others);
}

// "{#1822:2}", "{#1..5}", "{#=1822:0 =%50%1822:2}": a 填空题 of its one value.
void readNumerical(const QString& body, ExchangeQuestion& question) {
    bool understood = true;
    const bool listed = body.startsWith(u'=') || body.startsWith(u'~');
    takeNumerical(splitAnswers(listed ? body : u'=' + body, &understood), question);
}

// Reads what stands between the braces into the question's type and answers.
void readAnswerPart(QString body, ExchangeQuestion& question) {
    // Only space or feedback may follow the word, and the feedback is dropped. "True story" does
    // not match and is read further down as a bare answer.
    static const QRegularExpression trueFalse(QStringLiteral("^(TRUE|FALSE|T|F)\\s*(#.*)?$"),
                                              QRegularExpression::DotMatchesEverythingOption |
                                                  QRegularExpression::CaseInsensitiveOption);
    QString general;
    // General feedback goes first, because splitAnswers() would cut at its first "#" and lose it:
    // "=a####b" leaves the body "=a" and the general text "b".
    const int generalAt = findUnescaped(body, QStringLiteral("####"));
    if (generalAt >= 0) {
        general = unescapeGift(body.mid(generalAt + 4)).trimmed();
        body = body.left(generalAt);
    }
    body = body.trimmed();
    // Empty braces are an essay, whose general feedback is its answer; for the kinds below the
    // same text is the analysis.
    if (body.isEmpty()) {
        question.type = kShortAnswer;
        question.answer = general;
        return;
    }
    question.analysis = general;
    if (body.startsWith(u'#')) {
        readNumerical(body.mid(1).trimmed(), question);
        return;
    }
    if (const QRegularExpressionMatch match = trueFalse.match(body); match.hasMatch()) {
        question.type = kTrueFalse;
        question.answer = trueFalseAnswer(match.captured(1));
        return;
    }
    const bool anyWrong = findUnescaped(body, QStringLiteral("~")) >= 0;
    // Matching pairs ("=a -> b") have no "~" either and would pass for fill-in answers without
    // this test.
    if (!anyWrong && findUnescaped(body, QStringLiteral("->")) >= 0) {
        question.skipped = unsupportedKind(foreignKind(QStringLiteral("matching")));
        return;
    }
    // "{One}": a bare answer is the one right answer of a fill-in.
    const bool bare = !anyWrong && findUnescaped(body, QStringLiteral("=")) < 0;
    bool understood = true;
    const QList<OfferedOption> answers = splitAnswers(bare ? u'=' + body : body, &understood);
    if (bare)
        question.problems
            << QStringLiteral("答案“%1”前没有“=”，按填空题的答案读入").arg(answers.value(0).text);
    if (!understood || answers.isEmpty()) {
        question.skipped = QStringLiteral("答案部分无法识别：答案须以“=”或“~”开头");
        return;
    }
    // As Moodle reads GIFT: without an option marked "=", the options of positive weight
    // are the answers of a multiple-answer question.
    const bool anyCredit = std::any_of(answers.cbegin(), answers.cend(),
                                       [](const OfferedOption& a) { return a.percent > 0; });
    const bool marked = findUnescaped(body, QStringLiteral("=")) >= 0;
    // "~%50%a ~%50%b ~%-100%c" has credit but no "=" and goes on as Several; "=a ~b", and "~a ~b"
    // without any credit, go on as Unsaid.
    if (anyWrong)
        takeChoiceOptions(answers,
                          marked || !anyCredit ? RightOptions::Unsaid : RightOptions::Several,
                          QStringLiteral("没有标出正确答案（GIFT 中以“=”开头的选项）"), question);
    else
        readShortAnswer(answers, question);
}

// A text of the question in the bank's form, by the format its question names.
QString textIn(const QString& format, const QString& text) {
    if (format == QStringLiteral("html"))
        return htmlToText(text);
    if (format == QStringLiteral("markdown"))
        return markdownToText(text);
    return mathToMarkup(text).trimmed();
}

ExchangeQuestion readQuestion(const QString& block) {
    ExchangeQuestion question;
    QString text = block.trimmed();
    if (text.startsWith(QStringLiteral("::"))) {
        const int end = findUnescaped(text, QStringLiteral("::"), 2);
        if (end >= 0)
            text = text.mid(end + 2).trimmed();
    }
    // An HTML or Markdown question's texts, its answers' too, are taken as their plain text.
    const QRegularExpressionMatch format = textFormat().match(text);
    const QString formatName = format.captured(1);
    const auto plain = [&formatName](const QString& part) { return textIn(formatName, part); };
    text.remove(0, format.capturedLength());
    if (holdsPicture(text))
        question.problems << pictureNotImported();
    const int open = findUnescaped(text, QStringLiteral("{"));
    const int close = open < 0 ? -1 : findUnescaped(text, QStringLiteral("}"), open + 1);
    // Covers a block without an answer part and one whose brace is not closed; `open` tells them
    // apart.
    if (close < 0) {
        question.stem = plain(unescapeGift(text));
        question.skipped = open >= 0 ? QStringLiteral("答案部分缺少结尾的“}”")
                                     : unsupportedKind(foreignKind(QStringLiteral("description")));
        return question;
    }
    const QString before = unescapeGift(text.left(open));
    const QString after = unescapeGift(text.mid(close + 1));
    readAnswerPart(text.mid(open + 1, close - open - 1), question);
    // Text after the answer part makes it a blank in the stem: always for a fill-in, for
    // another kind only when it says something (not a stray "\";" as some files have).
    const QString afterText = plain(after);
    const bool saysSomething = std::any_of(afterText.cbegin(), afterText.cend(),
                                           [](QChar c) { return c.isLetterOrNumber(); });
    // "2+2={=4}." is a fill-in, so its full stop alone calls for a blank; the same full stop after
    // a choice's braces is dropped.
    const bool blank = question.type == kFillIn ? !afterText.trimmed().isEmpty() : saysSomething;
    // Both sides are converted as one text, so that a tag opened before the braces and closed
    // after them is still seen as a pair.
    question.stem = plain(blank ? before + kBlankMark + after : before);
    // readAnswerPart() has only unescaped these texts. They are converted here, once: a second
    // conversion would turn a finished "$x$" into "\$x\$".
    for (QString& option : question.options)
        option = plain(option);
    for (QString& answer : question.blanks)
        answer = plain(answer);
    question.answer = plain(question.answer);
    question.analysis = plain(question.analysis);
    return question;
}

// Why a question cannot be written as GIFT; empty when it can.
QString notWritable(const ExchangeQuestion& question) {
    if (const QString wrong = unexportableAnswer(question); !wrong.isEmpty())
        return wrong;
    if (question.type == kFillIn && question.blanks.size() != 1)
        return QStringLiteral("GIFT 每题只能有一个空，这道填空题有 %1 个，未导出")
            .arg(question.blanks.size());
    if (question.type == kFillIn && question.blanks.first().trimmed().isEmpty())
        return QStringLiteral("填空题没有答案，Moodle 不接受空的答案，未导出");
    return {};
}

// 简答题, 设计题 and 计算题: GIFT's essay, whose general feedback holds the answer.
bool isEssay(const ExchangeQuestion& question) {
    return !hasOptions(question.type) && question.type != kTrueFalse && question.type != kFillIn;
}

// Gives what stands in the braces before the general feedback. Counts on notWritable() having
// passed the question, so that a fill-in has exactly one blank.
QString answerPart(const ExchangeQuestion& question) {
    if (hasOptions(question.type)) {
        const QStringList options = offeredOptions(question);
        // "%%1%" is a percent sign, the placeholder and a percent sign, so a share of 50 gives
        // "%50%".
        const QString right = QStringLiteral("%%1%").arg(shareOfCredit(question.answer.size()));
        QStringList choices;
        for (int i = 0; i < options.size(); ++i) {
            const bool isRight = question.answer.contains(optionLetter(i));
            // A 多选题 gets no "=", so readAnswerPart() knows it by its credit. A wrong option costs
            // the full mark, so ticking everything gains nothing.
            const QString mark = question.type == kChoice
                                     ? QString(isRight ? u'=' : u'~')
                                     : u'~' + (isRight ? right : QStringLiteral("%-100%"));
            choices << mark + escapeGift(options[i]);
        }
        return choices.join(u' ');
    }
    if (question.type == kTrueFalse)
        return question.answer == kTrue ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (question.type == kFillIn)
        return u'=' + escapeGift(question.blanks.first());
    // An essay's braces hold the general feedback alone, which readAnswerPart() takes back as the
    // answer.
    return {};
}

// An essay's answer, another question's 解析: GIFT's general feedback.
QString generalFeedback(const ExchangeQuestion& question) {
    const QString& text = isEssay(question) ? question.answer : question.analysis;
    return text.isEmpty() ? QString() : QStringLiteral("####") + escapeGift(text);
}

const QString kCategory = QStringLiteral("$CATEGORY:");

} // namespace

// Comment fields wait in `carried` until a block is finished, so they may stand above their
// question, inside it, or apart from it by a blank line. A category stays in force until the next
// category line.
ExchangeRead readGift(const QString& text) {
    ExchangeRead read;
    ExchangeQuestion carried;
    QString block;
    QString category;
    int start = 0;
    const auto finish = [&] {
        if (block.trimmed().isEmpty())
            return;
        ExchangeQuestion question = readQuestion(block);
        question.position = start;
        applyCategory(category, question);
        applyCarried(carried, question);
        read.questions << question;
        block.clear();
        carried = {};
    };
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QStringLiteral("//"))) {
            takeCarriedField(line.mid(2).trimmed(), carried);
        } else if (line.isEmpty()) {
            finish();
        } else if (block.isEmpty() && line.startsWith(kCategory)) {
            // Reached only between questions; within a block such a line is question text.
            category = line.mid(kCategory.size()).trimmed();
            if (!category.isEmpty() && read.notes.isEmpty())
                read.notes << categoryNote();
        } else {
            if (block.isEmpty())
                start = i + 1;
            block += line + u'\n';
        }
    }
    finish();
    return read;
}

ExchangeWrite writeGift(const QList<ExchangeQuestion>& questions) {
    ExchangeWrite written;
    QString text;
    QString category;
    for (int i = 0; i < questions.size(); ++i) {
        QStringList leftOut;
        const ExchangeQuestion question = withoutPictures(questions[i], leftOut);
        // Judged without its pictures, as it would be written. A refused question leaves the loop
        // before the category changes, so no category line is written on its account.
        const QString problem = notWritable(question);
        if (!problem.isEmpty()) {
            written.notes << exportNote(i, question, problem);
            continue;
        }
        if (!leftOut.isEmpty())
            written.notes << exportNote(i, question,
                                        picturesLeftOut(QStringLiteral("GIFT"), leftOut));
        // A question of no course after one of a course goes to the course's default.
        const QString course = question.course.simplified();
        // `category` starts empty, so leading questions without a course get no line. The courses
        // "", A, A, "" give one line for A and then "$course$".
        if (course != category) {
            category = course;
            text +=
                QStringLiteral("$CATEGORY: %1\n\n")
                    .arg(course.isEmpty() ? QStringLiteral("$course$") : courseCategory(course));
        }
        for (const QString& field : carriedFields(question))
            text += QStringLiteral("// ") + field + u'\n';
        QString answers = answerPart(question);
        if (const QString general = generalFeedback(question); !general.isEmpty())
            answers += (answers.isEmpty() ? QString() : QStringLiteral(" ")) + general;
        // One arg() call fills all three places in a single pass, so a "%1" inside a text is not
        // taken for a placeholder. The blank line ends the question for readGift().
        text += QStringLiteral("::%1::%2 {%3}\n\n")
                    .arg(escapeGift(questionTitle(question)), escapeGift(question.stem), answers);
        ++written.written;
        if (isEssay(question) && !question.analysis.trimmed().isEmpty())
            written.notes << exportNote(i, question,
                                        QStringLiteral("GIFT 的简答类题目只能带答案，解析未导出"));
    }
    written.data = text.toUtf8();
    return written;
}

} // namespace juanzi
