#pragma once
#include <QString>

namespace juanzi {

// The program folder, ending in exactly one "/".
QString AppFolder();
// Points AppFolder elsewhere (tests, benchmarks); an empty path restores the real one.
void SetAppFolder(const QString& folder);

// Value of key in section "UserDefault" of the settings file (default: UserDefault.ini in
// the program folder); `defaultValue` when the value is empty. Values come back whole.
QString ReadIniValue(const QString& key, const QString& defaultValue = {},
                     const QString& file = {});
// Writes key=value in section "UserDefault". Empty text on success, else the Chinese
// description of the failure (the file then stays as it was).
QString WriteIniValue(const QString& key, const QString& value, const QString& file = {});

// The full path of an existing database file: Data.mdb beside the program, else the
// remembered DataBaseFilePath, else a path the user types (asked until one exists, then
// remembered; a failure to remember it is shown in the plain error box). An empty answer
// ends the program; the result is then empty.
QString ResolveDatabasePath();

// The path offered in the input box when there is no previous answer.
QString ExampleDatabasePath();

} // namespace juanzi
