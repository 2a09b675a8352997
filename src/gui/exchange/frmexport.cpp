/*
 * Lets the user narrow the bank's questions by course, type and paper and writes them to a file in
 * one of five formats. The combo boxes hold the whole state: selection() and format() read it from
 * their item data each time. Any change runs updateCount(), which queries the bank and enables the
 * export button only when something is found. exportQuestions() queries again, asks for a path,
 * converts in memory and saves last, so a cancelled or failed conversion touches no file.
 */
#include "frmexport.h"

#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "core/savefile.h"
#include "exchangefiles.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace juanzi {

namespace {

struct FormatChoice {
    ExportFormat format;
    const char* caption;
};

// The captions are UTF-8 bytes, hence fromUtf8() where they are added. The first entry is the one
// selected when the form opens. exportQuestions() cuts each caption at " (" for the file filter,
// so a new one should keep that pattern.
const FormatChoice kFormats[] = {
    {ExportFormat::Xlsx, "Excel 工作簿 (.xlsx)"}, {ExportFormat::Csv, "CSV (.csv)"},
    {ExportFormat::Gift, "GIFT (.gift)"},         {ExportFormat::Aiken, "Aiken (.txt)"},
    {ExportFormat::Moodle, "Moodle XML (.xml)"},
};

// A combo box whose first entry, `all`, stands for no narrowing (empty data).
QComboBox* choiceCombo(QWidget* parent, const char* name, const QString& all,
                       const QStringList& choices) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // The data, not the caption, is what selection() reads, so "全部课程" reaches the query as an
    // empty course.
    combo->addItem(all, QString());
    for (const QString& choice : choices)
        combo->addItem(choice, choice);
    return combo;
}

QStringList paperNames(const clsCurrentDb& db) {
    QStringList names;
    for (const PaperSummary& paper : listPapers(db))
        names << paper.name;
    return names;
}

// The notes of an export as lines of a message box, the first ones of a long list.
QString shownNotes(const QStringList& notes) {
    constexpr int kShown = 15;
    // With 18 notes the first 15 are shown, followed by a line saying that 3 more exist; exactly
    // 15 are shown whole.
    if (notes.size() <= kShown)
        return notes.join(u'\n');
    return notes.mid(0, kShown).join(u'\n') +
           QStringLiteral("\n……另有%1条说明").arg(notes.size() - kShown);
}

} // namespace

frmExport::frmExport(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("导出试题"));
    setAttribute(Qt::WA_DeleteOnClose);

    cboFormat_ = new QComboBox(this);
    cboFormat_->setObjectName(QStringLiteral("cboFormat"));
    for (const FormatChoice& choice : kFormats)
        cboFormat_->addItem(QString::fromUtf8(choice.caption), int(choice.format));
    const clsCurrentDb& db = CurrentDb();
    cboCourse_ = choiceCombo(this, "cboCourse", QStringLiteral("全部课程"), courseNames(db));
    cboType_ = choiceCombo(this, "cboType", QStringLiteral("全部题型"), questionTypes());
    cboPaper_ = choiceCombo(this, "cboPaper", QStringLiteral("不限"), paperNames(db));
    cboPaper_->setToolTip(QStringLiteral("选了试卷时，只导出该试卷中符合课程和题型的试题"));
    lblCount_ = new QLabel(this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("格式:"), cboFormat_);
    form->addRow(QStringLiteral("课程:"), cboCourse_);
    form->addRow(QStringLiteral("题型:"), cboType_);
    form->addRow(QStringLiteral("试卷:"), cboPaper_);
    form->addRow(QString(), lblCount_);

    cmdExport_ = new QPushButton(QStringLiteral("导出…"), this);
    cmdExport_->setObjectName(QStringLiteral("cmdExport"));
    cmdExport_->setDefault(true);
    auto* cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExport_);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(420, 230);

    // Connected after the boxes are filled, as adding the first entry to each already changes its
    // index. The first count is therefore asked for explicitly below.
    for (QComboBox* combo : {cboFormat_, cboCourse_, cboType_, cboPaper_})
        connect(combo, &QComboBox::currentIndexChanged, this, &frmExport::updateCount);
    connect(cmdExport_, &QPushButton::clicked, this, &frmExport::exportQuestions);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    updateCount();
    InitChildForm(this);
}

