#pragma once
#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <functional>

namespace juanzi {

// The program-wide error report of the validated text box: it does nothing, so no failure
// inside the control is ever shown. Tests may observe the calls.
void ReportError(const QString& description, const QString& number, const QString& source);
using ErrorReporter =
    std::function<void(const QString& description, const QString& number, const QString& source)>;
void setErrorReporter(ErrorReporter reporter);

// Named values in which a holding window keeps one control's settings, in written order.
class PropertyBag {
public:
    // Stores the value unless it equals the default.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);
    // The stored value, or the default when the name is absent.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;

    void set(const QString& name, const QVariant& value);
    bool contains(const QString& name) const;
    QStringList keys() const;

private:
    QVector<QPair<QString, QVariant>> entries_;
};

// A single-line text box with focus colouring, select-on-focus, Enter moving on and an
// optional digits-only filter. The inner box is txtText1; Text is the default (user)
// property, so models and mappers read and write it.
class UsrText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledBox)
    Q_PROPERTY(QFont Font READ Font WRITE setBoxFont)
    Q_PROPERTY(int Appearance READ Appearance WRITE setAppearance)
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY textChanged USER true)
    Q_PROPERTY(int isStyle READ isStyle WRITE setIsStyle)
    Q_PROPERTY(QColor isColorGetFocus READ isColorGetFocus WRITE setIsColorGetFocus)
    Q_PROPERTY(bool isChangeColorGetFocus READ isChangeColorGetFocus WRITE setIsChangeColorGetFocus)
    Q_PROPERTY(bool isNumber READ isNumber WRITE setIsNumber)

public:
    explicit UsrText(QWidget* parent = nullptr);
    ~UsrText() override;

    // The default focus colour: red 236, green 231, blue 222.
    static QColor defaultFocusColor();
    // The system window-background and window-text colours.
    static QColor systemWindowColor();
    static QColor systemTextColor();
    static constexpr int kMinimumHeight = 20;
    static const QString kDigitsOnlyMessage;

    QColor BackColor() const;
    void setBackColor(const QColor& color);
    QColor ForeColor() const;
    void setForeColor(const QColor& color);
    bool Enabled() const;
    void setEnabledBox(bool enabled);
    QFont Font() const;
    void setBoxFont(const QFont& font);
    int Appearance() const; // 0 flat, 1 three-dimensional
    void setAppearance(int appearance);
    int Alignment() const; // 0 left, 1 right, 2 centre
    void setAlignment(int alignment);
    QString Text() const;
    void setText(const QString& text);
    int isStyle() const { return isStyle_; }
    void setIsStyle(int style);
    QColor isColorGetFocus() const { return isColorGetFocus_; }
    void setIsColorGetFocus(const QColor& color);
    bool isChangeColorGetFocus() const { return isChangeColorGetFocus_; }
    void setIsChangeColorGetFocus(bool change);
    bool isNumber() const { return isNumber_; }
    void setIsNumber(bool digitsOnly) { isNumber_ = digitsOnly; }

    QLineEdit* txtText1() const { return box_; }

    // Persisted settings: saving writes every key in its fixed order, leaving out values
    // that equal their default; restoring reads them in the same order. A value that
    // cannot be applied leaves that one property unchanged.
    void WriteProperties(PropertyBag& bag) const;
    void ReadProperties(const PropertyBag& bag);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Arguments are references: a handler may change them (KeyPress code 0 cancels).
    void Click();
    void DblClick();
    void KeyDown(int& keyCode, int& shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int& shift);
    void MouseDown(int& button, int& shift, float& x, float& y);
    void MouseMove(int& button, int& shift, float& x, float& y);
    void MouseUp(int& button, int& shift, float& x, float& y);
    void EnterClick();
    // A persisted setting changed (its key); not sent for isNumber.
    void PropertyChanged(const QString& key);
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class UsrTextBox;
    void gotFocus();
    void lostFocus();
    bool keyPress(class QKeyEvent* event);
    void mouseEvent(class QMouseEvent* event, void (UsrText::*signal)(int&, int&, float&, float&));
    void refuseNonDigit();
    QFont holderFont() const;
    void setBackground(const QColor& color);

    QLineEdit* box_;
    int isStyle_ = 2;
    QColor isColorGetFocus_;
    bool isChangeColorGetFocus_ = true;
    bool isNumber_ = false;
};

} // namespace juanzi
