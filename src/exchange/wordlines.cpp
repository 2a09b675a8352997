/*
 * Recognises the lines of a question bank by matching static patterns, mostly against a
 * width-folded copy of the line. Folding swaps characters one for one, so an offset found in the
 * copy also cuts the original, and that is how the functions return text in its original widths.
 * Section names and type tags are looked up in kindTypes(), and true/false marks go through
 * trueFalseAnswer(). Nothing but the compiled patterns and fixed lists outlives a call, so the
 * functions depend on no calling order. The caller acts on the lengths and positions returned.
 */
#include "wordlines.h"

#include "core/answerforms.h"
#include "core/questiontypes.h"
#include "exchangequestion.h"
#include "importkinds.h"

#include <QHash>
#include <QRegularExpression>

namespace juanzi::wordlines {

namespace {

// Kinds of question the bank has no type for, known as headings without a number.
const QStringList& otherKinds() {
    static const QStringList kinds{QStringLiteral("名词解释"), QStringLiteral("改错题"),
                                   QStringLiteral("连线题"), QStringLiteral("阅读理解"),
                                   QStringLiteral("作文")};
    return kinds;
}

// The longest kind of question `text` starts with; empty when none.
QString knownKind(const QString& text) {
    QString kind;
    // The strict comparison lets the longest name win whatever order the names come in, so a short
    // kind cannot hide a longer one that begins with it.
    const auto consider = [&](const QString& name) {
        if (text.startsWith(name) && name.size() > kind.size())
            kind = name;
    };
    for (auto it = kindTypes().cbegin(); it != kindTypes().cend(); ++it)
        consider(it.key());
    for (const QString& name : otherKinds())
        consider(name);
    return kind;
}

// A bare "答案" must be the whole name, while the other forms may run on: "参考答案及解析" counts, "答案要点"
// does not.
bool isAnswersName(const QString& name) {
    return name.startsWith(QStringLiteral("参考答案")) || name == QStringLiteral("答案") ||
           name.startsWith(QStringLiteral("答案及")) || name.startsWith(QStringLiteral("答案与")) ||
           name.startsWith(QStringLiteral("答案解析")) ||
           name.startsWith(QStringLiteral("试题答案"));
}

// Captured text comes from the folded copy, so digits, letters and colons in it are already
// half-width. Use the offsets, not the captures, to quote the line as written. The match shares
// ownership of the temporary folded string, so it stays valid after the return.
QRegularExpressionMatch matchFolded(const QRegularExpression& pattern, const QString& line) {
    return pattern.match(foldedWidth(line));
}

} // namespace

QString foldedWidth(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // U+FF01 to U+FF5E mirror ASCII 0x21 to 0x7E at a distance of 0xFEE0: "１" is U+FF11, and
        // 0xFF11 - 0xFEE0 = 0x31, "1". The marks "。" and "、" lie outside this range and stay as
        // they are, which is why the patterns below list them separately.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = u' ';
    }
    return out;
}

