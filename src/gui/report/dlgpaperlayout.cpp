/*
 * Builds the layout dialog in code, fills it from the stored PaperLayout and writes the user's
 * choice back on OK. The constructor makes the widgets, connects them and ends with showLayout;
 * accept checks the folder, collects the fields with chosen and stores them. showLayout and chosen
 * mirror each other, as do showHeadParts and chosenHeadParts for the head of the paper, so a new
 * setting needs a line in both of a pair. enableFields greys what the current choices leave unused
 * without clearing it.
 */
#include "dlgpaperlayout.h"

#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace juanzi {

namespace {

// The value goes into the item data as an int, so choose and chosenIn work by value and the
// entries can be reordered freely. The box has no parent yet; the layout it is added to gives it
// one.
template <typename T>
QComboBox* choiceBox(const QString& name, std::initializer_list<std::pair<const char*, T>> items) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const auto& [caption, value] : items)
        box->addItem(QString::fromUtf8(caption), static_cast<int>(value));
    return box;
}

// findData gives -1 for a value the box does not list, and qMax turns that into the first entry:
// an unknown page size would show as A4.
template <typename T> void choose(QComboBox* box, T value) {
    box->setCurrentIndex(qMax(0, box->findData(static_cast<int>(value))));
}

// The counterpart of choose; T must be the type the box was filled with, as the stored int does
// not tell.
template <typename T> T chosenIn(const QComboBox* box) {
    return static_cast<T>(box->currentData().toInt());
}

// The points first offered for a 多选题 answered in part: 新高考 papers give 2.
constexpr double kDefaultPartialPoints = 2;

