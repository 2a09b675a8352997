#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include "analysis/examstats.h"
#include "core/result.h"

namespace juanzi {

class clsCurrentDb;

// An exam's record in 考试, as the report's header shows it.
struct ExamHeader {
    QVariant id;
    QString name;
    QString paper;
    QString date;
    QString course;
    QString form;       // 考试形式
    QString teacher;    // 任课教师
    QString notes;      // 备注
    QString evaluation; // 评价: the teacher's 试卷评价与改进措施
    double full = 0;    // 满分 as recorded; 0 when not
};

// What the statistics are computed from: the exam, its paper's questions numbered through
// the paper as the standard layout numbers them, its roster and every result in 作答 (a
// question without a result counts 0, unanswered).
struct ExamData {
    ExamHeader exam;
    StatInput input;
};

// The exam named `exam` (names compared as the bank compares them); `classes`, when not
// empty, keeps the students of those classes only. Fails, saying why, for an unknown
// exam, a paper without questions, a class the roster does not name, or a database error.
Result<ExamData> loadExamData(const clsCurrentDb& db, const QString& exam,
                              const QStringList& classes = {});

// The questions of `paper` in the order the paper prints them, numbered 1…n: sections in
// the standard layout's order (选择题, 多选题, 判断题, 填空题, 简答题, 设计题, 计算题), each
// section's rows in the order they were written. The key of a 选择题/多选题 is lettered as
// the paper prints its options. Throws DbError.
std::vector<StatItem> paperItems(const clsCurrentDb& db, const QString& paper);

// A 知识点 text split into its points (separated by commas, semicolons, 、 or spaces).
QStringList knowledgePoints(const QString& text);

// Stores the 评价 of the exam.
Status saveEvaluation(clsCurrentDb& db, const QVariant& examId, const QString& text);

} // namespace juanzi
