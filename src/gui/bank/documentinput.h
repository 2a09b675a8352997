#pragma once
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace juanzi {

// The box of a document name (a file in doc/) in a record editor, with two buttons:
// "浏览…" copies a chosen .docx into doc/ under a free name and puts that name in the box;
// "打开" opens doc/<name> with the desktop's program. A name that is no file in doc/ is
// shown in red, with a tooltip saying so.
//
// Names: the box is given its name by the editor (txtFields_N); the buttons are
// cmdBrowse_N and cmdOpen_N with the same N.
class DocumentInput : public QWidget {
    Q_OBJECT
public:
    DocumentInput(int boxNumber, QWidget* parent);

    QLineEdit* lineEdit() const { return box_; }
    // Read-only: no browsing; opening still works.
    void setReadOnly(bool readOnly);

    // Asks for the document to copy into doc/ (a file dialog by default); empty: none.
    using Picker = std::function<QString(QWidget* parent)>;
    // Opens a file (the desktop's program by default); false when nothing opened it.
    using Opener = std::function<bool(const QString& path)>;
    // Replaces the dialog and the desktop for tests; null restores them.
    static void setHooks(Picker picker, Opener opener);

private:
    void browse();
    void open();
    void markMissing();

    QLineEdit* box_;
    QPushButton* browse_;
    QPushButton* open_;
};

} // namespace juanzi