// Gives the widget back with its own type, so that creating, naming and assigning fit in one
// expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// The widgets start without a parent and get one when their layout is installed on a group box or
// on the dialog. Radio buttons exclude each other only under the same parent: the two styles share
// the dialog, the three scoring rules their group box, so the two choices do not disturb each
// other.
dlgPaperLayout::dlgPaperLayout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("试卷版式"));
    optClassic_ = named(new QRadioButton(QStringLiteral("经典版式")), "optClassic");
    optStandard_ = named(new QRadioButton(QStringLiteral("标准版式")), "optStandard");
    auto* styles = new QHBoxLayout;
    styles->addWidget(optClassic_);
    styles->addWidget(optStandard_);
    styles->addStretch();

    cboPage_ = choiceBox<PageSize>(QStringLiteral("cboPage"),
                                   {{"A4 纵向（一栏）", PageSize::A4},
                                    {"A3 横向（两栏）", PageSize::A3},
                                    {"8K 横向（两栏，390×270 毫米）", PageSize::K8},
                                    {"16K 纵向（一栏，195×270 毫米）", PageSize::K16}});
    // Printing: one side or both sides of each sheet.
    cboSides_ = choiceBox<int>(QStringLiteral("cboSides"), {{"单面", 0}, {"双面", 1}});
    cboSides_->setToolTip(QStringLiteral("双面：背面的页边距左右对调，密封线只印在正面"));
    cboSeal_ = choiceBox<SealPages>(
        QStringLiteral("cboSeal"),
        {{"仅第一页", SealPages::First}, {"每一页", SealPages::All}, {"不要", SealPages::None}});
    txtSchool_ = named(new QLineEdit, "txtSchool");
    txtTerm_ = named(new QLineEdit, "txtTerm");
    txtTerm_->setToolTip(QStringLiteral("例如 2026—2027学年第一学期"));
    spnMinutes_ = named(new QSpinBox, "spnMinutes");
    // One minute to one day, 1440 minutes. setValue pulls a value outside the range to its nearer
    // end, so a stored 0 would show as 1, and OK would then save 1.
    spnMinutes_->setRange(1, 24 * 60);
    auto* minutesHint = new QLabel(QStringLiteral("试卷本身记有考试时间时，以试卷的为准。"));
    minutesHint->setEnabled(false); // greyed: a hint, not a field
    auto* minutes = new QHBoxLayout;
    minutes->addWidget(spnMinutes_);
    minutes->addWidget(minutesHint, 1);
    txtNotes_ = named(new QPlainTextEdit, "txtNotes");
    // Tab moves on to the next field instead of putting a tab character into the notes.
    txtNotes_->setTabChangesFocus(true);
    txtNotes_->setMinimumHeight(fontMetrics().lineSpacing() * 7);
    cmdDefaultNotes_ = named(new QPushButton(QStringLiteral("恢复默认")), "cmdDefaultNotes");
    auto* notesButtons = new QHBoxLayout;
    notesButtons->addStretch();
    notesButtons->addWidget(cmdDefaultNotes_);
    auto* standard = new QGroupBox(QStringLiteral("标准版式"));
    standard->setObjectName(QStringLiteral("grpStandard"));
    auto* form = new QFormLayout(standard);
    form->addRow(QStringLiteral("纸张："), cboPage_);
    form->addRow(QStringLiteral("密封线："), cboSeal_);
    form->addRow(QStringLiteral("打印："), cboSides_);
    form->addRow(QStringLiteral("学校："), txtSchool_);
    form->addRow(QStringLiteral("学年学期："), txtTerm_);
    form->addRow(QStringLiteral("考试时间（分钟）："), minutes);
    form->addRow(QStringLiteral("注意事项："), txtNotes_);
    form->addRow(QString(), notesButtons);
    form->addRow(QStringLiteral("试卷组成："), headParts());
    // Kept so that enableFields can grey the whole group at once; the widgets made by headParts
    // are inside it and follow.
    standardFields_ = standard;

    chkSaveByName_ = named(new QCheckBox(QStringLiteral("按试卷名称保存")), "chkSaveByName");
    txtFolder_ = named(new QLineEdit, "txtFolder");
    txtFolder_->setPlaceholderText(QStringLiteral("保存试卷的文件夹"));
    cmdFolder_ = named(new QPushButton(QStringLiteral("选择…")), "cmdFolder");
    auto* folder = new QHBoxLayout;
    folder->addWidget(txtFolder_, 1);
    folder->addWidget(cmdFolder_);
    auto* saving = new QGroupBox(QStringLiteral("保存"));
    auto* savingLayout = new QVBoxLayout(saving);
    savingLayout->addWidget(chkSaveByName_);
    savingLayout->addLayout(folder);
    savingLayout->addWidget(
        new QLabel(QStringLiteral("试卷保存为“试卷名称.docx”，答案保存为“试卷名称（答案）.docx”；\n"
                                  "不选时写入工作文件 temp.docx。")));

    // The rule a paper composed from now on records for its 多选题; it serves both layouts.
    optMultiAll_ = named(new QRadioButton(QStringLiteral("全部选对才得分")), "optMultiAll");
    optMultiFixed_ =
        named(new QRadioButton(QStringLiteral("部分选对且没有选错的得")), "optMultiFixed");
    optMultiPerLetter_ = named(
        new QRadioButton(QStringLiteral("部分选对且没有选错的按选对个数得分（向下取到半分）")),
        "optMultiPerLetter");
    spnMultiPoints_ = named(new QDoubleSpinBox, "spnMultiPoints");
    spnMultiPoints_->setRange(0.5, 100);
    spnMultiPoints_->setDecimals(1);
    spnMultiPoints_->setSingleStep(0.5);
    spnMultiPoints_->setSuffix(QStringLiteral(" 分"));
    // showLayout replaces this only when the stored rule is FixedPartial. Under the other rules it
    // remains as the offer for a user who switches to that one.
    spnMultiPoints_->setValue(kDefaultPartialPoints);
    auto* fixed = new QHBoxLayout;
    fixed->addWidget(optMultiFixed_);
    fixed->addWidget(spnMultiPoints_);
    fixed->addStretch();
    auto* multi = new QGroupBox(QStringLiteral("多选题评分"));
    multi->setObjectName(QStringLiteral("grpMultiScoring"));
    auto* multiLayout = new QVBoxLayout(multi);
    multiLayout->addWidget(optMultiAll_);
    multiLayout->addLayout(fixed);
    multiLayout->addWidget(optMultiPerLetter_);
    auto* multiHint = new QLabel(QStringLiteral(
        "有选错的一律得 0 分。每份试卷生成时记下当时的评分方法，答案的评分标准照它写。"));
    multiHint->setEnabled(false); // greyed: a hint, not a field
    multiHint->setWordWrap(true);
    multiLayout->addWidget(multiHint);

    auto* buttons = new QDialogButtonBox;
    auto* cmdOK =
        named(buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole), "cmdOK");
    named(buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole), "cmdCancel");
    cmdOK->setDefault(true);

    // As wide as 46 Chinese characters in the dialog's font, so the width follows the font size.
    setMinimumWidth(fontMetrics().horizontalAdvance(QChar(0x4E2D)) * 46);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(styles);
    layout->addWidget(standard);
    layout->addWidget(multi);
    layout->addWidget(saving);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &dlgPaperLayout::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &dlgPaperLayout::reject);
    // One button of the pair is enough: they exclude each other, so each switch of style toggles
    // this one too. In the same way optMultiFixed_ toggles whenever its points box must change
    // state.
    connect(optClassic_, &QRadioButton::toggled, this, &dlgPaperLayout::enableFields);
    connect(chkSaveByName_, &QCheckBox::toggled, this, &dlgPaperLayout::enableFields);
    connect(optMultiFixed_, &QRadioButton::toggled, this, &dlgPaperLayout::enableFields);
    // Changes only the text in the field; nothing is stored until OK.
    connect(cmdDefaultNotes_, &QPushButton::clicked, this,
            [this] { txtNotes_->setPlainText(defaultExamNotes()); });
    connect(cmdFolder_, &QPushButton::clicked, this, &dlgPaperLayout::chooseSaveFolder);

    // Must come last: it writes to widgets that headParts and the lines above create, and counts
    // on the radio buttons having their parents.
    showLayout(readPaperLayout());
}

