/*
 * Manages exams: creates them, imports their students, marks absences, prints answer sheets and
 * reads the scanned ones back. loadExams() fills exams_ and the exam list, then calls
 * loadStudents(), which fills students_ and the grid and ends with the totals and counts. Row r of
 * the grid is students_[r], and the handlers rely on that. currentExam() returns a pointer into
 * exams_, which loadExams() replaces, so methods that reload copy the exam or its ID first.
 * Signals are blocked while code fills the lists, because the same signals report the user's
 * actions.
 */
#include "frmexams.h"

#include "frmmarkreview.h"

#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "exam/examsheets.h"
#include "exam/markreview.h"
#include "exam/sheetintake.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"
#include "gui/common/slowwork.h"
#include "sheet/sheetlayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace juanzi {

namespace {

// The values are used as column numbers, so both enums must follow the order of the header labels
// set in the constructor.
enum ExamColumn { ExamName, ExamDate, ExamPaper, ExamMarks, ExamStudents };
enum StudentColumn { Number, Name, Class, Version, Absent, Total };

// The most blank sheets one print writes.
constexpr int kMaxBlankSheets = 1000;

// The first lines of a long list for a message box.
QString shownLines(const QStringList& lines) {
    constexpr int kShown = 12;
    if (lines.size() <= kShown)
        return lines.join(u'\n');
    // With 15 lines the first 12 are shown and the closing line counts the other 3; a list of
    // exactly 12 is shown whole.
    return lines.mid(0, kShown).join(u'\n') +
           QStringLiteral("\n……另有%1行").arg(lines.size() - kShown);
}

// Leaving out the editable flag keeps the user from typing into the cell. The table given the item
// owns it.
QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Shows how far the reading has come on the dialog `owner` runs it behind; nothing once
// the dialog has gone.
void showReadProgress(QWidget* owner, int done, int total) {
    // The dialog is looked up by name among the owner's direct children each time, so a message
    // that arrives after it has closed finds nothing and is dropped.
    auto* dialog = owner ? owner->findChild<QWidget*>(QStringLiteral("dlgSlowWork"),
                                                      Qt::FindDirectChildrenOnly)
                         : nullptr;
    auto* bar = dialog ? dialog->findChild<QProgressBar*>(QStringLiteral("pbSlowWork")) : nullptr;
    // A range of 0 to 0 would turn the bar into a busy indicator, so an unknown total leaves it
    // untouched.
    if (!bar || total <= 0)
        return;
    bar->setRange(0, total);
    bar->setValue(done);
    // Qt puts in the value and the maximum, so 3 of 10 pages shows as 3 / 10.
    bar->setFormat(QStringLiteral("%v / %m 页"));
    bar->setTextVisible(true);
}

// What reading a batch did, as its summary window says it.
QString intakeText(const SheetIntake& intake, int openMarks) {
    // Counts students and not pages: the set keeps each ID once, so two pages of one student count
    // as one. Pages read in an earlier batch and rows without a name are left out.
    QSet<QString> students;
    for (const SheetIntakeRow& row : intake.rows)
        if (row.read && !row.before && !row.name.isEmpty())
            students.insert(row.studentId);
    // After a cancelled reading the text opens with the number of unread pages; the counts of what
    // was done follow in either case.
    QString text = intake.cancelled
                       ? QStringLiteral("读取已取消:读完的页已保存,另有 %1 页未读,可以再次读取。\n")
                             .arg(intake.unread)
                       : QString();
    text += QStringLiteral("共 %1 页:已读 %2 页(%3 名学生),拒收 %4 页")
                .arg(intake.rows.size())
                .arg(intake.read)
                .arg(students.size())
                .arg(intake.refused);
    if (intake.before > 0)
        text += QStringLiteral(",%1 页以前读过,未重复保存").arg(intake.before);
    text += openMarks > 0
                ? QStringLiteral("。\n待复核 %1 处:请在“阅卷复核”中逐一确认。").arg(openMarks)
                : QStringLiteral("。\n没有需要复核的地方。");
    return text;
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

    // Six columns, one for each value of StudentColumn.
    grdStudents_ = new QTableWidget(0, 6, this);
    grdStudents_->setObjectName(QStringLiteral("grdStudents"));
    grdStudents_->setHorizontalHeaderLabels({QStringLiteral("考号"), QStringLiteral("姓名"),
                                             QStringLiteral("班级"), QStringLiteral("卷型"),
                                             QStringLiteral("缺考"), QStringLiteral("总分")});
    grdStudents_->verticalHeader()->hide();
    grdStudents_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdStudents_->horizontalHeader()->setSectionResizeMode(Class, QHeaderView::Stretch);
    grdStudents_->setColumnWidth(Number, 100);
    grdStudents_->setColumnWidth(Version, 45);
    grdStudents_->setColumnWidth(Absent, 45);
    grdStudents_->setColumnWidth(Total, 55);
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

    cboSheetPage_ = new QComboBox(this);
    cboSheetPage_->setObjectName(QStringLiteral("cboSheetPage"));
    cboSheetPage_->addItems({QStringLiteral("A4"), QStringLiteral("A3")});
    optRosterSheets_ = new QRadioButton(QStringLiteral("名单中每人一份(印好姓名、考号)"), this);
    optRosterSheets_->setObjectName(QStringLiteral("optRosterSheets"));
    // Radio buttons with the same parent exclude one another, so checking this one is enough and
    // no button group is needed.
    optRosterSheets_->setChecked(true);
    optBlankSheets_ = new QRadioButton(QStringLiteral("空白答题卡"), this);
    optBlankSheets_->setObjectName(QStringLiteral("optBlankSheets"));
    spnBlankSheets_ = new QSpinBox(this);
    spnBlankSheets_->setObjectName(QStringLiteral("spnBlankSheets"));
    spnBlankSheets_->setRange(1, kMaxBlankSheets);
    spnBlankSheets_->setValue(50);
    spnBlankSheets_->setSuffix(QStringLiteral(" 份"));
    cmdPrintSheets_ = new QPushButton(QStringLiteral("打印答题卡…"), this);
    cmdPrintSheets_->setObjectName(QStringLiteral("cmdPrintSheets"));
    cmdPrintSheets_->setToolTip(QStringLiteral("把选中考试的答题卡保存为 PDF 文件,再打印"));
    cmdReadSheets_ = new QPushButton(QStringLiteral("读取答题卡…"), this);
    cmdReadSheets_->setObjectName(QStringLiteral("cmdReadSheets"));
    cmdReadSheets_->setToolTip(
        QStringLiteral("读取扫描或拍照的答题卡(PNG、JPEG、TIFF、PDF),计分并存入题库"));
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(new QLabel(QStringLiteral("纸张:"), this));
    sheetRow->addWidget(cboSheetPage_);
    sheetRow->addSpacing(12);
    sheetRow->addWidget(optRosterSheets_);
    sheetRow->addWidget(optBlankSheets_);
    sheetRow->addWidget(spnBlankSheets_);
    sheetRow->addStretch();
    sheetRow->addWidget(cmdPrintSheets_);
    sheetRow->addWidget(cmdReadSheets_);
    auto* sheetBox = new QGroupBox(QStringLiteral("答题卡"), this);
    sheetBox->setLayout(sheetRow);

    auto* cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(newBox);
    layout->addWidget(splitter, 1);
    layout->addWidget(sheetBox);
    layout->addLayout(buttons);
    resize(820, 520);

    connect(cmdNew_, &QPushButton::clicked, this, &frmExams::createExam);
    connect(cmdImportRoster_, &QPushButton::clicked, this, &frmExams::importRoster);
    connect(lvwExams_, &QTreeWidget::currentItemChanged, this, &frmExams::loadStudents);
    // This signal also comes for changes made by code, which is why each method that writes to the
    // grid blocks it first.
    connect(grdStudents_, &QTableWidget::itemChanged, this, &frmExams::absenceClicked);
    connect(cmdPrintSheets_, &QPushButton::clicked, this, &frmExams::printSheets);
    connect(cmdReadSheets_, &QPushButton::clicked, this, &frmExams::readSheets);
    connect(optBlankSheets_, &QRadioButton::toggled, spnBlankSheets_, &QWidget::setEnabled);
    // The connection above reports only later changes, and the roster option is already checked,
    // so the starting state is set by hand.
    spnBlankSheets_->setEnabled(false);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // If no exam has the ID 0, the first one listed becomes current.
    loadExams(0);
    InitChildForm(this);
}

// Reads the exams again and selects the one with the given ID, or the first if it is not there.
// Pointers obtained from currentExam() before this call are no longer valid after it.
void frmExams::loadExams(qint64 selected) {
    exams_ = listExams(CurrentDb());
    // Clearing the list and setting the current item would each call loadStudents(); blocked here,
    // it runs just once, at the end.
    const QSignalBlocker quiet(lvwExams_);
    lvwExams_->clear();
    QTreeWidgetItem* current = nullptr;
    for (const Exam& exam : exams_) {
        const int students = int(examStudents(CurrentDb(), exam.id).size());
        auto* item = new QTreeWidgetItem(
            lvwExams_, {exam.name, exam.date, exam.papers.join(QStringLiteral("、")),
                        QString::number(exam.fullMarks), QString::number(students)});
        // The ID sits on the name column, where currentExam() looks for it.
        item->setData(ExamName, Qt::UserRole, exam.id);
        item->setToolTip(ExamPaper, item->text(ExamPaper));
        // The first exam is the fallback and a match replaces it: with the IDs 9, 7, 4 and 7
        // selected, current goes from 9 to 7 and stays there.
        if (!current || exam.id == selected)
            current = item;
    }
    lvwExams_->setCurrentItem(current);
    loadStudents();
}

// Finds the exam by the ID stored in the list and not by row. The result is null when nothing is
// selected, and callers must check for that.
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
    // Emptied first, so that without an exam the grid shows no students of the one before.
    students_.clear();
    if (exam && !showingDbErrors([&] { students_ = examStudents(CurrentDb(), exam->id); }))
        students_.clear();
    // Setting the items below would otherwise reach absenceClicked() as if the user had ticked the
    // boxes.
    const QSignalBlocker quiet(grdStudents_);
    // Keeps one grid row for each student, which the lookups by row depend on.
    grdStudents_->setRowCount(int(students_.size()));
    for (int r = 0; r < students_.size(); ++r) {
        const ExamStudent& s = students_.at(r);
        grdStudents_->setItem(r, Number, fixedItem(s.examNumber));
        grdStudents_->setItem(r, Name, fixedItem(s.name));
        grdStudents_->setItem(r, Class, fixedItem(s.className));
        grdStudents_->setItem(r, Version, fixedItem(s.version));
        auto* box = new QTableWidgetItem;
        // The box can be ticked, but its cell cannot be edited as text.
        box->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(s.absent ? Qt::Checked : Qt::Unchecked);
        grdStudents_->setItem(r, Absent, box);
    }
    cmdImportRoster_->setEnabled(exam != nullptr);
    cmdPrintSheets_->setEnabled(exam != nullptr);
    cmdReadSheets_->setEnabled(exam != nullptr);
    // Comes after the rows are made, because it puts its items into them.
    showTotals();
    showCounts();
}

