// A Word 题库 read line by line: headings set the type, numbers start questions, and
// options, answers and analyses attach to the question being read. A trailing block of
// reference answers fills in the questions' answers by their numbers.
#include "wordbank.h"

#include "core/answerforms.h"
#include "core/questiontypes.h"
#include "importkinds.h"
#include "ooxml/reportfailure.h"
#include "wordlines.h"
#include "wordparagraphs.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace juanzi {

namespace {

using namespace wordlines;

// The text of one question: a hundred pages. More is a document whose question numbers
// were not recognised, so that the rest of it reads as one question.
constexpr qsizetype kMaxQuestionCharacters = 200'000;

const QString kGraphicsDropped = QStringLiteral("题中的图片或公式未导入");
const QString kAnswerGraphicsDropped = QStringLiteral("答案中的图片或公式未导入");

// A question while its lines are read.
struct Draft {
    ExchangeQuestion question;
    QString kind;     // the section's heading name: "选择题", "判断题"; empty: none
    int section = -1; // the section's index in the file
    int number = 0;   // as written
    Number::Style style = Number::Style::Plain;
    int line = 0; // the paragraph (a line of a text file) it starts on, from 1
    QStringList stemLines;
    QVector<int> stemLineParagraphs; // the paragraph of each stem line
    QVector<int> paragraphs;         // of the stem and options, in order
    int skip = 0;                    // number characters at the start of the first paragraph
    QStringList options;
    QString answer;
    QString analysis;
    bool stemGraphics = false;
    bool answerGraphics = false;
    QStringList unconverted; // why equations of it were kept as their text
    bool leftOut = false;    // it shows pictures or objects its texts leave out
    enum class Part { Stem, Options, Answer, Analysis } part = Part::Stem;
};

// Whether the text is only option letters, A to H.
bool isLetters(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'A' && c <= u'H'; });
}

void appendLine(QString& text, const QString& line) {
    if (!text.isEmpty() && !line.isEmpty())
        text += u'\n';
    text += line;
}

class WordBankParser {
public:
    // `document` gives excerpts of a .docx; a text file has none.
    WordBankParser(const QVector<WordParagraph>& paragraphs, WordParagraphs* document)
        : paragraphs_(paragraphs), document_(document) {}

    Result<ExchangeRead> parse(const QString& label) {
        const QVector<WordParagraph>& paragraphs = paragraphs_;
        for (paragraph_ = 0; paragraph_ < paragraphs.size(); ++paragraph_) {
            const WordParagraph& p = paragraphs.at(paragraph_);
            const QStringList lines = p.text.split(u'\n');
            for (line_ = 0; line_ < lines.size(); ++line_) {
                const QString line = lines.at(line_).trimmed();
                firstLine_ = line_ == 0 ? int(lines.at(0).indexOf(line)) : -1;
                read(line, p.graphics);
            }
        }
        if (drafts_.isEmpty())
            return fail(QStringLiteral("文件“%1”中没有找到试题（试题须以“1．”“1、”“（1）”"
                                       "或“第1题”这样的题号开始）")
                            .arg(label));
        ExchangeRead result;
        for (Draft& draft : drafts_) {
            result.questions << finish(draft);
            const ExchangeQuestion& q = result.questions.last();
            qsizetype characters = q.stem.size() + q.answer.size();
            for (const QString& text : q.options)
                characters += text.size();
            for (const QString& text : q.blanks)
                characters += text.size();
            if (characters > kMaxQuestionCharacters)
                return fail(
                    QStringLiteral("文件“%1”的第 %2 题超过 %3 万个字，无法导入。"
                                   "可能是后面的题号没有被识别，使其后的内容都算进了这道题；"
                                   "请检查题号的写法（如“2．”），或把这道题拆短后再导入。")
                        .arg(label)
                        .arg(draft.number)
                        .arg(kMaxQuestionCharacters / 10000));
        }
        result.notes = notes_;
        return result;
    }

private:
    // The next line that is not blank, for telling a "参考答案：" block from an answer label.
    QString nextLine() const {
        const QVector<WordParagraph>& paragraphs = paragraphs_;
        int from = line_ + 1;
        for (int p = paragraph_; p < paragraphs.size(); ++p, from = 0) {
            const QStringList lines = paragraphs.at(p).text.split(u'\n');
            for (int i = from; i < lines.size(); ++i)
                if (!lines.at(i).trimmed().isEmpty())
                    return lines.at(i).trimmed();
        }
        return QString();
    }

