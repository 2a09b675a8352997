#include "frmexam.h"

#include "compose/paperstore.h"
#include "compose/randompaper.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/controls/usrtext.h"
#include "ui_frmexam.h"

namespace juanzi {

namespace {

// The type rows, top to bottom: type, count box, score box.
struct TypeRow {
    QString type;
    UsrText* Ui_frmExam::*countBox;
    UsrText* Ui_frmExam::*scoreBox;
};
const TypeRow kRows[] = {
    {kChoice, &Ui_frmExam::UsrXZ, &Ui_frmExam::UsrXZValue},
    {kFillIn, &Ui_frmExam::UsrTK, &Ui_frmExam::UsrTKValue},
    {kDesign, &Ui_frmExam::UsrSJ, &Ui_frmExam::UsrSJValue},
    {kShortAnswer, &Ui_frmExam::UsrJD, &Ui_frmExam::UsrJDValue},
    {kCalculation, &Ui_frmExam::UsrJS, &Ui_frmExam::UsrJSValue},
};

} // namespace

frmExam::frmExam(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The required inputs are made in the order the required-input test visits them: the
    // name, the five counts, the five scores.
    Ui::frmExam ui;
    ui.setupUi(this);
    usrExamName = ui.usrExamName;
    for (const TypeRow& row : kRows) {
        countBoxes_[row.type] = ui.*row.countBox;
        scoreBoxes_[row.type] = ui.*row.scoreBox;
    }
    comSection = ui.comSection;
    setFixedSize(qMax(640, ui.Label1->sizeHint().width() + 24), 340);

    connect(ui.Command1, &QPushButton::clicked, this, &frmExam::generate);
    connect(ui.cmdDel, &QPushButton::clicked, this, &frmExam::deletePaper);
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
}

void frmExam::loadPaper(const QString& name) {
    const PaperSettings settings = readPaperSettings(CurrentDb(), name);
    for (const TypeRow& row : kRows) {
        countBoxes_[row.type]->setText(QString::number(settings.counts.value(row.type)));
        scoreBoxes_[row.type]->setText(settings.scores.value(row.type));
    }
    comSection->setEditText(settings.course);
    usrExamName->setText(name);
}

void frmExam::generate() {
    if (!canEditData()) {
        showNoRights();
        return;
    }
    if (!CheckRequiredFields(this))
        return;
    if (comSection->currentText().isEmpty()) {
        reportMissingInput(comSection);
        return;
    }
    RandomPaperRequest request{usrExamName->Text(), comSection->currentText(), {}};
    for (const TypeRow& row : kRows) {
        UsrText* count = countBoxes_[row.type];
        UsrText* score = scoreBoxes_[row.type];
        const QString refusal =
            readTypeQuota(row.type, count->Text(), score->Text(), &request.quotas[row.type]);
        if (!refusal.isEmpty()) {
            ShowMsg(refusal, MsgInformation);
            (parseQuotaNumber(count->Text()) ? score : count)->setFocus();
            return;
        }
    }

    setEnabled(false);
    const ComposeResult result = composeRandomPaper(CurrentDb(), request);
    setEnabled(true);
    switch (result.outcome) {
    case ComposeOutcome::Composed:
    case ComposeOutcome::ShortSupply:
        emit papersChanged();
        ShowMsg(result.message, MsgInformation);
        break;
    case ComposeOutcome::NameInUse:
    case ComposeOutcome::Invalid:
    case ComposeOutcome::NeedsSharing:
        ShowMsg(result.message, MsgInformation);
        break;
    case ComposeOutcome::Failed:
        showErrorBox(result.message);
        break;
    }
}

void frmExam::deletePaper() {
    if (!canEditData()) {
        showNoRights();
        return;
    }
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
