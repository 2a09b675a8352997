#pragma once
#include <QDateTime>

namespace juanzi {

class DocxDocument;
class PaperReading;
struct ReportHooks;

// Writes the paper, or the paper with the answer of every question, in the classic layout:
// a title block under asterisk lines, then each of the five first sections with its
// questions (empty sections keep their heading), then the 多项选择题 and 判断题 sections of a
// paper that holds such questions. Reads the questions (paper.readQuestions) and shows
// the progress through `hooks`.
void writeClassicPaper(DocxDocument& document, PaperReading& paper, bool answers,
                       const ReportHooks& hooks);

} // namespace juanzi