    void read(const QString& line, bool graphics) {
        if (line.isEmpty()) {
            if (graphics)
                attachGraphics();
            return;
        }
        if (const std::optional<Heading> h = heading(line); h && startsBlockOrSection(*h))
            return;
        if (inAnswers_) {
            readAnswerLine(line, graphics);
            return;
        }
        const std::optional<Number> n = number(line);
        if (n && startsQuestion(*n)) {
            startQuestion(*n, line.mid(n->length), graphics);
            return;
        }
        if (drafts_.isEmpty() || drafts_.last().section != section_)
            return; // text outside any question: titles, instructions
        if (n && !n->beforeDigit)
            noteNumberInside(drafts_.last(), *n);
        readQuestionLine(drafts_.last(), line, graphics);
    }

    bool startsBlockOrSection(const Heading& h) {
        if (h.answers) {
            if (h.colon && !startsAnswerItems(h))
                return false; // "答案：" with the answer of this question below
            inAnswers_ = true;
            answerSection_.reset();
            answerTarget_ = -1;
            return true;
        }
        if (inAnswers_ && std::any_of(drafts_.cbegin(), drafts_.cend(),
                                      [&](const Draft& d) { return inSection(d, h); })) {
            answerSection_ = h;
            answerTarget_ = -1;
            return true;
        }
        // A heading of questions not read yet: the answers before were those of a part.
        inAnswers_ = false;
        ++section_;
        kind_ = h.name;
        type_ = h.type;
        if (!h.score.isEmpty())
            notes_ << QStringLiteral("“%1”的试题建议每题%2分（题库不存分值，组卷时设定）")
                          .arg(h.name, h.score);
        return true;
    }

    // Whether the reference answers follow a heading ending with a colon: letters for
    // several questions, a heading, or for "参考答案：" also numbered answers.
    bool startsAnswerItems(const Heading& h) const {
        const QString next = nextLine();
        bool mismatch = false;
        return next.isEmpty() || heading(next) || !letterAnswers(next, &mismatch).isEmpty() ||
               (h.name.startsWith(QStringLiteral("参考答案")) && number(next));
    }

    static bool inSection(const Draft& draft, const Heading& h) {
        return h.type.isEmpty() ? draft.kind == h.name : draft.question.type == h.type;
    }

    // A number starts a question when it is written as the section's first question number
    // was, and counts on from it; in an answer only the very next number does, since
    // answers may number their steps.
    // A number with a digit right after its point ("1.5 米") only when it is the very next
    // one: elsewhere it is a decimal number in the text.
    bool startsQuestion(const Number& n) const {
        if (drafts_.isEmpty() || drafts_.last().section != section_)
            return !n.beforeDigit || n.value == 1 ||
                   (!drafts_.isEmpty() && n.value == drafts_.last().number + 1);
        const Draft& last = drafts_.last();
        if (n.style != last.style)
            return false;
        const bool inAnswer =
            last.part == Draft::Part::Answer || last.part == Draft::Part::Analysis;
        return inAnswer || n.beforeDigit ? n.value == last.number + 1 : n.value > last.number;
    }

    // A line of a question's stem or options that starts with a number written as the
    // question's own but not counting on from it: read as part of that question, and said,
    // for a question whose number was mistyped would otherwise vanish into the one before.
    void noteNumberInside(const Draft& draft, const Number& n) {
        if (n.style != draft.style || draft.part == Draft::Part::Answer ||
            draft.part == Draft::Part::Analysis)
            return;
        notes_ << QStringLiteral("第 %1 题（第 %2 段）中第 %3 段以题号 %4 开始，但没有接着前一题的"
                                 "题号，已算作第 %1 题的内容；若它是另一道题，请改正题号后再导入")
                      .arg(draft.number)
                      .arg(draft.line)
                      .arg(paragraph_ + 1)
                      .arg(n.value);
    }

