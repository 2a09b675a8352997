/*
 * Wraps a line edit in a control that reports keys, mouse and setting changes as its own signals
 * and can hold the input to digits. Events reach eventFilter first, which emits the signals and
 * lets keyPress consume or rewrite typed characters; what passes goes on to UsrTextBox::event,
 * which undoes other edits that bring in non-digits. The box itself holds the text, colours, font,
 * frame and alignment, so the getters read them from there. WriteProperties and ReadProperties
 * carry the settings through a PropertyBag and must agree on keys and defaults.
 */
#include "usrtext.h"

#include "gui/common/messageservice.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

namespace juanzi {

namespace {

// The one reporter of the program, built at first use so that it exists whenever a caller asks for
// it. It starts empty.
ErrorReporter& errorReporter() {
    static ErrorReporter reporter;
    return reporter;
}

const QString kSource = QStringLiteral("Velmora.UsrText.");

// Shift state as the events carry it: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers modifiers) {
    // The values add up: Shift with Ctrl gives 3.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

// Mouse buttons as the events carry them: 1 left, 2 right, 4 middle.
int buttonCode(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

// Accepts only ASCII 0 to 9; QChar::isDigit would also let in full-width digits and those of other
// scripts.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int nonDigitCount(const QString& text) {
    int n = 0;
    for (QChar c : text)
        n += isDigit(c) ? 0 : 1;
    return n;
}

} // namespace

void ReportError(const QString& description, const QString& number, const QString& source) {
    // Calling an empty std::function throws, so without a reporter the call must end here.
    if (errorReporter())
        errorReporter()(description, number, source);
}

void setErrorReporter(ErrorReporter reporter) {
    errorReporter() = std::move(reporter);
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue) {
    // A value equal to the default is skipped, not erased: an entry already stored under the name
    // stays, so settings should be saved into a fresh bag.
    if (value != defaultValue)
        set(name, value);
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    for (const auto& entry : entries_)
        if (entry.first == name)
            return entry.second;
    return defaultValue;
}

void PropertyBag::set(const QString& name, const QVariant& value) {
    // Replacing in place keeps names unique and leaves keys() in the order of first writing.
    for (auto& entry : entries_)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    entries_.append({name, value});
}

bool PropertyBag::contains(const QString& name) const {
    for (const auto& entry : entries_)
        if (entry.first == name)
            return true;
    return false;
}

QStringList PropertyBag::keys() const {
    QStringList list;
    for (const auto& entry : entries_)
        list << entry.first;
    return list;
}

// The inner box. In a digits-only control, any edit that brings in a non-digit (a paste
// by keys, context menu, drag or selection, an input method) is undone with the message.
class UsrTextBox : public QLineEdit {
public:
    explicit UsrTextBox(UsrText* owner) : QLineEdit(owner), owner_(owner) {}

protected:
    bool event(QEvent* e) override {
        if (!owner_->isNumber())
            return QLineEdit::event(e);
        // The text is kept before the base class acts, because an edit can come from many kinds of
        // event and is known only by its result.
        const QString before = text();
        const int cursor = cursorPosition();
        const bool handled = QLineEdit::event(e);
        // Counts are compared instead of asking for pure digits, so a text that already holds
        // other characters can still be edited. "Text1" has 4 non-digits: adding a 2 leaves 4 and
        // stands, pasting an "a" makes 5 and is undone. Listeners of textChanged see both the edit
        // and its undoing. A text set by the program outside an event is not checked.
        if (nonDigitCount(text()) > nonDigitCount(before)) {
            setText(before);
            setCursorPosition(cursor);
            owner_->refuseNonDigit();
        }
        return handled;
    }

