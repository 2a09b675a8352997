#pragma once
#include "core/result.h"
#include "exchangequestion.h"

#include <QByteArray>
#include <QString>

namespace juanzi {

// The questions of a Word 题库 (.docx in `bytes`; `label` names the file in messages):
// section headings ("一、选择题", or the type name alone; also "多项选择题", "不定项选择题",
// "是非题" and other names of kindTypes()) set the type of the numbered questions after them
// ("1．", "1.", "1、", "（1）", "第1题"), and the points "每题2分" they give each question are
// named in the notes as a suggested score; options "A．…" to "F．…", "A)…", "（A）…", full- or
// half-width, several on one line, two to six of them; answers after a question
// ("【答案】…", "答案：…", "正确答案：…", or "故选B" in its analysis), with "【解析】" kept
// as the question's analysis, or in a trailing "参考答案" / "答案解析" block ("1-5 BCADA",
// "11．ABD", "1-5 √×√√×", "6．…", "1.【答案】A【解析】…"). Without a heading a question is
// told by a tag before its stem ("（单选题）", "【判断题】") or by its content: options make
// a 选择题 (a 多选题 when its answer has several letters), an answer of 对/错 a 判断题,
// blanks a 填空题, an answer of other text a 简答题. A 判断题's answer may be 对/错, √/×,
// 正确/错误 and the other spellings trueFalseAnswer reads, also in the brackets of its stem; a
// question whose two options are 正确 and 错误 (or 对 and 错) is a 判断题, and one under a
// 选择题 heading whose answer has several letters a 多选题. A 计算题 or
// 设计题 whose paragraphs hold an equation or a picture keeps them as its own .docx in
// ExchangeQuestion::document; for the other types the text is read and the question gets a problem
// saying that the picture or equation was dropped. Each question's position is its number in the
// file, counted over all sections; one skipped names its number and paragraph with the reason.
// Fails, saying why, for bytes that are no Word document or hold no question.
Result<ExchangeRead> readWordBank(const QByteArray& bytes, const QString& label);

// The questions of a plain-text 题库, read line by line as readWordBank reads paragraphs.
Result<ExchangeRead> readTextBank(const QString& text, const QString& label);

} // namespace juanzi