    void startQuestion(const Number& n, const QString& rest, bool graphics) {
        if (!drafts_.isEmpty() && drafts_.last().section == section_ &&
            n.value > drafts_.last().number + 1)
            notes_ << QStringLiteral("第 %1 题之后是第 %2 题（第 %3 段），中间的题号没有找到；"
                                     "请检查它们的题号写法（如“%4．”）")
                          .arg(drafts_.last().number)
                          .arg(n.value)
                          .arg(paragraph_ + 1)
                          .arg(drafts_.last().number + 1);
        Draft draft;
        draft.kind = kind_;
        draft.question.type = type_;
        draft.question.position = int(drafts_.size()) + 1;
        draft.section = section_;
        draft.number = n.value;
        draft.style = n.style;
        draft.line = paragraph_ + 1;
        // An automatic list number is no text of the paragraph: only what follows is taken.
        const int listNumber = paragraphs_.at(paragraph_).listNumber;
        draft.skip = firstLine_ >= 0 ? std::max(0, firstLine_ + n.length - listNumber) : 0;
        drafts_ << draft;
        readQuestionLine(drafts_.last(), rest, graphics);
    }

    void readQuestionLine(Draft& draft, const QString& line, bool graphics) {
        if (const int label = answerLabel(line); label >= 0) {
            draft.part = Draft::Part::Answer;
            takeAnswerText(draft, line.mid(label), graphics);
            return;
        }
        if (const int label = analysisLabel(line); label >= 0) {
            draft.part = Draft::Part::Analysis;
            appendLine(draft.analysis, line.mid(label));
            noteGraphics(draft, draft.answerGraphics, graphics);
            return;
        }
        if (draft.part == Draft::Part::Answer || draft.part == Draft::Part::Analysis) {
            takeAnswerText(draft, line, graphics);
            return;
        }
        if (line.isEmpty()) {
            attachParagraph(graphics);
            return;
        }
        const QString& type = draft.question.type;
        const bool choiceLike = hasOptions(type) || type == kTrueFalse || draft.kind.isEmpty();
        const QVector<OptionStart> starts =
            choiceLike ? options(line, QChar(char16_t(u'A' + draft.options.size())))
                       : QVector<OptionStart>();
        if (choiceLike && draft.options.isEmpty() && starts.isEmpty()) {
            if (const int at = optionsAfterStem(line); at > 0) {
                readQuestionLine(draft, line.left(at).trimmed(), graphics);
                readQuestionLine(draft, line.mid(at), graphics);
                return;
            }
        }
        if (!starts.isEmpty()) {
            draft.part = Draft::Part::Options;
            draft.options << optionTexts(line, starts);
        } else if (draft.part == Draft::Part::Options) {
            draft.options.last() += u' ' + line; // an option running on over lines
        } else {
            draft.stemLines << line;
            draft.stemLineParagraphs << paragraph_;
        }
        attachParagraph(graphics);
    }

    // An answer's text, up to a "【解析】" that follows on the same line.
    void takeAnswerText(Draft& draft, const QString& text, bool graphics) {
        noteGraphics(draft, draft.answerGraphics, graphics);
        const int analysis = analysisInside(text);
        if (analysis < 0) {
            appendLine(draft.part == Draft::Part::Answer ? draft.answer : draft.analysis, text);
            return;
        }
        appendLine(draft.part == Draft::Part::Answer ? draft.answer : draft.analysis,
                   text.left(analysis).trimmed());
        draft.part = Draft::Part::Analysis;
        const QString rest = text.mid(analysis);
        appendLine(draft.analysis, rest.mid(analysisLabel(rest)));
    }

    // A paragraph of only a picture or an equation: part of the question or answer read.
    void attachGraphics() {
        if (inAnswers_ && answerTarget_ >= 0)
            noteGraphics(drafts_[answerTarget_], drafts_[answerTarget_].answerGraphics, true);
        else if (!inAnswers_ && !drafts_.isEmpty() && drafts_.last().section == section_)
            attachParagraph(true);
    }

