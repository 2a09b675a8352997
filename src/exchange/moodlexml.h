#pragma once
#include "core/result.h"
#include "exchangequestion.h"

namespace juanzi {

// Moodle XML: a <quiz> of <question>s. A truefalse is a 判断题, a multichoice of several
// answers (single=false) a 多选题 of its options of positive credit, one of a single answer
// a 选择题. Difficulty, course, knowledge point, an essay's kind and document names travel
// as "label：value" tags; a named document is also noted in the question text (the answer
// document in the grader information) for the teacher in Moodle.
// Texts are written as plain text; HTML texts are read as their plain text.
// Fails, saying why, for bytes that are no XML or no Moodle quiz.
Result<ExchangeRead> readMoodleXml(const QByteArray& bytes);
ExchangeWrite writeMoodleXml(const QList<ExchangeQuestion>& questions);

} // namespace juanzi
