#pragma once
#include "exchangequestion.h"

#include <QHash>
#include <QString>

namespace juanzi {

// What the sheet and Word 题库 readers share: the names teachers give the question types,
// and the answers of 多选题 and 判断题 in their stored forms.

// Names of kinds of question and the type each stands for: every type's own name and
// others in use ("单选题", "多项选择题", "不定项选择题", "是非题", "问答题" …) and the short
// names sheets write ("单选", "多选", "判断", "填空", "简答", "主观题" …).
const QHash<QString, QString>& kindTypes();

// Whether the question offers just the two options of a 判断题: "正确" and "错误", "对"
// and "错" or another pair of spellings trueFalseAnswer reads, either way round.
bool hasTrueFalseOptions(const ExchangeQuestion& question);

// Puts the answer of a 判断题 or 多选题 in its stored form: "对"/"错" from any spelling,
// or from the letter of the option "正确"/"错误" it chose (those options then go); a
// 多选题's letters in order, each once. An answer that fits no form stays as written, for
// the preview to name. Other types are left as they are.
void settleAnswer(ExchangeQuestion& question);

} // namespace juanzi