    void attachParagraph(bool graphics) {
        if (drafts_.isEmpty())
            return;
        Draft& draft = drafts_.last();
        if (draft.part == Draft::Part::Answer || draft.part == Draft::Part::Analysis) {
            noteGraphics(draft, draft.answerGraphics, graphics);
            return;
        }
        noteGraphics(draft, draft.stemGraphics, graphics);
        if (draft.paragraphs.isEmpty() || draft.paragraphs.last() != paragraph_)
            draft.paragraphs << paragraph_;
    }

    // A line of the reference answers: letters for several questions, a numbered answer, or
    // more of the answer or analysis before.
    void readAnswerLine(const QString& line, bool graphics) {
        bool mismatch = false;
        const QVector<LetterAnswer> letters = letterAnswers(line, &mismatch);
        if (mismatch)
            notes_ << QStringLiteral("参考答案“%1”中答案的个数与题号不符，请核对").arg(line);
        if (!letters.isEmpty()) {
            for (const LetterAnswer& a : letters)
                if (Draft* draft = answerTarget(a.number, a.mark ? Given::Mark : Given::Letters))
                    draft->answer = a.answer;
            answerTarget_ = -1;
            return;
        }
        const std::optional<Number> n = number(line);
        // "2.5 米" running on from the answer before is no answer of its own.
        const bool runsOn = n && n->beforeDigit && answerTarget_ >= 0 &&
                            drafts_.at(answerTarget_).number + 1 != n->value;
        if (n && !runsOn) {
            Draft* draft = answerTarget(n->value, Given::Text);
            answerTarget_ = draft ? int(draft - drafts_.data()) : -1;
            if (!draft)
                return;
            draft->part = Draft::Part::Answer;
            const QString text = line.mid(n->length);
            const int label = answerLabel(text);
            takeAnswerText(*draft, label >= 0 ? text.mid(label) : text, graphics);
            return;
        }
        if (answerTarget_ < 0)
            return;
        Draft& draft = drafts_[answerTarget_];
        if (const int label = analysisLabel(line); label >= 0) {
            draft.part = Draft::Part::Analysis;
            appendLine(draft.analysis, line.mid(label));
            noteGraphics(draft, draft.answerGraphics, graphics);
        } else {
            takeAnswerText(draft, line, graphics);
        }
    }

    // How a reference answer is given: as text, as letters of options or as a 判断题's mark.
    enum class Given { Text, Letters, Mark };

    // Whether a reference answer given so fits the question: letters one with options, a
    // mark a 判断题; either a question of no section.
    static bool takes(const Draft& draft, Given given) {
        const QString& type = draft.question.type;
        if (given == Given::Text || type.isEmpty())
            return true;
        if (given == Given::Letters)
            return hasOptions(type) || !draft.options.isEmpty();
        return type == kTrueFalse || draft.options.size() == 2;
    }

    // The question a reference answer numbered `number` belongs to: in the section its
    // heading names, if any, the first one of that number still without an answer that
    // takes an answer given so. A mark that no 判断题 takes may be another question's text.
    Draft* answerTarget(int number, Given given) {
        for (Draft& draft : drafts_)
            if (draft.number == number && draft.answer.isEmpty() && takes(draft, given) &&
                (!answerSection_ || inSection(draft, *answerSection_)))
                return &draft;
        if (given == Given::Mark)
            return answerTarget(number, Given::Text);
        notes_
            << QStringLiteral("参考答案中的第 %1 题找不到没有答案的同号试题，未使用").arg(number);
        return nullptr;
    }

    // Marks a part of the question as holding graphics its text could not take, with the
    // reasons of the paragraph being read.
    void noteGraphics(Draft& draft, bool& part, bool graphics) const {
        part |= graphics;
        if (!graphics)
            return;
        const WordParagraph& p = paragraphs_.at(paragraph_);
        draft.leftOut |= p.leftOut || p.unconverted.isEmpty();
        for (const QString& reason : p.unconverted)
            if (!draft.unconverted.contains(reason))
                draft.unconverted << reason;
    }

    // The problem of graphics left behind: the equations kept as their text and why, or
    // `problem` for pictures and objects, each said once.
    static void dropped(Draft& draft, const QString& problem) {
        QStringList& problems = draft.question.problems;
        for (const QString& reason : std::exchange(draft.unconverted, {}))
            problems
                << QStringLiteral("第%1题的公式只导入了它的文字：%2").arg(draft.number).arg(reason);
        if (draft.leftOut && !problems.contains(problem))
            problems << problem;
    }