void dlgPaperLayout::showLayout(const PaperLayout& layout) {
    (layout.style == PaperStyle::Standard ? optStandard_ : optClassic_)->setChecked(true);
    choose(cboPage_, layout.page);
    choose(cboSeal_, layout.seal);
    // 1 and 0 are the values cboSides_ was filled with; chosen compares with 1 to get the bool
    // back.
    choose(cboSides_, layout.duplex ? 1 : 0);
    txtSchool_->setText(layout.school);
    txtTerm_->setText(layout.term);
    spnMinutes_->setValue(layout.examMinutes);
    txtNotes_->setPlainText(layout.notes);
    showHeadParts(layout.head);
    chkSaveByName_->setChecked(layout.saveByName);
    // Shown with the separators of the platform; chosen turns them back into forward slashes
    // before the path is stored.
    txtFolder_->setText(QDir::toNativeSeparators(layout.saveFolder));
    const MultiChoiceScoring& rule = layout.multiChoiceScoring;
    switch (rule.kind) {
    case MultiChoiceScoring::Kind::FixedPartial:
        optMultiFixed_->setChecked(true);
        spnMultiPoints_->setValue(rule.partialPoints);
        break;
    case MultiChoiceScoring::Kind::PerLetter:
        optMultiPerLetter_->setChecked(true);
        break;
    case MultiChoiceScoring::Kind::AllOrNothing:
        optMultiAll_->setChecked(true);
        break;
    }
    // Needed because toggled is emitted on a change only. With the standard style, saving by name
    // off and the all-or-nothing rule, none of the three connected buttons changes from its
    // initial state, and the folder field would stay enabled.
    enableFields();
}

// Greyed fields are read too, so a user who picks the classic style keeps the page, school and
// notes entered for the standard one.
PaperLayout dlgPaperLayout::chosen() const {
    PaperLayout layout;
    layout.style = optStandard_->isChecked() ? PaperStyle::Standard : PaperStyle::Classic;
    layout.page = chosenIn<PageSize>(cboPage_);
    layout.seal = chosenIn<SealPages>(cboSeal_);
    layout.duplex = chosenIn<int>(cboSides_) == 1;
    layout.school = txtSchool_->text().trimmed();
    layout.term = txtTerm_->text().trimmed();
    layout.examMinutes = spnMinutes_->value();
    layout.notes = txtNotes_->toPlainText().trimmed();
    layout.head = chosenHeadParts();
    layout.saveByName = chkSaveByName_->isChecked();
    layout.saveFolder = QDir::fromNativeSeparators(txtFolder_->text().trimmed());
    // optMultiAll_ has no branch: the rule then stays as a new PaperLayout holds it, so this
    // relies on that default being AllOrNothing. PerLetter uses no fixed points and gets 0.
    if (optMultiFixed_->isChecked())
        layout.multiChoiceScoring = {MultiChoiceScoring::Kind::FixedPartial,
                                     spnMultiPoints_->value()};
    else if (optMultiPerLetter_->isChecked())
        layout.multiChoiceScoring = {MultiChoiceScoring::Kind::PerLetter, 0};
    return layout;
}

// The folder matters only while saving by name is on; otherwise a folder that has since gone does
// not keep the other settings from being saved. The tests go from empty to missing to not
// writable, so the user reads the most basic problem first.
QString dlgPaperLayout::folderProblem() const {
    if (!chkSaveByName_->isChecked())
        return {};
    const QString folder = txtFolder_->text().trimmed();
    if (folder.isEmpty())
        return QStringLiteral("按试卷名称保存需要一个文件夹，请用“选择…”选择保存试卷的文件夹。");
    const QFileInfo info(folder);
    if (!info.isDir())
        return QStringLiteral("文件夹 %1 不存在，请选择一个已有的文件夹。").arg(folder);
    if (!info.isWritable())
        return QStringLiteral("文件夹 %1 不能写入，请选择另一个文件夹。").arg(folder);
    return {};
}