ExportSelection frmExport::selection() const {
    // The values go in by position: course, type, paper.
    return {cboCourse_->currentData().toString(), cboType_->currentData().toString(),
            cboPaper_->currentData().toString()};
}

ExportFormat frmExport::format() const {
    // Reverses the int() conversion made when the formats were added.
    return ExportFormat(cboFormat_->currentData().toInt());
}

void frmExport::updateCount() {
    QList<ExchangeQuestion> questions;
    // On a database error the label and the button keep their last state.
    if (!showingDbErrors([&] { questions = questionsForExport(CurrentDb(), selection()); }))
        return;
    QString line = QStringLiteral("将导出%1题").arg(questions.size());
    // The number counts the questions selected, before the format has left any out; the added
    // words say so for Aiken.
    if (format() == ExportFormat::Aiken)
        line += QStringLiteral("（Aiken 格式只导出其中的选择题）");
    lblCount_->setText(line);
    cmdExport_->setEnabled(!questions.isEmpty());
}

// Joins paper, course and type without separators, and adds "试题" when no type says what the file
// holds. Course 数学 alone as .xlsx gives "数学试题.xlsx"; with type 单选题 it is "数学单选题.xlsx".
QString frmExport::offeredName() const {
    const ExportSelection chosen = selection();
    QStringList parts;
    for (const QString& part : {chosen.paper, chosen.course, chosen.type})
        if (!part.isEmpty())
            parts << part;
    if (chosen.type.isEmpty())
        parts << QStringLiteral("试题");
    return parts.join(QString()) + QLatin1Char('.') + exportSuffix(format());
}

void frmExport::exportQuestions() {
    QList<ExchangeQuestion> questions;
    if (!showingDbErrors([&] { questions = questionsForExport(CurrentDb(), selection()); }))
        return;
    if (questions.isEmpty()) {
        ShowMsg(QStringLiteral("所选范围内没有试题，没有可导出的内容。"), MsgInformation);
        return;
    }
    const QString suffix = exportSuffix(format());
    // The caption up to " (" names the filter: "GIFT (.gift)" gives "GIFT", followed by the
    // pattern made from the suffix.
    const QString path = chooseTargetFile(
        this, QStringLiteral("导出试题"), QDir::home().filePath(offeredName()),
        QStringLiteral("%1 (*.%2);;所有文件 (*)")
            .arg(cboFormat_->currentText().section(QStringLiteral(" ("), 0, 0), suffix),
        suffix);
    if (path.isEmpty())
        return;
    const Result<ExchangeWrite> made = writeQuestions(questions, format());
    // A conversion can succeed and still yield no data, when no question suits the format. The
    // notes then say why, and a file the user agreed to replace stays as it was.
    if (!made || made->data.isEmpty()) {
        ShowMsg(QStringLiteral("没有写出文件 %1：\n").arg(QDir::toNativeSeparators(path)) +
                    (made ? shownNotes(made->notes) : made.message()),
                MsgInformation);
        return;
    }
    const ExchangeWrite& written = *made;
    if (const Status saved = saveFileWhole(path, written.data); !saved) {
        showErrorBox(saved.message());
        return;
    }
    // Uses the number the writer reports, which can be lower than the number of questions
    // selected; the notes follow.
    QString message =
        QStringLiteral("已导出%1题到 %2").arg(written.written).arg(QDir::toNativeSeparators(path));
    if (!written.notes.isEmpty())
        message += QStringLiteral("\n\n") + shownNotes(written.notes);
    ShowMsg(message, MsgInformation);
}

} // namespace juanzi