    // The pictures the question's texts place, from the document.
    void takePictures(ExchangeQuestion& q) const {
        for (const QString& name : q.placedPictures())
            if (const QByteArray* file = document_->picture(name))
                q.pictures << ExchangePicture{name, *file};
    }

    ExchangeQuestion finish(Draft& draft) {
        ExchangeQuestion& q = finished(draft);
        if (document_ && q.skipped.isEmpty())
            takePictures(q);
        if (!q.skipped.isEmpty())
            q.skipped =
                QStringLiteral("第%1题（第%2%3）：%4")
                    .arg(draft.number)
                    .arg(draft.line)
                    .arg(document_ ? QStringLiteral("段") : QStringLiteral("行"), q.skipped);
        return q;
    }

    // A question without a heading to tell its type: a 判断题 by an answer of 对 or 错, a
    // 填空题 by its blanks, a 简答题 by an answer of other text.
    static QString inferredType(const Draft& draft) {
        static const QRegularExpression markEnd(QStringLiteral("[\\s,.;:，。；：]"));
        const QString answer = foldedWidth(draft.answer).trimmed();
        if (!trueFalseAnswer(answer.section(markEnd, 0, 0)).isEmpty() ||
            !trueFalseStem(draft.question.stem).answer.isEmpty())
            return kTrueFalse;
        if (hasBlanks(draft.question.stem))
            return kFillIn;
        return draft.answer.isEmpty() ? QString() : kShortAnswer;
    }

    ExchangeQuestion& finished(Draft& draft) {
        ExchangeQuestion& q = draft.question;
        QString& type = q.type;
        q.stem = draft.stemLines.join(u'\n');
        if (!draft.kind.isEmpty() && type.isEmpty()) {
            q.skipped = unsupportedKind(draft.kind);
            return q;
        }
        if (const auto tag = typeTag(q.stem); tag && draft.kind.isEmpty()) {
            type = tag->first;
            q.stem = q.stem.mid(tag->second);
        }
        if (type.isEmpty() && draft.options.isEmpty())
            type = inferredType(draft);
        if (type.isEmpty() && draft.options.isEmpty()) {
            q.skipped = QStringLiteral("没有选项、空或答案，也没有“一、选择题”这样的标题，"
                                       "不知道是哪种题");
            return q;
        }
        if (type.isEmpty() || hasOptions(type) || !draft.options.isEmpty())
            finishChoice(draft);
        else if (type == kTrueFalse)
            finishTrueFalse(draft);
        else if (type == kFillIn)
            finishFillIn(draft);
        else
            finishWritten(draft);
        if (draft.answerGraphics)
            dropped(draft, kAnswerGraphicsDropped);
        return q;
    }

    // A question with options: a 选择题, a 多选题 (under its heading, or with several letters
    // for its answer), or a 判断题 when its two options are 正确 and 错误.
    void finishChoice(Draft& draft) {
        ExchangeQuestion& q = draft.question;
        const bool multiple = q.type == kMultiChoice;
        q.type = multiple ? kMultiChoice : kChoice;
        const int count = int(draft.options.size());
        if (count < kMinOptions || count > kMaxOptions) {
            q.skipped = wrongOptionCount(count);
            return;
        }
        std::copy(draft.options.cbegin(), draft.options.cend(), q.options.begin());
        const ChoiceAnswer chosen = choiceAnswer(draft.answer);
        q.answer = chosen.letters;
        if (!chosen.rest.isEmpty())
            draft.analysis.prepend(chosen.rest + (draft.analysis.isEmpty() ? "" : "\n"));
        if (q.answer.isEmpty())
            q.answer = chosenInAnalysis(draft.analysis);
        if (!multiple && hasTrueFalseOptions(q))
            q.type = kTrueFalse;
        else if (q.answer.size() > 1 && isLetters(q.answer))
            q.type = kMultiChoice;
        if (q.answer.isEmpty()) {
            if (const auto shown = bracketAnswer(q.stem, q.type == kMultiChoice)) {
                q.answer = shown->first;
                q.stem = shown->second;
            }
        }
        settleAnswer(q);
        if (q.type == kTrueFalse)
            q.stem = trueFalseStem(q.stem).text;
        keepAnalysis(draft);
        if (draft.stemGraphics)
            dropped(draft, kGraphicsDropped);
    }

