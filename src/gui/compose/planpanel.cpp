/*
 * Builds the controls for the finer points of a paper plan and turns what they hold into a
 * request. The constructor calls four build methods, which keep their inputs in mix_, points_ and
 * single members; readInto, exclusion and showSupply later walk these. Changes reach the owner by
 * two signals: exclusionChanged for the papers and days, edited for the rest. The owner passes in
 * the supply, the knowledge points and the papers, and refilling the lists keeps what the user
 * typed or ticked without sending either signal.
 */
#include "planpanel.h"

#include "compose/randompaper.h"
#include "gui/compose/supplymark.h"
#include "gui/controls/usrtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

namespace juanzi {

namespace {

constexpr int kPointRows = 3;
// The spin box runs from 2 to this number; a single version is expressed by leaving the check box
// unticked.
constexpr int kMaxVersions = 4;

// `lowest` is 0 for the difficulty counts and the days, and 1 for the minimum of a knowledge
// point.
QString invalidNumberText(const QString& what, const QString& text, int lowest) {
    return QStringLiteral("%1\"%2\"无效:只能是 %3 到 32767 之间的整数。")
        .arg(what, text)
        .arg(lowest);
}

QLabel* newLabel(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

} // namespace

PlanPanel::PlanPanel(const QStringList& types, QWidget* parent) : QWidget(parent) {
    // Made in the order Tab visits them: the difficulty cells row by row, the knowledge
    // points, the versions and full marks, then the exclusion.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(24);
    // The mix takes both rows of the left column, with the points and the versions stacked to its
    // right; the exclusion runs below across both columns.
    layout->addWidget(buildMix(types), 0, 0, 2, 1);
    layout->addWidget(buildPoints(), 0, 1);
    layout->addWidget(buildVersions(), 1, 1, Qt::AlignTop);
    layout->addWidget(buildExclusion(), 2, 0, 1, 2);
}

// The box starts as a child of the panel; adding it to a block's layout moves it under that
// block's widget, which then owns it.
UsrText* PlanPanel::newCountBox(const QString& objectName, int width) {
    auto* box = new UsrText(this);
    box->setObjectName(objectName);
    box->setIsNumber(true);
    box->setFixedWidth(width);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->setText(QString()); // a new box shows a placeholder text otherwise
    return box;
}

// Row 0 holds the heading, row 1 the level names, and the types start at row 2. Column 0 names the
// type, then each level d takes two columns: its box at 1 + 2d and its supply label at 2 + 2d, so
// level 2 uses columns 5 and 6.
QWidget* PlanPanel::buildMix(const QStringList& types) {
    auto* mix = new QWidget(this);
    auto* grid = new QGridLayout(mix);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(newLabel(QStringLiteral("各难易度题数(合计须等于题数,不填则不限难易度):"), mix),
                    0, 0, 1, 7);
    const QStringList& levels = blueprintDifficulties();
    for (int d = 0; d < levels.size(); ++d)
        grid->addWidget(newLabel(levels[d], mix), 1, 1 + 2 * d);
    for (int row = 0; row < types.size(); ++row) {
        MixRow line{types[row], {}, {}};
        grid->addWidget(newLabel(types[row], mix), row + 2, 0);
        for (int d = 0; d < levels.size(); ++d) {
            // Row 1 and level 2 give "_1_2", hence the object names usrMix_1_2 and lblMix_1_2.
            const QString cell = QStringLiteral("_%1_%2").arg(row).arg(d);
            UsrText* box = newCountBox(QStringLiteral("usrMix") + cell, 48);
            QLabel* supply = newSupplyLabel(QStringLiteral("lblMix") + cell, mix);
            grid->addWidget(box, row + 2, 1 + 2 * d);
            grid->addWidget(supply, row + 2, 2 + 2 * d);
            // Keyed by the level's name, which readInto uses again as the key of the split and
            // showSupply as the key for the lookup.
            line.boxes[levels[d]] = box;
            line.supply[levels[d]] = supply;
            connect(box, &UsrText::textChanged, this, &PlanPanel::edited);
        }
        // Appended once its maps are full, because the list keeps a copy of the row. The widgets
        // themselves belong to their parents.
        mix_ << line;
    }
    // An empty row and column past the last cells take up spare space, so the cells stay together
    // at the top left. With 4 types in rows 2 to 5, row 6 stretches.
    grid->setRowStretch(types.size() + 2, 1);
    grid->setColumnStretch(7, 1);
    return mix;
}

QWidget* PlanPanel::buildPoints() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(newLabel(QStringLiteral("知识点要求(可不填):"), box), 0, 0, 1, 5);
    for (int i = 0; i < kPointRows; ++i) {
        auto* point = new QComboBox(this);
        point->setObjectName(QStringLiteral("comPoint_%1").arg(i));
        point->setEditable(true);
        // Pressing Enter on a typed point does not add it to the drop-down list, which holds just
        // what setKnowledgePoints put there.
        point->setInsertPolicy(QComboBox::NoInsert);
        point->setMinimumWidth(120);
        UsrText* atLeast = newCountBox(QStringLiteral("usrPointMin_%1").arg(i), 40);
        QLabel* supply = newSupplyLabel(QStringLiteral("lblPoint_%1").arg(i), box);
        grid->addWidget(point, i + 1, 0);
        grid->addWidget(newLabel(QStringLiteral("至少"), box), i + 1, 1);
        grid->addWidget(atLeast, i + 1, 2);
        grid->addWidget(newLabel(QStringLiteral("题"), box), i + 1, 3);
        grid->addWidget(supply, i + 1, 4);
        points_ << PointRow{point, atLeast, supply};
        // Sent both for typing and for picking an entry, since a pick changes the edit text too.
        connect(point, &QComboBox::editTextChanged, this, &PlanPanel::edited);
        connect(atLeast, &UsrText::textChanged, this, &PlanPanel::edited);
    }
    grid->setColumnStretch(5, 1);
    return box;
}

QWidget* PlanPanel::buildVersions() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    versionsOn_ = new QCheckBox(QStringLiteral("同时生成 A/B 卷"), this);
    versionsOn_->setObjectName(QStringLiteral("chkVersions"));
    versionCount_ = new QSpinBox(this);
    versionCount_->setObjectName(QStringLiteral("spnVersions"));
    versionCount_->setRange(2, kMaxVersions);
    versionCount_->setSuffix(QStringLiteral(" 份"));
    // Matches the unticked check box; from here on its toggled signal keeps the two in step.
    versionCount_->setEnabled(false);
    fullMarks_ = newCountBox(QStringLiteral("usrFullMarks"), 48);
    // Set before the connections below, so that the starting value is not announced as an edit.
    fullMarks_->setText(QStringLiteral("100"));
    row->addWidget(versionsOn_);
    row->addWidget(versionCount_);
    row->addSpacing(16);
    row->addWidget(newLabel(QStringLiteral("满分"), box));
    row->addWidget(fullMarks_);
    row->addStretch();
    connect(versionsOn_, &QCheckBox::toggled, versionCount_, &QWidget::setEnabled);
    connect(versionsOn_, &QCheckBox::toggled, this, &PlanPanel::edited);
    connect(versionCount_, &QSpinBox::valueChanged, this, &PlanPanel::edited);
    connect(fullMarks_, &UsrText::textChanged, this, &PlanPanel::edited);
    return box;
}

