#include "requiredfields.h"
#include "usrtext.h"

#include "gui/common/childform.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <optional>

namespace juanzi {

namespace {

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
    return std::nullopt;
}

} // namespace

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