    void focusInEvent(QFocusEvent* e) override {
        // The base class goes first because it may select the text itself; gotFocus then has the
        // last word on the selection.
        QLineEdit::focusInEvent(e);
        owner_->gotFocus();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        owner_->lostFocus();
    }

private:
    UsrText* owner_;
};

const QString UsrText::kDigitsOnlyMessage = QStringLiteral("该控件只能允许输入数字");

QColor UsrText::defaultFocusColor() {
    return QColor(236, 231, 222);
}

QColor UsrText::systemWindowColor() {
    return QApplication::palette().color(QPalette::Base);
}

QColor UsrText::systemTextColor() {
    return QApplication::palette().color(QPalette::Text);
}

UsrText::UsrText(QWidget* parent)
    : QWidget(parent), box_(new UsrTextBox(this)), isColorGetFocus_(defaultFocusColor()) {
    box_->setObjectName(QStringLiteral("txtText1"));
    // This text is also the default in WriteProperties and ReadProperties. Were they to differ, a
    // control saved with its initial text could come back with another one. It is set before the
    // connection below, so it sends no textChanged.
    box_->setText(QStringLiteral("Text1"));
    box_->installEventFilter(this);
    // Focus given to the control goes to the box, so callers can focus a UsrText without knowing
    // its inner part.
    setFocusProxy(box_);
    setFocusPolicy(box_->focusPolicy()); // lets a window's tab order place the control
    setMinimumHeight(kMinimumHeight);
    setAttribute(Qt::WA_InputMethodEnabled);
    connect(box_, &QLineEdit::textChanged, this, &UsrText::textChanged);
    resize(sizeHint());
}

// The box goes first: QWidget's destructor hides its children, and the box's event
// handler asks its owner, which by then would no longer be a UsrText.
UsrText::~UsrText() {
    delete box_;
}

QColor UsrText::BackColor() const {
    return box_->palette().color(QPalette::Base);
}

// Colours the box without PropertyChanged, so that colouring on focus is not announced as a
// changed setting.
void UsrText::setBackground(const QColor& color) {
    QPalette p = box_->palette();
    p.setColor(QPalette::Base, color);
    box_->setPalette(p);
}

void UsrText::setBackColor(const QColor& color) {
    setBackground(color);
    emit PropertyChanged(QStringLiteral("BackColor"));
}

QColor UsrText::ForeColor() const {
    return box_->palette().color(QPalette::Text);
}

void UsrText::setForeColor(const QColor& color) {
    QPalette p = box_->palette();
    p.setColor(QPalette::Text, color);
    box_->setPalette(p);
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

bool UsrText::Enabled() const {
    return box_->isEnabled();
}

void UsrText::setEnabledBox(bool enabled) {
    // Only the inner box is switched; the UsrText widget around it keeps its own enabled state.
    box_->setEnabled(enabled);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

QFont UsrText::Font() const {
    return box_->font();
}

void UsrText::setBoxFont(const QFont& font) {
    box_->setFont(font);
    emit PropertyChanged(QStringLiteral("Font"));
}

int UsrText::Appearance() const {
    return box_->hasFrame() ? 1 : 0;
}

void UsrText::setAppearance(int appearance) {
    // A value out of range is reported and leaves the frame as it was, with no PropertyChanged.
    if (appearance != 0 && appearance != 1) {
        ReportError(QStringLiteral("无效的属性值"), QStringLiteral("380"),
                    kSource + QStringLiteral("Appearance"));
        return;
    }
    box_->setFrame(appearance == 1);
    emit PropertyChanged(QStringLiteral("Appearance"));
}

int UsrText::Alignment() const {
    // The mask drops the vertical part that setAlignment adds; without it no comparison below
    // would match. Anything but right or centre reads as 0.
    const Qt::Alignment a = box_->alignment() & Qt::AlignHorizontal_Mask;
    return a == Qt::AlignRight ? 1 : a == Qt::AlignHCenter ? 2 : 0;
}

void UsrText::setAlignment(int alignment) {
    // The index is the property value, so the order must mirror the numbers Alignment returns: 0
    // left, 1 right, 2 centre.
    static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    if (alignment < 0 || alignment > 2) {
        ReportError(QStringLiteral("无效的属性值"), QStringLiteral("380"),
                    kSource + QStringLiteral("Alignment"));
        return;
    }
    box_->setAlignment(kAlign[alignment] | Qt::AlignVCenter);
    emit PropertyChanged(QStringLiteral("Alignment"));
}

QString UsrText::Text() const {
    return box_->text();
}

void UsrText::setText(const QString& text) {
    // The box sends textChanged only when the text differs, while PropertyChanged follows on each
    // call.
    box_->setText(text);
    emit PropertyChanged(QStringLiteral("Text"));
}

void UsrText::setIsStyle(int style) {
    isStyle_ = style;
    emit PropertyChanged(QStringLiteral("isStyle"));
}

void UsrText::setIsColorGetFocus(const QColor& color) {
    isColorGetFocus_ = color;
    emit PropertyChanged(QStringLiteral("isColorGetFocus"));
}

void UsrText::setIsChangeColorGetFocus(bool change) {
    isChangeColorGetFocus_ = change;
    emit PropertyChanged(QStringLiteral("isChangeColorGetFocus"));
}

QFont UsrText::holderFont() const {
    // The default for Font in both saving and restoring: a control with its parent's font stores
    // no Font key and takes up the font of the parent it has when restored.
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void UsrText::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("BackColor"), BackColor(), systemWindowColor());
    bag.WriteProperty(QStringLiteral("ForeColor"), ForeColor(), systemTextColor());
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
    bag.WriteProperty(QStringLiteral("Font"), Font(), holderFont());
    bag.WriteProperty(QStringLiteral("Appearance"), Appearance(), 1);
    bag.WriteProperty(QStringLiteral("Alignment"), Alignment(), 0);
    bag.WriteProperty(QStringLiteral("Text"), Text(), QStringLiteral("Text1"));
    bag.WriteProperty(QStringLiteral("isStyle"), isStyle_, 2);
    bag.WriteProperty(QStringLiteral("isColorGetFocus"), isColorGetFocus_, defaultFocusColor());
    // Keys are compared exactly, and this one begins with a capital unlike the property isNumber;
    // ReadProperties must spell it the same way.
    bag.WriteProperty(QStringLiteral("IsNumber"), isNumber_, false);
    bag.WriteProperty(QStringLiteral("isChangeColorGetFocus"), isChangeColorGetFocus_, true);
}

void UsrText::ReadProperties(const PropertyBag& bag) {
    // Each value is converted to its property's type; one that does not convert is
    // reported and skipped, and the remaining keys are still read.
    const auto read = [&](const char* key, const QVariant& defaultValue, QMetaType type,
                          const std::function<void(const QVariant&)>& apply) {
        // A missing key yields the default, which is applied like a stored value, so reading an
        // empty bag resets the listed properties instead of leaving them alone.
        QVariant value = bag.ReadProperty(QString::fromLatin1(key), defaultValue);
        // Only the type is tested here. For Appearance the text "1" converts and is applied, "abc"
        // is reported here, and "5" converts but is then refused by setAppearance.
        if (!value.convert(type)) {
            ReportError(QStringLiteral("类型不匹配"), QStringLiteral("13"),
                        kSource + QStringLiteral("UserControl_ReadProperties"));
            return;
        }
        apply(value);
    };
    const QMetaType color = QMetaType::fromType<QColor>();
    const QMetaType boolean = QMetaType::fromType<bool>();
    const QMetaType integer = QMetaType::fromType<int>();
    read("BackColor", systemWindowColor(), color,
         [this](const QVariant& v) { setBackColor(v.value<QColor>()); });
    read("ForeColor", systemTextColor(), color,
         [this](const QVariant& v) { setForeColor(v.value<QColor>()); });
    read("Enabled", true, boolean, [this](const QVariant& v) { setEnabledBox(v.toBool()); });
    read("Font", holderFont(), QMetaType::fromType<QFont>(),
         [this](const QVariant& v) { setBoxFont(v.value<QFont>()); });
    read("Appearance", 1, integer, [this](const QVariant& v) { setAppearance(v.toInt()); });
    read("Alignment", 0, integer, [this](const QVariant& v) { setAlignment(v.toInt()); });
    read("Text", QStringLiteral("Text1"), QMetaType::fromType<QString>(),
         [this](const QVariant& v) { setText(v.toString()); });
    read("isStyle", 2, integer, [this](const QVariant& v) { setIsStyle(v.toInt()); });
    read("isColorGetFocus", defaultFocusColor(), color,
         [this](const QVariant& v) { setIsColorGetFocus(v.value<QColor>()); });
    read("IsNumber", false, boolean, [this](const QVariant& v) { setIsNumber(v.toBool()); });
    read("isChangeColorGetFocus", true, boolean,
         [this](const QVariant& v) { setIsChangeColorGetFocus(v.toBool()); });
}

QSize UsrText::sizeHint() const {
    return box_->sizeHint();
}

QSize UsrText::minimumSizeHint() const {
    // The height is the control's own minimum, not the box's, so a layout may make it as low as
    // kMinimumHeight.
    return QSize(box_->minimumSizeHint().width(), kMinimumHeight);
}

void UsrText::resizeEvent(QResizeEvent*) {
    box_->setGeometry(rect());
}

void UsrText::gotFocus() {
    if (isChangeColorGetFocus_)
        setBackground(isColorGetFocus_);
    // Together with the Enter handling in keyPress this gives isStyle its meaning: 0 moves on at
    // Enter, 1 selects on focus, 2 does both. Any other number does neither.
    if (isStyle_ == 1 || isStyle_ == 2)
        box_->selectAll();
    else
        box_->deselect(); // the box itself selects all when tabbed into
}

void UsrText::lostFocus() {
    if (isChangeColorGetFocus_)
        setBackground(systemWindowColor());
}

void UsrText::refuseNonDigit() {
    showErrorBox(kDigitsOnlyMessage);
}

// Handles the characters of a key press. Returns true when the event is consumed here.
bool UsrText::keyPress(QKeyEvent* event) {
    // EnterClick is sent at once, while the move to the next control waits for the event loop.
    // Returning false lets the box see the key as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isStyle_ == 0 || isStyle_ == 2)
            // Move on as a Tab key would, once this key has been handled.
            QTimer::singleShot(0, this, [this] {
                // An EnterClick handler may have moved the focus already; the move then must not
                // happen a second time. As the timer is bound to this control, it does not fire
                // once the control is destroyed.
                if (QWidget* w = QApplication::focusWidget(); w == box_)
                    focusNextChild();
            });
        emit EnterClick();
        return false;
    }
    // For Ctrl+C a text of "c" becomes 'C' & 0x1f, which is 3, so KeyPress handlers get the
    // control code and the digits filter lets the shortcut pass. Ctrl with Alt is left alone,
    // because AltGr may arrive as that pair and type a real character.
    QString typed = event->text();
    if (typed.isEmpty() || typed == QLatin1String("\x7f"))
        return false; // keys without a character: Delete, arrows, Home, End
    // Ctrl with a letter is an editing shortcut: its character is the control code.
    if ((event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier) &&
        typed.size() == 1 && typed.at(0).isLetter() && typed.at(0).unicode() < 128)
        typed = QChar(typed.at(0).toUpper().unicode() & 0x1f);
    QString accepted;
    bool refused = false;
    for (QChar c : typed) {
        int code = c.unicode();
        // The handler may rewrite the code, so each test below looks at the value it leaves, not
        // at the key pressed.
        emit KeyPress(code);
        const bool editingKey = code > 0 && code < 32; // Backspace and Ctrl shortcuts
        if (isNumber_ && !editingKey && !(code < 0x10000 && isDigit(QChar(code)))) {
            refused = true;
            continue;
        }
        // Code 0 and codes beyond one QChar add nothing, which is how a handler cancels a
        // character.
        if (code > 0 && code < 0x10000)
            accepted += QChar(code);
    }
    // Reported after the loop, so a key that brings several characters shows the message once.
    if (refused)
        refuseNonDigit();
    // A 5 in a digits-only control comes through unchanged and is left to the box. An "a" leaves
    // accepted empty, so the key is consumed and nothing is entered.
    if (accepted == typed)
        return false; // the box handles the key as it came (shortcuts included)
    // Some characters were cancelled or changed: enter what is left.
    bool printable = true;
    // A control code stands for an action and cannot be entered as text; if any is left in a
    // changed result, nothing is inserted.
    for (QChar c : accepted)
        printable = printable && c.unicode() >= 32;
    // insert replaces the selection as typing would. If a handler turns 97 into 65, an "A" is
    // entered in place of the "a".
    if (!accepted.isEmpty() && printable)
        box_->insert(accepted);
    return true;
}

void UsrText::mouseEvent(QMouseEvent* event, void (UsrText::*signal)(int&, int&, float&, float&)) {
    // A move event names no single button, so the ones held down are read; a press or release
    // gives the button that caused it.
    int button = buttonCode(event->type() == QEvent::MouseMove ? event->buttons()
                                                               : Qt::MouseButtons(event->button()));
    int shift = shiftState(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    // The signal gets local variables: a handler may write to them, but the Qt event the box goes
    // on to process stays the same.
    emit(this->*signal)(button, shift, x, y);
}

bool UsrText::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = key->key();
        int shift = shiftState(key->modifiers());
        // Sent before any KeyPress of the same key. Changes a handler makes to these two values go
        // no further, as keyPress reads the event itself.
        emit KeyDown(code, shift);
        return keyPress(key);
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = key->key();
        int shift = shiftState(key->modifiers());
        emit KeyUp(code, shift);
        break;
    }
    case QEvent::MouseButtonPress:
        mouseEvent(static_cast<QMouseEvent*>(event), &UsrText::MouseDown);
        break;
    case QEvent::MouseMove:
        mouseEvent(static_cast<QMouseEvent*>(event), &UsrText::MouseMove);
        break;
    case QEvent::MouseButtonRelease:
        mouseEvent(static_cast<QMouseEvent*>(event), &UsrText::MouseUp);
        // Follows MouseUp for whichever button was released.
        emit Click();
        break;
    case QEvent::MouseButtonDblClick:
        // Qt sends the second press of a double click as this event, so it brings no MouseDown.
        // The whole sequence is MouseDown, MouseUp, Click, DblClick, MouseUp, Click.
        emit DblClick();
        break;
    default:
        break;
    }
    // False passes the event on to the box; among the box's events only a key press can be held
    // back.
    return false;
}

} // namespace juanzi
