#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "analysis/examdata.h"
#include "analysis/examstats.h"
#include "charts/barchart.h"
#include "core/result.h"

namespace juanzi {

// What the 试卷分析 report shows of an exam: its data, the statistics and the header's
// fields the exam does not hold.
struct AnalysisReport {
    ExamData data;
    ExamStats stats;
    QString school;
    QStringList classes;        // the classes the report covers; empty: every class of the roster
    QString classLabel() const; // 班级 in the header: the classes, or "全部"
};

// The statistics of the exam (classes as loadExamData keeps them).
Result<AnalysisReport> analyseExam(const clsCurrentDb& db, const QString& exam,
                                   const QStringList& classes = {});

// The charts of the report: 分数段, 知识点得分率 and, with several classes, the classes'
// 平均分 and 及格率.
BarChartData bandChart(const GroupStats& group);
BarChartData pointChart(const GroupStats& group);
BarChartData classChart(const ExamStats& stats);

// A figure as the report prints it: `decimals` places, a fraction as a percentage when
// `percent`; "—" for a figure that is not defined (NaN).
QString figure(double value, int decimals = 2, bool percent = false);

// The .xlsx of the statistics: sheets 总体, 分数段, 小题, 大题, 知识点, 班级 and 学生, each
// with its header row; shares as fractions 0–1; an undefined figure as an empty cell.
Result<QByteArray> analysisXlsx(const AnalysisReport& report);

// The .docx in the school's form: header, 一、成绩分布 … 五、试卷评价与改进措施,
// signatures and the definitions. Charts are drawn with Qt Charts: needs a QApplication.
Result<QByteArray> analysisDocx(const AnalysisReport& report);

// The 错题本: for each student present, a page of the questions that lost points,
// grouped by 知识点 (a question of several points under each; one without any under
// 未标注知识点), each with its score, the answer given and the right one, and its stem as
// the bank holds it. Reads the stems from `db`.
Result<QByteArray> wrongBookDocx(const clsCurrentDb& db, const AnalysisReport& report);

} // namespace juanzi