std::optional<Heading> heading(const QString& line) {
    // A numbered heading may run on with notes: "一、选择题每小题2分", "二、填空题（共5空）".
    static const QRegularExpression numbered(
        QStringLiteral("^(?:[一二三四五六七八九十]+\\s*[、.,]|第[一二三四五六七八九十]+"
                       "(?:部分|大题)\\s*[、.,:]?)\\s*(\\p{Han}{2,})($|[\\s(:,;，。；])?"));
    // Unlike the numbered form, this one must cover the whole line, with at most one bracketed
    // note after the name.
    static const QRegularExpression bare(
        QStringLiteral("^(\\p{Han}{2,12})\\s*(?:\\([^)]*\\))?\\s*(:?)\\s*$"));
    Heading found{};
    QRegularExpressionMatch m = matchFolded(numbered, line);
    const bool isNumbered = m.hasMatch();
    if (isNumbered) {
        const QString run = m.captured(1);
        // Group 2 also takes part when it matches the empty end of the line, so its start, not its
        // text, tells whether the name stopped at a boundary. In "一、选择题每小题2分" the run is "选择题每小题"
        // and group 2 is unset, yet knownKind still finds "选择题" at its start.
        const bool ended = m.capturedStart(2) >= 0;
        found.name = knownKind(run);
        // Other names end in "题": answers may number their points "一、…" as well.
        if (found.name.isEmpty() &&
            (isAnswersName(run) || (ended && run.size() <= 12 && run.endsWith(u'题'))))
            found.name = run;
        if (found.name.isEmpty())
            return std::nullopt;
    } else {
        m = matchFolded(bare, line);
        if (!m.hasMatch())
            return std::nullopt;
        found.colon = !m.captured(2).isEmpty();
        found.name = m.captured(1);
    }
    found.answers = isAnswersName(found.name);
    // Empty for the answers section and for a numbered "…题" that kindTypes() does not list; such a
    // line is still a heading, just one without a type.
    found.type = kindTypes().value(found.name);
    static const QRegularExpression score(
        QStringLiteral("每(?:小)?(?:题|空|个|问)\\s*(\\d+(?:\\.\\d+)?)\\s*分"));
    found.score = matchFolded(score, line).captured(1);
    // A bare line needs a known name, or every short line of Chinese text would pass for a
    // heading. Numbered lines were already filtered above.
    if (!isNumbered && !found.answers && found.type.isEmpty() && !otherKinds().contains(found.name))
        return std::nullopt;
    return found;
}

std::optional<Number> number(const QString& line) {
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(\\d{1,5})\\s*(?:、|(\\.))|\\(\\s*(\\d{1,5})\\s*\\)|"
                       "第\\s*(\\d{1,5})\\s*题\\s*[.、:]?)\\s*"));
    // The folded copy serves the pattern, while the original is kept at hand because only it can
    // tell "．" from ".".
    const QString folded = foldedWidth(line);
    const QRegularExpressionMatch m = pattern.match(folded);
    if (!m.hasMatch())
        return std::nullopt;
    Number n;
    // A full-width "．" is never a decimal point; a half-width one right before a digit may be.
    const qsizetype point = m.capturedStart(2);
    // The character is read from the original line: "2.5 米" gives value 2 with beforeDigit set,
    // "4．0 既不是正数" gives value 4 without it. Group 2 is unset for "、", brackets and "第1题", so point
    // is then -1 and must be tested first.
    n.beforeDigit = point >= 0 && line.at(point) == u'.' && point + 1 < folded.size() &&
                    folded.at(point + 1).isDigit();
    for (const int group : {1, 3, 4})
        if (m.capturedStart(group) >= 0) {
            // Groups 1, 3 and 4 become 0, 1 and 2, the order of Plain, Bracketed and Named, so the
            // enum and the pattern's groups must change together. Five digits at most keep toInt
            // from overflowing.
            n.style = Number::Style(group == 1 ? 0 : group - 2);
            n.value = m.captured(group).toInt();
        }
    n.length = int(m.capturedLength());
    return n;
}