void frmExams::showCounts() {
    // Counted from students_ and not from the boxes, so a tick that was not stored does not count.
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
    // The qualified name is needed: inside this method a plain createExam would find the method
    // itself. The date is passed as text in the form 2024-05-31.
    const Result<Exam> made =
        juanzi::createExam(CurrentDb(), {txtName_->text().trimmed(), cboPaper_->currentText(),
                                         dtpDate_->date().toString(QStringLiteral("yyyy-MM-dd"))});
    if (!made) {
        ShowMsg(made.failure().fullText(), MsgInformation);
        return;
    }
    // Cleared only on success, so that after a refusal the name is still there to correct.
    txtName_->clear();
    loadExams(made->id);
}

void frmExams::importRoster() {
    const Exam* exam = currentExam();
    if (!exam || !rightsHeldNow(kEditorLevel))
        return;
    // The ID is copied because loadExams() below replaces the list that exam points into.
    const qint64 id = exam->id;
    const QString file = chooseExistingFile(this, QStringLiteral("导入名单"),
                                            QStringLiteral("名单 (*.xlsx *.csv);;所有文件 (*)"));
    if (file.isEmpty())
        return;
    // The file is read completely before the bank is touched, so an unreadable file changes
    // nothing there.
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
    // Rows with problems do not stop the import: the students that could be read are already in,
    // and the message lists the rest.
    if (!read->problems.isEmpty())
        text += QStringLiteral("。\n以下 %1 行未导入:\n").arg(read->problems.size()) +
                shownLines(read->problems);
    // Reloaded before the message, so the list behind it already shows the new students.
    loadExams(id);
    ShowMsg(text, MsgInformation);
}

