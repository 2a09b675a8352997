/*
 * Places and fills the windows opened from the main window and offers small helpers for their
 * inputs. InitChildForm drives the set-up: it centres the window through mainWindow(), then fills
 * the course combo boxes from the current database. The registered main window is the only state
 * held here, since tags are stored on the controls themselves.
 */
#include "childform.h"

#include "bank/bankstore.h"
#include "core/currentdb.h"
#include "gui/common/messageservice.h"
#include "gui/common/windowhelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>

namespace juanzi {

namespace {

// A QPointer turns null when its widget is destroyed, so mainWindow() then falls back to its
// search instead of returning a dangling pointer.
QPointer<QWidget>& registeredMainWindow() {
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void setMainWindow(QWidget* window) {
    registeredMainWindow() = window;
}

QWidget* mainWindow() {
    if (registeredMainWindow())
        return registeredMainWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            return w;
    return nullptr;
}

void centreOnMainWindow(QWidget* window) {
    if (QWidget* main = mainWindow(); main && main != window)
        centreWindow(window, main->frameGeometry());
    else
        centreOnScreen(window);
}

void InitChildForm(QWidget* window) {
    SetTopMost(window, -1);
    centreOnMainWindow(window);
    StampCaptions();
    // The search is recursive, so boxes nested in frames are found too. A second call on the same
    // window would append the courses again.
    for (QComboBox* combo : window->findChildren<QComboBox*>(QStringLiteral("comSection")))
        FillCourseCombo(combo);
}

void FillCourseCombo(QComboBox* combo) {
    // Fetched before the box is touched, so a failing query leaves it unchanged.
    const QStringList courses = courseNames(CurrentDb());
    const QString text = combo->currentText();
    const int index = combo->currentIndex();
    for (const QString& course : courses)
        combo->addItem(course);
    // Adding to an empty list would select the first course: keep what was shown.
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(index);
}

void setTag(QWidget* control, const QString& tag) {
    control->setProperty("Tag", tag);
}

QString tag(const QWidget* control) {
    return control->property("Tag").toString();
}

void reportMissingInput(QWidget* control) {
    ShowMsg(QStringLiteral("必填项,不允许为空!"), MsgInformation);
    control->setFocus(Qt::OtherFocusReason);
}

} // namespace juanzi
