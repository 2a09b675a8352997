#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace juanzi {

class clsCurrentDb;

// The input box asking where the database lies: "程序同一目录下没有对应数据库,请输入数据位置!".
std::optional<QString> askDatabaseLocation(const QString& offered);

// ResolveDatabasePath asking with the input box. A typed path that cannot be remembered is
// said in the plain error box; when the user gives none the program ends and the result
// is empty. The first-start dialogs open over `window` (the login window, kept on top).
QString resolveDatabasePathAsking(QWidget* window = nullptr);

// The masked box asking for the password of the user a server location names; `refused`
// says first that the last one was wrong. nullopt when cancelled.
std::optional<QString> askServerPassword(const QString& location, bool refused);

// The program's connection, opened at its first use on resolveDatabasePathAsking(). A server
// that wants a password gets it from the masked box, asked again while it is wrong; Cancel
// ends the program. When the bank cannot be opened the plain error box says why and the
// program ends; the connection returned then is not open.
clsCurrentDb& openedCurrentDb();

} // namespace juanzi
