#pragma once
#include "core/questiontypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <utility>

namespace juanzi {

// A picture a question's texts place as "[图:名称]", on its way into the bank.
struct ExchangePicture {
    QString name;    // as the texts name it; the bank may keep it under another
    QByteArray file; // its bytes, in one of the formats addPicture takes
};

// A file's name as the name a picture suggests: without its folder and extension, and
// without the characters that would end a "[图:名称]" reference; "图片" when none is left.
QString suggestedPictureName(const QString& file);

// One question on its way into or out of the bank, the same for every file format.
struct ExchangeQuestion {
    QString type;                             // one of questionTypes(); empty when skipped
    QString stem;                             // 题目
    std::array<QString, kMaxOptions> options; // A–F of a 选择题 or 多选题; empty ones at the end
    // 选择题: the letter; 多选题: the letters in order ("ABD"); 判断题: "对" or "错";
    // 简答题, 设计题, 计算题: the text.
    QString answer;
    QStringList blanks; // 填空题: K1…K5; their number is 实际应填空数
    QString difficulty;
    QString course;
    QString knowledgePoint;
    QString analysis;         // 解析
    QString cognitiveLevel;   // 认知层次: 识记, 理解, … as the course names them
    QString questionDocument; // 题目文档名 (设计题, 多选题, 判断题)
    QString answerDocument;   // 答案文档名 (设计题)
    QString formulaDocument;  // 公式文档名 (计算题)
    // A question of a Word 题库 whose paragraphs hold an equation or a picture: those
    // paragraphs as a .docx of its own, saved into doc/ on import and named in
    // formulaDocument (计算题) or questionDocument (设计题, 多选题, 判断题). Empty otherwise.
    QByteArray document;
    QList<ExchangePicture> pictures; // those its texts place, each once

    // Every text field of the question, for passing over them all.
    QList<QString*> texts();
    // The names of the pictures its texts place ("[图:名称]", "[图:名称,40mm]"), each once,
    // in the order they first stand.
    QStringList placedPictures();

    // Filled by the importers.
    int position = 0;     // where it starts in its file: line, row or question number
    QStringList problems; // what is wrong with it, in Chinese, shown before importing
    QString skipped;      // why it is not imported at all; empty when it is
};

// What an importer read: the questions, skipped ones included. A reader that can refuse the
// file as a whole gives a Result of it, whose failure says why.
struct ExchangeRead {
    QList<ExchangeQuestion> questions;
    QStringList notes; // about the file as a whole, e.g. the columns it ignores (Chinese)
};

// What an exporter wrote, and what it had to leave out or change (Chinese).
struct ExchangeWrite {
    QByteArray data;
    QStringList notes;
    int written = 0; // the questions the data holds
};

// The blank a question text shows where an imported fill-in field stood.
inline const QString kBlankMark = QStringLiteral("____");

constexpr int kMaxBlanks = 5; // K1…K5

// Why a question is skipped, the same words in every format.
QString unsupportedKind(const QString& kind); // "数值题不能导入：题库没有这种题型"
// "选择题须有二至六个选项，这道题有 7 个"; `type` is 选择题 or 多选题.
QString wrongOptionCount(int count, const QString& type = kChoice);
QString tooManyBlanks(int count);
// A fill-in read with alternatives keeps the first; the others are named in a problem.
QString otherAnswersDropped(const QStringList& others);

// The problem of a question whose text holds a picture the import leaves behind.
QString pictureNotImported();

// A type another program has and the bank has not, by its Moodle name: "匹配题（matching）".
QString foreignKind(const QString& moodleType);

// A Moodle question category ("$course$/top/Default for 物理/力学/牛顿定律") as the course
// and 知识点 of a question that names neither: its first part after the context and "top"
// is the course ("Default for X" is X), the parts after it the 知识点. A "/" inside a name
// is written "//".
void applyCategory(const QString& path, ExchangeQuestion& question);
// The category a course is written in: "$course$/物理".
QString courseCategory(const QString& course);
// The note a file read with categories gets, saying what they became.
QString categoryNote();

// An option as a format lists it, with the credit it gives in percent.
struct OfferedOption {
    QString text;
    double percent = 0;
};

// What the format says of how many options a question's answer has.
enum class RightOptions {
    One,     // a single-answer question (Moodle's single=true)
    Several, // a multiple-answer question (Moodle's single=false, GIFT weights without "=")
    Unsaid,  // told by the credit: one option of full credit is a 选择题, else a 多选题
};

// Makes the question a 选择题 or 多选题 of these options, or skips it when there are not
// two to six. A 多选题's answer is its options of positive credit; a 选择题's the first of
// full credit, other options giving part credit named in a problem. `noRight` is the
// problem when no option gives the credit its type needs.
void takeChoiceOptions(const QList<OfferedOption>& options, RightOptions right,
                       const QString& noRight, ExchangeQuestion& question);

// Makes a numerical question a 填空题 of its value of full credit ("1822", "2006:1" with a
// tolerance, named in a problem), or skips it when that is a range ("1..5") or there is none.
void takeNumerical(const QList<OfferedOption>& answers, ExchangeQuestion& question);

// The credit in percent each right option of a 多选题 gives when its answer has `rightCount`
// letters ("33.33333" of three), as Moodle writes it; wrong ones take "-100".
QString shareOfCredit(int rightCount);

using QuestionField = QString ExchangeQuestion::*;
// The text fields other than stem and answer, by their names as labels and columns:
// "题型", "难易度", "课程", "知识点" and the three document names.
const std::array<std::pair<QString, QuestionField>, 7>& labelledFields();

// Fields no exchange format has a place for, written as "label：value" (GIFT comments,
// Moodle tags) so that an export of ours reads back the same.
QStringList carriedFields(const ExchangeQuestion& question);
// Takes one "label：value" into `into`; false when the text is not one.
bool takeCarriedField(const QString& text, ExchangeQuestion& into);
// Puts the fields taken from a question's labels on the question read from the format. A
// carried type only tells an essay's kind (简答题, 设计题, 计算题).
void applyCarried(const ExchangeQuestion& carried, ExchangeQuestion& question);

// The options of a 选择题 or 多选题 up to the last one written: two to six of a sound one.
QStringList offeredOptions(const ExchangeQuestion& question);

// Why an export leaves the question out for its answer: a 选择题's that is not one letter
// of its options ("答案“E”不是 A–D 之一，未导出"), a 多选题's that is not its letters in
// order, a 判断题's that is not 对 or 错, or options fewer than two. Empty when it is fine.
QString unexportableAnswer(const ExchangeQuestion& question);

// For formats without pictures: the question with each "[图:名称]" of its texts written
// "（图片“名称”未导出）"; the names left out go to `leftOut`.
ExchangeQuestion withoutPictures(ExchangeQuestion question, QStringList& leftOut);
// The note an export gives about them: "GIFT 不能带图片，图片“电路”未导出".
QString picturesLeftOut(const QString& format, const QStringList& names);

// A short name for a question in formats that want one: the start of its stem on one line.
QString questionTitle(const ExchangeQuestion& question);

// A note about the question at `index` (0-based) of an export: "第3题（中国的首都…）：text".
QString exportNote(int index, const ExchangeQuestion& question, const QString& text);

} // namespace juanzi

// Its members are Qt's implicitly shared values: a list of 100,000 questions grows by
// moving its memory, never holding the old and the new copy at once.
Q_DECLARE_TYPEINFO(juanzi::ExchangeQuestion, Q_RELOCATABLE_TYPE);
