#include "userstore.h"

#include "core/currentdb.h"
#include "password.h"

namespace juanzi {

QString UserNameProblem(const QString& name) {
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return QStringLiteral("用户名不能含有换行符、制表符等控制字符,请重新输入!");
    }
    return {};
}

void AddUser(const clsCurrentDb& db, const QString& name, const QString& password, int level) {
    db.ExeSql(QStringLiteral("INSERT INTO \"tblUser\" (\"UserName\", \"Password\", \"UserLevel\", "
                             "\"userID\") VALUES (?, ?, ?, ?)"),
              {name, HashPassword(password), level, level});
}

bool UserNameExists(const clsCurrentDb& db, const QString& name) {
    // UserName is declared COLLATE NOCASE: letter case is ignored here.
    return db.LookupFirstValue(
                 QStringLiteral("SELECT count(*) FROM \"tblUser\" WHERE \"UserName\" = ?"), {name})
               .toInt() > 0;
}

void SetUserPassword(const clsCurrentDb& db, const QVariant& userId, const QString& password) {
    const int changed =
        db.ExeSql(QStringLiteral("UPDATE \"tblUser\" SET \"Password\" = ? WHERE \"ID\" = ?"),
                  {HashPassword(password), userId});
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

bool IsLastSuperAdmin(const clsCurrentDb& db, const QVariant& userId) {
    return levelOf(db, userId).toInt() == 1 && superAdminCount(db) == 1;
}

DeleteUserResult DeleteUser(const clsCurrentDb& db, const QVariant& userId) {
    DeleteUserResult result = DeleteUserResult::Deleted;
    db.InWriteTransaction([&] {
        if (IsLastSuperAdmin(db, userId)) {
            result = DeleteUserResult::LastSuperAdmin;
            return;
        }
        if (db.ExeSql(QStringLiteral("DELETE FROM \"tblUser\" WHERE \"ID\" = ?"), {userId}) == 0)
            result = DeleteUserResult::NotFound;
    });
    return result;
}

int LevelFromName(const QString& name) {
    if (name == QStringLiteral("超级管理员"))
        return 1;
    if (name == QStringLiteral("管理员"))
        return 2;
    if (name == QStringLiteral("普通用户"))
        return 3;
    return 0;
}

} // namespace juanzi