QVector<OptionStart> options(const QString& line, QChar first) {
    static const QRegularExpression pattern(
        QStringLiteral("(?:^|(?<=\\s))(?:([A-H])\\s*[.、)]|\\(\\s*([A-H])\\s*\\))\\s*"));
    QVector<OptionStart> starts;
    QChar expected = first;
    for (auto it = pattern.globalMatch(foldedWidth(line)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QChar letter = m.captured(m.capturedStart(1) >= 0 ? 1 : 2).at(0);
        // The first letter found must stand at the very start of the line and be the one asked
        // for; otherwise the line starts no options.
        if (starts.isEmpty() && (m.capturedStart() != 0 || letter != expected))
            return {};
        // A letter out of turn is taken as part of the current option's text: in "A．3 C．4 B．5", C
        // is passed over and option A reads "3 C．4".
        if (letter != expected)
            continue;
        starts.push_back({int(m.capturedStart()), int(m.capturedEnd())});
        expected = QChar(expected.unicode() + 1);
    }
    return starts;
}

QStringList optionTexts(const QString& line, const QVector<OptionStart>& starts) {
    QStringList texts;
    for (int i = 0; i < starts.size(); ++i) {
        // An option ends where the next letter begins, brackets included, and the last one runs to
        // the end of the line.
        const int end = i + 1 < starts.size() ? starts.at(i + 1).letter : int(line.size());
        texts << line.mid(starts.at(i).text, end - starts.at(i).text).trimmed();
    }
    return texts;
}

int optionsAfterStem(const QString& line) {
    static const QRegularExpression optionA(
        QStringLiteral("(?<=[\\s)。?])(?:A\\s*[.、)]|\\(\\s*A\\s*\\))"));
    for (auto it = optionA.globalMatch(foldedWidth(line)); it.hasNext();) {
        const int at = int(it.next().capturedStart());
        // Cutting the line at "A" puts it at position 0, as options() requires. Asking for two
        // starts keeps a lone "A." inside a sentence from splitting the stem; the search then goes
        // on to the next "A".
        if (options(line.mid(at), u'A').size() >= 2)
            return at;
    }
    return -1;
}

std::optional<std::pair<QString, int>> typeTag(const QString& stem) {
    static const QRegularExpression tag(
        QStringLiteral("^\\s*[(【\\[]\\s*(\\p{Han}{2,8})\\s*[)】\\]]\\s*"));
    const QRegularExpressionMatch m = matchFolded(tag, stem);
    // Any short bracketed word fits the pattern, so the lookup in kindTypes() decides; a stem that
    // merely opens with a bracketed remark keeps it.
    const QString type = m.hasMatch() ? kindTypes().value(m.captured(1)) : QString();
    if (type.isEmpty())
        return std::nullopt;
    return std::make_pair(type, int(m.capturedLength()));
}

int answerLabel(const QString& line) {
    // Without square brackets the colon is required, so "答案是…" remains ordinary text; after "【答案】"
    // it is optional. "答案：B" gives 3, the offset of "B".
    static const QRegularExpression pattern(
        QStringLiteral("^(?:[【\\[]\\s*(?:参考|正确|标准)?答案\\s*[】\\]]\\s*:?|"
                       "(?:参考|正确|标准)?答案\\s*:)\\s*"));
    const QRegularExpressionMatch m = matchFolded(pattern, line);
    return m.hasMatch() ? int(m.capturedLength()) : -1;
}

int analysisLabel(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[【\\[]\\s*(?:解析|分析|详解)\\s*[】\\]]\\s*:?|(?:解析|分析|详解)\\s*:)\\s*"));
    const QRegularExpressionMatch m = matchFolded(pattern, line);
    return m.hasMatch() ? int(m.capturedLength()) : -1;
}

int analysisInside(const QString& line) {
    // Only the bracketed form counts here, since words such as "分析" turn up in the middle of
    // ordinary sentences.
    static const QRegularExpression pattern(
        QStringLiteral("[【\\[]\\s*(?:解析|分析|详解)\\s*[】\\]]"));
    return int(foldedWidth(line).indexOf(pattern));
}

