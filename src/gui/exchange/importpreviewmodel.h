#pragma once
#include "exchange/importpreview.h"

#include <QAbstractTableModel>

namespace juanzi {

// The questions of an import preview as a read-only table: 位置, 题型, 难易度, 课程, 题目 (on
// one line, whole in the tooltip) and 问题/状态. A skipped question is shown in red with its
// reason, one with problems on a pale yellow ground.
class ImportPreviewModel : public QAbstractTableModel {
public:
    enum Column { Position, Type, Difficulty, Course, Stem, Status, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setQuestions(QList<ExchangeQuestion> questions);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ExchangeQuestion> questions_;
};

} // namespace juanzi
