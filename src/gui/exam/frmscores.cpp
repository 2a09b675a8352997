/*
 * Shows one exam as a grid of students by questions and stores each accepted entry as soon as it
 * is typed. loadExam() reads the exam, its answer key and the stored results, then builds the
 * cells. From then on an edit reaches cellChanged(), which checks and writes it, then updates the
 * cell and the row's total through showTotal(), or puts the old text back through refuse(). exam_,
 * key_ and students_ must describe the grid shown, since rows and columns are turned into students
 * and questions by position. filling_ marks the grid's own changes, so that they are not taken for
 * typing.
 */
#include "frmscores.h"
#include "examchoice.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/scoresheet.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"

namespace juanzi {

namespace {

// Question n stands in column kFixedColumns + n - 1, as question numbers start at 1: question 1 is
// in column 4. The total follows the last question, so with 20 questions it is in column 24.
constexpr int kFixedColumns = 4; // 考号, 姓名, 班级, 缺考
constexpr int kAbsentColumn = 3;
// The text a cell shows as stored, kept to put back when a typed one is refused.
constexpr int kStoredRole = Qt::UserRole + 1;

// Up to six significant digits without trailing zeros: 3.0 shows as "3", 2.5 as "2.5".
QString pointsText(double v) {
    return QString::number(v, 'g', 6);
}

// Enter ends the edit and goes on to the next cell, as Tab does.
class NextCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The commit must come before the close, or the typed text would be dropped with
                // the editor. Returning true keeps the key from the base class, which would end
                // the edit without moving on.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

// Leaves out ItemIsEditable, so the cell can be selected but not typed in.
QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

frmScores::frmScores(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmScores"));
    setWindowTitle(QStringLiteral("成绩录入"));
    setAttribute(Qt::WA_DeleteOnClose);
    cboExam_ = examChoice(this);
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    grdScores_ = new QTableWidget(this);
    grdScores_->setObjectName(QStringLiteral("grdScores"));
    grdScores_->setItemDelegate(new NextCellDelegate(grdScores_));
    grdScores_->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);
    grdScores_->verticalHeader()->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("考试:"), this));
    top->addWidget(cboExam_);
    top->addWidget(lblStatus_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdScores_, 1);
    resize(900, 600);
    // A value here is a refusal. It must be known before loadExam(), which builds it into the
    // flags of each cell.
    readOnly_ = rightsRefusal(kEditorLevel).has_value();

    connect(cboExam_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            loadExam();
    });
    connect(grdScores_, &QTableWidget::itemChanged, this, &frmScores::cellChanged);
    loadExam();
    InitChildForm(this);
}

frmScores::~frmScores() {
    // A cell still being typed in is stored while the window can still store it; what the
    // grid says while the window is taken apart is not heard.
    grdScores_->setCurrentIndex(QModelIndex());
    // The grid is a child widget, deleted by the base class only after exam_, key_ and students_
    // are gone.
    disconnect(grdScores_, nullptr, this, nullptr);
}

void frmScores::loadExam() {
    // With these two empty cellChanged() returns at once, so an exam that fails to load leaves
    // nothing that can be written to.
    exam_.reset();
    key_.reset();
    grdScores_->clear();
    grdScores_->setRowCount(0);
    grdScores_->setColumnCount(0);
    if (cboExam_->currentIndex() < 0) {
        lblStatus_->setText(QStringLiteral("题库中还没有考试。"));
        return;
    }
    // Stays empty when the exam is not found. Once set it holds either the key or the reason there
    // is none, which is then shown in lblStatus_.
    std::optional<Result<AnswerKey>> key;
    QHash<qint64, QVector<QuestionResult>> results;
    if (!showingDbErrors([&] {
            exam_ = examById(CurrentDb(), cboExam_->currentData().toLongLong());
            if (!exam_)
                return;
            key = AnswerKey::read(CurrentDb(), *exam_);
            students_ = examStudents(CurrentDb(), exam_->id);
            for (const ExamStudent& s : students_)
                results.insert(s.id, resultsOf(CurrentDb(), exam_->id, s.id));
        }) ||
        !exam_ || !key)
        return;
    if (!*key) {
        lblStatus_->setText(key->message());
        return;
    }
    key_ = std::move(**key);
    const QVector<KeyItem>& items = key_->items();
    // Building cells emits itemChanged too; without the flag stored results would go through
    // cellChanged() as new entries.
    filling_ = true;
    QStringList header{QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                       QStringLiteral("缺考")};
    for (const KeyItem& item : items)
        header << QStringLiteral("%1\n(%2分)").arg(item.number).arg(pointsText(item.fullScore));
    header << QStringLiteral("总分");
    grdScores_->setColumnCount(int(header.size()));
    grdScores_->setHorizontalHeaderLabels(header);
    grdScores_->setRowCount(int(students_.size()));
    for (int r = 0; r < students_.size(); ++r) {
        const ExamStudent& s = students_.at(r);
        grdScores_->setItem(r, 0, fixedItem(s.examNumber));
        grdScores_->setItem(r, 1, fixedItem(s.name));
        grdScores_->setItem(r, 2, fixedItem(s.className));
        auto* absent = new QTableWidgetItem;
        absent->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                         (readOnly_ ? Qt::NoItemFlags : Qt::ItemIsUserCheckable));
        absent->setCheckState(s.absent ? Qt::Checked : Qt::Unchecked);
        grdScores_->setItem(r, kAbsentColumn, absent);
        for (int i = 0; i < items.size(); ++i) {
            auto* cell = new QTableWidgetItem;
            if (readOnly_)
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grdScores_->setItem(r, kFixedColumns + i, cell);
        }
        for (const QuestionResult& result : results.value(s.id)) {
            QTableWidgetItem* cell = grdScores_->item(r, kFixedColumns + result.number - 1);
            // The null test alone is not enough: number 0 would give column 3, the existing 缺考
            // cell, and overwrite its text.
            if (!cell || result.number < 1 || result.number > items.size())
                continue;
            const QString shown = shownResult(result);
            cell->setText(shown);
            cell->setData(kStoredRole, shown);
            // A question cell carries three things: the text shown, the same text under
            // kStoredRole for refuse(), and the score under Qt::UserRole for showTotal().
            cell->setData(Qt::UserRole, result.score);
        }
        grdScores_->setItem(r, kFixedColumns + int(items.size()), fixedItem(QString()));
        showTotal(r);
    }
    grdScores_->resizeColumnsToContents();
    // Room for a few letters or a score with its half.
    for (int c = kFixedColumns; c < grdScores_->columnCount(); ++c)
        grdScores_->setColumnWidth(c, std::max(grdScores_->columnWidth(c), 52));
    filling_ = false;
    lblStatus_->setText(readOnly_ ? QStringLiteral("只读：您的权限不能录入成绩。")
                                  : QStringLiteral("输入分数，客观题可输入选项字母；Tab 或回车"
                                                   "到下一格，输入即保存。"));
}

