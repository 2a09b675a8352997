#pragma once
#include "analysis/measured.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace juanzi {

// "按实测难度调整难易度": an administrator sets the bands (容易 at least one P, 困难 below
// another, the fewest students a measure must rest on), sees the questions whose 难易度
// would change and applies them to the bank in one write.
class frmRegrade : public QDialog {
    Q_OBJECT
public:
    explicit frmRegrade(QWidget* parent = nullptr);

private:
    DifficultyBands bands() const;
    // The questions the bands would change, into the list; 应用 only when there are any.
    void preview();
    void apply();

    QDoubleSpinBox* dblEasy_;
    QDoubleSpinBox* dblHard_;
    QSpinBox* spnMinStudents_;
    QTableWidget* grdChanges_;
    QLabel* lblSummary_;
    QPushButton* cmdApply_;
};

} // namespace juanzi
