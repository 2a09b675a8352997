#include "userstore.h"

#include "core/currentdb.h"
#include "password.h"

namespace juanzi {

void AddUser(const clsCurrentDb& db, const QString& name, const QString& password, int level) {
    db.ExeSql(QStringLiteral("INSERT INTO \"tblUser\" (\"UserName\", \"Password\", \"UserLevel\", "
                             "\"userID\") VALUES (?, ?, ?, ?)"),
              {name, HashPassword(password), level, level});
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
