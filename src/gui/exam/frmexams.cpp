#include "frmexams.h"

#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace juanzi {

namespace {

enum ExamColumn { ExamName, ExamDate, ExamPaper, ExamMarks, ExamStudents };
enum StudentColumn { Number, Name, Class, Version, Absent };

// The first lines of a long list for a message box.
QString shownLines(const QStringList& lines) {
    constexpr int kShown = 12;
    if (lines.size() <= kShown)
        return lines.join(u'\n');
    return lines.mid(0, kShown).join(u'\n') +
           QStringLiteral("\n……另有%1行").arg(lines.size() - kShown);
}

QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

frmExams::frmExams(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmExams"));
    setWindowTitle(QStringLiteral("考试管理"));
    setAttribute(Qt::WA_DeleteOnClose);

    txtName_ = new QLineEdit(this);
    txtName_->setObjectName(QStringLiteral("txtName"));
    txtName_->setPlaceholderText(QStringLiteral("例如 高一数学期中考试"));
    cboPaper_ = new QComboBox(this);
    cboPaper_->setObjectName(QStringLiteral("cboPaper"));
    cboPaper_->setToolTip(QStringLiteral("选择多卷型试卷中的任一卷,考试即包含同组的全部卷型"));
    for (const PaperSummary& paper : listPapers(CurrentDb()))
        cboPaper_->addItem(paper.name);
    dtpDate_ = new QDateEdit(QDate::currentDate(), this);
    dtpDate_->setObjectName(QStringLiteral("dtpDate"));
    dtpDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDate_->setCalendarPopup(true);
    cmdNew_ = new QPushButton(QStringLiteral("新建考试"), this);
    cmdNew_->setObjectName(QStringLiteral("cmdNew"));
    auto* newForm = new QFormLayout;
    newForm->addRow(QStringLiteral("考试名称:"), txtName_);
    newForm->addRow(QStringLiteral("试卷:"), cboPaper_);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dtpDate_);
    dateRow->addStretch();
    dateRow->addWidget(cmdNew_);
    newForm->addRow(QStringLiteral("日期:"), dateRow);
    auto* newBox = new QGroupBox(QStringLiteral("新建考试"), this);
    newBox->setLayout(newForm);

    lvwExams_ = new QTreeWidget(this);
    lvwExams_->setObjectName(QStringLiteral("lvwExams"));
    lvwExams_->setHeaderLabels({QStringLiteral("考试名称"), QStringLiteral("日期"),
                                QStringLiteral("试卷"), QStringLiteral("满分"),
                                QStringLiteral("人数")});
    lvwExams_->setRootIsDecorated(false);
    lvwExams_->header()->setSectionResizeMode(ExamName, QHeaderView::Stretch);
    lvwExams_->header()->setStretchLastSection(false);
    lvwExams_->setColumnWidth(ExamDate, 90);
    lvwExams_->setColumnWidth(ExamPaper, 130);
    lvwExams_->setColumnWidth(ExamMarks, 45);
    lvwExams_->setColumnWidth(ExamStudents, 45);

    grdStudents_ = new QTableWidget(0, 5, this);
    grdStudents_->setObjectName(QStringLiteral("grdStudents"));
    grdStudents_->setHorizontalHeaderLabels({QStringLiteral("考号"), QStringLiteral("姓名"),
                                             QStringLiteral("班级"), QStringLiteral("卷型"),
                                             QStringLiteral("缺考")});
    grdStudents_->verticalHeader()->hide();
    grdStudents_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdStudents_->horizontalHeader()->setSectionResizeMode(Class, QHeaderView::Stretch);
    grdStudents_->setColumnWidth(Number, 100);
    grdStudents_->setColumnWidth(Version, 45);
    grdStudents_->setColumnWidth(Absent, 45);
    lblStudents_ = new QLabel(this);
    lblStudents_->setObjectName(QStringLiteral("lblStudents"));
    cmdImportRoster_ = new QPushButton(QStringLiteral("导入名单…"), this);
    cmdImportRoster_->setObjectName(QStringLiteral("cmdImportRoster"));
    cmdImportRoster_->setToolTip(
        QStringLiteral(".xlsx 或 .csv 文件,标题行含考号(或学号、准考证号),可含姓名、班级"));

    auto* studentPane = new QWidget(this);
    auto* studentLayout = new QVBoxLayout(studentPane);
    studentLayout->setContentsMargins(0, 0, 0, 0);
    studentLayout->addWidget(grdStudents_);
    auto* studentBar = new QHBoxLayout;
    studentBar->addWidget(lblStudents_, 1);
    studentBar->addWidget(cmdImportRoster_);
    studentLayout->addLayout(studentBar);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(lvwExams_);
    splitter->addWidget(studentPane);
    splitter->setSizes({380, 420});

    auto* cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(newBox);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(820, 520);

    connect(cmdNew_, &QPushButton::clicked, this, &frmExams::createExam);
    connect(cmdImportRoster_, &QPushButton::clicked, this, &frmExams::importRoster);
    connect(lvwExams_, &QTreeWidget::currentItemChanged, this, &frmExams::loadStudents);
    connect(grdStudents_, &QTableWidget::itemChanged, this, &frmExams::absenceClicked);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    loadExams(0);
    InitChildForm(this);
}