// Takes a click on an absence box to the bank. students_ changes only after a successful write,
// and the box is then set from students_, so a refused or failed change puts the tick back.
void frmExams::absenceClicked(QTableWidgetItem* item) {
    const Exam* exam = currentExam();
    // The signal comes for each column, and only the absence column concerns this method.
    if (!exam || item->column() != Absent || item->row() >= students_.size())
        return;
    ExamStudent& student = students_[item->row()];
    const bool absent = item->checkState() == Qt::Checked;
    // The item changed but the tick did not, so there is nothing to write.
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
    // If a present student is ticked and the write fails, absent is still false and the box is
    // cleared again.
    item->setCheckState(student.absent ? Qt::Checked : Qt::Unchecked);
    showCounts();
}

void frmExams::changeEvent(QEvent* event) {
    // The event arrives when the window loses activation as well as when it gains it; the test
    // below keeps only the gain.
    QWidget::changeEvent(event);
    // Back from another window (阅卷复核 opened from the menu): the totals may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showTotals();
}

// Adds up the question scores of each student and writes them into the last column. It leaves the
// rows and absence boxes alone, so it can run by itself whenever marks may have changed.
void frmExams::showTotals() {
    const Exam* exam = currentExam();
    QHash<qint64, QVector<QuestionResult>> results;
    // After a database error the totals shown before stay in place.
    if (exam && !showingDbErrors([&] { results = examResults(CurrentDb(), exam->id); }))
        return;
    const QSignalBlocker quiet(grdStudents_);
    for (int r = 0; r < students_.size() && r < grdStudents_->rowCount(); ++r) {
        // Results are looked up by student ID; a student without an entry gets an empty cell.
        const auto found = results.constFind(students_.at(r).id);
        QString text;
        if (found != results.cend()) {
            double total = 0;
            // Separates no score from a score of zero: 5, null and 3.5 give 8.5, a single 0 gives
            // 0, and nulls alone leave the cell empty.
            bool scored = false;
            for (const QuestionResult& result : *found)
                if (!result.score.isNull()) {
                    total += result.score.toDouble();
                    scored = true;
                }
            if (scored)
                text = QString::number(total);
        }
        QTableWidgetItem* item = fixedItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table deletes the item that was in this cell, so repeated calls pile nothing up.
        grdStudents_->setItem(r, Total, item);
    }
}

