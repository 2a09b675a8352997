/*
 * Keeps the users in tblUser: adding, listing and deleting them, changing levels and passwords,
 * and checking logins. Name lookups share one condition, userNamed, so that they agree on which
 * names are equal. A login runs readStoredLogin, passwordMatches and finishLogin in that order,
 * passing a StoredLogin along; authenticate chains them, and changeOwnPassword builds on it.
 * Deleting a user and changing a level both go through changeUnlessLastSuperAdmin, which guards
 * the last user of level 1.
 */
#include "userstore.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "password.h"

namespace juanzi {

namespace {
// Condition that the user row has the name bound to "?", letter case ignored.
QString userNamed(const clsCurrentDb& db) {
    return db.engine().sameName(QStringLiteral("UserName"));
}
} // namespace

QString userNameProblem(const QString& name) {
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        // A tab or line feed is Other_Control, U+2028 is Separator_Line and U+2029 is
        // Separator_Paragraph. An ordinary space belongs to none of these and passes.
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return QStringLiteral("用户名不能含有换行符、制表符等控制字符,请重新输入!");
    }
    return {};
}

void addUser(clsCurrentDb& db, const QString& name, const QString& password, int level) {
    // The level is bound twice, to UserLevel and to userID, which must stay equal; setUserLevel
    // writes both as well.
    db.ExeSql(QStringLiteral("INSERT INTO \"tblUser\" (\"UserName\", \"Password\", \"UserLevel\", "
                             "\"userID\") VALUES (?, ?, ?, ?)"),
              {name, hashPassword(password), level, level});
}

bool userNameExists(const clsCurrentDb& db, const QString& name) {
    return db.LookupFirstValue(
                 QStringLiteral("SELECT count(*) FROM \"tblUser\" WHERE %1").arg(userNamed(db)),
                 {name})
               .toInt() > 0;
}

void setUserPassword(clsCurrentDb& db, const QVariant& userId, const QString& password) {
    const int changed =
        db.ExeSql(QStringLiteral("UPDATE \"tblUser\" SET \"Password\" = ? WHERE \"ID\" = ?"),
                  {hashPassword(password), userId});
    // No changed row means that no user has this ID. Throwing makes the caller notice that nothing
    // was stored.
    if (changed == 0)
        throw DbError(QStringLiteral("该用户已被删除,密码没有修改。"));
}

namespace {

int superAdminCount(const clsCurrentDb& db) {
    return db
        .LookupFirstValue(
            QStringLiteral("SELECT count(*) FROM \"tblUser\" WHERE \"UserLevel\" = 1"))
        .toInt();
}

QString levelOf(const clsCurrentDb& db, const QVariant& userId) {
    return db.LookupField(QStringLiteral("UserLevel"), QStringLiteral("tblUser"),
                          QStringLiteral("\"ID\" = ?"), {userId});
}

} // namespace

int storedUserLevel(const clsCurrentDb& db, const QVariant& userId) {
    // A text that is no number becomes 0, and a number out of range, such as 4, is turned into 0
    // too, so 0 is the one value callers must test for.
    const int level = levelOf(db, userId).trimmed().toInt();
    return level >= 1 && level <= 3 ? level : 0;
}

bool isLastSuperAdmin(const clsCurrentDb& db, const QVariant& userId) {
    // Both tests are needed: a count of 1 alone would also protect an ordinary user whenever a
    // single super administrator exists.
    return levelOf(db, userId).toInt() == 1 && superAdminCount(db) == 1;
}

namespace {

// Runs a statement on one user in a write transaction, unless the user is the only one of
// level 1 and `keepsLevelOne` is false.
UserChangeResult changeUnlessLastSuperAdmin(clsCurrentDb& db, const QVariant& userId,
                                            bool keepsLevelOne, const QString& statement,
                                            const QVariantList& params) {
    UserChangeResult result = UserChangeResult::Done;
    db.inWriteTransaction([&] {
        // With one user of level 1, setting that user to level 2 ends in LastSuperAdmin and the
        // statement does not run. Setting level 1 again skips the test, as it cannot lower the
        // number of super administrators. The lambda reports through the captured result.
        if (!keepsLevelOne && isLastSuperAdmin(db, userId))
            result = UserChangeResult::LastSuperAdmin;
        else if (db.ExeSql(statement, params) == 0)
            result = UserChangeResult::NotFound;
    });
    return result;
}

} // namespace

UserChangeResult deleteUser(clsCurrentDb& db, const QVariant& userId) {
    return changeUnlessLastSuperAdmin(
        db, userId, false, QStringLiteral("DELETE FROM \"tblUser\" WHERE \"ID\" = ?"), {userId});
}

