#pragma once
#include <QSqlDatabase>
#include <QString>

// Everything particular to the SQLite engine lives here, so that another engine can be
// added beside it without touching the callers.
namespace juanzi::sqlengine {

// Opens a connection named `connectionName` on an existing database file, with a busy
// timeout so that several copies of the program can share one file. Fails, with the
// reason in *error, when the path is no regular file that can be read. The file itself is
// read only by the first statement.
bool open(const QString& connectionName, const QString& path, QSqlDatabase* db, QString* error);

// Query of every table's columns: one row per column, the table's name then the column's.
QString tableColumnsQuery();

// A table or column name in the form the engine compares names: ASCII letters folded.
QString comparableName(const QString& name);

// An identifier quoted for SQL text ("name", inner quotes doubled).
QString quoted(const QString& identifier);

// Expression that gives a fresh random key per row, for "ORDER BY".
QString randomOrder();

// Condition that the column holds exactly the value bound to its "?" marker: null equals
// null, and text is compared letter case included whatever the column's collation.
QString holdsExactly(const QString& column);

// Starts a write transaction that takes the write lock at once, so that a test made
// inside it (say, that a name is unused) still holds when the transaction commits.
bool beginWrite(QSqlDatabase& db, QString* error);

// The database's description of a failure, for the user: a lock that another copy of the
// program held longer than the busy timeout, a read-only or full disk, a damaged file or
// one that is no database are said in plain words with what to do. Other texts (a
// statement's own fault) stay as the database gave them.
QString describeFailure(const QString& databaseText);

// How long a statement waits for another copy's lock before it fails.
constexpr int kBusyTimeoutMs = 10000;

} // namespace juanzi::sqlengine