void frmExams::loadExams(qint64 selected) {
    exams_ = listExams(CurrentDb());
    const QSignalBlocker quiet(lvwExams_);
    lvwExams_->clear();
    QTreeWidgetItem* current = nullptr;
    for (const Exam& exam : exams_) {
        const int students = int(examStudents(CurrentDb(), exam.id).size());
        auto* item = new QTreeWidgetItem(
            lvwExams_, {exam.name, exam.date, exam.papers.join(QStringLiteral("、")),
                        QString::number(exam.fullMarks), QString::number(students)});
        item->setData(ExamName, Qt::UserRole, exam.id);
        item->setToolTip(ExamPaper, item->text(ExamPaper));
        if (!current || exam.id == selected)
            current = item;
    }
    lvwExams_->setCurrentItem(current);
    loadStudents();
}

const Exam* frmExams::currentExam() const {
    const QTreeWidgetItem* item = lvwExams_->currentItem();
    if (!item)
        return nullptr;
    const qint64 id = item->data(ExamName, Qt::UserRole).toLongLong();
    for (const Exam& exam : exams_)
        if (exam.id == id)
            return &exam;
    return nullptr;
}

void frmExams::loadStudents() {
    const Exam* exam = currentExam();
    students_.clear();
    if (exam && !showingDbErrors([&] { students_ = examStudents(CurrentDb(), exam->id); }))
        students_.clear();
    const QSignalBlocker quiet(grdStudents_);
    grdStudents_->setRowCount(int(students_.size()));
    for (int r = 0; r < students_.size(); ++r) {
        const ExamStudent& s = students_.at(r);
        grdStudents_->setItem(r, Number, fixedItem(s.examNumber));
        grdStudents_->setItem(r, Name, fixedItem(s.name));
        grdStudents_->setItem(r, Class, fixedItem(s.className));
        grdStudents_->setItem(r, Version, fixedItem(s.version));
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(s.absent ? Qt::Checked : Qt::Unchecked);
        grdStudents_->setItem(r, Absent, box);
    }
    cmdImportRoster_->setEnabled(exam != nullptr);
    showCounts();
}

void frmExams::showCounts() {
    const auto absent = std::count_if(students_.begin(), students_.end(),
                                      [](const ExamStudent& s) { return s.absent; });
    lblStudents_->setText(
        currentExam() ? QStringLiteral("共 %1 人,缺考 %2 人").arg(students_.size()).arg(absent)
                      : QStringLiteral("还没有考试:请在上方新建"));
}

void frmExams::createExam() {
    if (!rightsHeldNow(kEditorLevel))
        return;
    if (txtName_->text().trimmed().isEmpty()) {
        reportMissingInput(txtName_);
        return;
    }
    if (cboPaper_->currentText().isEmpty()) {
        ShowMsg(QStringLiteral("题库中还没有试卷:请先组卷,再新建考试"), MsgInformation);
        return;
    }
    const Result<Exam> made =
        juanzi::createExam(CurrentDb(), {txtName_->text().trimmed(), cboPaper_->currentText(),
                                         dtpDate_->date().toString(QStringLiteral("yyyy-MM-dd"))});
    if (!made) {
        ShowMsg(made.failure().fullText(), MsgInformation);
        return;
    }
    txtName_->clear();
    loadExams(made->id);
}

void frmExams::importRoster() {
    const Exam* exam = currentExam();
    if (!exam || !rightsHeldNow(kEditorLevel))
        return;
    const qint64 id = exam->id;
    const QString file = chooseExistingFile(this, QStringLiteral("导入名单"),
                                            QStringLiteral("名单 (*.xlsx *.csv);;所有文件 (*)"));
    if (file.isEmpty())
        return;
    const Result<RosterRead> read = readRosterFile(file);
    if (!read) {
        ShowMsg(read.failure().fullText(), MsgInformation);
        return;
    }
    const Result<RosterImport> done = juanzi::importRoster(CurrentDb(), id, read->students);
    if (!done) {
        ShowMsg(done.failure().fullText(), MsgInformation);
        return;
    }
    QString text = QStringLiteral("已导入 %1 名学生").arg(done->added);
    if (done->already > 0)
        text += QStringLiteral(",%1 名已在名单中").arg(done->already);
    if (!read->problems.isEmpty())
        text += QStringLiteral("。\n以下 %1 行未导入:\n").arg(read->problems.size()) +
                shownLines(read->problems);
    loadExams(id);
    ShowMsg(text, MsgInformation);
}

void frmExams::absenceClicked(QTableWidgetItem* item) {
    const Exam* exam = currentExam();
    if (!exam || item->column() != Absent || item->row() >= students_.size())
        return;
    ExamStudent& student = students_[item->row()];
    const bool absent = item->checkState() == Qt::Checked;
    if (absent == student.absent)
        return;
    if (rightsHeldNow(kEditorLevel)) {
        const Status written = setAbsent(CurrentDb(), exam->id, student.id, absent);
        if (written)
            student.absent = absent;
        else
            ShowMsg(written.failure().fullText(), MsgInformation);
    }
    // The box shows what the bank holds; the item stays, as its own signal is running.
    const QSignalBlocker quiet(grdStudents_);
    item->setCheckState(student.absent ? Qt::Checked : Qt::Unchecked);
    showCounts();
}

} // namespace juanzi