// Both failures return before QDialog::accept, so the dialog stays open with everything the user
// entered. The folder is checked before writing, so a choice that cannot be kept never reaches the
// settings.
void dlgPaperLayout::accept() {
    const QString problem = folderProblem();
    if (!problem.isEmpty()) {
        ShowMsg(problem, MsgInformation);
        txtFolder_->setFocus();
        return;
    }
    if (const Status written = writePaperLayout(chosen()); !written) {
        showErrorBox(written.message());
        return;
    }
    QDialog::accept();
}

// Works out each state afresh from the buttons and ignores which signal called it, so it can be
// called at any time and in any order. The scoring group lies outside standardFields_ and stays
// usable with the classic style.
void dlgPaperLayout::enableFields() {
    standardFields_->setEnabled(optStandard_->isChecked());
    txtFolder_->setEnabled(chkSaveByName_->isChecked());
    cmdFolder_->setEnabled(chkSaveByName_->isChecked());
    spnMultiPoints_->setEnabled(optMultiFixed_->isChecked());
}

// Creates the widgets that showHeadParts and chosenHeadParts use, so it must run once, before
// either of them. The returned widget has no parent until the form takes it as a row.
QWidget* dlgPaperLayout::headParts() {
    chkSecretMark_ = named(new QCheckBox(QStringLiteral("绝密★启用前")), "chkSecretMark");
    chkCourse_ = named(new QCheckBox(QStringLiteral("标题写课程")), "chkCourse");
    chkMinutes_ = named(new QCheckBox(QStringLiteral("考试时间")), "chkMinutes");
    chkFullMarks_ = named(new QCheckBox(QStringLiteral("满分")), "chkFullMarks");
    chkScoreTable_ = named(new QCheckBox(QStringLiteral("得分栏")), "chkScoreTable");
    chkSectionScores_ = named(new QCheckBox(QStringLiteral("每大题得分栏")), "chkSectionScores");
    chkBarcode_ = named(new QCheckBox(QStringLiteral("条形码粘贴处")), "chkBarcode");
    cboExamForm_ = named(new QComboBox, "cboExamForm");
    // chosenHeadParts reads the item data, not the caption. The two differ in this entry, whose
    // caption only tells the user that no form is printed.
    cboExamForm_->addItem(QStringLiteral("不写考试形式"), QString());
    cboExamForm_->addItem(QStringLiteral("闭卷"), QStringLiteral("闭卷"));
    cboExamForm_->addItem(QStringLiteral("开卷"), QStringLiteral("开卷"));
    // 0 is shown as the word of its default.
    const auto number = [](const char* name, int most, const QString& none, const QString& suffix) {
        auto* box = named(new QSpinBox, name);
        box->setRange(0, most);
        // A spin box shows this text in place of number and suffix when it stands at its minimum,
        // here 0. spnAnswerLines_ thus reads "按分值" at 0 and "3 行" at 3.
        box->setSpecialValueText(none);
        box->setSuffix(suffix);
        return box;
    };
    spnCandidateDigits_ =
        number("spnCandidateDigits", 20, QStringLiteral("不要"), QStringLiteral(" 位"));
    spnBlankWidth_ =
        number("spnBlankWidth", 200, QStringLiteral("按答案长度"), QStringLiteral(" 毫米"));
    spnAnswerLines_ = number("spnAnswerLines", 40, QStringLiteral("按分值"), QStringLiteral(" 行"));
    spnAnswerHeight_ =
        number("spnAnswerHeight", 250, QStringLiteral("按行数"), QStringLiteral(" 毫米"));
    spnAnswerHeight_->setToolTip(QStringLiteral("设了高度时，每道简答、设计、计算题下留出这么高的"
                                                "答题空间，不再按行数"));
    txtSealFields_ = named(new QLineEdit, "txtSealFields");
    txtSealFields_->setToolTip(QStringLiteral("按顺序写出密封线内要填的栏目，用“、”分开，"
                                              "例如 学校、班级、姓名、学号"));
    auto* parts = new QWidget;
    auto* grid = new QGridLayout(parts);
    grid->setContentsMargins(0, 0, 0, 0);
    QWidget* const checks[] = {chkSecretMark_, chkCourse_,        chkMinutes_, chkFullMarks_,
                               chkScoreTable_, chkSectionScores_, chkBarcode_};
    int at = 0;
    for (QWidget* check : checks) {
        // Three to a row: boxes 0 to 2 fill row 0, 3 to 5 row 1, and box 6 stands alone in row 2.
        grid->addWidget(check, at / 3, at % 3);
        ++at;
    }
    const std::pair<QString, QWidget*> rows[] = {
        {QStringLiteral("考试形式："), cboExamForm_},
        {QStringLiteral("密封线栏目："), txtSealFields_},
        {QStringLiteral("考号方格："), spnCandidateDigits_},
        {QStringLiteral("填空横线宽："), spnBlankWidth_},
        {QStringLiteral("解答题答题行数："), spnAnswerLines_},
        {QStringLiteral("解答题答题高度："), spnAnswerHeight_}};
    // The first row below the check boxes, rounded up so that a partly filled row is not reused: 7
    // boxes give (7 + 2) / 3 = 3, and 6 would give 2.
    int row = (at + 2) / 3;
    for (const auto& [label, box] : rows) {
        grid->addWidget(new QLabel(label), row, 0);
        // The row advances only here, after the label has used it, so both stand side by side. The
        // field spans columns 1 and 2.
        grid->addWidget(box, row++, 1, 1, 2);
    }
    auto* hint = new QLabel(QStringLiteral("每份试卷生成时记下当时的试卷组成，打印时照它排。"));
    hint->setEnabled(false); // greyed: a hint, not a field
    hint->setWordWrap(true);
    // After the six rows `row` has gone from 3 to 9, so the hint lands below them, across all
    // three columns.
    grid->addWidget(hint, row, 0, 1, 3);
    return parts;
}

