#pragma once
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi {

// One input of a record editor, bound to one field of the editor's record set.
struct EditorInput {
    enum Kind {
        Line,       // single-line text box
        MultiLine,  // multi-line text box with a vertical scroll bar
        IdBox,      // the disabled box showing the key
        Document,   // single-line box naming a file in doc/, with browse and open buttons
        Course,     // comSection: editable combo box listing every course
        Difficulty, // comStep: editable combo box with the difficulty list
        Point,      // comPoint: editable combo box offering the knowledge points in use
        Level,      // comLevel: editable combo box offering the cognitive levels
        Letters,    // a 多选题's answer: a box for its letters and a check box per option
        TrueFalse,  // a 判断题's answer: two option buttons, 对 and 错
    };
    QString label; // "题目:"
    QString field; // "题目"
    Kind kind = Line;
    int lines = 1; // height of a multi-line box, in text lines
    int row = 0;   // where it is shown: 0 for the top

    bool isComboBox() const {
        return kind == Course || kind == Difficulty || kind == Point || kind == Level;
    }
    // Whether its control is a text box (numbered among the editor's text boxes).
    bool hasTextBox() const { return !isComboBox() && kind != TrueFalse; }
};

// What makes one window of the record-editor family: its table, inputs and size.
struct EditorDescription {
    QString windowName; // objectName, "frm选择题"
    QString caption;    // "选择题"
    QString table;      // table read and written
    // The record set's columns in this order, which numbers the inputs' controls: top to
    // bottom, except that a column a later schema version added to an older table (选择题's
    // options E and F) comes after the table's first inputs, so these keep their numbers.
    QVector<EditorInput> inputs;
    QSize size;               // smallest outer size in pixels, and the initial one
    bool greyIdLabel = false; // the course editor greys the label of its ID box too

    // The record set's columns, in the order of the inputs.
    QStringList fields() const;
    // The indexes of the inputs as they are shown, top to bottom.
    QVector<int> shownOrder() const;
};

// The editors: the question tables (选择题, 多选题, 判断题, 填空题, 计算题, 简答题, 设计题),
// then the course table.
const QVector<EditorDescription>& editorDescriptions();
// The description with that window name, or null.
const EditorDescription* findEditorDescription(const QString& windowName);

} // namespace juanzi
