#pragma once
#include <QString>
#include <QVariant>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// Empty for a name that may be stored; else the message refusing it: a name holding a
// control character (line break, tab, NUL …) or a line separator is refused wherever a
// name is typed, as it would break the lines of the settings file and of every list.
QString userNameProblem(const QString& name);

// Adds a user with the hashed form of the password; userID repeats the level.
void addUser(clsCurrentDb& db, const QString& name, const QString& password, int level);

// Whether a user of that name exists, letter case ignored.
bool userNameExists(const clsCurrentDb& db, const QString& name);

// Replaces a user's password by the hashed form of `password`. A DbError when no user
// has that ID any more.
void setUserPassword(clsCurrentDb& db, const QVariant& userId, const QString& password);

// The level (1 to 3) stored for a user now; 0 when no user has that ID any more or its
// level is not valid.
int storedUserLevel(const clsCurrentDb& db, const QVariant& userId);

// Whether the user is the only one of level 1.
bool isLastSuperAdmin(const clsCurrentDb& db, const QVariant& userId);

// The outcome of a change that must leave at least one user of level 1.
enum class UserChangeResult { Done, LastSuperAdmin, NotFound };
// Deletes a user, unless it is the only one of level 1: tested and deleted in one write
// transaction, so that two administrators deleting each other leave one.
UserChangeResult deleteUser(clsCurrentDb& db, const QVariant& userId);
// Sets a user's level (1 to 3) in UserLevel and its copy userID, unless that takes level 1
// from the only super administrator: tested and written in one write transaction.
UserChangeResult setUserLevel(clsCurrentDb& db, const QVariant& userId, int level);

// Why a user's own password change is refused.
struct PasswordChange {
    enum Input { None, OldPassword, NewPassword }; // the input to correct
    Input input = None;
    QString message; // empty when the new password has been stored
};
// Replaces the password of the user `name` after checking the old one as the login does and
// that the new one, typed twice alike, is neither empty nor longer than kMaxPasswordLength.
PasswordChange changeOwnPassword(clsCurrentDb& db, const QString& name, const QString& oldPassword,
                                 const QString& newPassword, const QString& repeated);

// The outcome of a login attempt.
struct Authentication {
    enum Outcome {
        Accepted, // name and password match a user with a valid level
        Failed,   // no single user of that name, or the password does not match
        Refused,  // the user's stored data forbids a login; `message` says why
    };
    Outcome outcome = Failed;
    QString message;
    int level = 0;     // 1 to 3 when accepted
    QVariant userId{}; // the user's ID when accepted
};
// A login checks a name (letter case ignored) and password against tblUser in three steps,
// so that a window can compare the password, which takes tens of milliseconds, off its
// thread: the stored data is read and the outcome settled on the connection's thread.
struct StoredLogin {
    bool found = false; // exactly one user of that name, with a password
    QVariant id;
    QString password; // the stored form
    QVariant level;
};
StoredLogin readStoredLogin(const clsCurrentDb& db, const QString& name);
// Whether the typed password matches the stored one; reads no database, so it may run on
// any thread.
bool passwordMatches(const StoredLogin& stored, const QString& password);
// The outcome once passwordMatches has answered. A password still stored plain is replaced
// by its hashed form when it is accepted.
Authentication finishLogin(clsCurrentDb& db, const StoredLogin& stored, const QString& password,
                           bool matches);
// The three steps at once, on the calling thread.
Authentication authenticate(clsCurrentDb& db, const QString& name, const QString& password);

// One user as listed: the stored password is never read.
struct UserEntry {
    QVariant id;
    QString name;
    QVariant level;
};
// Every user, in the database's order.
QVector<UserEntry> readUsers(const clsCurrentDb& db);

// Level names and numbers: 1 "超级管理员", 2 "管理员", 3 "普通用户"; 0 for any other text.
int levelFromName(const QString& name);
// The name of a level (1, 2 or 3); any other value is shown as it is.
QString levelName(const QVariant& level);

} // namespace juanzi