void dlgPaperLayout::showHeadParts(const PaperHeadParts& parts) {
    chkSecretMark_->setChecked(parts.secretMark);
    chkCourse_->setChecked(parts.course);
    chkMinutes_->setChecked(parts.minutes);
    chkFullMarks_->setChecked(parts.fullMarks);
    chkScoreTable_->setChecked(parts.scoreTable);
    chkSectionScores_->setChecked(parts.sectionScoreBoxes);
    chkBarcode_->setChecked(parts.barcode);
    // A stored form that is not in the list falls back to the first entry, and OK would then save
    // that one.
    cboExamForm_->setCurrentIndex(qMax(0, cboExamForm_->findData(parts.examForm)));
    spnCandidateDigits_->setValue(parts.candidateDigits);
    spnBlankWidth_->setValue(parts.blankMillimetres);
    spnAnswerLines_->setValue(parts.answerLines);
    spnAnswerHeight_->setValue(parts.answerMillimetres);
    txtSealFields_->setText(parts.sealFields);
}

// The typed seal fields are put behind "seal=" and read by PaperHeadParts::fromStored, so they go
// through the same parsing as a stored entry. Only sealFields is taken from that result; the other
// parts come from the widgets.
PaperHeadParts dlgPaperLayout::chosenHeadParts() const {
    PaperHeadParts parts;
    parts.secretMark = chkSecretMark_->isChecked();
    parts.course = chkCourse_->isChecked();
    parts.minutes = chkMinutes_->isChecked();
    parts.fullMarks = chkFullMarks_->isChecked();
    parts.scoreTable = chkScoreTable_->isChecked();
    parts.sectionScoreBoxes = chkSectionScores_->isChecked();
    parts.barcode = chkBarcode_->isChecked();
    parts.examForm = cboExamForm_->currentData().toString();
    parts.candidateDigits = spnCandidateDigits_->value();
    parts.blankMillimetres = spnBlankWidth_->value();
    parts.answerLines = spnAnswerLines_->value();
    parts.answerMillimetres = spnAnswerHeight_->value();
    // Emptied: the default fields.
    parts.sealFields =
        PaperHeadParts::fromStored(QStringLiteral("seal=") + txtSealFields_->text()).sealFields;
    return parts;
}

// Only fills the field, from which accept later checks and stores the folder. The chooser starts
// at the folder typed so far, or at the home folder when there is none.
void dlgPaperLayout::chooseSaveFolder() {
    const QString start = txtFolder_->text().trimmed();
    const QString folder = chooseFolder(this, QStringLiteral("选择保存试卷的文件夹"),
                                        start.isEmpty() ? QDir::homePath() : start);
    // An empty answer means that no folder was chosen, and the text already there is kept.
    if (!folder.isEmpty())
        txtFolder_->setText(QDir::toNativeSeparators(folder));
}

} // namespace juanzi
