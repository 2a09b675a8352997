/*
 * Turns Aiken text into exchange questions and exchange questions back into Aiken text. Reading
 * goes line by line: stem and option lines gather in a Pending, which becomes a question at an
 * answer line, at a plain line after its options, or at the end of the text. Analysis lines go to
 * the question finished last, and an analysis heading hands the remaining lines to a reader that
 * finds questions by number. Writing puts a choice question on single lines and gives a note in
 * place of one it cannot write. Both directions share the option and answer patterns, so the
 * writer can tell which stems would be misread.
 */
#include "aikenformat.h"
#include "core/answerforms.h"
#include "core/questiontypes.h"
#include "htmltext.h"
#include <QRegularExpression>

namespace juanzi {
namespace {

// One question while its lines are read.
struct Pending {
    ExchangeQuestion question;
    QStringList stem;
    QStringList options;

    bool started() const { return !stem.isEmpty(); }

    // A null `answer` means no answer line was met, which differs from an answer line with nothing
    // after the colon. The pending question is altered in place, so the caller resets it
    // afterwards.
    ExchangeQuestion finish(const QString* answer) {
        question.stem = mathToMarkup(stem.join(u'\n'));
        for (QString& option : options)
            option = mathToMarkup(option);
        // Several letters ("ANSWER: AC") make a 多选题.
        const QString letters = answer ? answer->trimmed() : QString();
        // Only two or more letters that multiChoiceAnswer gives back unchanged make a
        // kMultiChoice. A single letter, or text that splitAnswer could not take apart, stays
        // kChoice with the answer as it was read.
        const QString type =
            letters.size() > 1 && letters == multiChoiceAnswer(letters, kMaxOptions) ? kMultiChoice
                                                                                     : kChoice;
        // The upper bound also protects the copy below, since question.options has just
        // kMaxOptions places. The type is worked out before this test because the message names
        // it.
        if (options.size() < kMinOptions || options.size() > kMaxOptions) {
            question.skipped = wrongOptionCount(options.size(), type);
        } else {
            question.type = type;
            std::copy(options.cbegin(), options.cend(), question.options.begin());
        }
        // The answer is kept even on a skipped question. A missing answer is a problem only when
        // the question is not skipped already.
        if (answer)
            question.answer = letters;
        else if (question.skipped.isEmpty())
            question.problems << QStringLiteral("缺少“ANSWER: 字母”一行");
        return question;
    }
};

// `changed` is set but never reset, so one flag can gather the result over a stem and its options;
// the caller must start it at false. "\r\n" is replaced before "\n", or the "\r" would be left in
// the line.
QString oneLine(const QString& text, bool* changed) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    *changed = *changed || line != text;
    return line;
}

const QRegularExpression& optionLine() {
    // Takes any capital letter, not just A to F, so a seventh option "G. …" is still read as an
    // option and the question is then refused for its count. Capture 1 is the letter and capture 2
    // the text, which may be empty.
    static const QRegularExpression option(QStringLiteral("^([A-Z])\\s*[.)．、）]\\s*(.*)$"));
    return option;
}

const QRegularExpression& answerLine() {
    static const QRegularExpression answer(QStringLiteral("^ANSWER\\s*[:：]\\s*(.*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return answer;
}

// The letters of an answer line and the text after them ("B 因为……"), which is its 解析.
std::pair<QString, QString> splitAnswer(const QString& text) {
    // The lookahead stops the run of letters from ending inside a word: "A Because" gives "A" and
    // the text "Because", while "Because" alone does not match and comes back whole as the answer.
    // Separators between letters are removed, so "A, C" becomes "AC".
    static const QRegularExpression letters(
        QStringLiteral("^([A-F](?:[ ,，、]*[A-F])*)(?![A-Za-z0-9])[ \\t.。,，;；:：]*(.*)$"));
    const QRegularExpressionMatch match = letters.match(text);
    if (!match.hasMatch())
        return {text, QString()};
    static const QRegularExpression separators(QStringLiteral("[ ,，、]"));
    return {match.captured(1).remove(separators), match.captured(2).trimmed()};
}

// "解析：……", "【解析】……", "答案解析：……": the 解析 of the question before it.
const QRegularExpression& analysisLine() {
    // The form in 【】 needs no colon but the others do, so a stem that starts with "解析几何" is not
    // taken for an analysis.
    static const QRegularExpression analysis(
        QStringLiteral(
            "^(?:【(?:答案)?解析】|(?:答案)?解析\\s*[:：]|EXPLANATION\\s*[:：])\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    return analysis;
}

// "答案解析" or "参考答案及解析" on a line of its own: the 解析 of the questions follow to
// the end, each starting with its number ("1. 因为……", "2、……").
bool startsAnalysisBlock(const QString& line) {
    static const QRegularExpression heading(QStringLiteral("^(?:参考)?答案(?:及|与|和)?解析$"));
    return heading.match(line).hasMatch();
}

// A number means the place in `questions`, counted from 1 and including skipped ones, not a number
// printed in the file. Lines without a number continue the analysis begun before them.
void readAnalysisBlock(const QStringList& lines, int from, QList<ExchangeQuestion>& questions) {
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\s*[.、．)）]\\s*(.*)$"));
    QString* analysis = nullptr;
    for (int i = from; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        QString text = line;
        if (const QRegularExpressionMatch match = numbered.match(line); match.hasMatch()) {
            const int number = match.captured(1).toInt();
            // Null makes the lines up to the next usable number drop out: with three questions
            // read, "5. …" and its continuation go nowhere. A number too large for int converts to
            // 0 and is dropped the same way.
            analysis = number >= 1 && number <= questions.size() ? &questions[number - 1].analysis
                                                                 : nullptr;
            text = match.captured(2).trimmed();
            // A numbered entry replaces the analysis the question got from its answer line or from
            // an earlier entry of the same number.
            if (analysis)
                analysis->clear();
        }
        if (analysis)
            *analysis +=
                (analysis->isEmpty() ? QString() : QStringLiteral("\n")) + mathToMarkup(text);
    }
}

} // namespace

ExchangeRead readAiken(const QString& text) {
    const QRegularExpression& option = optionLine();
    const QRegularExpression& answer = answerLine();
    ExchangeRead read;
    Pending pending;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the "\r" of Windows line ends, which the split at "\n" leaves
        // behind.
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch isAnswer = answer.match(line);
        const QRegularExpressionMatch isOption = option.match(line);
        const QRegularExpressionMatch isAnalysis = analysisLine().match(line);
        // The heading counts only between questions. While a stem is pending, the same words are
        // ordinary text of that question.
        if (!pending.started() && !read.questions.isEmpty() && startsAnalysisBlock(line)) {
            readAnalysisBlock(lines, i + 1, read.questions);
            break;
        }
        if (isAnswer.hasMatch() && pending.started()) {
            const auto [letters, analysis] = splitAnswer(isAnswer.captured(1).trimmed());
            read.questions << pending.finish(&letters);
            read.questions.last().analysis = mathToMarkup(analysis);
            pending = {};
        } else if (isAnalysis.hasMatch() && !pending.started() && !read.questions.isEmpty()) {
            // Several analysis lines in a row are joined with line breaks, after any text that
            // stood on the answer line.
            QString& analysis = read.questions.last().analysis;
            analysis += (analysis.isEmpty() ? QString() : QStringLiteral("\n")) +
                        mathToMarkup(isAnalysis.captured(1).trimmed());
        } else if (isOption.hasMatch() && pending.started() &&
                   (!pending.options.isEmpty() || isOption.captured(1) == QStringLiteral("A"))) {
            // The first option must be "A", so a stem line such as "C. …" before it stays in the
            // stem. After that, the place in the list and not the letter read decides which option
            // it is.
            pending.options << isOption.captured(2).trimmed();
        } else {
            // A plain line after options means the earlier question ended without an answer line,
            // so it is closed with null before the new stem starts. Before any option, plain lines
            // lengthen the stem.
            if (!pending.options.isEmpty()) {
                read.questions << pending.finish(nullptr);
                pending = {};
            }
            // The position is that of the first stem line, counted from 1 with blank lines
            // included.
            if (!pending.started())
                pending.question.position = i + 1;
            pending.stem << line;
        }
    }
    if (pending.started())
        read.questions << pending.finish(nullptr);
    return read;
}

// The checks come before anything is added to `text`, so a refused question leaves a note and no
// partial entry in the data.
ExchangeWrite writeAiken(const QList<ExchangeQuestion>& questions) {
    ExchangeWrite written;
    QString text;
    for (int i = 0; i < questions.size(); ++i) {
        QStringList leftOut;
        const ExchangeQuestion question = withoutPictures(questions[i], leftOut);
        if (question.type != kChoice) {
            written.notes << exportNote(
                i, question, QStringLiteral("Aiken 只能写选择题，%1未导出").arg(question.type));
            continue;
        }
        bool joined = false;
        // The formulas are converted and the lines joined first, because the test below must see
        // the line exactly as it would be written.
        const QString stem = oneLine(markupToMath(question.stem), &joined);
        // Moodle takes such a line for an option or the answer, whatever stands before it.
        const QRegularExpressionMatch asOption = optionLine().match(stem);
        const QRegularExpressionMatch asAnswer = answerLine().match(stem);
        if (asOption.hasMatch() || asAnswer.hasMatch()) {
            // Cuts just before the captured text, so the note quotes the marker alone: "A. 苹果"
            // gives "A.".
            const QString start = asOption.hasMatch() ? stem.left(asOption.capturedStart(2))
                                                      : stem.left(asAnswer.capturedStart(1));
            written.notes << exportNote(
                i, question,
                QStringLiteral("题干以“%1”开头，Aiken 会把它读成选项或答案，未导出；请改写题干开头")
                    .arg(start.trimmed()));
            continue;
        }
        if (const QString wrong = unexportableAnswer(question); !wrong.isEmpty()) {
            written.notes << exportNote(i, question, wrong);
            continue;
        }
        text += stem + u'\n';
        const QStringList options = offeredOptions(question);
        // An empty option between filled ones still gets its line, which keeps the letters after
        // it in step with the answer.
        for (int k = 0; k < options.size(); ++k)
            text += QStringLiteral("%1. %2\n")
                        .arg(optionLetter(k), oneLine(markupToMath(options[k]), &joined));
        text += QStringLiteral("ANSWER: %1\n\n").arg(question.answer);
        ++written.written;
        if (!leftOut.isEmpty())
            written.notes << exportNote(i, question,
                                        picturesLeftOut(QStringLiteral("Aiken"), leftOut));
        if (joined)
            written.notes << exportNote(i, question,
                                        QStringLiteral("Aiken 每项只占一行，换行已改为空格"));
    }
    written.data = text.toUtf8();
    return written;
}

} // namespace juanzi