QWidget* PlanPanel::buildExclusion() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(newLabel(QStringLiteral("排除以下试卷用过的试题(勾选):"), box));
    papers_ = new QListWidget(this);
    papers_->setObjectName(QStringLiteral("lstExcludePapers"));
    // Room for about five papers; longer lists scroll.
    papers_->setFixedHeight(5 * papers_->fontMetrics().height() + 8);
    column->addWidget(papers_);
    auto* daysRow = new QHBoxLayout;
    days_ = newCountBox(QStringLiteral("usrExcludeDays"), 48);
    daysRow->addWidget(newLabel(QStringLiteral("排除最近"), box));
    daysRow->addWidget(days_);
    daysRow->addWidget(newLabel(QStringLiteral("天内组卷用过的试题(不填则不排除)"), box));
    daysRow->addStretch();
    column->addLayout(daysRow);
    // Fires for each tick the user sets or clears. setPapers also sets check states and therefore
    // blocks the list's signals.
    connect(papers_, &QListWidget::itemChanged, this, &PlanPanel::exclusionChanged);
    connect(days_, &UsrText::textChanged, this, &PlanPanel::exclusionChanged);
    return box;
}

// Stops at the first entry it refuses. By then the request may already hold the parts read before
// it, so it should not be used after a refusal.
QString PlanPanel::readInto(BlueprintRequest* request, QWidget** focus) const {
    for (const MixRow& line : mix_) {
        QMap<QString, int> split;
        for (auto cell = line.boxes.begin(); cell != line.boxes.end(); ++cell) {
            const QString text = cell.value()->Text();
            if (text.isEmpty())
                continue;
            const auto count = parseQuotaNumber(text);
            if (!count) {
                *focus = cell.value();
                return invalidNumberText(line.type + QStringLiteral("的") + cell.key() +
                                             QStringLiteral("题数"),
                                         text, 0);
            }
            split[cell.key()] = *count;
        }
        // Stored even when no cell was filled, which leaves the split empty: no demand on
        // difficulty for this type.
        request->types[line.type].byDifficulty = split;
    }
    for (const PointRow& row : points_) {
        const QString point = row.point->currentText().trimmed();
        const QString text = row.atLeast->Text();
        // A row left wholly blank asks for nothing. From here on both halves are needed: a count
        // without a point is refused first, then a point whose count is 0 or does not parse.
        if (point.isEmpty() && text.isEmpty())
            continue;
        if (point.isEmpty()) {
            *focus = row.point;
            return QStringLiteral("请选择或填写知识点,或清空其后的题数。");
        }
        const auto atLeast = parseQuotaNumber(text);
        if (!atLeast || *atLeast == 0) {
            *focus = row.atLeast;
            return invalidNumberText(
                QStringLiteral("知识点“") + point + QStringLiteral("”至少的题数"), text, 1);
        }
        // Points are appended, so a request passed in twice would hold them twice.
        request->points << PointMinimum{point, *atLeast};
    }
    request->exclusion = exclusion();
    // exclusion() has just turned a bad days text into 0, which means no day rule. This check
    // tells such a text from an empty box and refuses it.
    if (!days_->Text().isEmpty() && !parseQuotaNumber(days_->Text())) {
        *focus = days_;
        return invalidNumberText(QStringLiteral("排除的天数"), days_->Text(), 0);
    }
    request->versions = versions();
    return {};
}

