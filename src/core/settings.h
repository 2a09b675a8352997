#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "result.h"

namespace juanzi {

// The program folder, ending in exactly one "/".
QString AppFolder();
// Points AppFolder elsewhere (tests, benchmarks); an empty path restores the real one.
void setAppFolder(const QString& folder);

// The files shipped with the program (the default template, doc/ with the demo documents):
// share/juanzi beside the program's bin/ folder when there is one, else /usr/share/juanzi.
// Ends in "/".
QString SharedFolder();

// Whether the program runs installed: its folder not writable, or the shipped files in
// ../share/juanzi beside it.
bool isInstalledProgram();

// Where the program writes and keeps what the user may change (UserDefault.ini, a Data.mdb
// beside the program, temp.docx, doc/, the template); ends in "/". Run from a working
// folder it is the program folder. An installed program (its folder not writable, or the
// shipped files in ../share/juanzi) uses $XDG_DATA_HOME/juanzi (~/.local/share/juanzi),
// made on first use in a run and given the shipped files it lacks: the template at each
// run, doc/ once, when that folder is made. The user's own files are never replaced.
QString UserFolder();

// Value of key in section "UserDefault" of the settings file (default: UserDefault.ini in
// the user folder); `defaultValue` when the value is empty. Values come back whole.
QString ReadIniValue(const QString& key, const QString& defaultValue = {},
                     const QString& file = {});
// Writes key=value in section "UserDefault". A failure is described in Chinese; the file
// then stays as it was.
Status WriteIniValue(const QString& key, const QString& value, const QString& file = {});

// Asks the user where the database lies, offering `offered`; nullopt when cancelled.
using DatabaseLocationPrompt = std::function<std::optional<QString>(const QString& offered)>;

// Where the database lies.
struct DatabaseLocation {
    QString path; // full path of an existing file, or a server's address; empty: none given
    QString rememberError; // a typed path could not be remembered; it still serves this run
};

// Data.mdb in the user folder, else the remembered DataBaseFilePath, else a path asked
// through `ask` until one names an existing file, then remembered. An empty answer (and
// no `ask`) gives an empty path.
DatabaseLocation ResolveDatabasePath(const DatabaseLocationPrompt& ask = {});

// The path offered when the user is first asked for the location.
QString exampleDatabasePath();

} // namespace juanzi
