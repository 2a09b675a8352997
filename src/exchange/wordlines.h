#pragma once
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The kinds of line a Word 题库 is made of. Each function takes a line as written, without
// blanks around it, and matches full-width digits, letters and punctuation as half-width.
namespace juanzi::wordlines {

// Full-width forms of ASCII characters as ASCII, the ideographic space as a blank. One
// character stands for one, so positions in the folded text are positions in the original.
QString foldedWidth(const QString& text);

// A section heading: "一、选择题（每小题2分）", "选择题", "三、参考答案".
struct Heading {
    QString type;  // one of questionTypes(); empty for another kind
    QString name;  // as written: "判断题", "参考答案"
    bool answers;  // starts the reference answers
    bool colon;    // a bare name ended by a colon ("参考答案：")
    QString score; // the points of each question it names ("每题2分" → "2"); empty: none
};
std::optional<Heading> heading(const QString& line);

// A question number at the start of a line: "1．", "1.", "1、", "（1）", "(1)", "第1题".
// A number after it is the question's text: "4．0 既不是正数" is question 4.
struct Number {
    enum class Style { Plain, Bracketed, Named }; // "1．", "（1）", "第1题"
    int value = 0;
    Style style = Style::Plain;
    int length = 0; // of the number with its punctuation and the blanks after it
    // A half-width point with a digit after it ("1.0.5 的倒数", "2.5 米"): a question number
    // followed by text starting with a digit, or a decimal number in running text.
    bool beforeDigit = false;
};
std::optional<Number> number(const QString& line);

// Where the options starting on this line begin, when it starts with option `first`
// ("A．…", "B、…", "A)…", "（A）…", also several on one line: "A．3  B．4"): the position of
// each letter and where its text starts. The letters follow each other from `first`.
struct OptionStart {
    int letter;
    int text;
};
QVector<OptionStart> options(const QString& line, QChar first);
// The texts of the options that start there, each up to the next one's letter.
QStringList optionTexts(const QString& line, const QVector<OptionStart>& starts);

// Where options written after the stem on its line start ("……是（ ）A．北京 B．上海"):
// the position of "A" that at least "B" follows; -1 when there are none.
int optionsAfterStem(const QString& line);

// A question's type named in brackets at the start of its stem, as banks exported from
// online exams write it ("（单选题）…", "【多选题】…", "[判断题]…"): the type and the length
// of the tag with the blanks after it; nothing when the stem starts with none.
std::optional<std::pair<QString, int>> typeTag(const QString& stem);

// The length of a label "【答案】", "答案：", "正确答案：", "参考答案：" or "标准答案：" at the
// start; -1 when there is none. The same for "【解析】", "解析：", "【分析】", "【详解】".
int answerLabel(const QString& line);
int analysisLabel(const QString& line);
// Where a "【解析】" inside a line starts; -1 when there is none.
int analysisInside(const QString& line);

// Short answers of a reference block: "1-5 BCADA", "1～5：B C A D A", "6.B 7.C", a
// 多选题's "11.ABD", a 判断题's "1-5 √×√√×" or "6．对"; the numbers and their answers, or
// nothing when the line is not of this kind. `mismatch` is set when a range has another
// number of answers than of numbers.
struct LetterAnswer {
    int number;
    QString answer; // upper-case letters, or the mark as written
    bool mark;      // a 判断题's answer rather than letters
};
QVector<LetterAnswer> letterAnswers(const QString& line, bool* mismatch);

// A 选择题's or 多选题's answer as written: its letters ("B", "AC"; upper case) and what follows
// them
// ("B。因为……" → "因为……"). Text that does not start with letters is kept whole as letters,
// for the preview to name.
struct ChoiceAnswer {
    QString letters;
    QString rest;
};
ChoiceAnswer choiceAnswer(const QString& answer);
// The letters an analysis ends its reasoning with: "……故选B。", "所以选 AC"; empty when none.
QString chosenInAnalysis(const QString& analysis);

// A 判断题's answer ("对"/"错"; empty when none is shown) and the text around it.
struct MarkedText {
    QString answer;
    QString text;
};
// A 判断题's answer as written: the stored "对"/"错" of the mark it starts with ("×，应为……"
// → "错", "应为……"); text starting with none is kept whole as the answer, for the preview to name.
MarkedText trueFalseMark(const QString& answer);
// A 判断题's stem without the answer place at its start or end ("（ ）", "（ √ ）"), and
// the stored answer that place shows; the stem as it is when it has none.
MarkedText trueFalseStem(const QString& stem);

// The answers of a 填空题 written on one line: "北京；上海", "北京、上海", "北京  上海",
// "北京|上海", or one a line.
QStringList blanks(const QString& answer);
// Whether a stem shows a place to fill in: "____", "＿＿", "（　　）".
bool hasBlanks(const QString& stem);
// A 填空题 stem with each blank ("____", "＿＿", "（ ）") written as kBlankMark.
QString markedBlanks(const QString& stem);
// A 选择题 stem that shows its answer in the brackets: "……是（ B ）。"; the letter (or for
// `several`, a 多选题's letters: "（ABD）"), and the stem with the brackets emptied. Nothing
// when there is not exactly one such answer.
std::optional<std::pair<QString, QString>> bracketAnswer(const QString& stem, bool several);

} // namespace juanzi::wordlines
