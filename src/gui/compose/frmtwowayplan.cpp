/*
 * Lets the user edit a plan as grid rows, draws from them a table of knowledge points against
 * cognitive levels, and composes papers from the same rows. The grid is where the plan is kept:
 * cells reads it back into PlanCell values, and both refresh and compose work from that call.
 * Edits, added or removed rows and a change of course lead to refresh, which asks the bank what it
 * can supply and rebuilds the tree, the totals and the list of problems. filling_ holds refresh
 * back while addCell writes a row.
 */
#include "frmtwowayplan.h"

#include "bank/bankstore.h"
#include "bank/knowledgetree.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace juanzi {

namespace {

// addCell writes and cells reads the grid by column number, so a change of order here has to be
// made in both of them too.
const QStringList kCellColumns{QStringLiteral("知识点"),   QStringLiteral("认知层次"),
                               QStringLiteral("题型"),     QStringLiteral("题数"),
                               QStringLiteral("每题分值"), QStringLiteral("难度")};
const QColor kShort(0xc0, 0x00, 0x00);

// Rounds the share to a whole percent: 25 of 80 is 31.25 and shows as 31%. A total of 0 gives the
// score alone, which avoids dividing by zero.
QString scoreShare(int score, int total) {
    return total > 0 ? QStringLiteral("%1 分(%2%)").arg(score).arg(score * 100.0 / total, 0, 'f', 0)
                     : QStringLiteral("%1 分").arg(score);
}

} // namespace

frmTwoWayPlan::frmTwoWayPlan(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmTwoWayPlan"));
    setWindowTitle(QStringLiteral("双向细目表组卷"));
    auto* form = new QFormLayout;
    cboCourse_ = new QComboBox(this);
    cboCourse_->setObjectName(QStringLiteral("cboCourse"));
    // Filled before currentTextChanged is connected, so loading the courses sets off no refresh;
    // the constructor runs one itself at the end.
    showingDbErrors([&] { cboCourse_->addItems(courseNames(CurrentDb())); });
    txtName_ = new QLineEdit(this);
    txtName_->setObjectName(QStringLiteral("txtName"));
    spnVersions_ = new QSpinBox(this);
    spnVersions_->setObjectName(QStringLiteral("spnVersions"));
    spnVersions_->setRange(1, 4);
    spnVersions_->setToolTip(QStringLiteral("2 至 4:生成 A卷、B卷……,每卷都按同一张细目表"));
    form->addRow(QStringLiteral("课程:"), cboCourse_);
    form->addRow(QStringLiteral("试卷名称:"), txtName_);
    form->addRow(QStringLiteral("版本数:"), spnVersions_);

    grdCells_ = new QTableWidget(0, int(kCellColumns.size()), this);
    grdCells_->setObjectName(QStringLiteral("grdCells"));
    grdCells_->setHorizontalHeaderLabels(kCellColumns);
    grdCells_->horizontalHeader()->setStretchLastSection(true);
    grdCells_->setToolTip(QStringLiteral("每行一格:知识点写编码或名称,难度写 易、中、难 或不写"));
    auto* cmdAddCell = new QPushButton(QStringLiteral("添加一格"), this);
    cmdAddCell->setObjectName(QStringLiteral("cmdAddCell"));
    auto* cmdRemoveCell = new QPushButton(QStringLiteral("删除所选格"), this);
    cmdRemoveCell->setObjectName(QStringLiteral("cmdRemoveCell"));
    auto* cellButtons = new QHBoxLayout;
    cellButtons->addWidget(cmdAddCell);
    cellButtons->addWidget(cmdRemoveCell);
    cellButtons->addStretch();

    treePlan_ = new QTreeWidget(this);
    treePlan_->setObjectName(QStringLiteral("treePlan"));
    treePlan_->setMinimumHeight(180);
    lblTotal_ = new QLabel(this);
    lblTotal_->setObjectName(QStringLiteral("lblTotal"));
    lblTotal_->setWordWrap(true);

    auto* cmdCompose = new QPushButton(QStringLiteral("生成试卷"), this);
    cmdCompose->setObjectName(QStringLiteral("cmdCompose"));
    auto* cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCompose);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("细目(每行一格):"), this));
    layout->addWidget(grdCells_, 1);
    layout->addLayout(cellButtons);
    layout->addWidget(new QLabel(QStringLiteral("双向细目表(红色的格题库中试题不够):"), this));
    layout->addWidget(treePlan_, 2);
    layout->addWidget(lblTotal_);
    layout->addLayout(buttons);
    resize(760, 620);

    connect(cmdAddCell, &QPushButton::clicked, this, [this] { addCell({}); });
    connect(cmdRemoveCell, &QPushButton::clicked, this, [this] {
        if (grdCells_->currentRow() >= 0)
            grdCells_->removeRow(grdCells_->currentRow());
        // Removing a row does not emit itemChanged, so the table has to be redrawn explicitly.
        refresh();
    });
    // refresh writes to treePlan_ and lblTotal_, not to this grid, so it cannot set off
    // itemChanged again.
    connect(grdCells_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_)
            refresh();
    });
    connect(cboCourse_, &QComboBox::currentTextChanged, this, &frmTwoWayPlan::refresh);
    connect(cmdCompose, &QPushButton::clicked, this, &frmTwoWayPlan::compose);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    refresh();
}

