/*
 * Reads a question file, shows what an import would bring and commits it on request. showPreview()
 * reads the file, has previewImport() check it against the bank with the chosen options and keeps
 * the outcome in preview_; importQuestions() commits that same preview_ without reading the file
 * again. Any change to the file, sheet or options therefore calls clearPreview(), which drops it
 * and disables 导入. The user must preview again before importing, so what is committed is what the
 * grid showed.
 */
#include "frmimport.h"

#include "bank/bankstore.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "exchange/importcommit.h"
#include "exchange/importfile.h"
#include "exchangefiles.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"
#include "gui/common/rowprogress.h"
#include "gui/common/slowwork.h"
#include "importpreviewmodel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace juanzi {

namespace {

// Makes a child widget and names it. The parent goes last, after the forwarded arguments, as in
// QPushButton(text, parent).
template <class Widget, class... Args>
Widget* named(QWidget* parent, const char* name, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// "共N题，可导入M题；将新建课程：…"
QString summaryLine(const ImportPreview& preview) {
    // The first number counts all questions read, the second those that can go in: 10 read with 3
    // not importable gives "共10题，可导入7题".
    QString line = QStringLiteral("共%1题，可导入%2题")
                       .arg(preview.questions.size())
                       .arg(preview.importable());
    if (!preview.newCourses.isEmpty())
        line += QStringLiteral("；将新建课程：") + preview.newCourses.join(QStringLiteral("、"));
    return line;
}

} // namespace

frmImport::frmImport(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("导入试题"));
    setAttribute(Qt::WA_DeleteOnClose);

