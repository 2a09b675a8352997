#include "frmhand.h"

#include "analysis/measured.h"
#include "compose/handpaper.h"
#include "compose/papercontent.h"
#include "compose/paperstore.h"
#include "compose/questionuse.h"
#include "compose/randompaper.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"
#include "report/paperlayout.h"
#include "ui_frmhand.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QSet>
#include <QSpinBox>
#include <array>

namespace juanzi {

namespace {

// The list item's key is "a" followed by the question's ID.
constexpr int kKeyRole = Qt::UserRole;

// Put before the text of a question the paper already holds.
QString heldMark() {
    return QStringLiteral("(已选)");
}

// Greys a question that other papers hold and says in its tooltip how many.
void markUse(QTreeWidgetItem* row, int papers) {
    if (papers == 0)
        return;
    row->setForeground(0, QColor(Qt::gray));
    row->setToolTip(0, QStringLiteral("已用于 %1 份试卷").arg(papers));
}

} // namespace

frmHand::frmHand(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    Ui::frmHand ui;
    ui.setupUi(this);
    Text1 = ui.Text1;
    comSection = ui.comSection;
    Combo2 = ui.Combo2;
    lvw = ui.lvw;
    // The type buttons' ids are their indexes; a button's caption is the type it lists.
    Opt = new QButtonGroup(this);
    const std::array<QRadioButton*, 7> options{ui.Opt_0, ui.Opt_1, ui.Opt_2, ui.Opt_3,
                                               ui.Opt_4, ui.Opt_5, ui.Opt_6};
    for (int i = 0; i < int(options.size()); ++i)
        Opt->addButton(options[i], i);
    for (QComboBox* box : {comSection, Combo2})
        box->setCompleter(nullptr); // the list follows exactly what is typed
    // Not made topmost like the other child windows, but opened over the main window.
    centreOnMainWindow(this);

    // Load: the course filter offers "全部" and every course; the difficulty "一般".
    comSection->addItem(allCoursesText());
    fillCourses();
    comSection->setCurrentIndex(0);
    Combo2->addItem(allCoursesText()); // every difficulty
    Combo2->addItems(difficulties());
    Combo2->setCurrentText(QStringLiteral("一般"));
    txtScore_ = ui.txtScore;
    txtScore_->setValue(kHandPickedScore);
    txtScore_->setToolTip(QStringLiteral("此后选入试卷的该题型试题每题的分值"));
    connect(txtScore_, &QSpinBox::valueChanged, this, [this](int score) {
        if (!shownType_.isEmpty())
            scores_[shownType_] = score;
    });

    Text1->installEventFilter(this);
    lvw->viewport()->installEventFilter(this);
    lvw->installEventFilter(this);
    connect(Opt, &QButtonGroup::idClicked, this, &frmHand::optClick);
    for (QComboBox* box : {comSection, Combo2}) {
        connect(box, &QComboBox::editTextChanged, this, &frmHand::refreshQuestionList);
        connect(box, &QComboBox::activated, this, &frmHand::refreshQuestionList);
    }
    connect(ui.Command1, &QPushButton::clicked, this, &frmHand::finish);
    connect(ui.cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui.Command2, &QPushButton::clicked, this, &frmHand::discardPaper);
}

void frmHand::fillCourses() {
    showingDbErrors([this] { FillCourseCombo(comSection); });
}

bool frmHand::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusOut && !closing_) {
        // Leaving the name box for another control of this window; switching to another
        // program or opening a menu does not count.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            acceptName();
    } else if ((watched == lvw->viewport() && event->type() == QEvent::MouseButtonRelease) ||
               (watched == lvw && event->type() == QEvent::KeyRelease)) {
        // A click in the list (or a selection made with the keyboard) marks it as chosen from.
        if (QAbstractButton* checked = Opt->checkedButton())
            ListType = checked->text();
    }
    return QWidget::eventFilter(watched, event);
}

void frmHand::acceptName() {
    showingDbErrors([this] {
        refusedName_.clear();
        if (!paperExists(CurrentDb(), Text1->text())) {
            Text1->setEnabled(false); // accepted: the rows under this name are ours
        } else {
            refusedName_ = Text1->text();
            ShowMsg(nameInUseText(), MsgInformation);
        }
    });
}

bool frmHand::nameAccepted() const {
    return !Text1->isEnabled();
}

void frmHand::optClick(int index) {
    if (Text1->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("试卷名称为空,请先输入试卷名称!"), MsgInformation);
        discardPaper();
        return;
    }
    if (!nameAccepted() && Text1->text() != refusedName_)
        acceptName(); // typed but not yet checked (a refusal just shown is not repeated)
    if (!nameAccepted()) {
        // The name was refused: no list, so nothing can be chosen for it.
        clearQuestionList();
        return;
    }
    if (lvw->topLevelItemCount() > 0)
        storeChosenQuestions(ListType);
    loadQuestionList(Opt->button(index)->text());
    ListType.clear();
}