UserChangeResult setUserLevel(clsCurrentDb& db, const QVariant& userId, int level) {
    // The parameters follow the order of the question marks: UserLevel, its copy userID, then the
    // ID.
    return changeUnlessLastSuperAdmin(
        db, userId, level == 1,
        QStringLiteral("UPDATE \"tblUser\" SET \"UserLevel\" = ?, \"userID\" = ? WHERE \"ID\" = ?"),
        {level, level, userId});
}

StoredLogin readStoredLogin(const clsCurrentDb& db, const QString& name) {
    const Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT \"ID\", \"Password\", \"UserLevel\" FROM \"tblUser\" WHERE %1")
            .arg(userNamed(db)),
        {name});
    // Names are matched without letter case, so two rows differing only in case both come back.
    // That counts as not found, as does a user without a password.
    if (rows.RecordCount() != 1 || rows.value(0, 1).isNull())
        return {};
    return {true, rows.value(0, 0), rows.value(0, 1).toString(), rows.value(0, 2)};
}

bool passwordMatches(const StoredLogin& stored, const QString& password) {
    if (!stored.found)
        return false;
    // A stored text not in the hashed form is compared as it is; finishLogin replaces it after an
    // accepted login.
    return isHashedPassword(stored.password) ? verifyPassword(password, stored.password)
                                             : stored.password == password;
}

Authentication finishLogin(clsCurrentDb& db, const StoredLogin& stored, const QString& password,
                           bool matches) {
    if (!stored.found)
        return {};
    const bool hashed = isHashedPassword(stored.password);
    // Tested before `matches`, so damaged password data is reported as such instead of as a wrong
    // password.
    if (hashed && !hashCostsAcceptable(stored.password))
        return {Authentication::Refused, QStringLiteral("该用户的密码数据已损坏,请与管理员联系!")};
    // A wrong password ends here, so the message about an invalid level reaches only someone who
    // typed the right one.
    if (!matches)
        return {};
    const int levelNumber = stored.level.toInt();
    if (stored.level.isNull() || levelNumber < 1 || levelNumber > 3)
        return {Authentication::Refused,
                QStringLiteral("该用户没有有效的用户级别,无法登陆,请与管理员联系!")};
    // Comes after the level check, so only an accepted login rewrites the password. If the user
    // was deleted since readStoredLogin, setUserPassword throws a DbError and the login is not
    // accepted.
    if (!hashed)
        setUserPassword(db, stored.id, password);
    return {Authentication::Accepted, {}, levelNumber, stored.id};
}

Authentication authenticate(clsCurrentDb& db, const QString& name, const QString& password) {
    const StoredLogin stored = readStoredLogin(db, name);
    return finishLogin(db, stored, password, passwordMatches(stored, password));
}

PasswordChange changeOwnPassword(clsCurrentDb& db, const QString& name, const QString& oldPassword,
                                 const QString& newPassword, const QString& repeated) {
    // The new password is checked first, as these tests need neither the database nor a password
    // comparison.
    if (newPassword.isEmpty())
        return {PasswordChange::NewPassword, QStringLiteral("新密码不能为空,请输入新密码!")};
    if (newPassword.size() > kMaxPasswordLength)
        return {PasswordChange::NewPassword,
                QStringLiteral("新密码太长: 最多%1个字符,请缩短后再输入!").arg(kMaxPasswordLength)};
    if (newPassword != repeated)
        return {PasswordChange::NewPassword, QStringLiteral("两次输入的新密码不一致,请重新输入!")};
    // This is a full login: a user without a valid level is refused here too, and an old password
    // still stored plain is hashed before the new one replaces it.
    const Authentication check = authenticate(db, name, oldPassword);
    if (check.outcome == Authentication::Refused)
        return {PasswordChange::OldPassword, check.message};
    if (check.outcome != Authentication::Accepted)
        return {PasswordChange::OldPassword, QStringLiteral("原密码不正确,请重新输入!")};
    setUserPassword(db, check.userId, newPassword);
    return {};
}

QVector<UserEntry> readUsers(const clsCurrentDb& db) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"ID\", \"UserName\", \"UserLevel\" FROM \"tblUser\""));
    QVector<UserEntry> users;
    for (int r = 0; r < rs.RecordCount(); ++r)
        users.push_back({rs.value(r, 0), rs.value(r, 1).toString(), rs.value(r, 2)});
    return users;
}

namespace {
// Ordered by level: the name of level n stands at index n - 1.
const QString kLevelNames[] = {QStringLiteral("超级管理员"), QStringLiteral("管理员"),
                               QStringLiteral("普通用户")};
}

int levelFromName(const QString& name) {
    for (int level = 1; level <= 3; ++level)
        if (name == kLevelNames[level - 1])
            return level;
    return 0;
}

QString levelName(const QVariant& level) {
    bool ok = false;
    const int number = level.toInt(&ok);
    // Level 2 gives the name at index 1. A stored 5 is shown as "5", so an odd value stays visible
    // in a list.
    return ok && number >= 1 && number <= 3 ? kLevelNames[number - 1] : level.toString();
}

} // namespace juanzi