    // A 判断题 without options: its answer a mark, given after it or in the brackets of its
    // stem, which are left out of the stem.
    void finishTrueFalse(Draft& draft) {
        ExchangeQuestion& q = draft.question;
        const MarkedText written = trueFalseMark(draft.answer);
        q.answer = written.answer;
        if (!written.text.isEmpty())
            draft.analysis.prepend(written.text + (draft.analysis.isEmpty() ? "" : "\n"));
        const MarkedText place = trueFalseStem(q.stem);
        q.stem = place.text;
        if (q.answer.isEmpty())
            q.answer = place.answer;
        keepAnalysis(draft);
        if (draft.stemGraphics)
            dropped(draft, kGraphicsDropped);
    }

    void finishFillIn(Draft& draft) {
        ExchangeQuestion& q = draft.question;
        q.stem = markedBlanks(q.stem);
        q.blanks = blanks(draft.answer);
        if (q.blanks.size() > kMaxBlanks) {
            q.skipped = tooManyBlanks(int(q.blanks.size()));
            return;
        }
        keepAnalysis(draft);
        if (draft.stemGraphics)
            dropped(draft, kGraphicsDropped);
    }

    // 简答题, 设计题, 计算题: a 设计题 or 计算题 that shows an equation or a picture keeps
    // its paragraphs as a document of its own (a text file has none to keep).
    void finishWritten(Draft& draft) {
        ExchangeQuestion& q = draft.question;
        q.answer = draft.answer;
        keepAnalysis(draft);
        if (!draft.stemGraphics)
            return;
        if (q.type == kShortAnswer || !document_) {
            dropped(draft, kGraphicsDropped);
            return;
        }
        // The stem is the question's first paragraph of text; the document shows the
        // paragraphs after it, and those before it or itself that hold an equation or a
        // picture. The question's number stays out of the document.
        const int first = draft.stemLineParagraphs.isEmpty() ? draft.paragraphs.first()
                                                             : draft.stemLineParagraphs.first();
        QStringList firstLines;
        for (int i = 0; i < draft.stemLines.size(); ++i)
            if (draft.stemLineParagraphs.at(i) == first)
                firstLines << draft.stemLines.at(i);
        q.stem = firstLines.join(u'\n');
        QVector<int> shown;
        for (int p : draft.paragraphs)
            if (p > first || paragraphs_.at(p).graphics)
                shown << p;
        std::optional<int> number;
        if (shown.first() == draft.paragraphs.first())
            number = draft.skip;
        q.document = document_->excerpt(shown, number);
    }

    static void keepAnalysis(Draft& draft) { draft.question.analysis = draft.analysis.trimmed(); }

    const QVector<WordParagraph>& paragraphs_;
    WordParagraphs* document_;
    QList<Draft> drafts_;
    QStringList notes_;
    int paragraph_ = 0;
    int line_ = 0;       // within the paragraph
    int firstLine_ = -1; // where the line starts in its paragraph's text; -1: not its first
    int section_ = -1;
    QString kind_;
    QString type_;
    bool inAnswers_ = false;
    std::optional<Heading> answerSection_; // a heading inside the reference answers
    int answerTarget_ = -1;
};

} // namespace

Result<ExchangeRead> readWordBank(const QByteArray& bytes, const QString& label) {
    try {
        WordParagraphs document(bytes, label);
        return WordBankParser(document.paragraphs(), &document).parse(label);
    } catch (const ReportFailure& failure) {
        return fail(failure.text());
    }
}

} // namespace juanzi

namespace juanzi {

Result<ExchangeRead> readTextBank(const QString& text, const QString& label) {
    QVector<WordParagraph> lines;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        WordParagraph paragraph;
        paragraph.text = (line.endsWith(u'\r') ? line.chopped(1) : line).toString();
        lines.push_back(paragraph);
    }
    return WordBankParser(lines, nullptr).parse(label);
}

} // namespace juanzi
