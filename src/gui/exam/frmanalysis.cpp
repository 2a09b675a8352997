/*
 * Shows one exam's analysis and writes it out as documents, all from the single report held in
 * report_. The constructor builds and connects the widgets, then fills the class list and analyses
 * once; choosing another exam stores the text, refills the classes and analyses again. A
 * successful analysis fills report_ and redraws tables, charts and text, while a failed one leaves
 * report_ empty, which stops storing and writing. filling_ is set while code changes the class
 * list or the text, so that the handlers pass over those changes.
 */
#include "frmanalysis.h"
#include "examchoice.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "charts/barchart.h"
#include "core/currentdb.h"
#include "core/savefile.h"
#include "exam/examstore.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"
#include "report/paperlayout.h"

namespace juanzi {

namespace {

const QString kAllClasses = QStringLiteral("全部班级");

// The view shows the chart, which it then owns; the chart shown before (at first the
// view's own empty one) is released by the view, so it is deleted here.
void showChart(QChartView* view, QChart* chart) {
    // Fetched before setChart(), because afterwards chart() gives the new chart.
    QChart* previous = view->chart();
    view->setChart(chart);
    delete previous;
}

QChartView* chartView(QWidget* parent, const char* name) {
    auto* view = new QChartView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 240);
    return view;
}

QTableWidget* grid(QWidget* parent, const char* name, const QStringList& header) {
    auto* table = new QTableWidget(0, int(header.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(header);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The row must exist already, so callers set the row count first. The table owns the new items and
// deletes those they replace, which lets a grid be refilled without clearing it.
void setRow(QTableWidget* table, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c)
        table->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

} // namespace

frmAnalysis::frmAnalysis(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmAnalysis"));
    setWindowTitle(QStringLiteral("试卷分析"));
    // Closing deletes the window, so the destructor runs and stores the last text.
    setAttribute(Qt::WA_DeleteOnClose);

    cboExam_ = examChoice(this);
    cboClass_ = new QComboBox(this);
    cboClass_->setObjectName(QStringLiteral("cboClass"));
    cboClass_->setMinimumContentsLength(10);
    lblSummary_ = new QLabel(this);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    cmdReport_ = new QPushButton(QStringLiteral("生成分析报告…"), this);
    cmdReport_->setObjectName(QStringLiteral("cmdReport"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("考试:"), this));
    top->addWidget(cboExam_);
    top->addWidget(new QLabel(QStringLiteral("班级:"), this));
    top->addWidget(cboClass_);
    top->addWidget(lblSummary_, 1);
    top->addWidget(cmdReport_);

    grdTotals_ = grid(this, "grdTotals", {QStringLiteral("指标"), QStringLiteral("值")});
    grdItems_ =
        grid(this, "grdItems",
             {QStringLiteral("题号"), QStringLiteral("大题"), QStringLiteral("满分"),
              QStringLiteral("平均分"), QStringLiteral("难度"), QStringLiteral("区分度"),
              QStringLiteral("点双列相关"), QStringLiteral("正确答案"), QStringLiteral("标记")});
    chtBands_ = chartView(this, "chtBands");
    chtPoints_ = chartView(this, "chtPoints");
    chtClasses_ = chartView(this, "chtClasses");
    auto* charts = new QTabWidget(this);
    charts->setObjectName(QStringLiteral("tabCharts"));
    charts->addTab(chtBands_, QStringLiteral("分数段"));
    charts->addTab(chtPoints_, QStringLiteral("知识点得分率"));
    charts->addTab(chtClasses_, QStringLiteral("班级对比"));
    auto* upper = new QSplitter(Qt::Horizontal, this);
    upper->addWidget(grdTotals_);
    upper->addWidget(charts);
    upper->setStretchFactor(1, 1);

    txtEvaluation_ = new QPlainTextEdit(this);
    txtEvaluation_->setObjectName(QStringLiteral("txtEvaluation"));
    txtEvaluation_->setPlaceholderText(
        QStringLiteral("本次考试的试卷评价与改进措施，随输入保存在考试中，并写进分析报告。"));
    // The text is the exam's: only those who may change questions and papers change it.
    if (rightsRefusal(kEditorLevel))
        txtEvaluation_->setReadOnly(true);
    auto* evaluation = new QWidget(this);
    auto* evaluationLayout = new QVBoxLayout(evaluation);
    evaluationLayout->setContentsMargins(0, 0, 0, 0);
    evaluationLayout->addWidget(new QLabel(QStringLiteral("五、试卷评价与改进措施"), this));
    evaluationLayout->addWidget(txtEvaluation_);

    auto* body = new QSplitter(Qt::Vertical, this);
    body->addWidget(upper);
    body->addWidget(grdItems_);
    body->addWidget(evaluation);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(body, 1);
    resize(1000, 760);

    // The text is stored a moment after the typing stops, and when the window closes.
    evaluationTimer_.setSingleShot(true);
    // Starting a running timer restarts it, so the wait counts from the last change: typing at 0,
    // 300 and 600 ms stores once, at 1400 ms.
    evaluationTimer_.setInterval(800);
    connect(&evaluationTimer_, &QTimer::timeout, this, &frmAnalysis::storeEvaluation);
    connect(txtEvaluation_, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_)
            evaluationTimer_.start();
    });
    connect(cboExam_, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_)
            return;
        // Stored first, while report_ still belongs to the exam shown before. The box already
        // points at the new exam, so the ID to store under can only come from report_, and
        // analyse() empties that.
        storeEvaluation();
        // The classes come before the analysis, which reads its class from that box.
        fillClasses();
        analyse();
    });
    connect(cboClass_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            analyse();
    });
    connect(cmdReport_, &QPushButton::clicked, this, &frmAnalysis::writeReport);

    // The exam box was filled before its signal was connected, so the first exam has to be loaded
    // by hand.
    fillClasses();
    analyse();
    InitChildForm(this);
}

