#include "frmexam.h"

#include "compose/randompaper.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/controls/usrtext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace juanzi {

namespace {

// The type rows, top to bottom: type, count label, count box, score box.
struct TypeRow {
    QString type;
    const char* label;
    const char* countBox;
    const char* scoreBox;
};
const TypeRow kRows[] = {
    {kChoice, "选择题题数", "UsrXZ", "UsrXZValue"},
    {kFillIn, "填空题题数", "UsrTK", "UsrTKValue"},
    {kDesign, "设计题题数", "UsrSJ", "UsrSJValue"},
    {kShortAnswer, "简答题题数", "UsrJD", "UsrJDValue"},
    {kCalculation, "计算题题数", "UsrJS", "UsrJSValue"},
};

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

UsrText* requiredBox(QWidget* parent, const QString& name, bool digitsOnly) {
    auto* box = new UsrText(parent);
    box->setObjectName(name);
    box->setIsNumber(digitsOnly);
    box->setText(QString());
    SetTag(box, QStringLiteral("1"));
    return box;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

frmExam::frmExam(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmExam"));
    setWindowTitle(QStringLiteral("试卷设定"));
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 =
        label(this, QStringLiteral("Label1"),
              QStringLiteral(
                  "  该系统试卷题库里,随机生成对应题号的数据,您只只需要在卷子名称设定卷子名称.\n"
                  "分别设置,判断,填空,设计,解答,计算 "
                  "题对应的数据,点击生成数据,系统会自动生成试卷表,在菜单-试卷-"
                  "生成试卷里会生成对应的试卷文档,当然随机生成,课程和难度也时随机的 "));
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("试卷名称"));
    // Created in the order the required-input test visits them: the name, the five counts,
    // the five scores.
    usrExamName = requiredBox(this, QStringLiteral("usrExamName"), false);
    for (const TypeRow& row : kRows)
        countBoxes_[row.type] = requiredBox(this, QString::fromLatin1(row.countBox), true);
    for (const TypeRow& row : kRows)
        scoreBoxes_[row.type] = requiredBox(this, QString::fromLatin1(row.scoreBox), true);
    Label9 = label(this, QStringLiteral("Label9"), QStringLiteral("课程选择"));
    comSection = new QComboBox(this);
    comSection->setObjectName(QStringLiteral("comSection"));
    comSection->setEditable(true);
    comSection->setInsertPolicy(QComboBox::NoInsert);
    SetTag(comSection, QStringLiteral("1"));
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("生成数据"));
    cmdDel = button(this, QStringLiteral("cmdDel"), QStringLiteral("删除数据"));
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("关闭"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(usrExamName, 0, 1, 1, 3);
    int line = 1;
    for (int i = 0; i < int(std::size(kRows)); ++i, ++line) {
        const TypeRow& row = kRows[i];
        grid->addWidget(
            label(this, QStringLiteral("Label%1").arg(3 + i), QString::fromUtf8(row.label)), line,
            0);
        grid->addWidget(countBoxes_[row.type], line, 1);
        grid->addWidget(label(this, QStringLiteral("Label8_%1").arg(i), QStringLiteral("分值:")),
                        line, 2);
        grid->addWidget(scoreBoxes_[row.type], line, 3);
    }
    grid->addWidget(Label9, line, 0);
    grid->addWidget(comSection, line, 1, 1, 3);
    for (UsrText* box : countBoxes_.values() + scoreBoxes_.values())
        box->setFixedWidth(160);
    grid->setColumnStretch(4, 1); // the boxes keep their width; the room goes right
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Command1, cmdDel, Command3})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(qMax(640, Label1->sizeHint().width() + 24), 340);

    connect(Command1, &QPushButton::clicked, this, &frmExam::generate);
    connect(cmdDel, &QPushButton::clicked, this, &frmExam::deletePaper);
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);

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
    const PaperSettings settings = ReadPaperSettings(CurrentDb(), name);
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
        ReportMissingInput(comSection);
        return;
    }
    RandomPaperRequest request{usrExamName->Text(), comSection->currentText(), {}};
    for (const TypeRow& row : kRows) {
        UsrText* count = countBoxes_[row.type];
        UsrText* score = scoreBoxes_[row.type];
        const QString refusal =
            ReadTypeQuota(row.type, count->Text(), score->Text(), &request.quotas[row.type]);
        if (!refusal.isEmpty()) {
            ShowMsg(refusal, MsgInformation);
            (ParseQuotaNumber(count->Text()) ? score : count)->setFocus();
            return;
        }
    }

    setEnabled(false);
    const ComposeResult result = ComposeRandomPaper(CurrentDb(), request);
    setEnabled(true);
    switch (result.outcome) {
    case ComposeOutcome::Composed:
    case ComposeOutcome::ShortSupply:
        emit papersChanged();
        ShowMsg(result.message, MsgInformation);
        break;
    case ComposeOutcome::NameInUse:
    case ComposeOutcome::Invalid:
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
                MsgYesNoAsk) != AnswerYes)
        return;
    if (!showingDbErrors([&] { DeletePaper(CurrentDb(), name); }))
        return;
    emit papersChanged();
    close();
}

} // namespace juanzi
