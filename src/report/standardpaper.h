#pragma once
#include "paperlayout.h"

#include <QString>

namespace juanzi {

class DocxDocument;
class PaperReading;
struct ReportHooks;

// What the head of a standard paper says.
struct PaperHeading {
    QString school;
    QString term;        // 学年学期
    QString title;       // the paper's name
    QString course;      // the paper's 课程 (its record's, else its rows'); may be empty
    QString versionMark; // "A卷" for a paper composed as one of several versions, else empty
    int examMinutes = 0;
    int fullMarks = 0;
    // The template carries placeholders for school, term, title, time and marks: the
    // heading blocks are then left out.
    bool fromTemplate = false;
};

// Writes the standard paper at the document's current point: the heading (school and
// term, title, "考试时间：N分钟　满分：M分"), the 得分栏, 注意事项, and the sections of the
// non-empty types in the order of questionTypes() (选择题, 多项选择题, 判断题, 填空题, …)
// numbered 一、二、… with the questions numbered 1…n through the paper; the stems of
// 选择题, 多选题 and 判断题 end in the answer brackets; the questions' documents merged as
// in the classic layout. Reads the questions
// (paper.readQuestions) and shows the progress through `hooks`.
// The parts of the head in `layout.head` are each printed or left out. `teacher` writes the
// 教师用卷: the same paper with every answer in place in red, in its brackets, blanks and
// answer space.
void writeStandardPaper(DocxDocument& document, PaperReading& paper, const PaperLayout& layout,
                        const PaperHeading& heading, const ReportHooks& hooks,
                        bool teacher = false);

// Writes the standard answer document "参考答案及评分标准" at the current point: the
// answers of 选择题, 多选题 (under the paper's scoring rule) and 判断题 (√ or ×) as a table
// of 题号 and 答案 rows ten to a row in each section, the fill-in answers by question, then
// the other sections' answers with their scores and the questions' documents; each
// question's 解析 where the bank has one.
void writeStandardAnswers(DocxDocument& document, PaperReading& paper, const PaperHeading& heading,
                          const ReportHooks& hooks);

} // namespace juanzi
