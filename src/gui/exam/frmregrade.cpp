/*
 * Changes the difficulty grade of questions by their measured P, with two limits and a least
 * number of students set by the user. Each change of a box runs preview(), which asks
 * regradeDifficulty what would change and lists it; apply() asks for confirmation, makes the same
 * call with its last argument false and previews again. Both read the limits through bands(), so
 * what is confirmed rests on the same three boxes as what is listed.
 */
#include "frmregrade.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/currentdb.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"

namespace juanzi {

namespace {

// The range is set before the value, so a value outside 0 to 1 would be clamped; two decimals are
// kept.
QDoubleSpinBox* shareBox(const QString& name, double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, 1);
    box->setDecimals(2);
    box->setSingleStep(0.05);
    box->setValue(value);
    return box;
}

// The table keeps its usual edit triggers; leaving out ItemIsEditable is what makes the cells
// read-only.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

frmRegrade::frmRegrade(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRegrade"));
    setWindowTitle(QStringLiteral("按实测难度调整难易度"));
    setAttribute(Qt::WA_DeleteOnClose);
    const DifficultyBands usual;
    dblEasy_ = shareBox(QStringLiteral("dblEasy"), usual.easy, this);
    dblHard_ = shareBox(QStringLiteral("dblHard"), usual.hard, this);
    spnMinStudents_ = new QSpinBox(this);
    spnMinStudents_->setObjectName(QStringLiteral("spnMinStudents"));
    spnMinStudents_->setRange(1, 1000000);
    spnMinStudents_->setValue(usual.minStudents);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("容易:实测难度 P 不低于"), dblEasy_);
    form->addRow(QStringLiteral("困难:实测难度 P 低于"), dblHard_);
    form->addRow(QStringLiteral("至少的考生人数"), spnMinStudents_);
    auto* note =
        new QLabel(QStringLiteral("介于两者之间的为一般;考生人数不足的试题不调整。"), this);

    lblSummary_ = new QLabel(this);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    lblSummary_->setWordWrap(true);
    grdChanges_ = new QTableWidget(0, 7, this);
    grdChanges_->setObjectName(QStringLiteral("grdChanges"));
    grdChanges_->setHorizontalHeaderLabels({QStringLiteral("题型"), QStringLiteral("ID"),
                                            QStringLiteral("题目"), QStringLiteral("人数"),
                                            QStringLiteral("实测难度"), QStringLiteral("原难易度"),
                                            QStringLiteral("新难易度")});
    grdChanges_->verticalHeader()->hide();
    grdChanges_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdChanges_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    auto* buttons = new QDialogButtonBox(this);
    // The accept role places the button; the box's accepted signal is not connected, so the dialog
    // stays open after applying.
    cmdApply_ = buttons->addButton(QStringLiteral("应用(&A)"), QDialogButtonBox::AcceptRole);
    cmdApply_->setObjectName(QStringLiteral("cmdApply"));
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("cmdClose"));
    markForLevel({cmdApply_}, kEditorLevel);
    connect(cmdApply_, &QPushButton::clicked, this, &frmRegrade::apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(lblSummary_);
    layout->addWidget(grdChanges_, 1);
    layout->addWidget(buttons);
    resize(760, 520);

    // Connected once the starting values are set, so building the dialog runs one preview and not
    // one for each box.
    for (QDoubleSpinBox* box : {dblEasy_, dblHard_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &frmRegrade::preview);
    connect(spnMinStudents_, &QSpinBox::valueChanged, this, &frmRegrade::preview);
    preview();
}

DifficultyBands frmRegrade::bands() const {
    return {dblEasy_->value(), dblHard_->value(), spnMinStudents_->value()};
}

void frmRegrade::preview() {
    // Emptied and disabled first, so that after a failure no old rows stand beside the message and
    // nothing can be applied.
    grdChanges_->setRowCount(0);
    cmdApply_->setEnabled(false);
    const Result<Regrade> would = regradeDifficulty(CurrentDb(), bands(), true);
    if (!would) {
        lblSummary_->setText(would.message());
        return;
    }
    const QVector<RegradeChange>& changes = would->changes;
    grdChanges_->setRowCount(int(changes.size()));
    for (int row = 0; row < changes.size(); ++row) {
        const RegradeChange& c = changes[row];
        // In the order of the header labels. simplified() takes line breaks out of the question,
        // so it stays one line; P is rounded to three decimals, so 0.6996 reads 0.700.
        const QString texts[] = {c.type,
                                 QString::number(c.id),
                                 c.question.simplified(),
                                 QString::number(c.students),
                                 QString::number(c.p, 'f', 3),
                                 c.from,
                                 c.to};
        for (int column = 0; column < 7; ++column)
            grdChanges_->setItem(row, column, cell(texts[column]));
    }
    lblSummary_->setText(
        QStringLiteral("有实测难度(至少 %1 名考生)的试题 %2 道,其中 %3 道的难易度将改变:")
            .arg(spnMinStudents_->value())
            .arg(would->measured)
            .arg(would->changed));
    cmdApply_->setEnabled(would->changed > 0);
}

void frmRegrade::apply() {
    if (!rightsHeldNow(kEditorLevel))
        return;
    // Taken before the question, so the call below uses the limits in force when the user was
    // asked.
    const DifficultyBands chosen = bands();
    if (ShowMsg(QStringLiteral("按所列调整 %1 道试题的难易度?").arg(grdChanges_->rowCount()),
                MsgYesNoAsk | MsgDefaultSecond) != AnswerYes)
        return;
    // A new computation: if the bank changed since the preview, its count can differ from the
    // number asked about, so the closing message takes its own.
    const Result<Regrade> done = regradeDifficulty(CurrentDb(), chosen, false);
    if (!done) {
        showErrorBox(done.message());
        return;
    }
    ShowMsg(QStringLiteral("已调整 %1 道试题的难易度。").arg(done->changed), MsgInformation);
    // Lists what the same limits would still change, which also sets the button again.
    preview();
}

} // namespace juanzi
