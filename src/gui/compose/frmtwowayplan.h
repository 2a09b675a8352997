#pragma once
#include "compose/twowayplan.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTreeWidget;

namespace juanzi {

// The 双向细目表 window: the plan's cells in a list (知识点 by code or name, 认知层次, 题型,
// 题数, 每题分值, 难度), and the table they make: rows the course's knowledge tree,
// columns its cognitive levels, each cell holding its types, counts and scores, with row
// and column totals and the levels' shares of the score. Every change checks the cells
// against the bank: a cell it cannot fill shows in red, saying what is missing. 生成试卷
// composes the paper (and its versions) to the plan.
//   cboCourse, txtName, spnVersions; grdCells with cmdAddCell and cmdRemoveCell;
//   treePlan the table; lblTotal the total score; cmdCompose, cmdClose.
class frmTwoWayPlan : public QWidget {
    Q_OBJECT
public:
    explicit frmTwoWayPlan(QWidget* parent = nullptr);

    // The cells as the list holds them.
    QVector<PlanCell> cells() const;
    // Redraws the table and checks every cell against the bank.
    void refresh();

signals:
    void papersChanged();

private:
    void addCell(const PlanCell& cell);
    void compose();

    QComboBox* cboCourse_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QSpinBox* spnVersions_ = nullptr;
    QTableWidget* grdCells_ = nullptr;
    QTreeWidget* treePlan_ = nullptr;
    QLabel* lblTotal_ = nullptr;
    bool filling_ = false;
};

} // namespace juanzi