ReuseExclusion PlanPanel::exclusion() const {
    ReuseExclusion exclusion;
    // The name comes from the item's data, since the text on show may have a creation date added
    // to it.
    for (int i = 0; i < papers_->count(); ++i)
        if (papers_->item(i)->checkState() == Qt::Checked)
            exclusion.papers << papers_->item(i)->data(Qt::UserRole).toString();
    exclusion.days = parseQuotaNumber(days_->Text()).value_or(0);
    return exclusion;
}

int PlanPanel::versions() const {
    // The spin box holds at least 2 even while disabled, so the check box decides.
    return versionsOn_->isChecked() ? versionCount_->value() : 1;
}

std::optional<int> PlanPanel::fullMarks() const {
    return parseQuotaNumber(fullMarks_->Text());
}

// Without a supply `available` stays unset and the labels turn blank. The counts are read
// leniently through typedCount, so half-typed text counts as 0 here and is refused only in
// readInto.
void PlanPanel::showSupply(const std::optional<QuestionSupply>& supply) {
    for (const MixRow& line : mix_)
        for (auto cell = line.boxes.begin(); cell != line.boxes.end(); ++cell) {
            std::optional<int> available;
            if (supply)
                available = supply->of(line.type, cell.key());
            // The qualified name is needed because the member of the same name hides the free
            // function.
            juanzi::showSupply(line.supply[cell.key()], available,
                               typedCount(cell.value()->Text()));
        }
    for (const PointRow& row : points_) {
        const QString point = row.point->currentText().trimmed();
        std::optional<int> available;
        // A point that the supply does not list yields 0, so any minimum typed for it is marked
        // short. A blank point has no label text.
        if (supply && !point.isEmpty())
            available = supply->points.value(point);
        juanzi::showSupply(row.supply, available, typedCount(row.atLeast->Text()));
    }
}

void PlanPanel::setKnowledgePoints(const QStringList& points) {
    for (const PointRow& row : points_) {
        // Saved first, because clearing the combo box wipes its edit text as well.
        const QString typed = row.point->currentText();
        // Holds for this pass of the loop, so the refill does not emit edited.
        const QSignalBlocker quiet(row.point);
        row.point->clear();
        row.point->addItems(points);
        // Adding entries to an empty combo box selects the first one; this undoes that before the
        // user's text is put back.
        row.point->setCurrentIndex(-1);
        row.point->setEditText(typed);
    }
}

void PlanPanel::setPapers(const QVector<PaperChoice>& papers) {
    // Must be read before the list is cleared, since the ticks are stored only in its items.
    const QStringList ticked = exclusion().papers;
    // Blocked until the method returns: exclusionChanged is not sent, even when a ticked paper has
    // dropped out of the list.
    const QSignalBlocker quiet(papers_);
    papers_->clear();
    for (const PaperChoice& paper : papers) {
        QString text = paper.name;
        if (paper.createdAt.isValid())
            text +=
                QStringLiteral("(%1)").arg(paper.createdAt.toString(QStringLiteral("yyyy-MM-dd")));
        // Giving the list as parent appends the item and makes the list its owner, so there is no
        // separate add.
        auto* item = new QListWidgetItem(text, papers_);
        item->setData(Qt::UserRole, paper.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(paper.name) ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace juanzi
