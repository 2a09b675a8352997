#pragma once
#include "compose/paperstore.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <functional>
#include <optional>

namespace juanzi {

// The rows of the main window's paper list: name, course(s), number of questions and total
// score of each paper. The rows without a paper name are left out; the database's grouping
// gives every other name, and so every key ("a" and the name), once. Sorted by a column on
// request; column -1 restores the order in which the papers were read.
//
// A bank may hold a hundred thousand papers: the rows are read a page at a time from a page
// reader, the first page when the list is reloaded and the next ones as the view scrolls to
// the end of those read (canFetchMore/fetchMore). Sorting by a column reads the rest first.
class PaperListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Course, Questions, Total, ColumnCount };
    static constexpr int KeyRole = Qt::UserRole; // "a" followed by the paper name
    // Rows read at a time.
    static constexpr int kPageSize = 200;

    // Reads the papers whose names come after `after` (null: from the first), at most
    // `limit` of them (0: all); nullopt when the reading failed (and was told).
    using PageReader =
        std::function<std::optional<QVector<PaperListLine>>(const QString& after, int limit)>;

    explicit PaperListModel(QIcon icon, QObject* parent = nullptr);

    // Replaces every row; the current sort order holds for the new rows.
    void setPapers(const QVector<PaperListLine>& papers);
    // Replaces every row with those the reader gives: its first page, or every paper while
    // the list is sorted by a column.
    void reload(PageReader reader);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // The name of the paper shown in that row.
    QString paperName(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Line {
        QString name;
        QString courses;
        int questions;
        double total;
        int readOrder;
    };
    void sortLines();
    // Appends the rows of one read; returns whether it gave a full page.
    bool append(const QVector<PaperListLine>& papers);
    // Appends the papers after the last one read, at most `limit` of them (0: all).
    void readNext(int limit);

    QIcon icon_;
    QVector<Line> lines_;
    PageReader reader_;
    QString lastName_; // the last name read: the next page starts after it
    bool complete_ = true;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace juanzi
