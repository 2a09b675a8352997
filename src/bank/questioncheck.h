#pragma once
#include <QString>
#include <QVariantHash>

namespace juanzi {

// Before a question of `type` is saved: puts the answer of a 多选题 ("bd a" → "ABD") or a
// 判断题 ("√" → "对") in its stored form, and says why the question cannot be saved, in
// words for the user; empty text when it can. `values` holds the question's columns by name;
// a column it lacks counts as empty. Refused are options with a gap (C empty, D filled), a
// 选择题 whose answer is one letter past its filled options, and a 多选题 or 判断题 answer
// that is none. An empty answer is accepted, as in every question table.
QString checkQuestion(const QString& type, QVariantHash& values);

} // namespace juanzi
