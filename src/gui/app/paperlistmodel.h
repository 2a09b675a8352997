#pragma once
#include "compose/paperstore.h"

#include <QAbstractTableModel>
#include <QIcon>

namespace juanzi {

// The rows of the main window's paper list: name, course(s), number of questions and total
// score of each paper. The rows without a paper name are left out; the database's grouping
// gives every other name, and so every key ("a" and the name), once. Sorted by a column on
// request; column -1 restores the order in which the papers were read.
class PaperListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Course, Questions, Total, ColumnCount };
    static constexpr int KeyRole = Qt::UserRole; // "a" followed by the paper name

    explicit PaperListModel(QIcon icon, QObject* parent = nullptr);

    // Replaces every row; the current sort order holds for the new rows.
    void setPapers(const QVector<PaperListLine>& papers);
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

    QIcon icon_;
    QVector<Line> lines_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace juanzi
