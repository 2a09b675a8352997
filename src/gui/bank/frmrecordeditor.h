#pragma once
#include "bank/editordescription.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;

namespace juanzi {

class EditRecordset;
class BoundComboBox;
class MarkupFilter;
class MarkupPreview;

// One window of the record-editor family: the current record of its table in bound
// inputs, every record in the grid GD, the action buttons and the navigation bar.
// The data handling is EditRecordset's; this window binds it to the widgets.
//
// The windows (objectName, described in bank/editordescription.cpp): frm选择题,
// frm多选题, frm判断题, frm填空题, frm计算题, frm简答题, frm设计题 for the question tables
// and frm课程 for the courses. Their controls are built from the description, so their
// names are made here, numbered in the order of the description's inputs (top to bottom,
// but 选择题's options E and F after its first inputs):
//   lblLabels_N   the label of input N (0, 1, …), the buddy of its input
//   txtFields_N   the N-th text box (single-line, multi-line, document name, a 多选题's
//                 answer letters or the disabled ID box), counted over the text boxes only;
//                 a document name's buttons are cmdBrowse_N and cmdOpen_N (DocumentInput)
//   chkAnswer_N   a 多选题's answer: the check box of option N (A is 0), beside its letters
//   optAnswer_N   a 判断题's answer: 对 (0) and 错 (1)
//   comSection    the course box; comStep the difficulty box; comPoint the knowledge point
//   lblUse        beside comPoint: how many papers hold the current question
//   comLevel      the cognitive level box
//   picPreview_N  under the text box txtFields_N of a question editor (not the ID box nor a
//                 document name): its markup drawn, or why it does not parse; hidden for
//                 a text without formula or picture (MarkupPreview)
//   cmdFormula    插入公式: a menu of formula structures, inserted at the cursor of the text
//                 box that had the focus last; cmdPicture 插入图片… stores a picture file
//                 in the bank and inserts [图:名称] there (question editors only)
//   txtFind       lists in GD only the records holding its text (lblFind its label)
//   GD            the grid of all records
//
// The window can be resized from its initial size up; the grid and the multi-line boxes
// take the room gained. The find box filters the grid only: the navigation buttons and
// lblStatus go over every record, and a current record the filter hides has no grid row.
//   picButtons    cmdAdd, cmdUpdate, cmdEdit, cmdCancel, cmdDelete, cmdRefresh, cmdClose
//   picStatBox    cmdFirst, cmdPrevious, lblStatus (the position), cmdNext, cmdLast
class frmRecordEditor : public QWidget {
    Q_OBJECT
public:
    explicit frmRecordEditor(const EditorDescription& description, QWidget* parent = nullptr);
    ~frmRecordEditor() override;

    // Opening: child-window set-up, then the record set over the whole table. False when
    // the table cannot be read (the error box has been shown).
    bool Load();

    const EditorDescription& description() const { return description_; }
    EditRecordset* recordset() const { return rs_; }

    // The system beep of Next and Previous at either end; tests count it.
    static void setBeepHandler(std::function<void()> handler);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Binding {
        int field = -1;
        QWidget* widget = nullptr;
        EditorInput::Kind kind = EditorInput::Line;
    };

