/*
 * Gives windows opened from the main window their common set-up and checks their required inputs.
 * InitChildForm places the window and fills its course boxes through the current database, which
 * therefore has to be usable before the call. The required check rests on the tags: setTag marks a
 * control, and CheckRequiredFields later looks for the marked text boxes that are empty.
 */
#include "childform.h"

#include "bank/bankstore.h"
#include "core/currentdb.h"
#include "gui/common/messageservice.h"
#include "gui/common/windowhelpers.h"
#include "gui/controls/usrtext.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <optional>

namespace juanzi {

namespace {

// The QPointer turns null when the registered window is destroyed, so mainWindow() then goes on to
// its search by name instead of returning a dangling pointer.
QPointer<QWidget>& registeredMainWindow() {
    static QPointer<QWidget> window;
    return window;
}

// The text of a text box, or nullopt for a control that is not one. Line edits that are
// parts of other controls (combo boxes, spin boxes, UsrText) are not text boxes.
std::optional<QString> textBoxText(const QWidget* w) {
    if (auto* usr = qobject_cast<const UsrText*>(w))
        return usr->Text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const QWidget* parent = edit->parentWidget();
        if (qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const UsrText*>(parent))
            return std::nullopt;
        return edit->text();
    }
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(w))
        return rich->toPlainText();
    // Not the same as an empty text: CheckRequiredFields passes over nullopt but reports an empty
    // string.
    return std::nullopt;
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
    // The second test keeps the main window from being centred on itself; it goes to the screen's
    // centre instead.
    if (QWidget* main = mainWindow(); main && main != window)
        centreWindow(window, main->frameGeometry());
    else
        centreOnScreen(window);
}

void InitChildForm(QWidget* window) {
    SetTopMost(window, -1);
    centreOnMainWindow(window);
    StampCaptions();
    for (QComboBox* combo : window->findChildren<QComboBox*>(QStringLiteral("comSection")))
        FillCourseCombo(combo);
}

void FillCourseCombo(QComboBox* combo) {
    // Read before the combo box is touched, so a database error leaves its list and text as they
    // were.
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
    // A control that was never tagged has no such property; the invalid QVariant gives an empty
    // string, which does not equal "1".
    return control->property("Tag").toString();
}

void reportMissingInput(QWidget* control) {
    ShowMsg(QStringLiteral("必填项,不允许为空!"), MsgInformation);
    control->setFocus(Qt::OtherFocusReason);
}

bool CheckRequiredFields(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (tag(w) != QLatin1String("1"))
            continue;
        const std::optional<QString> text = textBoxText(w);
        if (!text || !text->isEmpty())
            continue;
        reportMissingInput(w);
        return false;
    }
    return true;
}

} // namespace juanzi
