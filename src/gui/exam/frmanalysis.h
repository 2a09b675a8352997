#pragma once
#include "analysis/analysisreport.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class QChartView;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace juanzi {

// "试卷分析": an exam's figures for all its classes or one, live charts of its score bands,
// knowledge points and classes, the teacher's 试卷评价与改进措施 (stored with the exam as
// typed) and the report written as .docx with its .xlsx beside it.
class frmAnalysis : public QWidget {
    Q_OBJECT
public:
    explicit frmAnalysis(QWidget* parent = nullptr);
    ~frmAnalysis() override;

private:
    // The exam chosen, analysed for the class chosen, into the tables and charts.
    void analyse();
    void fillClasses();
    void showFigures();
    void storeEvaluation();
    void writeReport();

    QComboBox* cboExam_;
    QComboBox* cboClass_;
    QLabel* lblSummary_;
    QTableWidget* grdTotals_;
    QTableWidget* grdItems_;
    QChartView* chtBands_;
    QChartView* chtPoints_;
    QChartView* chtClasses_;
    QPlainTextEdit* txtEvaluation_;
    QPushButton* cmdReport_;
    QTimer evaluationTimer_;
    std::optional<AnalysisReport> report_;
    bool filling_ = false;
};

} // namespace juanzi
