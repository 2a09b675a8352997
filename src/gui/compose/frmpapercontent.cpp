/*
 * Shows one paper's questions in a grid and carries out edits to the selected one, keeping in
 * content_ the copy of the paper the grid was filled from. A button handler wraps a store function
 * in a Change and passes it to applyChange, which hands it content_ and the current row, reports a
 * refusal or an error, and otherwise emits papersChanged and calls reload. reload reads the paper
 * afresh, replaces content_, refills the grid and restores a selection, which in turn sets the
 * buttons. Grid row r stands for content_.rows[r], so the two must change together.
 */
#include "frmpapercontent.h"

#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace juanzi {

namespace {

// The order must match the header labels in the constructor and the list of cells in fillGrid,
// since both are assigned to columns by position. ColumnCount stays last so that it equals the
// number of columns, here 6.
enum Column { ColNumber, ColType, ColText, ColCourse, ColDifficulty, ColScore, ColumnCount };

// A long question shown on one line; the whole text is its tooltip.
constexpr int kShownLength = 120;

// The pair \r\n is replaced before a lone \n, so it becomes one space and leaves no \r behind. The
// cut comes afterwards: 130 characters give the first 120 and an ellipsis, while exactly 120 are
// left whole.
QString oneLine(const QString& text) {
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), ' ');
    return line.size() > kShownLength ? line.left(kShownLength) + QStringLiteral("…") : line;
}

QPushButton* addButton(QWidget* parent, QBoxLayout* layout, const char* name,
                       const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

} // namespace

frmPaperContent::frmPaperContent(const QString& paperName, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmPaperContent"));
    setWindowTitle(QStringLiteral("试卷内容"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Set before the first reload, which takes the name of the paper to read from here.
    content_.name = paperName;

    lblSummary_ = new QLabel(this);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    lblSummary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSummary_->setWordWrap(true); // a long paper name does not widen the window

    GD_ = new QTableWidget(0, ColumnCount, this);
    GD_->setObjectName(QStringLiteral("GD"));
    GD_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("题型"),
                                    QStringLiteral("题目"), QStringLiteral("课程"),
                                    QStringLiteral("难易度"), QStringLiteral("分数")});
    GD_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GD_->setSelectionBehavior(QAbstractItemView::SelectRows);
    GD_->setSelectionMode(QAbstractItemView::SingleSelection);
    GD_->setWordWrap(false);
    GD_->verticalHeader()->hide();
    GD_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    QHeaderView* header = GD_->horizontalHeader();
    // Sets the rule for the whole header; the next line then exempts the question text, which
    // takes the remaining width. In the other order this call would undo the stretch.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColText, QHeaderView::Stretch);

    auto* buttons = new QVBoxLayout;
    cmdRemove_ = addButton(this, buttons, "cmdRemove", QStringLiteral("删除该题"));
    cmdReplace_ = addButton(this, buttons, "cmdReplace", QStringLiteral("换一题"));
    cmdUp_ = addButton(this, buttons, "cmdUp", QStringLiteral("上移"));
    cmdDown_ = addButton(this, buttons, "cmdDown", QStringLiteral("下移"));
    buttons->addSpacing(12);
    txtScore_ = new QSpinBox(this);
    txtScore_->setObjectName(QStringLiteral("txtScore"));
    txtScore_->setRange(1, kInt16Max);
    txtScore_->setSuffix(QStringLiteral(" 分"));
    buttons->addWidget(txtScore_);
    cmdScore_ = addButton(this, buttons, "cmdScore", QStringLiteral("修改分数"));
    buttons->addStretch();
    QPushButton* cmdClose = addButton(this, buttons, "cmdClose", QStringLiteral("关闭"));
    markForLevel({cmdRemove_, cmdReplace_, cmdUp_, cmdDown_, cmdScore_}, kEditorLevel);

    auto* body = new QHBoxLayout;
    body->addWidget(GD_, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary_);
    layout->addLayout(body);

    setMinimumSize(640, 360);
    resize(860, 480);

    connect(GD_, &QTableWidget::itemSelectionChanged, this, &frmPaperContent::currentRowChanged);
    connect(cmdRemove_, &QPushButton::clicked, this, &frmPaperContent::removeQuestion);
    connect(cmdReplace_, &QPushButton::clicked, this, &frmPaperContent::replaceQuestion);
    connect(cmdUp_, &QPushButton::clicked, this, [this] { moveQuestion(-1); });
    connect(cmdDown_, &QPushButton::clicked, this, [this] { moveQuestion(1); });
    connect(cmdScore_, &QPushButton::clicked, this, &frmPaperContent::changeScore);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    InitChildForm(this);
    reload(0);
}

