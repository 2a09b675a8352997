#pragma once
#include <QDialog>
#include <array>

class QComboBox;
class QPersistentModelIndex;
class QLineEdit;
class QPushButton;
class QTableView;

namespace juanzi {

class UserListModel;

// The user window: lists the users, adds one with a password and a level, changes a
// password in the grid, deletes a user while at least one super administrator remains.
// For level 1 only; modal.
class frmUser : public QDialog {
    Q_OBJECT
public:
    explicit frmUser(QWidget* parent = nullptr);

    // Reads the users; false when tblUser cannot be read (the error box has been shown).
    bool Load();
    UserListModel* users() const { return users_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Esc closes as 取消 does
    void closeEvent(QCloseEvent* event) override;

private:
    void levelTest();
    void nameTest();
    void IsBAddUser_Click();
    void IsBDel_Click();
    void IsBCancel_Click();
    // Whether the focus leaving an input should run its test: not while the window closes,
    // not for focus moved by a box or by code, not for a click on Add or Cancel.
    bool testsOnLeaving(QEvent* event) const;
    bool rightsGranted();
    // Asks for a password typed into the grid a second time and stores it when both match.
    void confirmPassword(const QPersistentModelIndex& cell, const QString& password);
    // Makes the row current in the grid, or the nearest row there is.
    void showCurrentRow(int row);

    UserListModel* users_ = nullptr;
    QLineEdit* UsrUserName_ = nullptr;
    std::array<QLineEdit*, 2> txtPws1_{}; // the password and its repetition
    QComboBox* ComUserLevel_ = nullptr;
    QPushButton* IsBAddUser_ = nullptr;
    QPushButton* IsBCancel_ = nullptr;
    QTableView* dgUser_ = nullptr;
    int chosenLevel_ = 0;
    bool nameAccepted_ = false;
    bool closing_ = false;
};

// Opens the user window modally for a level-1 user; any other level is refused with the
// rights message. Returns when the window is closed.
void showUserWindow(QWidget* parent);

} // namespace juanzi
