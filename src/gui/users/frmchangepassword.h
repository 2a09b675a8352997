#pragma once
#include <QDialog>

class QLineEdit;

namespace juanzi {

// Lets the logged-in user replace their own password: the old one, checked as the login
// checks it, and the new one typed twice. Open to every level.
class frmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit frmChangePassword(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdOK_Click();

    QLineEdit* txtOldPws_;
    QLineEdit* txtNewPws_0_; // the new password
    QLineEdit* txtNewPws_1_; // the new password again
};

// Shows the password window modally for the logged-in user; returns when it is closed.
void showChangePasswordWindow(QWidget* parent);

} // namespace juanzi