// The child widgets still exist here, as QWidget's own destructor deletes them later, so the
// editor can still be read.
frmAnalysis::~frmAnalysis() {
    storeEvaluation();
}

// Refills the class box from the students of the chosen exam. Clearing it and adding the first
// item change the current index, which would start an analysis halfway through; filling_ holds
// that back, and callers run analyse() themselves afterwards.
void frmAnalysis::fillClasses() {
    filling_ = true;
    cboClass_->clear();
    // The entry for all classes carries an empty string as its data, which analyse() turns into an
    // empty class list.
    cboClass_->addItem(kAllClasses, QString());
    QStringList classes;
    if (cboExam_->currentIndex() >= 0)
        showingDbErrors([&] {
            // Students without a class are passed over and each class is taken once: the classes
            // B, A, none, B give B and A, sorted below to A and B.
            for (const ExamStudent& s :
                 examStudents(CurrentDb(), cboExam_->currentData().toLongLong()))
                if (!s.className.isEmpty() && !classes.contains(s.className))
                    classes << s.className;
        });
    // The order is by character and not by number, so 10 comes before 2.
    classes.sort();
    for (const QString& c : classes)
        cboClass_->addItem(c, c);
    filling_ = false;
}

void frmAnalysis::analyse() {
    // Emptied before anything can fail, so that an early return leaves no figures of another
    // choice to be stored or written.
    report_.reset();
    const bool chosen = cboExam_->currentIndex() >= 0;
    // The button stays off on the early returns and comes back only once a report has been shown.
    cmdReport_->setEnabled(false);
    if (!chosen) {
        lblSummary_->setText(QStringLiteral("题库中还没有考试。"));
        return;
    }
    const QString className = cboClass_->currentData().toString();
    Result<AnalysisReport> made =
        analyseExam(CurrentDb(), cboExam_->currentText(),
                    className.isEmpty() ? QStringList() : QStringList{className});
    if (!made) {
        lblSummary_->setText(made.message());
        return;
    }
    report_ = std::move(*made);
    report_->school = readPaperLayout().school;
    showFigures();
    cmdReport_->setEnabled(true);
}

