#pragma once
#include <QString>

namespace juanzi {

class clsCurrentDb;

// Adds a user with the hashed form of the password; userID repeats the level.
void AddUser(const clsCurrentDb& db, const QString& name, const QString& password, int level);

// Level names and numbers: 1 "超级管理员", 2 "管理员", 3 "普通用户"; 0 for any other text.
int LevelFromName(const QString& name);

} // namespace juanzi