// Goes through every check before asking for a file name, so the user is not asked where to save
// sheets that cannot be made.
void frmExams::printSheets() {
    const Exam* exam = currentExam();
    if (!exam)
        return;
    // A copy, so that nothing below depends on exams_ staying unchanged while dialogs are open.
    const Exam chosen = *exam;
    const bool blank = optBlankSheets_->isChecked();
    // Filled inside the lambda, hence the optional. Failures come in two layers: showingDbErrors()
    // reports those of the database, and the result holds a refusal. So *paper is the result and
    // **paper the paper itself.
    std::optional<Result<SheetPaper>> paper;
    QVector<SheetFace> faces;
    if (!showingDbErrors([&] {
            paper = examSheetPaper(CurrentDb(), chosen);
            if (!blank)
                faces = rosterFaces(CurrentDb(), chosen);
        }))
        return;
    if (!*paper) {
        ShowMsg(paper->failure().fullText(), MsgInformation);
        return;
    }
    if (blank) {
        // Filling with a count also sets the length: 50 gives 50 equal faces that carry the exam's
        // ID and leave the other two fields empty.
        faces.fill(SheetFace{int(chosen.id), {}, {}}, spnBlankSheets_->value());
    } else if (faces.isEmpty()) {
        ShowMsg(QStringLiteral("考试“%1”的名单中还没有学生:请先导入名单,或选择空白答题卡")
                    .arg(chosen.name),
                MsgInformation);
        return;
    }
    // The faces must fit the number of ID digits the paper provides, so this is checked before the
    // layout is made.
    if (const Status fits = checkIdDigits(faces, (*paper)->idDigits); !fits) {
        ShowMsg(fits.failure().fullText(), MsgInformation);
        return;
    }
    // Index 1 is A3 because of the order in which the constructor adds the two sizes.
    const SheetLayout layout = layOutSheet(
        **paper, cboSheetPage_->currentIndex() == 1 ? SheetPageSize::A3 : SheetPageSize::A4);
    const QString path = chooseNewFile(this, QStringLiteral("保存答题卡"),
                                       QStringLiteral("%1答题卡.pdf").arg(chosen.name),
                                       QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) &&
        ShowMsg(QStringLiteral("文件 %1 已存在,是否替换?").arg(QDir::toNativeSeparators(path)),
                MsgYesNoAsk) != AnswerYes)
        return;
    Status written;
    // The lambda writes to a local variable by reference, and the result is read right after the
    // call. The cancel token is not used, so the writing runs to its end once begun.
    runSlow(windowSlowRunner(this), QStringLiteral("正在生成答题卡…"),
            [&](const CancelToken&) { written = writeSheetPdf(path, layout, faces); });
    if (!written) {
        ShowMsg(written.failure().fullText(), MsgInformation);
        return;
    }
    // The layout is the same for each face, so 40 faces of 2 pages make 80 pages.
    const auto pages = layout.geometry.pages.size();
    ShowMsg(QStringLiteral("已保存 %1:%2 份答题卡,每份 %3 页,共 %4 页")
                .arg(QDir::toNativeSeparators(path))
                .arg(faces.size())
                .arg(pages)
                .arg(faces.size() * pages),
            MsgInformation);
}