void frmHand::clearQuestionList() {
    lvw->clear();
    ListType.clear();
    Opt->setExclusive(false);
    for (QAbstractButton* b : Opt->buttons())
        b->setChecked(false);
    Opt->setExclusive(true);
}

void frmHand::refreshQuestionList() {
    const int checked = Opt->checkedId();
    if (checked >= 0)
        optClick(checked);
}

void frmHand::loadQuestionList(const QString& type) {
    lvw->clear();
    shownType_ = type;
    txtScore_->setValue(scores_.value(type, kHandPickedScore));
    QVector<QuestionItem> items;
    QSet<qint64> held;
    QHash<qint64, int> usedElsewhere;
    QHash<qlonglong, Measured> measured;
    const bool loaded = showingDbErrors([&] {
        items =
            loadQuestionItems(CurrentDb(), type, comSection->currentText(), Combo2->currentText());
        held = paperQuestionIds(CurrentDb(), Text1->text(), type);
        usedElsewhere = papersUsingQuestions(CurrentDb(), type, Text1->text());
        measured = measuredOfType(CurrentDb(), type);
    });
    if (!loaded)
        return;
    QSet<qint64> keys;
    QList<QTreeWidgetItem*> rows;
    for (const QuestionItem& q : items) {
        if (keys.contains(q.id))
            continue;
        keys.insert(q.id);
        auto* row = new QTreeWidgetItem({held.contains(q.id) ? heldMark() + q.text : q.text});
        row->setData(0, kKeyRole, QStringLiteral("a%1").arg(q.id));
        markUse(row, usedElsewhere.value(q.id));
        // What exams measured of it, in its tooltip; 反向 asks for a review.
        if (const auto m = measured.constFind(q.id); m != measured.constEnd()) {
            const QString tip = row->toolTip(0);
            row->setToolTip(0,
                            (tip.isEmpty() ? tip : tip + QStringLiteral("；")) + measuredText(*m));
        }
        rows << row;
    }
    lvw->addTopLevelItems(rows);
}

void frmHand::storeChosenQuestions(const QString& type) {
    if (type.isEmpty())
        return;
    QVector<qint64> ids;
    for (int i = 0; i < lvw->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvw->topLevelItem(i);
        if (row->isSelected())
            ids << row->data(0, kKeyRole).toString().remove(QLatin1Char('a')).toLongLong();
    }
    if (ids.isEmpty())
        return;
    if (!rightsHeldNow(kEditorLevel))
        return;
    // A new paper scores its 多选题 as the 试卷版式 dialog last chose.
    if (const Status stored = storeHandPickedQuestions(
            CurrentDb(), Text1->text(), type, ids, readPaperLayout().multiChoiceScoring,
            readPaperLayout().head.stored(), scores_.value(type, kHandPickedScore));
        !stored)
        showErrorBox(stored.message());
}

void frmHand::discardPaper() {
    // Only a name this window accepted (locked) holds rows that are its own work.
    if (nameAccepted() && !Text1->text().trimmed().isEmpty()) {
        if (!rightsHeldNow(kEditorLevel))
            return;
        if (!showingDbErrors([this] { deletePaper(CurrentDb(), Text1->text()); }))
            return;
    }
    // The paper starts over: nothing on show belongs to it any more.
    Text1->setEnabled(true);
    Text1->setFocus();
    clearQuestionList();
}

void frmHand::finish() {
    const QString name = Text1->text();
    const bool accepted = nameAccepted() && !name.trimmed().isEmpty();
    close(); // stores what is chosen in the list on show
    if (!accepted)
        return;
    int count = 0;
    if (!showingDbErrors([&] { count = int(readPaperContent(CurrentDb(), name).rows.size()); }))
        return;
    ShowMsg(count > 0 ? QStringLiteral("成功生成试卷 %1(共 %2 题)").arg(name).arg(count)
                      : QStringLiteral("试卷 %1 中没有选入试题,没有生成试卷").arg(name),
            MsgInformation);
}

void frmHand::closeEvent(QCloseEvent* event) {
    closing_ = true;
    // Leaving the window leaves the list on show: its chosen items are stored.
    if (!Text1->text().isEmpty() && lvw->topLevelItemCount() > 0 && Opt->checkedId() >= 0)
        optClick(Opt->checkedId());
    emit papersChanged();
    QWidget::closeEvent(event);
}

} // namespace juanzi
