#pragma once
#include <QString>

class QComboBox;
class QWidget;

namespace juanzi {

// The main window that child windows centre on. Without one set, the top-level widget
// named "frmMain" is used; with neither, child windows centre on the screen.
void setMainWindow(QWidget* window);
QWidget* mainWindow();
// Moves the window so that its centre lies on the main window's centre (on the screen's
// without a main window), keeping its size; a larger window extends beyond it.
void centreOnMainWindow(QWidget* window);

// Set-up of a window opened from the main window: topmost, centred on the main window's
// current rectangle (size kept), captions stamped, every combo box named comSection
// filled with the courses. A database error of the course query reaches the caller.
void InitChildForm(QWidget* window);

// Appends every course name, in the order the database delivers them. The list is not
// emptied first and the current text is kept.
void FillCourseCombo(QComboBox* combo);

// The tag of a control ("1" marks a required input), kept as its "Tag" property.
void setTag(QWidget* control, const QString& tag);
QString tag(const QWidget* control);

// Shows "必填项,不允许为空!" and gives the empty required input the focus.
void reportMissingInput(QWidget* control);

} // namespace juanzi
