#include "frmexam.h"

#include "analysis/measured.h"
#include "compose/paperstore.h"
#include "compose/randompaper.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"
#include "gui/compose/planpanel.h"
#include "gui/compose/supplymark.h"
#include "gui/controls/usrtext.h"
#include "report/paperlayout.h"
#include "ui_frmexam.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace juanzi {

namespace {

// The type rows, top to bottom: type, count box, score box.
struct TypeRow {
    QString type;
    // Pointers to members of the generated form class, so that one table describes the boxes
    // before a form exists; the constructor applies them to its own Ui object.
    UsrText* Ui_frmExam::*countBox;
    UsrText* Ui_frmExam::*scoreBox;
};
const TypeRow kRows[] = {
    {kChoice, &Ui_frmExam::UsrXZ, &Ui_frmExam::UsrXZValue},
    {kFillIn, &Ui_frmExam::UsrTK, &Ui_frmExam::UsrTKValue},
    {kDesign, &Ui_frmExam::UsrSJ, &Ui_frmExam::UsrSJValue},
    {kShortAnswer, &Ui_frmExam::UsrJD, &Ui_frmExam::UsrJDValue},
    {kCalculation, &Ui_frmExam::UsrJS, &Ui_frmExam::UsrJSValue},
    // The types beyond the first five follow them, so that those keep their places.
    {kMultiChoice, &Ui_frmExam::UsrMultiChoice, &Ui_frmExam::UsrMultiChoiceValue},
    {kTrueFalse, &Ui_frmExam::UsrTrueFalse, &Ui_frmExam::UsrTrueFalseValue},
};
constexpr int kCourseRow = 8;
constexpr int kFreeColumn = 4;
constexpr int kBaseHeight = 340;
constexpr int kSupplyDelayMs = 300;
constexpr int kSmallScreenHeight = 768 - 40 - 30; // a task bar and the window's title bar
constexpr int kFrameAllowance = 30;               // the title bar

QVector<PaperChoice> paperChoices(const clsCurrentDb& db) {
    QVector<PaperChoice> choices;
    for (const PaperSummary& paper : listPapers(db))
        if (!paper.name.isEmpty())
            choices << PaperChoice{paper.name, paper.createdAt};
    return choices;
}

// The refusal of an empty input that must be filled, naming it; the focus goes there.
void refuseEmpty(QWidget* box, const QString& name) {
    ShowMsg(QStringLiteral("必填项,不允许为空!\n请填写“%1”。").arg(name), MsgInformation);
    box->setFocus(Qt::OtherFocusReason);
}

// A count left empty asks for none of the type; the score of a type asked for none may be
// left empty too.
QString countOrZero(const QString& text) {
    return text.isEmpty() ? QStringLiteral("0") : text;
}

Result<ComposedPapers> composingDisabled(QWidget* window,
                                         const std::function<Result<ComposedPapers>()>& compose) {
    window->setEnabled(false);
    Result<ComposedPapers> result = compose();
    window->setEnabled(true);
    return result;
}

// The expected mean of each paper written whose questions any exam measured, one line each.
QString expectedMeansOf(const QStringList& papers) {
    QString text;
    try {
        for (const QString& paper : papers) {
            const ExpectedMean e = expectedMean(CurrentDb(), paper);
            if (e.measured > 0)
                text += QStringLiteral("\n%1 预计平均分 %2(%3 题按实测难度,其余按难易度估计)")
                            .arg(paper)
                            .arg(e.mean, 0, 'f', 1)
                            .arg(e.measured);
        }
    } catch (const DbError&) {
        // The paper is written; the estimate is only a help.
    }
    return text;
}

} // namespace