void frmExams::readSheets() {
    const Exam* exam = currentExam();
    if (!exam || !rightsHeldNow(kEditorLevel))
        return;
    // Copied because loadExams() below replaces exams_, while the exam is still needed for the
    // summary.
    const Exam chosen = *exam;
    const QStringList files = chooseExistingFiles(
        this, QStringLiteral("读取答题卡"),
        QStringLiteral("答题卡扫描件 (*.png *.jpg *.jpeg *.tif *.tiff *.pdf);;所有文件 (*)"));
    if (files.isEmpty())
        return;
    SheetIntakeRequest request;
    request.files = files;
    request.user = CurrentUserName;
    request.reading = windowSlowRunner(this);
    // Told on the reading's thread: shown on this one.
    request.progress = [owner = QPointer<QWidget>(this)](int done, int total) {
        // The call is queued to the application object, which outlives this window, and so runs on
        // the main thread. The QPointer becomes null if the window is deleted in the meantime, and
        // showReadProgress() then does nothing.
        QMetaObject::invokeMethod(
            qApp, [owner, done, total] { showReadProgress(owner, done, total); },
            Qt::QueuedConnection);
    };
    std::optional<Result<SheetIntake>> intake;
    int open = 0;
    if (!showingDbErrors([&] {
            // The open marks are counted under the same error guard, and only after a successful
            // reading. The count is asked for the whole exam and not for this batch alone.
            intake = readSheetsIntoExam(CurrentDb(), chosen, request);
            if (*intake)
                open = int(openMarks(CurrentDb(), chosen.id).size());
        }))
        return;
    // Comes before the result is tested, so the lists are refreshed after a refused reading too.
    loadExams(chosen.id);
    if (!*intake) {
        ShowMsg(intake->failure().fullText(), MsgInformation);
        return;
    }
    showIntake(chosen, **intake, open);
}

