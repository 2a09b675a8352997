#pragma once
#include "users/userstore.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace juanzi {

// The login window: the first window of every run. It resolves the database path while
// it opens, checks a user against tblUser and, on success, sets LoginOk and
// CurrentUserLevel, remembers the user name and emits succeeded() as it closes. Ten failed
// attempts, or Cancel, end the program. The password is compared on another thread: the
// window stays responsive meanwhile, and takes no second attempt until the first is done.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxFailures = 10;

    explicit frmLogin(QWidget* parent = nullptr);
    int failures() const { return failures_; }
    // Whether an attempt waits for its password to be compared.
    bool checking() const { return checking_; }

signals:
    // The login succeeded and the window has closed: the main window is to be shown.
    void succeeded();
    // An attempt has been dealt with, whatever its outcome.
    void attemptFinished();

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
    // Reads the typed name's stored data, then compares the password off the window's
    // thread; false when the attempt ended before (no connection, a database error).
    bool startCheck();
    void passwordCompared(const StoredLogin& stored, bool matches);
    // While an attempt is checked, the boxes are read-only and the button takes no click.
    void setChecking(bool checking);
    void loginFailed();
    void focusPassword();

    QLineEdit* TxtUser_;
    QLineEdit* txtPws_;
    QPushButton* IsBOK_;
    int failures_ = 0;
    bool checking_ = false;
    bool loaded_ = false;
    bool leaving_ = false;
};

} // namespace juanzi
