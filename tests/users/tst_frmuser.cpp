// The user window: the add button's checks in their order, levels, deletion with the
// last-super-administrator rule, and passwords changed in the grid.
#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/users/frmlogin.h"
#include "gui/users/frmuser.h"
#include "logsin.h"
#include "support/resultvalue.h"
#include "support/testenv.h"
#include "users/password.h"
#include "users/userlist.h"
#include "users/userstore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace juanzi;

namespace {

// Looks the ID up by exact name. Tests that go on to delete a user read the ID first, because
// afterwards there is no row left to find it in.
QVariant idOf(const QString& user) {
    return CurrentDb().LookupFirstValue("SELECT \"ID\" FROM \"tblUser\" WHERE \"UserName\" = ?",
                                        {user});
}

// A database with the level-1 user admin/secret and the user window open on it.
struct Session {
    // Declared before the window, so it is destroyed after it: the window is gone before the
    // environment closes the connection and removes the folder.
    test::TestEnvironment env;
    std::unique_ptr<frmUser> w;

    explicit Session(const char* level = "1") {
        // The order matters: the database must exist and the level must be set before the window
        // is created and loads its list.
        env.createDatabase(false);
        CurrentUserLevel = QString::fromLatin1(level);
        CurrentUserId = {}; // no login: the level set here decides
        w = std::make_unique<frmUser>();
        w->Load();
        w->show();
        // Makes the window the active one, so that the focus changes and key presses of the tests
        // reach its widgets.
        QApplication::setActiveWindow(w.get());
    }
    template <class T> T* child(const QString& name) const { return w->findChild<T*>(name); }
    QLineEdit* line(const QString& name) const { return child<QLineEdit>(name); }
    QComboBox* level() const { return child<QComboBox>("ComUserLevel"); }
    void click(const char* name) const { child<QPushButton>(name)->click(); }
    // Sets the texts without moving the focus, so the checks that run on leaving a box stay silent
    // and a prompt after click() comes from the button alone. The level goes in as edit text,
    // which also allows one that is not in the list, such as 校长.
    void fill(const QString& name, const QString& pw1, const QString& pw2,
              const QString& levelText) const {
        line("UsrUserName")->setText(name);
        line("txtPws1_0")->setText(pw1);
        line("txtPws1_1")->setText(pw2);
        level()->setEditText(levelText);
    }
    QStringList prompts() { return env.messages().prompts(); }
    QString focused() const {
        return w->focusWidget() ? w->focusWidget()->objectName() : QString();
    }
    // Compares names exactly, with letter case, and gives -1 when the list has no such user; the
    // deletion tests use that to see the row gone.
    int row(const QString& user) const {
        for (int r = 0; r < w->users()->rowCount(); ++r)
            if (w->users()->userName(r) == user)
                return r;
        return -1;
    }
    // Reads from the database and not from the grid, so it shows what was really saved. A user
    // that does not exist gives an empty text.
    QString stored(const QString& column, const QString& user) const {
        return CurrentDb().LookupField(column, "tblUser", "\"UserName\" = ?", {user});
    }
    // Makes the user's row the current one, which is the row IsBDel acts on. The user must be in
    // the loaded list, otherwise the index is invalid.
    void select(const QString& user) const {
        auto* grid = child<QTableView>("dgUser");
        grid->setCurrentIndex(grid->model()->index(row(user), 0));
    }
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once for
// each row. Each test builds its own environment, so no test relies on users left by another. A
// failed QCOMPARE or QVERIFY returns from its function at once.
class TestFrmUser : public QObject {
    Q_OBJECT
private slots:
    void addIsCheckedInOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw1");
        QTest::addColumn<QString>("pw2");
        QTest::addColumn<QString>("levelText");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Empty name and unknown level are wrong here too, yet only the password message is
        // expected: the comparison comes first.
        QTest::newRow("passwords differ, before anything else") << ""
                                                                << "a"
                                                                << "b"
                                                                << "校长"
                                                                << "输入的密码二次不一致,请确认!"
                                                                << "txtPws1_0";
        // Two empty texts are equal, so the comparison lets them through and the required-field
        // test refuses them, with the focus on the first password box.
        QTest::newRow("two empty passwords pass the comparison") << "u1"
                                                                 << ""
                                                                 << ""
                                                                 << "普通用户"
                                                                 << "必填项,不允许为空!"
                                                                 << "txtPws1_0";
        // The level 校长 is wrong as well; the expected message shows that the name is tested before
        // the level.
        QTest::newRow("empty name") << ""
                                    << "a"
                                    << "a"
                                    << "校长"
                                    << "必填项,不允许为空!"
                                    << "UsrUserName";
        QTest::newRow("no such level") << "u1"
                                       << "a"
                                       << "a"
                                       << "校长"
                                       << "请选择合法的职位!"
                                       << "ComUserLevel";
        // After the break the name reads like a line of the settings file, with the key that
        // createDatabase() writes on the server run. It has to be refused as a whole.
        QTest::newRow("name with a line break")
            << "王\nDataBaseFilePath=/tmp/x.mdb"
            << "a"
            << "a"
            << "普通用户"
            << "用户名不能含有换行符、制表符等控制字符,请重新输入!"
            << "UsrUserName";
        // The only stored user is admin, so the duplicate test must ignore letter case. The
        // password "a" is also shorter than six characters, which shows that the length is tested
        // after the name.
        QTest::newRow("name in other letter case") << "ADMIN"
                                                   << "a"
                                                   << "a"
                                                   << "普通用户"
                                                   << "库里已经有改用名,请输入新的用户名称!"
                                                   << "UsrUserName";
    }
    void addIsCheckedInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, pw1);
        QFETCH(QString, pw2);
        QFETCH(QString, levelText);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Session s;
        s.fill(name, pw1, pw2, levelText);
        s.click("IsBAddUser");
        // Exactly one prompt: the checks stop at the first one that fails and do not collect
        // messages.
        QCOMPARE(s.prompts(), QStringList{message});
        QCOMPARE(s.env.messages().boxes.first().style, int(MsgInformation));
        QCOMPARE(s.focused(), focus);
        // Only the admin made by createDatabase() is there, so the refused user was not stored.
        QCOMPARE(CurrentDb().CountRecords("tblUser"), 1);
    }

    // The level is picked by its name and stored as a number: 超级管理员 is 1, 管理员 is 2 and 普通用户 is 3.
    void addStoresLevelTwiceAndHashedPassword_data() {
        QTest::addColumn<QString>("levelText");
        QTest::addColumn<QString>("level");
        QTest::newRow("typed 管理员") << "管理员"
                                      << "2";
        QTest::newRow("超级管理员") << "超级管理员"
                                    << "1";
        QTest::newRow("普通用户") << "普通用户"
                                  << "3";
    }
    void addStoresLevelTwiceAndHashedPassword() {
        QFETCH(QString, levelText);
        QFETCH(QString, level);
        Session s;
        QVERIFY(s.level()->findText("管理员") >= 0);
        s.fill("张老师", "口令123456", "口令123456", levelText);
        s.click("IsBAddUser");
        QCOMPARE(s.prompts(), QStringList());
        // The level is kept in two columns, UserLevel and userID, which must agree after an add.
        QCOMPARE(s.stored("UserLevel", "张老师"), level);
        QCOMPARE(s.stored("userID", "张老师"), level);
        // The stored text is a hash, so it cannot be compared with the typed password directly;
        // verifyPassword() does the matching.
        const QString password = s.stored("Password", "张老师");
        QVERIFY(isHashedPassword(password));
        QVERIFY(verifyPassword("口令123456", password));
        // A successful add empties the name and both passwords for the next user but leaves the
        // chosen level standing.
        QVERIFY(s.line("UsrUserName")->text().isEmpty());
        QVERIFY(s.line("txtPws1_0")->text().isEmpty() && s.line("txtPws1_1")->text().isEmpty());
        QCOMPARE(s.level()->currentText(), levelText);
        QVERIFY(s.row("张老师") >= 0);
    }

    void lastSuperAdministratorIsKept() {
        Session s;
        s.select("admin");
        s.click("IsBDel");
        // The refusal takes the place of the confirmation: with a single level-1 user the question
        // is not asked at all.
        QCOMPARE(s.prompts(), QStringList{"不能删除唯一一个超级管理员!"});
        // These users go straight into the table, past the window, so its list must be loaded
        // again before their rows can be selected.
        addUser(CurrentDb(), "boss", "x", 1);
        addUser(CurrentDb(), "clerk", "x", 3);
        s.w->users()->Load();
        s.env.messages().clear();

        s.select("admin");
        // Used up by the next box. The user stays, and the count remains 3: admin, boss and clerk.
        s.env.messages().queueAnswer(AnswerCancel);
        s.click("IsBDel");
        QCOMPARE(s.prompts(), QStringList{"您确认要删除 用户:admin的相关信息?"});
        QCOMPARE(s.env.messages().boxes.first().style, int(MsgOkCancelAsk | MsgDefaultSecond));
        QCOMPARE(CurrentDb().CountRecords("tblUser"), 3);

        // The queue is empty again, and for an OK/Cancel style the scripted service then answers
        // OK, even though the box has its second button as default.
        s.click("IsBDel"); // answered OK
        QCOMPARE(CurrentDb().CountRecords("tblUser"), 2);
        QCOMPARE(s.row("admin"), -1);

        // With admin gone boss is the only level-1 user, so the rule now protects boss. The clerk
        // has level 3 and can still be deleted, which leaves one record.
        s.env.messages().clear();
        s.select("boss");
        s.click("IsBDel");
        QCOMPARE(s.prompts(), QStringList{"不能删除唯一一个超级管理员!"});
        s.env.messages().clear();
        s.select("clerk");
        s.click("IsBDel");
        QCOMPARE(CurrentDb().CountRecords("tblUser"), 1);
    }

    // Two windows each see two super administrators; the deletion tests again and keeps one.
    void lastSuperAdministratorKeptAcrossWindows() {
        test::TestEnvironment env;
        env.createDatabase(false);
        addUser(CurrentDb(), "boss", "x", 1);
        // Both IDs are read while both users exist, as two windows would hold them, and are used
        // again after one of the users is gone.
        const QVariant admin = idOf("admin");
        const QVariant boss = idOf("boss");
        // At this point either user could be deleted. The answer goes stale with the first
        // deletion, so deleteUser() has to test for itself: admin is Done, then boss is
        // LastSuperAdmin.
        QVERIFY(!isLastSuperAdmin(CurrentDb(), admin) && !isLastSuperAdmin(CurrentDb(), boss));
        QCOMPARE(deleteUser(CurrentDb(), admin), UserChangeResult::Done);
        QCOMPARE(deleteUser(CurrentDb(), boss), UserChangeResult::LastSuperAdmin);
        // For an ID without a row, deletion and level change report NotFound, while
        // setUserPassword() throws DbError, so callers must handle the two differently.
        QCOMPARE(deleteUser(CurrentDb(), admin), UserChangeResult::NotFound);
        QVERIFY_THROWS_EXCEPTION(DbError, setUserPassword(CurrentDb(), admin, "y"));
        QCOMPARE(setUserLevel(CurrentDb(), admin, 2), UserChangeResult::NotFound);
        QCOMPARE(setUserLevel(CurrentDb(), boss, 3), UserChangeResult::LastSuperAdmin);
    }

    // A password typed into the grid is asked for again, masked; only two equal entries
    // store its hashed form, which the login then accepts.
    void passwordTypedInGridIsAskedTwice_data() {
        // An empty message means that no box may appear. With answered false nothing is queued,
        // and the scripted service then cancels the second entry.
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::newRow("same twice") << true << "新密码9999"
                                    << "";
        QTest::newRow("different") << true << "新密码8888"
                                   << "两次输入的密码不一致,密码没有修改!";
        QTest::newRow("second entry cancelled") << false << ""
                                                << "";
    }
    void passwordTypedInGridIsAskedTwice() {
        QFETCH(bool, answered);
        QFETCH(QString, again);
        QFETCH(QString, message);
        Session s;
        if (answered)
            s.env.messages().queueInput(again);
        auto* grid = s.child<QTableView>("dgUser");
        auto* model = grid->model();
        const QModelIndex cell = model->index(s.row("admin"), UserListModel::PasswordColumn);
        // The cell shows a fixed mask in place of the stored hash, and its editor opens empty, so
        // the mask can never be taken for a typed password.
        QCOMPARE(cell.data().toString(), UserListModel::kMask);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString());
        QCOMPARE(editor->echoMode(), QLineEdit::Password);
        editor->setText("新密码9999");
        QTest::keyClick(editor, Qt::Key_Return); // the grid commits the edit queued

        // Waits in the event loop, because the second entry is asked for only after the queued
        // commit has run.
        QTRY_COMPARE(s.env.messages().passwordBoxes.size(), 1);
        QCOMPARE(s.env.messages().passwordBoxes.first().prompt,
                 QString("请再输入一次用户 admin 的新密码:"));
        QCOMPARE(s.env.messages().passwordBoxes.first().caption, msgCaption());
        QCOMPARE(s.prompts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Only the first row changes the password: the second has a message and the third was not
        // answered. The two logins below must therefore give opposite results, so that exactly one
        // of the old and new passwords is valid.
        const bool changed = answered && message.isEmpty();
        QCOMPARE(test::logsIn("admin", "新密码9999"), changed);
        QCOMPARE(test::logsIn("admin", "secret"), !changed);
        // Holds in all three cases: the typed text must not reach the table unhashed, and a
        // refused change must leave the old hash in place.
        QVERIFY(isHashedPassword(s.stored("Password", "admin")));
        QCOMPARE(cell.data().toString(), UserListModel::kMask);
    }

    // The level shows by name; a value outside 1 to 3 shows as it is stored.
    void levelShownByName() {
        Session s;
        addUser(CurrentDb(), "teacher", "x", 2);
        addUser(CurrentDb(), "clerk", "x", 3);
        // Level 7 has no name, so the cell has to show the bare number "7" and not an empty text.
        addUser(CurrentDb(), "odd", "x", 7);
        s.w->users()->Load();
        const QHash<QString, QString> shown{
            {"admin", "超级管理员"}, {"teacher", "管理员"}, {"clerk", "普通用户"}, {"odd", "7"}};
        auto* model = s.child<QTableView>("dgUser")->model();
        // The hash has no fixed order, so each row is found by its user name and not by position.
        for (auto it = shown.begin(); it != shown.end(); ++it)
            QCOMPARE(model->index(s.row(it.key()), UserListModel::LevelColumn).data().toString(),
                     it.value());
        QCOMPARE(model->headerData(UserListModel::LevelColumn, Qt::Horizontal).toString(),
                 QString("用户级别"));
        // The name column takes no edits; only the other columns are changed in place in these
        // tests.
        QVERIFY(!(model->flags(model->index(0, UserListModel::NameColumn)) & Qt::ItemIsEditable));
    }

    // A level chosen in the grid's list is stored at once in UserLevel and userID, unless it
    // takes level 1 from the only super administrator. The logged-in level stays.
    void levelChangedInGrid_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("secondSuperAdmin");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        // In the rows with this message the expected level stays "1", since a refused change must
        // leave both columns as they were.
        const QString refusal = "不能更改唯一一个超级管理员的级别!";
        QTest::newRow("only super admin to 普通用户") << "admin" << false << "普通用户"
                                                      << "1" << refusal;
        QTest::newRow("only super admin to 管理员") << "admin" << false << "管理员"
                                                    << "1" << refusal;
        QTest::newRow("one of two super admins") << "admin" << true << "管理员"
                                                 << "2"
                                                 << "";
        QTest::newRow("user promoted") << "clerk" << false << "超级管理员"
                                       << "1"
                                       << "";
        // Choosing the level the user already has is no error: nothing is shown and "3" stays.
        QTest::newRow("same level") << "clerk" << false << "普通用户"
                                    << "3"
                                    << "";
    }
    void levelChangedInGrid() {
        QFETCH(QString, user);
        QFETCH(bool, secondSuperAdmin);
        QFETCH(QString, chosen);
        QFETCH(QString, level);
        QFETCH(QString, message);
        Session s;
        addUser(CurrentDb(), "clerk", "x", 3);
        if (secondSuperAdmin)
            addUser(CurrentDb(), "boss", "x", 1);
        s.w->users()->Load();
        auto* grid = s.child<QTableView>("dgUser");
        const QModelIndex cell = grid->model()->index(s.row(user), UserListModel::LevelColumn);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* combo = grid->findChild<QComboBox*>();
        QVERIFY(combo);
        // The editor must open on the level the cell shows, with just the three named levels to
        // choose from.
        QCOMPARE(combo->currentText(), cell.data().toString());
        QCOMPARE(combo->count(), 3);
        const int choice = combo->findText(chosen);
        combo->setCurrentIndex(choice);
        // Setting the index from code does not emit activated(), which Qt sends only when the user
        // picks an entry, so the test emits it to play the choice.
        emit combo->activated(choice);

        QTRY_COMPARE(s.prompts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(s.stored("UserLevel", user), level);
        QCOMPARE(s.stored("userID", user), level);
        // The cell is read again as well: after a refusal it must show the old level and not the
        // one picked in the list.
        QCOMPARE(cell.data().toString(), levelName(level));
        // The logged-in level is a separate global. It stays "1" even in the row where admin is
        // demoted to 2.
        QCOMPARE(CurrentUserLevel, QString("1"));
    }

    // Two copies of the program demote the two super administrators at the same moment,
    // each on its own connection: one of them is refused and one super administrator stays.
    void levelChangeRaceKeepsOneSuperAdmin() {
        test::TestEnvironment env;
        const QString path = env.createDatabase(false);
        addUser(CurrentDb(), "boss", "x", 1);
        const QVariantList ids{idOf("admin"), idOf("boss")};
        // One round may happen to run the two changes one after the other, so the race is repeated
        // to give them more chances to overlap.
        for (int round = 0; round < 20; ++round) {
            // The table holds just admin and boss, so this makes both super administrators again,
            // whichever of them was demoted in the round before.
            CurrentDb().ExeSql("UPDATE \"tblUser\" SET \"UserLevel\" = 1");
            std::atomic<int> ready{0};
            UserChangeResult results[2];
            auto demote = [&](int which) {
                // Opened inside the thread, because a Qt SQL connection may be used only by the
                // thread that created it.
                auto db = test::valueOf(clsCurrentDb::open(path));
                // Each thread reports itself ready and spins until both are, so the slow opening
                // of the connections is over before either changes a level. The counter must be
                // atomic for the other thread to see it.
                ++ready;
                while (ready < 2) {
                }
                // Each thread writes its own element, and the results are read only after both
                // joins, so no lock is needed.
                results[which] = setUserLevel(*db, ids[which], 3);
            };
            std::thread first(demote, 0);
            std::thread second(demote, 1);
            first.join();
            second.join();
            QCOMPARE(CurrentDb().LookupFirstValue(
                         "SELECT count(*) FROM \"tblUser\" WHERE \"UserLevel\" = 1"),
                     QString("1"));
            // Exactly one change may succeed. Two would leave no super administrator, and none
            // would mean that both were refused although one could go through. What the refused
            // side returns is left open.
            QCOMPARE(int(results[0] == UserChangeResult::Done) +
                         int(results[1] == UserChangeResult::Done),
                     1);
        }
    }

    void leavingNameBoxWarnsAtOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Differs from the stored admin in its first letter's case only, so this early check
        // ignores case as the add button does.
        QTest::newRow("existing name") << "Admin"
                                       << "库里已经有改用名,请输入新的用户名称!";
        QTest::newRow("tab in the name") << "王\t老师"
                                         << "用户名不能含有换行符、制表符等控制字符,请重新输入!";
    }
    void leavingNameBoxWarnsAtOnce() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Session s;
        QLineEdit* box = s.line("UsrUserName");
        box->setFocus(Qt::OtherFocusReason);
        box->setText(name);
        // Tab would move on to the next box. The check on leaving has to show its message and
        // bring the focus back, without the add button being pressed.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(s.prompts(), QStringList{message});
        QCOMPARE(s.focused(), QString("UsrUserName"));
    }

    // Every password input holds to the one limit, and a password of that length set in
    // the grid is one the login box takes whole.
    void passwordLengthLimitIsShared() {
        Session s;
        QCOMPARE(s.line("txtPws1_0")->maxLength(), kMaxPasswordLength);
        QCOMPARE(s.line("txtPws1_1")->maxLength(), kMaxPasswordLength);
        auto* grid = s.child<QTableView>("dgUser");
        const QModelIndex cell = grid->model()->index(s.row("admin"), 1);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), kMaxPasswordLength);
        const QString longest(kMaxPasswordLength, QLatin1Char('p'));
        // Sets the password through the model, past the editor. No second entry is queued, so the
        // login below can succeed only if the model itself does not ask for one.
        QVERIFY(grid->model()->setData(cell, longest));
        // setText() on a line edit cuts the text at its maximum length, so a shorter limit in the
        // login box would make this login fail.
        QVERIFY(test::logsIn("admin", longest));
        frmLogin login;
        QCOMPARE(login.findChild<QLineEdit*>("txtPws")->maxLength(), kMaxPasswordLength);
    }

    void enterMovesOn() {
        Session s;
        s.line("txtPws1_0")->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(s.line("txtPws1_0"), Qt::Key_Return);
        QCOMPARE(s.focused(), QString("txtPws1_1"));
        QTest::keyClick(s.line("txtPws1_1"), Qt::Key_Return);
        QCOMPARE(s.focused(), QString("ComUserLevel"));
        // Leaving the level box runs the level test.
        s.level()->setEditText("校长");
        QTest::keyClick(s.level()->lineEdit(), Qt::Key_Return);
        QCOMPARE(s.prompts(), QStringList{"请选择合法的职位!"});
        QCOMPARE(s.focused(), QString("ComUserLevel"));
        s.level()->setEditText("管理员");
        // Key_Enter is the key of the number pad and must work like Key_Return. The level is valid
        // now, so the focus moves to the add button and the prompt count stays at one.
        QTest::keyClick(s.level()->lineEdit(), Qt::Key_Enter);
        QCOMPARE(s.focused(), QString("IsBAddUser"));
        QCOMPARE(s.prompts().size(), 1);
    }

    // The grid always has a current row: the first on opening, the added user after Add,
    // the neighbour after a deletion; Delete works on it without a click into the grid.
    void deleteActsOnTheCurrentRowWithoutAClick() {
        Session s;
        auto* grid = s.child<QTableView>("dgUser");
        QCOMPARE(grid->currentIndex().row(), 0);
        // Nothing has been clicked or selected, so the refusal proves that admin's row was already
        // the current one.
        s.click("IsBDel");
        QCOMPARE(s.prompts(), QStringList{"不能删除唯一一个超级管理员!"});
        s.env.messages().clear();
        // Each password has exactly six characters, the shortest that is accepted, so the adds
        // show no prompt and the list checked further down holds the question alone.
        for (const char* name : {"boss", "clerk", "guest"}) {
            s.fill(name, "pw1234", "pw1234", "普通用户");
            s.click("IsBAddUser");
            QCOMPARE(grid->currentIndex().row(), s.row(name));
        }
        s.select("boss");
        s.click("IsBDel"); // answered OK
        QCOMPARE(s.prompts(), QStringList{"您确认要删除 用户:boss的相关信息?"});
        QCOMPARE(s.row("boss"), -1);
        QCOMPARE(grid->currentIndex().row(), s.row("clerk")); // the row that followed
        // There is no row after guest, so the current row must fall back to clerk. Of the four
        // users admin and clerk remain.
        s.select("guest");
        s.click("IsBDel");
        QCOMPARE(grid->currentIndex().row(), s.row("clerk")); // the last row: the one before
        QCOMPARE(CurrentDb().CountRecords("tblUser"), 2);
    }

    // 取消, 关闭, Esc and the close box leave the window, without the tests of the inputs.
    void closedByCancelCloseEscapeAndCloseBox() {
        Session s;
        s.line("UsrUserName")->setText("ADMIN"); // a name its test would refuse
        s.line("UsrUserName")->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(s.line("UsrUserName"), Qt::Key_Escape);
        QVERIFY(!s.w->isVisible());
        for (const char* button : {"IsBCancel", "cmdClose"}) {
            // The same window is shown again for each button, so closing must only hide it and
            // leave it usable.
            s.w->show();
            QCOMPARE(s.child<QPushButton>(button)->text(),
                     QString(button[0] == 'I' ? "取消" : "关闭"));
            s.click(button);
            QVERIFY(!s.w->isVisible());
        }
        s.w->show();
        QVERIFY(s.w->close());
        QVERIFY(!s.w->isVisible());
        // Covers all four ways out: had one of them tested the name ADMIN, its message would be
        // recorded here.
        QVERIFY(s.prompts().isEmpty());
    }

    // A password shorter than six characters is refused, in the inputs and in the grid, with
    // the rule in the message; nothing is stored.
    void shortPasswordsAreRefused() {
        const QString rule = "密码太短: 至少要6个字符(字母、数字或符号均可),请重新输入!";
        Session s;
        // Five characters, one below the limit, and equal in both boxes, so the length is the only
        // thing to refuse.
        s.fill("u1", "abcde", "abcde", "普通用户");
        s.click("IsBAddUser");
        QCOMPARE(s.prompts(), QStringList{rule});
        QCOMPARE(s.focused(), QString("txtPws1_0"));
        QCOMPARE(CurrentDb().CountRecords("tblUser"), 1);

        s.env.messages().clear();
        auto* grid = s.child<QTableView>("dgUser");
        const QModelIndex cell =
            grid->model()->index(s.row("admin"), UserListModel::PasswordColumn);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Two characters, but six bytes in UTF-8: the limit has to count characters, or this
        // password would pass.
        editor->setText("口令");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(s.prompts(), QStringList{rule + "\n密码没有修改。"});
        // The length is tested before the second entry is asked for, so a short password needs no
        // repeating.
        QVERIFY(s.env.messages().passwordBoxes.isEmpty());
        QVERIFY(test::logsIn("admin", "secret"));
    }

    // An administrator demoted or deleted by another while logged in loses the rights at
    // the next action: adding a user, changing a level in the grid, opening the window.
    void rightsReadAgainAtEachAction_data() {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        QTest::newRow("demoted") << false << "2"
                                 << "您的用户级别已被改为管理员,权限不足,无法完成此动作!";
        // A deleted user has no level to read, so the expected CurrentUserLevel is empty.
        QTest::newRow("deleted") << true << ""
                                 << "您的用户已被删除或已没有有效的级别,无法完成此动作!"
                                    "请与管理员联系,或以其他用户重新登录。";
    }
    void rightsReadAgainAtEachAction() {
        QFETCH(bool, deleted);
        QFETCH(QString, level);
        QFETCH(QString, message);
        Session s;
        addUser(CurrentDb(), "boss", "x", 1);
        addUser(CurrentDb(), "clerk", "x", 3);
        s.w->users()->Load();
        // From here on somebody is logged in, so the rights can be read again from the table.
        // Session leaves the ID empty, and then the level set by hand decides.
        CurrentUserId = idOf("admin");
        // The ID is global and outlives the session. The guard clears it even when a failed check
        // returns early.
        const auto loggedOut = qScopeGuard([] { CurrentUserId = {}; });
        // Still level 1: the action is taken.
        s.fill("u2", "abcdef", "abcdef", "普通用户");
        s.click("IsBAddUser");
        QCOMPARE(CurrentDb().CountRecords("tblUser"), 4);
        QVERIFY(s.prompts().isEmpty());

        // This works only because boss is a second super administrator; otherwise both calls would
        // return LastSuperAdmin.
        const UserChangeResult changed = deleted ? deleteUser(CurrentDb(), idOf("admin"))
                                                 : setUserLevel(CurrentDb(), idOf("admin"), 2);
        QCOMPARE(changed, UserChangeResult::Done);
        s.fill("u3", "abcdef", "abcdef", "超级管理员");
        s.click("IsBAddUser");
        // The first action after the change says what happened and stores the new level in
        // CurrentUserLevel. The later ones find a level below super administrator already and give
        // the short refusal.
        QCOMPARE(s.prompts(), QStringList{message});
        QCOMPARE(CurrentUserLevel, level);
        QCOMPARE(s.stored("ID", "u3"), QString());

        s.env.messages().clear();
        auto* grid = s.child<QTableView>("dgUser");
        const QModelIndex cell = grid->model()->index(s.row("clerk"), UserListModel::LevelColumn);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* combo = grid->findChild<QComboBox*>();
        QVERIFY(combo);
        const int choice = combo->findText("超级管理员");
        combo->setCurrentIndex(choice);
        emit combo->activated(choice);
        QTRY_COMPARE(s.prompts(), QStringList{"权限不足,无法完成此动作!"});
        // The list offered 超级管理员, but the clerk keeps level 3: the rights are tested when the
        // level is stored, not when the editor opens.
        QCOMPARE(s.stored("UserLevel", "clerk"), QString("3"));

        s.env.messages().clear();
        showUserWindow(nullptr);
        QCOMPARE(s.prompts(), QStringList{"权限不足,无法完成此动作!"});
    }

    void belowLevelOneIsRefused() {
        Session s("2");
        // The password "a" would be too short, yet the refusal names the rights, so these are
        // tested before the inputs.
        s.fill("u2", "a", "a", "普通用户");
        s.click("IsBAddUser");
        showUserWindow(nullptr); // refused before any window opens
        // The same message twice: once from the add button and once from showUserWindow().
        QCOMPARE(s.prompts(), QStringList(2, "权限不足,无法完成此动作!"));
        QCOMPARE(CurrentDb().CountRecords("tblUser"), 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestFrmUser)
#include "tst_frmuser.moc"
