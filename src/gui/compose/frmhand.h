#pragma once
#include <QHash>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

namespace juanzi {

// The manual paper window: the user names a paper, picks a type, narrows the list by course
// and difficulty and selects questions; the selection of the list on show is stored (score
// 5, no course, each question once) whenever that list is left: another type, a filter
// change, closing. A list is only on show for a name the window accepted. Questions that
// other papers hold are greyed, their tooltip saying how many papers hold them.
class frmHand : public QWidget {
    Q_OBJECT
public:
    explicit frmHand(QWidget* parent = nullptr);

signals:
    // The papers in the database changed (or may have): the main list should reload.
    void papersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // 完成: closes, the choices stored, and names the paper made.
    void finish();
    void acceptName();
    bool nameAccepted() const; // the name box is locked on it
    void optClick(int index);
    void refreshQuestionList();
    void loadQuestionList(const QString& type);
    void storeChosenQuestions(const QString& type);
    void discardPaper();
    void fillCourses();
    void clearQuestionList();

    QLineEdit* Text1;
    QComboBox* comSection;
    QComboBox* Combo2;
    QButtonGroup* Opt; // the type buttons Opt_0 … Opt_4, ids 0 … 4
    QTreeWidget* lvw;

    QString ListType;     // type of the list on show, once the user has clicked in it
    QString refusedName_; // the name last refused, while it stands in the name box
    bool closing_ = false;
    QSpinBox* txtScore_ = nullptr; // the score of the questions chosen of the type on show
    QString shownType_;            // the type the list shows
    QHash<QString, int> scores_;   // the score chosen per type
};

} // namespace juanzi