QVector<LetterAnswer> letterAnswers(const QString& line, bool* mismatch) {
    // "1-5 BCADA", "6.B", "11.ABD" or "1-5 √×√√×": a range with one answer per number, or
    // one number with its answer.
    static const QRegularExpression item(
        QStringLiteral("\\G[\\s,;，；、]*(\\d{1,5})\\s*(?:[-~—–至到]\\s*(\\d{1,5}))?\\s*[:.、]?\\s*"
                       "(?:([A-Ha-h](?:[\\s,、]*[A-Ha-h])*)(?![A-Za-z])|"
                       "([√×✓✗✔✘对错](?:[\\s,、]*[√×✓✗✔✘对错])*)(?!\\p{Han}))"));
    static const QRegularExpression separators(QStringLiteral("[\\s,、]"));
    const QString folded = foldedWidth(line);
    QVector<LetterAnswer> answers;
    qsizetype end = 0;
    // \G ties each item to the end of the one before, so the scan stops at the first text that is
    // no item, and the check after the loop judges what is left.
    for (auto it = item.globalMatch(folded); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int from = m.captured(1).toInt();
        const bool range = !m.captured(2).isEmpty();
        const int to = range ? m.captured(2).toInt() : from;
        const bool mark = m.capturedStart(4) >= 0;
        // Separators go before counting, so "B C A D A" has five answers, not nine characters.
        const QString written = QString(m.captured(mark ? 4 : 3)).remove(separators).toUpper();
        if (!range && !mark) {
            // Several letters after a single number are one answer: "11.ABD" gives number 11 with
            // "ABD".
            answers.push_back({from, written, false}); // one letter, or a 多选题's letters
        } else if (to - from + 1 != written.size()) {
            *mismatch = true;
        } else {
            for (int i = 0; i < written.size(); ++i)
                answers.push_back({from + i, written.mid(i, 1), mark});
        }
        end = m.capturedEnd();
    }
    static const QRegularExpression trailing(QStringLiteral("^[\\s,;，；、。.]*$"));
    // Anything but punctuation after the last item means the line is running text, so the answers
    // already gathered are dropped as well.
    if (!trailing.match(QStringView(folded).mid(end)).hasMatch())
        return {};
    return answers;
}

namespace {

// The letters A to H of the text, the rest dropped (without a pattern compiled per call:
// a sheet of 100,000 choice questions called it for each).
QString onlyOptionLetters(const QString& text) {
    // Lower-case letters are dropped too, so callers pass text that is already upper-case.
    QString letters;
    for (const QChar c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('H'))
            letters += c;
    return letters;
}

} // namespace

ChoiceAnswer choiceAnswer(const QString& answer) {
    // The lookahead keeps an English word such as "Because" from being read as letters. "a、c。因为"
    // gives "AC" and the rest "因为".
    static const QRegularExpression letters(
        QStringLiteral("^\\s*([A-Ha-h](?:[\\s,、]*[A-Ha-h])*)(?![A-Za-z])[\\s.。,，;；]*"));
    const QRegularExpressionMatch m = matchFolded(letters, answer);
    if (!m.hasMatch())
        return {answer.simplified(), QString()};
    return {onlyOptionLetters(m.captured(1).toUpper()), answer.mid(m.capturedEnd()).trimmed()};
}

QString chosenInAnalysis(const QString& analysis) {
    static const QRegularExpression chosen(
        QStringLiteral("(?:故|所以|因此|应)选\\s*[:]?\\s*([A-H](?:[\\s,、]*[A-H])*)(?![A-Za-z])"));
    QString letters;
    for (auto it = chosen.globalMatch(foldedWidth(analysis)); it.hasNext();)
        letters = it.next().captured(1); // the last one: the conclusion
    return onlyOptionLetters(letters);
}

namespace {

// The ways a 判断题's answer is written, longest first where one starts another.
const QString kMarks = QStringLiteral("正确|错误|对|错|√|×|✓|✗|✔|✘|TRUE|FALSE|T|F");

} // namespace

