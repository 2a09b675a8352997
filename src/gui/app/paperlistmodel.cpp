/*
 * Fills the rows of a paper table from a page reader on demand. A reload takes the first page; the
 * view then pulls more through canFetchMore and fetchMore, each read starting after lastName_,
 * until a short page or a failed read sets complete_. Sorting by a column first reads what is
 * left, so later pages are added only while the rows stand in reading order. Each row's readOrder
 * lets that order be restored after any sort.
 */
#include "paperlistmodel.h"

#include <QCollator>
#include <algorithm>

namespace juanzi {

namespace {

// A score or sum of scores: whole numbers without a decimal point, others with at most
// two decimals.
QString scoreText(double score) {
    // 100 becomes "100.00", loses zeros down to "100." and then the point; 12.5 becomes "12.50",
    // then "12.5". The loop stops at the point, so the zeros of the whole part stay.
    QString text = QString::number(score, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

PaperListModel::PaperListModel(QIcon icon, QObject* parent)
    : QAbstractTableModel(parent), icon_(std::move(icon)) {}

void PaperListModel::setPapers(const QVector<PaperListLine>& papers) {
    beginResetModel();
    // Without a reader the list must count as complete, or fetchMore and sort would call an empty
    // function.
    reader_ = nullptr;
    complete_ = true;
    lines_.clear();
    append(papers);
    sortLines();
    endResetModel();
}

void PaperListModel::reload(PageReader reader) {
    beginResetModel();
    reader_ = std::move(reader);
    lines_.clear();
    lastName_.clear();
    complete_ = false;
    const bool sorted = sortColumn_ >= 0 && sortColumn_ < ColumnCount;
    const int limit = sorted ? 0 : kPageSize;
    const std::optional<QVector<PaperListLine>> page = reader_(QString(), limit);
    // append runs before sorted is looked at, so the rows are added in either case. A failed read
    // leaves the list empty and complete, and the view asks for nothing more.
    complete_ = !page || !append(*page) || sorted;
    sortLines();
    endResetModel();
}

bool PaperListModel::append(const QVector<PaperListLine>& papers) {
    lines_.reserve(lines_.size() + papers.size());
    for (const PaperListLine& paper : papers) {
        if (paper.name.isNull())
            continue;
        // readOrder is the row's index when it is added, so the values run from 0 to size - 1
        // without gaps; sort uses them as indexes.
        lines_.push_back({paper.name, paper.courses.join(QStringLiteral("、")), paper.questions,
                          paper.totalScore, int(lines_.size())});
        lastName_ = paper.name;
    }
    // Counts what the reader gave, not what was kept: a page of 200 with one unnamed paper adds
    // 199 rows and still means that more may follow.
    return papers.size() >= kPageSize;
}

bool PaperListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_;
}

void PaperListModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        readNext(kPageSize);
}

void PaperListModel::readNext(int limit) {
    complete_ = true; // a failed read is not tried again
    const std::optional<QVector<PaperListLine>> page = reader_(lastName_, limit);
    if (!page)
        return;
    // Only the first page can hold the rows without a name: the others start after a name.
    const int first = int(lines_.size());
    // beginInsertRows needs a last row not before the first, so an empty page announces nothing.
    // With 400 papers the third page is such a one, and it completes the list.
    const bool rows = !page->isEmpty();
    if (rows)
        beginInsertRows({}, first, first + int(page->size()) - 1);
    // A read without a limit may give 200 rows or more, which append reports as a full page
    // although nothing is left.
    complete_ = !append(*page) || limit == 0;
    if (rows)
        endInsertRows();
}

QString PaperListModel::paperName(int row) const {
    return lines_.value(row).name;
}

int PaperListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

int PaperListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PaperListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    const Line& line = lines_.at(index.row());
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        switch (column) {
        case Name:
            return line.name;
        case Course:
            return line.courses;
        case Questions:
            return line.questions;
        case Total:
            return scoreText(line.total);
        }
    }
    if (role == Qt::DecorationRole && column == Name)
        return icon_;
    if (role == KeyRole && column == Name)
        return QString(QLatin1Char('a') + line.name);
    if (role == Qt::TextAlignmentRole && (column == Questions || column == Total))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PaperListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((section == Questions || section == Total ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const QString captions[ColumnCount] = {QStringLiteral("考卷名称"),
                                                  QStringLiteral("课程"), QStringLiteral("题数"),
                                                  QStringLiteral("总分")};
    return section >= 0 && section < ColumnCount ? captions[section] : QVariant();
}

void PaperListModel::sort(int column, Qt::SortOrder order) {
    // Comes before layoutAboutToBeChanged because readNext announces its inserted rows itself,
    // which must not happen inside a layout change.
    if (column >= 0 && column < ColumnCount && !complete_)
        readNext(0);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> readOrders;
    for (const QModelIndex& index : before)
        readOrders << lines_.at(index.row()).readOrder;
    sortColumn_ = column;
    sortOrder_ = order;
    sortLines();
    // The selection and the current row follow their papers to their new rows.
    QVector<int> rowOf(lines_.size());
    // Inverts the new order: if the rows now hold read orders 2, 0, 1, rowOf becomes 1, 2, 0, and
    // an index on the paper read first moves to row 1.
    for (int row = 0; row < lines_.size(); ++row)
        rowOf[lines_.at(row).readOrder] = row;
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << index(rowOf.at(readOrders.at(i)), before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PaperListModel::sortLines() {
    // Ties keep the order of reading; descending reverses the comparison, not the ties.
    const auto byReading = [](const Line& a, const Line& b) { return a.readOrder < b.readOrder; };
    if (sortColumn_ < 0 || sortColumn_ >= ColumnCount) {
        std::sort(lines_.begin(), lines_.end(), byReading);
        return;
    }
    // Chinese order (by pinyin) whatever the system's locale, numbers by their value.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    const int column = sortColumn_;
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    const auto compare = [&](const Line& a, const Line& b) {
        switch (column) {
        case Name:
            return collator.compare(a.name, b.name);
        case Course:
            return collator.compare(a.courses, b.courses);
        case Questions:
            return a.questions - b.questions;
        default:
            return a.total < b.total ? -1 : a.total > b.total ? 1 : 0;
        }
    };
    // Undoes the order of an earlier column, so that the stable sort below finds equal rows in
    // reading order.
    std::sort(lines_.begin(), lines_.end(), byReading);
    std::stable_sort(lines_.begin(), lines_.end(), [&](const Line& a, const Line& b) {
        const int c = compare(a, b);
        return descending ? c > 0 : c < 0;
    });
}

} // namespace juanzi
