/*
 * Shows one course's knowledge entries as a tree and changes them in the bank. The selected row is
 * the entry acted on, and the target box names a parent or the entry to merge into; both are
 * passed on as ids, with 0 for no row or the top level. Each button handler runs its change
 * through changed, which shows any failure, and calls refresh only after a success. refresh
 * rebuilds the tree and the target box from the bank and restores both choices by id.
 */
#include "frmknowledge.h"

#include "bank/bankstore.h"
#include "bank/knowledgeedit.h"
#include "bank/knowledgetree.h"
#include "core/currentdb.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace juanzi {

namespace {

// The entry's id is kept under this role in column 0; selectedEntry reads it back from there.
constexpr int kIdRole = Qt::UserRole;

QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Qt::Window makes this a window of its own although it has a parent.
frmKnowledge::frmKnowledge(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmKnowledge"));
    setWindowTitle(QStringLiteral("知识点管理"));
    cboCourse_ = new QComboBox(this);
    cboCourse_->setObjectName(QStringLiteral("cboCourse"));
    // The courses are added before the signal is connected: the first one becomes current at once,
    // and refresh would then use a tree and a target box that do not exist yet.
    showingDbErrors([&] { cboCourse_->addItems(courseNames(CurrentDb())); });

    treeKnowledge_ = new QTreeWidget(this);
    treeKnowledge_->setObjectName(QStringLiteral("treeKnowledge"));
    treeKnowledge_->setHeaderLabels(
        {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("题数")});
    // The name column takes the spare width. The last section's own stretching is turned off
    // below, or the count column would share it.
    treeKnowledge_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    treeKnowledge_->header()->setStretchLastSection(false);
    treeKnowledge_->setMinimumSize(420, 260);

    txtCode_ = new QLineEdit(this);
    txtCode_->setObjectName(QStringLiteral("txtCode"));
    txtCode_->setPlaceholderText(QStringLiteral("如 2.3.1"));
    txtName_ = new QLineEdit(this);
    txtName_->setObjectName(QStringLiteral("txtName"));
    cboTarget_ = new QComboBox(this);
    cboTarget_->setObjectName(QStringLiteral("cboTarget"));
    cboTarget_->setToolTip(QStringLiteral("添加、移动时作为上级;合并时为并入的知识点"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("课程:"), cboCourse_);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("编码:"), txtCode_);
    fields->addRow(QStringLiteral("名称:"), txtName_);
    fields->addRow(QStringLiteral("上级/并入:"), cboTarget_);

    auto* buttons = new QHBoxLayout;
    auto* cmdAdd = button(this, "cmdAdd", "添加");
    auto* cmdRename = button(this, "cmdRename", "重命名");
    auto* cmdMove = button(this, "cmdMove", "移动");
    auto* cmdMerge = button(this, "cmdMerge", "合并");
    auto* cmdClose = button(this, "cmdClose", "关闭");
    for (QPushButton* b : {cmdAdd, cmdRename, cmdMove, cmdMerge})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(treeKnowledge_, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(cboCourse_, &QComboBox::currentTextChanged, this, &frmKnowledge::refresh);
    connect(treeKnowledge_, &QTreeWidget::currentItemChanged, this, &frmKnowledge::showSelected);
    connect(cmdAdd, &QPushButton::clicked, this, &frmKnowledge::add);
    connect(cmdRename, &QPushButton::clicked, this, &frmKnowledge::rename);
    connect(cmdMove, &QPushButton::clicked, this, &frmKnowledge::move);
    connect(cmdMerge, &QPushButton::clicked, this, &frmKnowledge::merge);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Filling the course box came before the connections, so the first tree has to be loaded here.
    refresh();
}

// Both ids are read before anything is cleared, because the items that hold them are deleted. On
// the first call both are 0.
void frmKnowledge::refresh() {
    const qint64 selected = selectedEntry();
    const qint64 target = targetEntry();
    treeKnowledge_->clear();
    cboTarget_->clear();
    // Stands first with id 0, so targetEntry gives 0 for it: add and move pass that on as the
    // parent, while merge refuses it.
    cboTarget_->addItem(QStringLiteral("(顶层)"), qint64(0));
    showingDbErrors([&] {
        const QString course = cboCourse_->currentText();
        const QVector<KnowledgeEntry> tree = readKnowledgeTree(CurrentDb(), course);
        const QHash<qint64, int> counts = questionCountsOfTree(CurrentDb(), course);
        QHash<qint64, QTreeWidgetItem*> items;
        for (const KnowledgeEntry& e : tree) {
            // An entry goes under its parent only if the parent was met earlier in the loop;
            // otherwise value gives null and the entry is placed at the top level. The tree must
            // therefore be read with parents before their children.
            QTreeWidgetItem* above = items.value(e.parent);
            auto* item = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(treeKnowledge_);
            item->setText(0, e.code);
            item->setText(1, e.name);
            // An entry missing from counts gets 0, the default of value.
            item->setText(2, QString::number(counts.value(e.id)));
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            item->setData(0, kIdRole, e.id);
            items.insert(e.id, item);
            // Trimming removes the leading space left when an entry has no code.
            cboTarget_->addItem(QStringLiteral("%1 %2").arg(e.code, e.name).trimmed(), e.id);
            // Making the row current also runs showSelected, which puts the code and name as now
            // stored into the fields.
            if (e.id == selected)
                treeKnowledge_->setCurrentItem(item);
        }
    });
    treeKnowledge_->expandAll();
    treeKnowledge_->resizeColumnToContents(0);
    // A target that is gone, as after a merge or a change of course, is not found and gives -1;
    // the box then falls back to the top level.
    const int at = cboTarget_->findData(target);
    cboTarget_->setCurrentIndex(at < 0 ? 0 : at);
}

qint64 frmKnowledge::selectedEntry() const {
    const QTreeWidgetItem* item = treeKnowledge_->currentItem();
    return item ? item->data(0, kIdRole).toLongLong() : 0;
}

qint64 frmKnowledge::targetEntry() const {
    return cboTarget_->currentData().toLongLong();
}

// Copies the row into the fields, so a rename starts from the present code and name; without a
// current row both are emptied.
void frmKnowledge::showSelected() {
    const QTreeWidgetItem* item = treeKnowledge_->currentItem();
    txtCode_->setText(item ? item->text(0) : QString());
    txtName_->setText(item ? item->text(1) : QString());
}

namespace {

// Runs a change; shows its refusal or the database's error. True when it was made.
template <class Change> bool changed(Change change) {
    // Stays empty until the change has returned. If showingDbErrors reports false, the function
    // leaves before the value is read; a change that ran but was refused is shown from its own
    // failure.
    std::optional<Status> status;
    if (!showingDbErrors([&] { status = change(); }))
        return false;
    if (!*status) {
        showErrorBox(status->failure().fullText());
        return false;
    }
    return true;
}

// Drops the new entry's id, so that an addition can be run by changed like the other operations;
// the empty Status stands for success.
Status asStatus(const Result<qint64>& result) {
    if (!result)
        return result.failure();
    return {};
}

} // namespace

// Needs no selected row: the new entry goes under the target in the chosen course. If it is
// refused, refresh is skipped and the typed code and name stay in the fields to be corrected.
void frmKnowledge::add() {
    if (changed([&] {
            return asStatus(addKnowledgeEntry(CurrentDb(), cboCourse_->currentText(), targetEntry(),
                                              txtCode_->text(), txtName_->text()));
        }))
        refresh();
}

void frmKnowledge::rename() {
    const qint64 entry = selectedEntry();
    if (entry == 0) {
        ShowMsg(QStringLiteral("请先在树中选中要重命名的知识点"), MsgInformation);
        return;
    }
    // Code and name are both sent, so an edited code is changed by the same button.
    if (changed([&] {
            return renameKnowledgeEntry(CurrentDb(), entry, txtCode_->text(), txtName_->text());
        }))
        refresh();
}

void frmKnowledge::move() {
    const qint64 entry = selectedEntry();
    if (entry == 0) {
        ShowMsg(QStringLiteral("请先在树中选中要移动的知识点"), MsgInformation);
        return;
    }
    // The entry goes under the target, or to the top level when the target is 0, so no check of
    // the target is needed here as in merge.
    if (changed([&] { return moveKnowledgeEntry(CurrentDb(), entry, targetEntry()); }))
        refresh();
}

void frmKnowledge::merge() {
    const qint64 entry = selectedEntry();
    const qint64 into = targetEntry();
    // Both ids are required: the top level is no entry that could take over questions. A non-zero
    // entry also means that a row is current, so the prompt below can use currentItem without a
    // null test.
    if (entry == 0 || into == 0) {
        ShowMsg(QStringLiteral("请先在树中选中要合并的知识点，并在“上级/并入”中选择并入的知识点"),
                MsgInformation);
        return;
    }
    // Both texts are filled in by one arg call, so a "%2" inside the first name is not taken for a
    // placeholder.
    const QString prompt =
        QStringLiteral("把“%1”合并到“%2”？它的题目都将归入后者，它本身将被删除。")
            .arg(treeKnowledge_->currentItem()->text(1), cboTarget_->currentText());
    if (ShowMsg(prompt, MsgYesNoAsk | MsgDefaultSecond) != AnswerYes)
        return;
    if (changed([&] { return mergeKnowledgeEntry(CurrentDb(), entry, into); }))
        refresh();
}

} // namespace juanzi