void frmPaperContent::reload(int row) {
    // Reading into a local first means that a failed read leaves content_ and the grid as they
    // were, still matching each other.
    PaperContent read;
    if (!showingDbErrors([&] { read = readPaperContent(CurrentDb(), content_.name); }))
        return;
    // Replaced before the grid is touched, because refilling can fire the selection signal, whose
    // handler looks rows up in content_.
    content_ = read;
    fillGrid();
    if (content_.rows.isEmpty()) {
        ShowMsg(QStringLiteral("试卷\"%1\"中已没有题目,它已不在试卷列表中。").arg(content_.name),
                MsgInformation);
        // Closing waits for the event loop, because reload may be running inside the constructor
        // or applyChange and the window deletes itself on close.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // After the last of 5 questions is removed, row 4 is asked for but the list now ends at 3, so
    // 3 is selected.
    GD_->selectRow(qBound(0, row, int(content_.rows.size()) - 1));
    // Called directly as well, so that the buttons and the score match the new content even when
    // the selection signal does not fire.
    currentRowChanged();
}

void frmPaperContent::fillGrid() {
    GD_->clearContents();
    GD_->setRowCount(int(content_.rows.size()));
    for (int r = 0; r < content_.rows.size(); ++r) {
        const PaperContentRow& row = content_.rows.at(r);
        const QStringList cells{QString::number(r + 1), row.type,
                                oneLine(row.text),      row.course,
                                row.difficulty,         row.score.toString()};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // A row whose question no longer exists is greyed but kept, so that numbering and row
            // indexes still agree with content_.
            if (!row.questionExists)
                item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            GD_->setItem(r, c, item);
        }
        GD_->item(r, ColText)->setToolTip(row.text);
    }
    lblSummary_->setText(QStringLiteral("试卷:%1    共 %2 题,总分 %3 分")
                             .arg(content_.name)
                             .arg(content_.rows.size())
                             .arg(content_.totalScore()));
}

// Without a selection currentRow is -1 and the editing controls are disabled. The upper bound
// matters while the grid still has more rows than a freshly read content_.
void frmPaperContent::currentRowChanged() {
    const int row = GD_->currentRow();
    const bool chosen = row >= 0 && row < content_.rows.size();
    for (QWidget* w : {static_cast<QWidget*>(cmdRemove_), static_cast<QWidget*>(cmdReplace_),
                       static_cast<QWidget*>(txtScore_), static_cast<QWidget*>(cmdScore_)})
        w->setEnabled(chosen);
    cmdUp_->setEnabled(chosen && canMove(row, -1));
    cmdDown_->setEnabled(chosen && canMove(row, 1));
    if (chosen)
        txtScore_->setValue(content_.rows.at(row).score.toInt());
}

// `row` must be valid, as only the neighbour is range-checked. With types X, X, Y, row 1 can go up
// but not down.
bool frmPaperContent::canMove(int row, int step) const {
    const int other = row + step;
    return other >= 0 && other < content_.rows.size() &&
           content_.rows.at(other).type == content_.rows.at(row).type;
}

bool frmPaperContent::mayChange() const {
    return rightsHeldNow(kEditorLevel);
}

// The change receives content_, the paper as the user last saw it. A stale view is reported and
// then reloaded, another refusal or an error leaves the window as it is, and success reloads with
// rowAfter selected.
void frmPaperContent::applyChange(const Change& change, int rowAfter) {
    if (!mayChange() || GD_->currentRow() < 0)
        return;
    const Status result = change(CurrentDb(), content_, GD_->currentRow());
    // Tested first because Stale is itself a ContentRefusal: the next branch would return without
    // the reload.
    if (result.failure().is(ContentRefusal::Stale)) {
        ShowMsg(result.message(), MsgInformation);
        rowAfter = GD_->currentRow(); // the paper is read again as it now is
    } else if (result.failure().hasReason<ContentRefusal>()) {
        ShowMsg(result.message(), MsgInformation);
        return;
    } else if (!result) {
        showErrorBox(result.message());
        return;
    }
    // Emitted before the reload, so listeners are told even if reading the paper back fails.
    emit papersChanged();
    reload(rowAfter);
}

void frmPaperContent::removeQuestion() {
    const int row = GD_->currentRow();
    // Checked before the dialog, so that a user without the rights is not made to confirm in vain;
    // applyChange checks again afterwards.
    if (!mayChange() || row < 0)
        return;
    const QString question = QStringLiteral("确定要从试卷中删除第 %1 题吗?\n%2")
                                 .arg(row + 1)
                                 .arg(oneLine(content_.rows.at(row).text));
    if (ShowMsg(question, MsgYesNoAsk | MsgDefaultSecond) != AnswerYes)
        return;
    // After the removal the same index holds the question that followed, so the selection moves on
    // to it.
    applyChange(&removePaperRow, row);
}

void frmPaperContent::replaceQuestion() {
    // Capturing this by reference works because applyChange runs the change before it returns. If
    // the change is not run, the list stays empty and no note is shown.
    QStringList sharedWith;
    applyChange(
        [&sharedWith](clsCurrentDb& db, const PaperContent& shown, int row) {
            return replacePaperQuestion(db, shown, row, &sharedWith);
        },
        GD_->currentRow());
    if (!sharedWith.isEmpty())
        ShowMsg(QStringLiteral("同组其他卷之外已没有可换的同类题目，换上的题目也在%1中。")
                    .arg(sharedWith.join(QStringLiteral("、"))),
                MsgInformation);
}

void frmPaperContent::moveQuestion(int step) {
    // The selection follows the moved question, so repeated clicks carry the same one further.
    applyChange([step](clsCurrentDb& db, const PaperContent& shown,
                       int row) { return movePaperRow(db, shown, row, step); },
                GD_->currentRow() + step);
}

void frmPaperContent::changeScore() {
    const int score = txtScore_->value();
    applyChange([score](clsCurrentDb& db, const PaperContent& shown,
                        int row) { return setPaperRowScore(db, shown, row, score); },
                GD_->currentRow());
}

} // namespace juanzi