// Shows the outcome of a reading in a window of its own: the summary, the pages that were not read
// with their reasons, and a way on to the review. The intake is used only while the window is
// built, so it need not outlive this call.
void frmExams::showIntake(const Exam& exam, const SheetIntake& intake, int openMarks) {
    // The window flag gives this child a frame of its own, yet it is still deleted together with
    // its parent.
    auto* window = new QWidget(this, Qt::Window);
    window->setObjectName(QStringLiteral("frmSheetIntake"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("读取答题卡:%1").arg(exam.name));
    auto* summary = new QLabel(intakeText(intake, openMarks), window);
    summary->setObjectName(QStringLiteral("lblIntake"));
    summary->setWordWrap(true);
    // Points at rows inside intake and is used only within this method.
    QVector<const SheetIntakeRow*> refused;
    for (const SheetIntakeRow& row : intake.rows)
        if (!row.read)
            refused << &row;
    auto* grid = new QTableWidget(int(refused.size()), 3, window);
    grid->setObjectName(QStringLiteral("grdRefused"));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("文件"), QStringLiteral("页"), QStringLiteral("拒收原因")});
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grid->setColumnWidth(0, 220);
    grid->setColumnWidth(1, 40);
    for (int r = 0; r < refused.size(); ++r) {
        // Shows the bare file name to keep the column narrow; the tooltip gives the full path.
        QTableWidgetItem* file = fixedItem(QFileInfo(refused[r]->file).fileName());
        file->setToolTip(QDir::toNativeSeparators(refused[r]->file));
        grid->setItem(r, 0, file);
        grid->setItem(r, 1, fixedItem(QString::number(refused[r]->filePage)));
        grid->setItem(r, 2, fixedItem(refused[r]->reason));
    }
    grid->setVisible(!refused.isEmpty());
    auto* review = new QPushButton(QStringLiteral("阅卷复核…"), window);
    review->setObjectName(QStringLiteral("cmdOpenReview"));
    // Can be pressed only when something is waiting for review.
    review->setEnabled(openMarks > 0);
    auto* close = new QPushButton(QStringLiteral("关闭"), window);
    close->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(review);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(summary);
    if (!refused.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("以下页未能读取:"), window));
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    window->resize(560, refused.isEmpty() ? 160 : 360);
    // The click comes after this method has returned, when the exam reference may no longer hold,
    // so the lambda takes a copy of the ID.
    const qint64 id = exam.id;
    connect(review, &QPushButton::clicked, this, [this, window, id] {
        openReview(id);
        // With delete on close, Qt deletes the window later through the event loop, so closing it
        // from its own button's handler is possible.
        window->close();
    });
    connect(close, &QPushButton::clicked, window, &QWidget::close);
    window->show();
}

void frmExams::openReview(qint64 exam) {
    // Takes this window's parent where there is one, so that the review stays open when this
    // window closes.
    auto* review = new frmMarkReview(parentWidget() ? parentWidget() : this);
    review->showExam(exam);
    // Totals follow each mark settled while both windows are open; Qt drops the connection when
    // either is deleted.
    connect(review, &frmMarkReview::markSettled, this, &frmExams::showTotals);
    review->show();
}

} // namespace juanzi
