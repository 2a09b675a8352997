#pragma once
#include <QString>
#include <optional>

namespace juanzi {

class clsCurrentDb;

// The input box asking where the database lies: "程序同一目录下没有对应数据库,请输入数据位置!".
std::optional<QString> askDatabaseLocation(const QString& offered);

// ResolveDatabasePath asking with the input box. A typed path that cannot be remembered is
// said in the plain error box; when the user gives none the program ends and the result
// is empty.
QString resolveDatabasePathAsking();

// The program's connection, opened at its first use on resolveDatabasePathAsking(). When
// the file cannot be opened the plain error box says why and the program ends; the
// connection returned then is not open.
clsCurrentDb& openedCurrentDb();

} // namespace juanzi
