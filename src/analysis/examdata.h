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
    QStringList papers; // every version's paper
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

// What the statistics are computed from: the exam, its paper's questions as its answer key
// numbers them (exam/answerkey.h), its roster and every result in 作答 (a question without
// a result counts 0, unanswered). With several versions, keys and options are those of the
// first version.
struct ExamData {
    ExamHeader exam;
    StatInput input;
    std::vector<QVariant> questionIds; // per item: the question in the bank
    std::vector<qint64> studentIds;    // per student: 学生.ID
};

// The exam named `exam` (names compared as the bank compares them); `classes`, when not
// empty, keeps the students of those classes only. Fails, saying why, for an unknown
// exam, a paper without questions, a class the roster does not name, or a database error.
Result<ExamData> loadExamData(const clsCurrentDb& db, const QString& exam,
                              const QStringList& classes = {});

// A 知识点 text split into its points (separated by commas, semicolons, 、 or spaces).
QStringList knowledgePoints(const QString& text);

// Stores the 评价 of the exam.
Status saveEvaluation(clsCurrentDb& db, const QVariant& examId, const QString& text);

} // namespace juanzi
