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
    };
    QString label; // "题目:"
    QString field; // "题目"
    Kind kind = Line;
    int lines = 1; // height of a multi-line box, in text lines

    bool isComboBox() const { return kind == Course || kind == Difficulty || kind == Point; }
};

// What makes one window of the record-editor family: its table, inputs and size.
struct EditorDescription {
    QString windowName;          // objectName, "frm选择题"
    QString caption;             // "选择题"
    QString table;               // table read and written
    QVector<EditorInput> inputs; // top to bottom; the record set's columns in this order
    QSize size;                  // smallest outer size in pixels, and the initial one
    bool greyIdLabel = false;    // the course editor greys the label of its ID box too

    // The record set's columns, in the order of the inputs.
    QStringList fields() const;
};

// The six editors: the five question tables, then the course table.
const QVector<EditorDescription>& editorDescriptions();
// The description with that window name, or null.
const EditorDescription* findEditorDescription(const QString& windowName);

} // namespace juanzi
