#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace juanzi {

// The login window: the first window of every run. It resolves the database path while
// it opens, checks a user against tblUser and, on success, sets LoginOk and
// CurrentUserLevel, remembers the user name and emits succeeded() as it closes. Ten failed
// attempts, or Cancel, end the program.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxFailures = 10;

    explicit frmLogin(QWidget* parent = nullptr);
    int failures() const { return failures_; }

signals:
    // The login succeeded and the window has closed: the main window is to be shown.
    void succeeded();

public slots:
    void IsBOK_Click();
    void IsBCancel_Click();
    void reject() override; // Esc does not leave the window

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    enum class Check { Success, Failed, Refused, NoConnection };
    // Checks the typed name and password; on success LoginOk and the level are set.
    Check checkUser();
    void loginFailed();
    void focusPassword();

    QLineEdit* TxtUser_;
    QLineEdit* txtPws_;
    QPushButton* IsBOK_;
    int failures_ = 0;
    bool loaded_ = false;
    bool leaving_ = false;
};

} // namespace juanzi