    void buildInputs();
    // The 多选题 answer: the check boxes and the letters' box. The 判断题 answer: its buttons.
    QWidget* buildLetters();
    // The preview strip picPreview_N of the text box `box`, N its number.
    MarkupPreview* previewOf(QWidget* box, int number);
    // The window's smallest size made to hold every input and the previews shown now.
    void keepInputsWhole();
    // 插入公式 and 插入图片…, above the find box (question editors only).
    void buildInsertBar();
    // The box an insertion goes to: the text box that had the focus last, else 题目's.
    QWidget* insertTarget() const;
    // Inserts `text` in `box` in place of its selection, the cursor `cursor` into it.
    void insertAtCursor(QWidget* box, const QString& text, int cursor);
    void insertFormula(const QString& latex);
    // Inserts [图:名称] for a picture just stored (nothing for none).
    void insertPicture(QWidget* box, const std::optional<QString>& name);
    void insertPastedPicture(QWidget* box, const QImage& image);
    void cmdPicture_Click();
    // The bank's picture of that name, read once; a null image when there is none.
    QImage bankPicture(const QString& name);
    QWidget* buildTrueFalse();
    // Checks the button of the 判断题 answer `text`; none for no answer.
    void showTrueFalse(const QString& text);
    void buildBars();
    void bindInputs();
    void fillInputs();
    // Offers in comPoint the knowledge points of the courses' trees, in comLevel the levels.
    void fillPoints();
    // The number of papers holding the current question in lblUse: read again when `again`,
    // else only when the current question is another one.
    void showUse(bool again);
    // The ID of the current record when it is stored; 0 for none or a record not stored yet.
    qint64 storedCurrentId() const;
    // When another question of the table has the same text as the current record's pending
    // change, asks whether to save it all the same. True to save.
    bool sameStemAccepted();
    // Whether a question without a course or difficulty, which composition by course or
    // difficulty never draws, is to be saved all the same: asked.
    bool drawingAccepted();
    bool savingAccepted(); // both questions above
    void inputEdited(const Binding& binding);
    void showPosition();
    void syncGrid();
    void gridRowChosen(int row);
    void filterGrid(const QString& text);
    // The form follows the filtered grid: the current record, else the first row found;
    // nothing found: an empty form with the editing and moving buttons off.
    void followFilter();
    void showNoneFound(bool none);
    // The record to delete as the confirmation names it: a question's ID and first 30
    // characters, a course's name.
    QString deletedRecordName() const;
    // The warning put before the delete question: how many papers hold the question.
    // nullopt when that cannot be read (the error box has been shown).
    std::optional<QString> deleteWarning();
    bool rightsGranted();
    void ApplyBrowseState(bool browsing);

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdUpdate_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void cmdRefresh_Click();
    void cmdFirst_Click();
    void cmdLast_Click();
    void cmdNext_Click();
    void cmdPrevious_Click();

    EditorDescription description_;
    EditRecordset* rs_ = nullptr;
    QVector<Binding> bindings_;
    QVector<QWidget*> markupBoxes_;      // the text boxes with a preview
    QPointer<QWidget> insertTarget_;     // the last of them that had the focus
    QMetaObject::Connection focusWatch_; // follows the focus into those boxes
    QToolButton* cmdFormula_ = nullptr;  // question editors only
    QToolButton* cmdPicture_ = nullptr;  // question editors only
    QHash<QString, QImage> pictures_;    // the previews' pictures, by case-folded name
    QTableView* GD_ = nullptr;
    MarkupFilter* shownRows_ = nullptr; // the rows the find box lets through
    QLineEdit* txtFind_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    BoundComboBox* comPoint_ = nullptr; // question editors only
    BoundComboBox* comLevel_ = nullptr; // question editors only
    QLineEdit* letters_ = nullptr;      // 多选题 only
    QVector<QCheckBox*> letterBoxes_;   // 多选题 only: A to F
    QButtonGroup* trueFalse_ = nullptr; // 判断题 only: 对 (0) and 错 (1)
    QLabel* lblUse_ = nullptr;          // question editors only
    qint64 useShownFor_ = 0;            // the ID whose use lblUse shows
    QWidget* picButtons_ = nullptr;
    QWidget* picStatBox_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdEdit_ = nullptr;
    QPushButton* cmdUpdate_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QToolButton* cmdFirst_ = nullptr;
    QToolButton* cmdPrevious_ = nullptr;
    QToolButton* cmdNext_ = nullptr;
    QToolButton* cmdLast_ = nullptr;
    qint64 SavedBookmark = 0;
    bool AddingRecord = false;
    bool canEdit_ = false;
    bool filling_ = false;     // inputs being filled from the record set
    bool syncingGrid_ = false; // grid selection being set from the record set
    bool noneFound_ = false;   // the find box lets no row through: the form shows none
};

} // namespace juanzi