void frmTwoWayPlan::addCell(const PlanCell& cell) {
    // Each setItem below emits itemChanged. Without the flag, refresh would query the bank once
    // per column, working on a half-written row.
    filling_ = true;
    const int row = grdCells_->rowCount();
    grdCells_->insertRow(row);
    // Both numbers depend on the count: a cell with count 0 leaves 题数 and 每题分值 blank instead of
    // showing zeros to overwrite.
    const QStringList values{cell.point,
                             cell.level,
                             cell.type,
                             cell.count > 0 ? QString::number(cell.count) : QString(),
                             cell.count > 0 ? QString::number(cell.score) : QString(),
                             cell.difficulty};
    for (int c = 0; c < values.size(); ++c)
        grdCells_->setItem(row, c, new QTableWidgetItem(values[c]));
    filling_ = false;
    refresh();
}

// Returns one entry per grid row, blank rows included, in grid order. Text that is not a whole
// number, such as "3.5" or nothing, becomes 0 through toInt.
QVector<PlanCell> frmTwoWayPlan::cells() const {
    QVector<PlanCell> cells;
    const auto text = [this](int row, int column) {
        // A grid position that has never been given an item yields null, which counts as empty
        // text.
        const QTableWidgetItem* item = grdCells_->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    for (int r = 0; r < grdCells_->rowCount(); ++r)
        cells.push_back({text(r, 0), text(r, 1), text(r, 2), text(r, 3).toInt(), text(r, 4).toInt(),
                         text(r, 5)});
    return cells;
}

void frmTwoWayPlan::refresh() {
    const QString course = cboCourse_->currentText();
    const QVector<PlanCell> plan = cells();
    QVector<KnowledgeEntry> tree;
    QStringList levels;
    QVector<CellSupply> supply;
    // The three reads succeed or fail together as far as the display goes: on an error the
    // previous table stays. supply is parallel to plan, so supply[i] answers for plan[i].
    if (!showingDbErrors([&] {
            tree = readKnowledgeTree(CurrentDb(), course);
            levels = cognitiveLevels(CurrentDb(), course);
            supply = planSupply(CurrentDb(), course, plan);
        }))
        return;
    // A level named in the plan but not among the course's own gets an extra column after them, so
    // that the indexOf below finds it.
    for (const PlanCell& cell : plan)
        if (!cell.level.isEmpty() && !levels.contains(cell.level))
            levels << cell.level;
    treePlan_->clear();
    QStringList header{QStringLiteral("知识点")};
    header << levels << QStringLiteral("合计");
    treePlan_->setHeaderLabels(header);
    // Entries by ID, used to hang children under their parents and then to find the row of each
    // plan cell. An entry whose parent has not been inserted yet becomes a top-level row, so the
    // nesting relies on parents coming first in tree.
    QHash<qint64, QTreeWidgetItem*> items;
    for (const KnowledgeEntry& e : tree) {
        QTreeWidgetItem* parent = items.value(e.parent);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treePlan_);
        item->setText(0, e.code + QLatin1Char(' ') + e.name);
        items.insert(e.id, item);
    }
    QHash<qint64, int> rowScores;
    QVector<int> levelScores(levels.size(), 0);
    int total = 0;
    QStringList problems;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const PlanCell& cell = plan[i];
        const CellSupply& s = supply[i];
        QTreeWidgetItem* item = items.value(s.entry);
        if (!s.problem.isEmpty() || !item) {
            // A row with neither point nor type, such as one just added, is skipped without a
            // message. Cells that reach this branch count towards no total.
            if (!cell.point.isEmpty() || !cell.type.isEmpty())
                problems << s.problem;
            continue;
        }
        // Column 0 holds the knowledge point, so the level at index 0 is column 1, and with 3
        // levels the row total stands in column 4.
        const int column = int(levels.indexOf(cell.level)) + 1;
        const int score = cell.count * cell.score;
        // Several plan cells can share one point and level; each adds its own line, such as "单选题
        // 5×4 易", which brings 20 to the score.
        QString text = item->text(column);
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("%1 %2×%3").arg(cell.type).arg(cell.count).arg(cell.score);
        if (!cell.difficulty.isEmpty())
            text += QStringLiteral(" %1").arg(cell.difficulty);
        item->setText(column, text);
        // With 3 available for a count of 5, the cell turns red and its tooltip says 2 are
        // missing. Its planned score still enters the totals below.
        if (s.available < cell.count) {
            item->setForeground(column, kShort);
            item->setToolTip(column, QStringLiteral("题库中只有 %1 道可用,缺 %2 道")
                                         .arg(s.available)
                                         .arg(cell.count - s.available));
        }
        // The score goes to the entry the cell names and is not carried up to its parents, so a
        // chapter's total leaves out what its sections hold.
        rowScores[s.entry] += score;
        levelScores[column - 1] += score;
        total += score;
    }
    // Rows without a score keep their total column blank; value gives 0 for an entry that no cell
    // named.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        if (rowScores.value(it.key()) > 0)
            it.value()->setText(int(levels.size()) + 1,
                                QStringLiteral("%1 分").arg(rowScores.value(it.key())));
    auto* totals = new QTreeWidgetItem(treePlan_);
    totals->setText(0, QStringLiteral("合计"));
    // Shares can be worked out only now, once total has taken in the whole plan.
    for (int l = 0; l < levels.size(); ++l)
        if (levelScores[l] > 0)
            totals->setText(l + 1, scoreShare(levelScores[l], total));
    totals->setText(int(levels.size()) + 1, QStringLiteral("%1 分").arg(total));
    // Expanding comes before the sizing because a column is fitted to the rows that are unfolded;
    // collapsed children would not be measured.
    treePlan_->expandAll();
    for (int c = 0; c < treePlan_->columnCount(); ++c)
        treePlan_->resizeColumnToContents(c);
    lblTotal_->setText(
        problems.isEmpty()
            ? QStringLiteral("总分 %1 分").arg(total)
            : QStringLiteral("总分 %1 分。%2").arg(total).arg(problems.join(QStringLiteral(";"))));
}

// Passes the grid's cells on as they stand, without testing the supply shown in the table;
// composePlannedPapers decides whether papers are made. Name and course are checked first, and
// spaces around the name are dropped.
void frmTwoWayPlan::compose() {
    if (!rightsHeldNow(kEditorLevel))
        return;
    const QString name = txtName_->text().trimmed();
    if (name.isEmpty() || cboCourse_->currentText().isEmpty()) {
        ShowMsg(QStringLiteral("请填写试卷名称并选择课程。"), MsgInformation);
        return;
    }
    PlannedRequest request{name, cboCourse_->currentText(), cells(), spnVersions_->value(),
                           CurrentUserName};
    const Result<ComposedPapers> result = composePlannedPapers(CurrentDb(), request);
    // Success and failure both end in a message, but papersChanged is emitted for a success alone.
    // The window stays open with its plan, so another paper can be composed from it.
    ShowMsg(result ? result->message : result.message(), MsgInformation);
    if (result)
        emit papersChanged();
}

} // namespace juanzi