// Adds the scores under Qt::UserRole, not the texts, which may be option letters. A cell without a
// score counts 0: scores 2, none and 1.5 give "3.5". Needs key_ to be set.
void frmScores::showTotal(int row) {
    double total = 0;
    for (int i = 0; i < key_->items().size(); ++i)
        if (const QTableWidgetItem* cell = grdScores_->item(row, kFixedColumns + i))
            total += cell->data(Qt::UserRole).toDouble();
    if (QTableWidgetItem* cell = grdScores_->item(row, kFixedColumns + int(key_->items().size())))
        cell->setText(pointsText(total));
}

void frmScores::refuse(QTableWidgetItem* item, const QString& why) {
    // Putting the text back emits itemChanged, which must not count as another entry. A cell that
    // never held a result has no kStoredRole and becomes empty.
    filling_ = true;
    item->setText(item->data(kStoredRole).toString());
    filling_ = false;
    QApplication::beep();
    lblStatus_->setText(why);
    // Back to the refused cell, to type it again.
    grdScores_->setCurrentItem(item);
}

// Handles the 缺考 box first, then question cells. A typed text is scored, written to the bank and
// only then shown as stored, so a failed check or write leaves the previous score and total in
// place.
void frmScores::cellChanged(QTableWidgetItem* item) {
    if (filling_ || !exam_ || !key_)
        return;
    const int row = item->row();
    const ExamStudent& student = students_.at(row);
    if (item->column() == kAbsentColumn) {
        const bool absent = item->checkState() == Qt::Checked;
        if (const Status set = setAbsent(CurrentDb(), exam_->id, student.id, absent); !set) {
            showErrorBox(set.message());
            return;
        }
        students_[row].absent = absent;
        lblStatus_->setText(absent ? QStringLiteral("%1 已记为缺考").arg(student.name)
                                   : QStringLiteral("%1 已取消缺考").arg(student.name));
        return;
    }
    // Changes in other columns end here as well. After a save showTotal() sets the total with
    // filling_ off, and with 20 questions that change asks for question 21.
    const KeyItem* question = key_->item(item->column() - kFixedColumns + 1);
    if (!question)
        return;
    const QString typed = item->text().trimmed();
    // Opening a cell and leaving it as it was writes nothing; an unscored cell has no stored text,
    // which compares equal to an empty one.
    if (typed == item->data(kStoredRole).toString())
        return;
    QuestionResult result;
    result.number = question->number;
    result.source = kByHand; // an empty cell clears the score: not scored
    if (!typed.isEmpty()) {
        Result<QuestionResult> read = cellResult(*key_, *question, student.version, typed, kByHand);
        if (!read) {
            // The last two values go in with one arg() call, so a % sign followed by a digit in
            // the message is not taken for a place to fill.
            refuse(item, QStringLiteral("第%1题（满分 %2 分）：%3。")
                             .arg(question->number)
                             .arg(pointsText(question->fullScore), read.message()));
            return;
        }
        result = *read;
    }
    const Result<int> written =
        writeResults(CurrentDb(), exam_->id, student.id, {result}, CurrentUserName);
    if (!written) {
        refuse(item, written.message());
        return;
    }
    const QString shown = shownResult(result);
    // Each of the three calls can emit itemChanged, so all stay under the flag. The total comes
    // after them because it reads the new score from the cell.
    filling_ = true;
    item->setText(shown);
    item->setData(kStoredRole, shown);
    item->setData(Qt::UserRole, result.score);
    filling_ = false;
    showTotal(row);
    lblStatus_->setText(QStringLiteral("已保存 %1 第%2题").arg(student.name).arg(question->number));
}

} // namespace juanzi
