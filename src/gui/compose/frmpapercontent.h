#pragma once
#include "compose/papercontent.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace juanzi {

// "试卷内容": one paper's questions in the order the documents print them, where a user of
// level 1 or 2 removes, replaces ("换一题") or moves a question, or changes its score.
// Every change is written at once; a paper left without questions closes the window.
class frmPaperContent : public QWidget {
    Q_OBJECT
public:
    explicit frmPaperContent(const QString& paperName, QWidget* parent = nullptr);

    const PaperContent& content() const { return content_; }

signals:
    // The paper's rows changed (or may have): the main list should reload.
    void papersChanged();

private:
    using Change = std::function<Status(clsCurrentDb& db, const PaperContent& shown, int row)>;

    // Reads the paper again and selects the row (kept within the list).
    void reload(int row);
    void fillGrid();
    void currentRowChanged();
    // True for a user who may change papers; the others are told they may not.
    bool mayChange() const;
    // Runs a change on the selected row, tells the user what stopped it, then shows the
    // paper as it now is with `rowAfter` selected.
    void applyChange(const Change& change, int rowAfter);
    void removeQuestion();
    void replaceQuestion();
    void moveQuestion(int step);
    void changeScore();
    // Whether the row has a neighbour of its own type `step` rows away.
    bool canMove(int row, int step) const;

    PaperContent content_;
    QLabel* lblSummary_;
    QTableWidget* GD_;
    QPushButton* cmdRemove_;
    QPushButton* cmdReplace_;
    QPushButton* cmdUp_;
    QPushButton* cmdDown_;
    QSpinBox* txtScore_;
    QPushButton* cmdScore_;
};

} // namespace juanzi