    txtFile_ = named<QLineEdit>(this, "txtFile");
    txtFile_->setPlaceholderText(QStringLiteral(
        ".xlsx、.xls、.csv、Word 题库 .docx/.doc、.txt 题库、GIFT、Aiken 或 Moodle XML"));
    auto* cmdBrowse = named<QPushButton>(this, "cmdBrowse", QStringLiteral("浏览…"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFile_, 1);
    fileRow->addWidget(cmdBrowse);

    txtSheet_ = named<QLineEdit>(this, "txtSheet");
    txtSheet_->setPlaceholderText(QStringLiteral("第一张"));
    txtSheet_->setToolTip(QStringLiteral("从 .xlsx 工作簿的哪一张工作表导入；不写时用第一张"));

    cboCourse_ = named<QComboBox>(this, "cboCourse");
    // Must precede fillCourses() and lineEdit(): a combo box has a line edit, and takes free text
    // through setEditText(), only when editable. Free text lets the user name a course that is not
    // in the list.
    cboCourse_->setEditable(true);
    fillCourses();
    cboCourse_->lineEdit()->setPlaceholderText(QStringLiteral("不指定"));
    cboCourse_->setToolTip(QStringLiteral("文件中没有写课程的试题归入此课程"));
    cboDifficulty_ = named<QComboBox>(this, "cboDifficulty");
    // The empty entry comes first and so is selected at the start: no default difficulty unless
    // the user picks one.
    cboDifficulty_->addItem(QString());
    cboDifficulty_->addItems(difficulties());
    cboDifficulty_->setToolTip(QStringLiteral("文件中没有写难易度的试题取此难易度"));
    optSkipDuplicates_ =
        named<QRadioButton>(this, "optSkipDuplicates", QStringLiteral("跳过重复题"));
    auto* optKeepDuplicates =
        named<QRadioButton>(this, "optKeepDuplicates", QStringLiteral("仍然导入"));
    optSkipDuplicates_->setChecked(true);
    auto* duplicates = new QButtonGroup(this);
    duplicates->addButton(optSkipDuplicates_);
    duplicates->addButton(optKeepDuplicates);
    auto* duplicateRow = new QHBoxLayout;
    duplicateRow->addWidget(optSkipDuplicates_);
    duplicateRow->addWidget(optKeepDuplicates);
    duplicateRow->addStretch();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件:"), fileRow);
    form->addRow(QStringLiteral("工作表:"), txtSheet_);
    form->addRow(QStringLiteral("默认课程:"), cboCourse_);
    form->addRow(QStringLiteral("默认难易度:"), cboDifficulty_);
    form->addRow(QStringLiteral("重复的试题:"), duplicateRow);

    lblSummary_ = named<QLabel>(this, "lblSummary");
    lblSummary_->setWordWrap(true);
    lblNotes_ = named<QLabel>(this, "lblNotes");
    lblNotes_->setWordWrap(true);
    lblNotes_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    model_ = new ImportPreviewModel(this);
    grdPreview_ = named<QTableView>(this, "grdPreview");
    grdPreview_->setModel(model_);
    grdPreview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPreview_->setWordWrap(false);
    grdPreview_->verticalHeader()->hide();
    grdPreview_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    QHeaderView* header = grdPreview_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    header->resizeSection(ImportPreviewModel::Position, 50);
    header->resizeSection(ImportPreviewModel::Type, 64);
    header->resizeSection(ImportPreviewModel::Difficulty, 60);
    header->resizeSection(ImportPreviewModel::Course, 100);
    header->resizeSection(ImportPreviewModel::Stem, 260);

    auto* cmdPreview = named<QPushButton>(this, "cmdPreview", QStringLiteral("预览"));
    cmdImport_ = named<QPushButton>(this, "cmdImport", QStringLiteral("导入"));
    auto* cmdTemplate = named<QPushButton>(this, "cmdTemplate", QStringLiteral("下载导入模板…"));
    auto* cmdClose = named<QPushButton>(this, "cmdClose", QStringLiteral("关闭"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPreview);
    buttons->addWidget(cmdImport_);
    buttons->addStretch();
    buttons->addWidget(cmdTemplate);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblSummary_);
    layout->addWidget(lblNotes_);
    layout->addWidget(grdPreview_, 1);
    layout->addLayout(buttons);

    setMinimumSize(640, 420);
    resize(860, 560);

    connect(cmdBrowse, &QPushButton::clicked, this, &frmImport::browse);
    connect(txtFile_, &QLineEdit::returnPressed, this, &frmImport::showPreview);
    connect(cmdPreview, &QPushButton::clicked, this, &frmImport::showPreview);
    connect(cmdImport_, &QPushButton::clicked, this, &frmImport::importQuestions);
    connect(cmdTemplate, &QPushButton::clicked, this, [this] { saveImportTemplate(this); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // These connections come after all widgets and model_ exist, because clearPreview() uses the
    // model, both labels and the import button. Setting up the boxes above thus calls nothing.
    connect(txtFile_, &QLineEdit::textChanged, this, &frmImport::clearPreview);
    connect(txtSheet_, &QLineEdit::textChanged, this, &frmImport::clearPreview);
    connect(txtSheet_, &QLineEdit::returnPressed, this, &frmImport::showPreview);
    connect(cboCourse_, &QComboBox::currentTextChanged, this, &frmImport::clearPreview);
    connect(cboDifficulty_, &QComboBox::currentTextChanged, this, &frmImport::clearPreview);
    // One button is enough: the two exclude each other, so choosing either one toggles this one.
    connect(optSkipDuplicates_, &QRadioButton::toggled, this, &frmImport::clearPreview);

    clearPreview();
    InitChildForm(this);
}

// Read when a preview is made, not at import. An empty course or difficulty means that no default
// was chosen.
ImportOptions frmImport::options() const {
    ImportOptions options;
    options.course = cboCourse_->currentText().trimmed();
    options.difficulty = cboDifficulty_->currentText();
    options.duplicates =
        optSkipDuplicates_->isChecked() ? DuplicatePolicy::Skip : DuplicatePolicy::Keep;
    return options;
}

void frmImport::browse() {
    const QString path = chooseExistingFile(
        this, QStringLiteral("选择要导入的文件"),
        QStringLiteral(
            "试题文件 (*.xlsx *.xls *.csv *.docx *.doc *.gift *.txt *.xml);;所有文件 (*)"));
    // Setting a different path clears the old preview through textChanged; the new file is not
    // read until the user asks for a preview.
    if (!path.isEmpty())
        txtFile_->setText(path);
}

// The state without a preview, used at the start, on any change of input, before a new preview and
// after an import. An empty preview_ has nothing importable, so importQuestions() would return
// even if it were called.
void frmImport::clearPreview() {
    preview_ = ImportPreview();
    model_->setQuestions({});
    lblSummary_->setText(QStringLiteral("选好文件和选项后，按“预览”查看将导入的试题。"));
    lblNotes_->clear();
    lblNotes_->hide();
    cmdImport_->setEnabled(false);
}

void frmImport::showPreview() {
    // Comes first so that a missing path, an unreadable file or a database error cannot leave the
    // previous file's questions ready to import.
    clearPreview();
    const QString path = txtFile_->text().trimmed();
    if (path.isEmpty()) {
        ShowMsg(QStringLiteral("请先选择要导入的文件。"), MsgInformation);
        txtFile_->setFocus();
        return;
    }
    const QString sheet = txtSheet_->text().trimmed();
    // Filled only for a file that is slow to read, which is read behind a dialog with a way to
    // cancel. Otherwise it stays empty and the file is read directly below.
    std::optional<Result<ExchangeRead>> reading;
    if (isSlowToRead(path))
        runBehindDialog(this, QStringLiteral("正在读取文件…"), [&](const CancelToken& cancel) {
            reading = readQuestionFile(path, sheet, {}, &cancel);
        });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<ExchangeRead> read = reading ? std::move(*reading) : readQuestionFile(path, sheet);
    ImportPreview preview;
    // previewImport() runs only when the reading succeeded. The two failures are told apart below:
    // a reading error has its own message to show, while for a database error the method simply
    // returns.
    const bool previewed = read && showingDbErrors([&] {
                               preview = previewImport(CurrentDb(), std::move(*read), options());
                           });
    // Override cursors stack, so each one set needs one restore. It is done before any message
    // box, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!read) {
        ShowMsg(read.message(), MsgInformation);
        return;
    }
    if (!previewed)
        return;
    // The member is replaced only once everything has succeeded; grid, summary, notes and button
    // are then all set from it.
    preview_ = std::move(preview);
    model_->setQuestions(preview_.questions);
    lblSummary_->setText(summaryLine(preview_));
    lblNotes_->setText(preview_.notes.join(u'\n'));
    lblNotes_->setVisible(!preview_.notes.isEmpty());
    // A file whose questions are all unimportable can still be looked at, but not imported.
    cmdImport_->setEnabled(preview_.importable() > 0);
}

void frmImport::importQuestions() {
    if (preview_.importable() == 0)
        return;
    RowProgressDialog progress(QStringLiteral("正在导入试题…"), QStringLiteral("取消"), this);
    progress.setObjectName(QStringLiteral("dlgImportProgress"));
    progress.setWindowTitle(QStringLiteral("导入试题"));
    progress.setMinimumDuration(300);
    std::optional<Result<ImportedQuestions>> imported;
    // Set only if commitImport() returned, so it may be dereferenced only after the check of ran.
    // It then holds either an error or an outcome, and that outcome may be a cancelled import.
    const bool ran = showingDbErrors(
        [&] { imported = commitImport(CurrentDb(), preview_, progress.tracker()); });
    // Closed before any of the messages below, so that none appears together with the progress
    // dialog.
    progress.close();
    if (!ran)
        return;
    if (!*imported) {
        showErrorBox(imported->message());
        return;
    }
    // preview_ is kept here and after an error, so the import can be started again without another
    // preview.
    if ((*imported)->ended == Ended::Cancelled) {
        ShowMsg(QStringLiteral("导入已取消，题库没有改动。"), MsgInformation);
        return;
    }
    ShowMsg(QStringLiteral("导入完成。\n") + (*imported)->summary(), MsgInformation);
    // Drops the committed questions, so that a second click on 导入 cannot import them again.
    clearPreview();
    showingDbErrors([this] { fillCourses(); }); // the courses the import created
}

void frmImport::fillCourses() {
    // Read before the box is emptied, so a query that fails by throwing leaves the old list in
    // place.
    const QStringList courses = courseNames(CurrentDb());
    // Clearing and refilling changes the current text, which would otherwise run clearPreview()
    // through currentTextChanged.
    const QSignalBlocker quiet(cboCourse_);
    const QString chosen = cboCourse_->currentText();
    cboCourse_->clear();
    cboCourse_->addItem(QString());
    cboCourse_->addItems(courses);
    // clear() empties the text as well, so the user's course is put back, including one typed by
    // hand that is not in the list.
    cboCourse_->setEditText(chosen);
}

} // namespace juanzi