frmExam::frmExam(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The required inputs are made in the order the required-input test visits them: the
    // name, the counts, the scores.
    Ui::frmExam ui;
    ui.setupUi(this);
    usrExamName = ui.usrExamName;
    QStringList types;
    for (const TypeRow& row : kRows) {
        types << row.type;
        countBoxes_[row.type] = ui.*row.countBox;
        scoreBoxes_[row.type] = ui.*row.scoreBox;
        QLabel* supply = newSupplyLabel(QStringLiteral("lblSupply_%1").arg(types.size() - 1), this);
        ui.grid->addWidget(supply, types.size(), kFreeColumn);
        supplyLabels_[row.type] = supply;
        // Only the name and the course must be filled; generate() tests the scores needed.
        for (UsrText* box : {countBoxes_[row.type], scoreBoxes_[row.type]})
            box->setProperty("Tag", QString());
        connect(countBoxes_[row.type], &UsrText::textChanged, this, &frmExam::showChecks);
        connect(scoreBoxes_[row.type], &UsrText::textChanged, this, &frmExam::showChecks);
    }
    comSection = ui.comSection;
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lblTotal"));
    ui.grid->addWidget(total_, kCourseRow, kFreeColumn);
    // Optional: the paper is drawn so that its expected mean comes nearest this one. Like the
    // plan, it is reached by mouse or Alt+M, so Tab goes round the window's controls as before.
    auto* targetLabel = new QLabel(QStringLiteral("目标平均分(&M)"), this);
    targetLabel->setObjectName(QStringLiteral("lblTargetMean"));
    targetMean_ = new QLineEdit(this);
    targetMean_->setObjectName(QStringLiteral("txtTargetMean"));
    targetMean_->setPlaceholderText(QStringLiteral("不设"));
    targetMean_->setToolTip(
        QStringLiteral("按试题的实测难度(未测的按难易度)抽题,使试卷的预计平均分接近此值;"
                       "留空则不设"));
    targetLabel->setBuddy(targetMean_);
    ui.grid->addWidget(targetLabel, kCourseRow + 1, 0);
    ui.grid->addWidget(targetMean_, kCourseRow + 1, 1, 1, 3);
    targetMean_->setFocusPolicy(Qt::ClickFocus);

    // The plan comes after the window's own controls, on screen and in the Tab order.
    // Unticked, its check box is reached by mouse or Alt+P only, so Tab goes round the
    // window's own controls as before.
    planOn_ = new QCheckBox(QStringLiteral("使用组卷方案(&P)"), this);
    planOn_->setObjectName(QStringLiteral("chkPlan"));
    plan_ = new QFrame(this); // the check box above names it
    plan_->setObjectName(QStringLiteral("fraPlan"));
    plan_->setFrameShape(QFrame::StyledPanel);
    // The plan scrolls when the window would not fit the screen's height.
    auto* scroll = new QScrollArea(plan_);
    scroll->setObjectName(QStringLiteral("scrPlan"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    panel_ = new PlanPanel(types, scroll);
    scroll->setWidget(panel_);
    scroll->setMinimumWidth(panel_->sizeHint().width() +
                            scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto* planLayout = new QVBoxLayout(plan_);
    planLayout->setContentsMargins(2, 2, 2, 2);
    planLayout->addWidget(scroll);
    ui.layout->addWidget(planOn_);
    ui.layout->addWidget(plan_);
    baseWidth_ = qMax(640, ui.Label1->sizeHint().width() + 24);
    setPlanShown(false);

    supplyTimer_ = new QTimer(this);
    supplyTimer_->setObjectName(QStringLiteral("supplyTimer"));
    supplyTimer_->setSingleShot(true);
    supplyTimer_->setInterval(kSupplyDelayMs);
    connect(supplyTimer_, &QTimer::timeout, this, &frmExam::refreshSupply);
    const auto askSoon = [this] { supplyTimer_->start(); };
    connect(comSection, &QComboBox::editTextChanged, this, askSoon);
    connect(panel_, &PlanPanel::exclusionChanged, this, askSoon);
    connect(panel_, &PlanPanel::edited, this, &frmExam::showChecks);
    connect(planOn_, &QCheckBox::toggled, this, [this, askSoon](bool on) {
        setPlanShown(on);
        if (on)
            showingDbErrors([this] { panel_->setPapers(paperChoices(CurrentDb())); });
        askSoon();
    });

    connect(ui.Command1, &QPushButton::clicked, this, &frmExam::generate);
    connect(ui.cmdDel, &QPushButton::clicked, this, &frmExam::deletePaper);
    markForLevel({ui.Command1, ui.cmdDel}, kEditorLevel);
    connect(ui.Command3, &QPushButton::clicked, this, &QWidget::close);

    // Load: set-up, then a fresh course list (every course once, text empty), then the
    // paper the main window asked for, if any.
    showingDbErrors([this] {
        InitChildForm(this);
        comSection->clear();
        comSection->setEditText(QString());
        FillCourseCombo(comSection);
        comSection->setCurrentIndex(-1);
        comSection->setEditText(QString());
        if (!SelectedPaperName.isEmpty())
            loadPaper(SelectedPaperName);
    });
    showChecks();
}

// Folded, the window keeps its own controls' height above the plan's check box; open, it
// takes the height its controls need.
void frmExam::setPlanShown(bool shown) {
    plan_->setVisible(shown);
    planOn_->setFocusPolicy(shown ? Qt::StrongFocus : Qt::ClickFocus);
    // Open, it is never taller than a 1366×768 screen leaves under its task bar, nor than
    // the screen it is on; the plan scrolls inside.
    int tallest = kSmallScreenHeight;
    if (const QScreen* on = screen())
        tallest = std::min(tallest, on->availableGeometry().height() - kFrameAllowance);
    const int height = shown
                           ? std::min(layout()->sizeHint().height(), tallest)
                           : qMax(kBaseHeight + layout()->spacing() + planOn_->sizeHint().height(),
                                  layout()->sizeHint().height());
    setFixedSize(qMax(baseWidth_, layout()->minimumSize().width()), height);
}

void frmExam::loadPaper(const QString& name) {
    // Read before any box is set, so a failing read leaves the inputs as they were.
    const PaperSettings settings = readPaperSettings(CurrentDb(), name);
    for (const TypeRow& row : kRows) {
        countBoxes_[row.type]->setText(QString::number(settings.counts.value(row.type)));
        scoreBoxes_[row.type]->setText(settings.scores.value(row.type));
    }
    comSection->setEditText(settings.course);
    usrExamName->setText(name);
}

void frmExam::refreshSupply() {
    // A direct call also cancels the pending query, which would only repeat this one.
    supplyTimer_->stop();
    const QString course = comSection->currentText();
    const bool planned = planOn_->isChecked();
    // Stays unknown, not zero, when no course is entered.
    supply_.reset();
    QStringList points;
    if (!course.isEmpty()) {
        const auto failure = dbFailureOf([&] {
            supply_ = availableSupply(CurrentDb(), course,
                                      planned ? panel_->exclusion() : ReuseExclusion{});
            if (planned)
                points = knowledgePointsOfCourse(CurrentDb(), course);
        });
        if (failure) {
            // The supply may have been stored before the knowledge point query failed, so it is
            // dropped again.
            supply_.reset();
            // Shown once, not again at each later change while the bank keeps failing.
            if (!supplyErrorShown_)
                showErrorBox(*failure);
        }
        // A query that succeeds clears this, so that a later failure is shown again.
        supplyErrorShown_ = failure.has_value();
    }
    panel_->setKnowledgePoints(points);
    showChecks();
}

void frmExam::showChecks() {
    qint64 total = 0;
    for (const TypeRow& row : kRows) {
        const int count = typedCount(countBoxes_[row.type]->Text());
        // Widened before multiplying, so the product is not limited to int. Ten questions at 3
        // marks and five at 8 add up to 30 + 40 = 70.
        total += qint64(count) * typedCount(scoreBoxes_[row.type]->Text());
        std::optional<int> available;
        if (supply_)
            available = supply_->ofType(row.type);
        showSupply(supplyLabels_[row.type], available, count);
    }
    panel_->showSupply(supply_);

    QString text = QStringLiteral("总分：%1").arg(total);
    if (planOn_->isChecked()) {
        if (panel_->versions() > 1)
            text += QStringLiteral("(每份)");
        const std::optional<int> fullMarks = panel_->fullMarks();
        // Typed quotas worth 90 against full marks of 100 add "与满分 100 不符"; without full marks
        // nothing is compared.
        if (fullMarks && *fullMarks != total)
            text += QStringLiteral("  与满分 %1 不符").arg(*fullMarks);
    }
    total_->setText(text);
}

void frmExam::generate() {
    if (!rightsHeldNow(kEditorLevel))
        return;
    if (usrExamName->Text().isEmpty()) {
        refuseEmpty(usrExamName, QStringLiteral("试卷名称"));
        return;
    }
    for (const TypeRow& row : kRows) {
        const std::optional<int> count =
            parseQuotaNumber(countOrZero(countBoxes_[row.type]->Text()));
        if (count.value_or(0) > 0 && scoreBoxes_[row.type]->Text().isEmpty()) {
            refuseEmpty(scoreBoxes_[row.type], row.type + QStringLiteral("分值"));
            return;
        }
    }
    if (comSection->currentText().isEmpty()) {
        refuseEmpty(comSection, QStringLiteral("课程选择"));
        return;
    }
    RandomPaperRequest request{usrExamName->Text(), comSection->currentText(), {}};
    if (!readQuotas(&request))
        return;
    if (!readTargetMean())
        return;
    if (planOn_->isChecked()) {
        generatePlanned(request);
        return;
    }
    BlueprintRequest plain = planOf(request);
    plain.createdBy = CurrentUserName;
    plain.multiChoiceScoring = readPaperLayout().multiChoiceScoring;
    plain.headParts = readPaperLayout().head.stored();
    if (!aimAtTargetMean(&plain))
        return;
    showOutcome(
        composingDisabled(this, [&] { return composeBlueprintPapers(CurrentDb(), plain); }));
}

// Reads the target mean: empty is none; refused, with the focus there, unless a number ≥ 0.
bool frmExam::readTargetMean() {
    target_.reset();
    const QString text = targetMean_->text().trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const double mean = text.toDouble(&ok);
    if (!ok || mean < 0) {
        ShowMsg(QStringLiteral("目标平均分“%1”无效:请写一个不小于 0 的数,例如 75;不设请留空。")
                    .arg(text),
                MsgInformation);
        targetMean_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    target_ = mean;
    return true;
}

// With a target mean, composition weighs the questions by their measured (else stated)
// difficulty; false after a database error was shown.
bool frmExam::aimAtTargetMean(BlueprintRequest* request) {
    if (!target_)
        return true;
    request->targetMean = target_;
    return showingDbErrors([&] { request->expectedShare = measuredShares(CurrentDb()); });
}

// Reads every type's count and score; on a refusal shows it, focuses the box and returns
// false.
bool frmExam::readQuotas(RandomPaperRequest* request) {
    for (const TypeRow& row : kRows) {
        UsrText* count = countBoxes_[row.type];
        UsrText* score = scoreBoxes_[row.type];
        const QString countText = countOrZero(count->Text());
        const QString scoreText =
            parseQuotaNumber(countText) == 0 ? countOrZero(score->Text()) : score->Text();
        const auto quota = readTypeQuota(row.type, countText, scoreText);
        if (!quota) {
            ShowMsg(quota.message(), MsgInformation);
            (parseQuotaNumber(countText) ? score : count)->setFocus();
            return false;
        }
        request->quotas[row.type] = *quota;
    }
    return true;
}

void frmExam::generatePlanned(const RandomPaperRequest& quotas) {
    BlueprintRequest request = planOf(quotas);
    QWidget* focus = nullptr;
    const QString refusal = panel_->readInto(&request, &focus);
    if (!refusal.isEmpty()) {
        ShowMsg(refusal, MsgInformation);
        focus->setFocus();
        return;
    }
    request.createdBy = CurrentUserName;
    request.multiChoiceScoring = readPaperLayout().multiChoiceScoring;
    request.headParts = readPaperLayout().head.stored();
    if (!aimAtTargetMean(&request))
        return;

    const auto compose = [&] { return composeBlueprintPapers(CurrentDb(), request); };
    Result<ComposedPapers> result = composingDisabled(this, compose);
    if (!result && result.failure().is(ComposeRefusal::NeedsSharing)) {
        if (ShowMsg(result.message(), MsgYesNoAsk | MsgDefaultSecond) != AnswerYes)
            return;
        request.allowShared = true;
        result = composingDisabled(this, compose);
    }
    showOutcome(result);
    if (result) {
        // The new papers may be excluded from the next one, and a day rule now leaves out
        // their questions.
        showingDbErrors([this] { panel_->setPapers(paperChoices(CurrentDb())); });
        supplyTimer_->start();
    }
}

void frmExam::showOutcome(const Result<ComposedPapers>& result) {
    if (result) { // the message names every paper written
        emit papersChanged();
        ShowMsg(result->message + expectedMeansOf(result->papers), MsgInformation);
        return;
    }
    const Failure& failure = result.failure();
    if (failure.is(ComposeRefusal::ShortSupply))
        emit papersChanged();
    if (failure.hasReason<ComposeRefusal>()) // a refusal, not an error
        ShowMsg(failure.message, MsgInformation);
    else
        showErrorBox(failure.message);
}

void frmExam::deletePaper() {
    if (!rightsHeldNow(kEditorLevel))
        return;
    const QString name = usrExamName->Text();
    if (ShowMsg(QStringLiteral("您确认要删除试卷 ") + name + QStringLiteral("对应的全部信息?"),
                MsgYesNoAsk | MsgDefaultSecond) != AnswerYes)
        return;
    if (!showingDbErrors([&] { juanzi::deletePaper(CurrentDb(), name); }))
        return;
    emit papersChanged();
    close();
}

} // namespace juanzi