// Needs a filled report_, which it reads without a check; analyse() calls it right after setting
// one.
void frmAnalysis::showFigures() {
    // These references point into report_ and hold only until it is replaced.
    const GroupStats& w = report_->stats.whole;
    const TotalStats& t = w.totals;
    lblSummary_->setText(QStringLiteral("实考 %1 人，缺考 %2 人，平均分 %3，及格率 %4")
                             .arg(t.present)
                             .arg(t.absent)
                             .arg(figure(t.mean))
                             .arg(figure(t.passRate, 1, true)));
    const QList<std::pair<QString, QString>> totals{
        {QStringLiteral("满分"), figure(t.full, 1)},
        {QStringLiteral("平均分"), figure(t.mean)},
        {QStringLiteral("标准差"), figure(t.sd)},
        {QStringLiteral("中位数"), figure(t.median, 1)},
        {QStringLiteral("最高分"), figure(t.max, 1)},
        {QStringLiteral("最低分"), figure(t.min, 1)},
        {QStringLiteral("满分人数"), QString::number(t.fullCount)},
        {QStringLiteral("零分人数"), QString::number(t.zeroCount)},
        {QStringLiteral("及格率"), figure(t.passRate, 1, true)},
        {QStringLiteral("优秀率"), figure(t.excellentRate, 1, true)},
        {t.kr20 ? QStringLiteral("α（KR-20）") : QStringLiteral("α"), figure(t.alpha, 3)},
        {QStringLiteral("折半信度"), figure(t.splitHalf, 3)},
        {QStringLiteral("测量标准误"), figure(t.sem)}};
    // The row count follows the list above, so a figure added there needs no other change.
    grdTotals_->setRowCount(int(totals.size()));
    for (int r = 0; r < totals.size(); ++r)
        setRow(grdTotals_, r, {totals[r].first, totals[r].second});

    const StatInput& in = report_->data.input;
    grdItems_->setRowCount(int(in.items.size()));
    for (size_t i = 0; i < in.items.size(); ++i) {
        const StatItem& item = in.items[i];
        // The statistics are matched to the items by position, so both lists must keep the same
        // order and length.
        const ItemStats& s = w.items[i];
        // The answer column is filled only for items that objective() accepts and is blank for the
        // others.
        setRow(grdItems_, int(i),
               {QString::number(item.number), item.section, figure(item.full, 1), figure(s.mean),
                figure(s.p, 3), figure(s.d, 3), figure(s.r, 3),
                item.objective() ? item.key : QString(), flagText(s)});
    }
    // The charts are built anew for each analysis. The first two take the figures of the whole
    // group, the class chart all the statistics.
    showChart(chtBands_, makeBarChart(bandChart(w)));
    showChart(chtPoints_, makeBarChart(pointChart(w)));
    showChart(chtClasses_, makeBarChart(classChart(report_->stats)));

    // setPlainText() signals a change just as typing does; without the flag, showing a text would
    // start the timer to store it.
    filling_ = true;
    txtEvaluation_->setPlainText(report_->data.exam.evaluation);
    filling_ = false;
}

// Stores the text under the exam of report_, not the one selected in the box. It is called by the
// timer, on a change of exam, before a report is written and on closing, so it has to cost nothing
// when there is nothing new.
void frmAnalysis::storeEvaluation() {
    // A direct call also cancels the timeout still pending, which would otherwise repeat the work.
    evaluationTimer_.stop();
    if (!report_)
        return;
    const QString text = txtEvaluation_->toPlainText();
    // The report's copy stands for the text last loaded or stored; an equal text needs no write.
    if (text == report_->data.exam.evaluation)
        return;
    if (const Status saved = saveEvaluation(CurrentDb(), report_->data.exam.id, text); !saved) {
        showErrorBox(saved.message());
        return;
    }
    // Updated only after a successful save, so that after a failure the texts still differ and the
    // next call tries again.
    report_->data.exam.evaluation = text;
}

void frmAnalysis::writeReport() {
    if (!report_)
        return;
    // Both documents are made from report_, so the text just typed has to reach it first.
    storeEvaluation();
    QString path = chooseNewFile(
        this, QStringLiteral("生成试卷分析"),
        QDir::home().filePath(report_->data.exam.name + QStringLiteral("试卷分析.docx")),
        QStringLiteral("Word 文档 (*.docx)"));
    if (path.isEmpty())
        return;
    // An ending in another case is kept: a.DOCX stays as it is, while a becomes a.docx.
    if (!path.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive))
        path += QStringLiteral(".docx");
    const QFileInfo info(path);
    // Only the last suffix is dropped, so a.b.docx gives the base name a.b for the workbook beside
    // it.
    const QString xlsx =
        info.dir().filePath(info.completeBaseName() + QStringLiteral("（统计）.xlsx"));
    // Both documents are built in memory before the first file is written.
    const Result<QByteArray> document = analysisDocx(*report_);
    const Result<QByteArray> book = analysisXlsx(*report_);
    // The pairs point at the results instead of copying their bytes: *bytes is the result to test,
    // **bytes its content. The first failure is shown and ends the method, so the closing message
    // appears only when both files are written.
    for (const auto& [target, bytes] : {std::pair{path, &document}, std::pair{xlsx, &book}}) {
        if (!*bytes) {
            showErrorBox(bytes->message());
            return;
        }
        if (const Status saved = saveFileWhole(target, **bytes); !saved) {
            showErrorBox(saved.message());
            return;
        }
    }
    ShowMsg(QStringLiteral("已生成试卷分析 %1\n及其统计表 %2")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(xlsx)),
            MsgInformation);
}

} // namespace juanzi