MarkedText trueFalseMark(const QString& answer) {
    // The lookahead stops "T" or "F" from matching the start of a longer word, while case is
    // ignored, so "true" and "t" are read as marks.
    static const QRegularExpression mark(
        QStringLiteral("^\\s*(%1)(?![A-Za-z])[\\s.。,，;；]*").arg(kMarks),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = matchFolded(mark, answer);
    if (!m.hasMatch())
        return {answer.simplified(), QString()};
    return {trueFalseAnswer(m.captured(1)), answer.mid(m.capturedEnd()).trimmed()};
}

MarkedText trueFalseStem(const QString& stem) {
    static const QRegularExpression leading(QStringLiteral("^\\(\\s*(%1)?\\s*\\)\\s*").arg(kMarks),
                                            QRegularExpression::CaseInsensitiveOption);
    // The closing full stop is only looked at, not consumed, so "地球是圆的（√）。" becomes "地球是圆的。". The
    // mark is optional, so empty brackets are removed as well.
    static const QRegularExpression trailing(
        QStringLiteral("\\s*\\(\\s*(%1)?\\s*\\)(?=\\s*[。.]?\\s*$)").arg(kMarks),
        QRegularExpression::CaseInsensitiveOption);
    const QString folded = foldedWidth(stem);
    // The end of the stem is tried first and only one place is removed, so with brackets at both
    // ends the leading pair stays in the text.
    for (const QRegularExpression* place : {&trailing, &leading}) {
        const QRegularExpressionMatch m = place->match(folded);
        if (m.hasMatch())
            return {trueFalseAnswer(m.captured(1)),
                    (stem.left(m.capturedStart()) + stem.mid(m.capturedEnd())).trimmed()};
    }
    return {QString(), stem};
}

QStringList blanks(const QString& answer) {
    // One blank does not separate, so "New York" stays a single answer, and neither does a comma,
    // so "1,000" stays whole. This text is not folded, hence both widths of the semicolon and bar.
    static const QRegularExpression separators(QStringLiteral("[；;、|｜\\n]|\\s{2,}|\\t"));
    QStringList list;
    for (const QString& piece : answer.split(separators))
        if (!piece.trimmed().isEmpty())
            list << piece.trimmed();
    return list;
}

namespace {

const QRegularExpression& blankMarks() {
    // Shared so that hasBlanks and markedBlanks agree on what a blank is. A single underscore is
    // none, and a run of them counts as one.
    static const QRegularExpression marks(QStringLiteral("_{2,}|\\(\\s*\\)"));
    return marks;
}

} // namespace

bool hasBlanks(const QString& stem) {
    return foldedWidth(stem).contains(blankMarks());
}

QString markedBlanks(const QString& stem) {
    const QRegularExpression& marks = blankMarks();
    const QString folded = foldedWidth(stem);
    QString out;
    qsizetype from = 0;
    for (auto it = marks.globalMatch(folded); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text between blanks is copied from the original stem, so its full-width punctuation
        // survives.
        out += QStringView(stem).mid(from, m.capturedStart() - from);
        out += kBlankMark;
        from = m.capturedEnd();
    }
    out += QStringView(stem).mid(from);
    return out;
}

std::optional<std::pair<QString, QString>> bracketAnswer(const QString& stem, bool several) {
    static const QRegularExpression letter(QStringLiteral("\\(\\s*([A-Fa-f])\\s*\\)"));
    static const QRegularExpression letters(
        QStringLiteral("\\(\\s*([A-Fa-f](?:[\\s,、]*[A-Fa-f])*)\\s*\\)"));
    const QString folded = foldedWidth(stem);
    QRegularExpressionMatchIterator it = (several ? letters : letter).globalMatch(folded);
    if (!it.hasNext())
        return std::nullopt;
    const QRegularExpressionMatch m = it.next();
    // With a second match there is no telling which bracket holds the answer, so neither is used.
    if (it.hasNext())
        return std::nullopt;
    QString emptied = stem;
    // The brackets themselves stay: in "是（ B ）。" the match spans 1 to 6, so the three characters
    // from 2 become two blanks.
    const qsizetype inside = m.capturedStart() + 1;
    emptied.replace(inside, m.capturedEnd() - 1 - inside, QStringLiteral("  "));
    return std::make_pair(m.captured(1).toUpper().remove(QRegularExpression("[^A-F]")), emptied);
}

} // namespace juanzi::wordlines
