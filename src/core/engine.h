#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "result.h"

class QSqlDatabase;
class QSqlQuery;

namespace juanzi {

struct SchemaColumn;
struct SchemaIndex;
struct SchemaTable;
class WriterTurn;
enum class ColumnKind;

// Why a connection did not open, where the user can help: the server asks for a password and
// none was found, or it refused the one given.
enum class OpenFailure { Other, PasswordMissing, PasswordWrong };

// The numbers, comma-separated, between `open` and `close`: "[1,2,3]".
QString numberList(const QVector<qint64>& numbers, QChar open, QChar close);

// An identifier quoted for SQL text ("name", inner quotes doubled), as every engine takes it.
QString quotedName(const QString& identifier);

// CREATE TABLE statements for the tables, then CREATE INDEX statements for their indexes,
// with each column's type, and each indexed column's expression, as the engine gives them.
QStringList createStatements(const QVector<SchemaTable>& tables,
                             const std::function<QString(const SchemaColumn&)>& columnType,
                             const std::function<QString(const SchemaColumn&)>& indexed);
// The CREATE INDEX statement of one index of the table, as createStatements makes it.
QString createIndexStatement(const SchemaTable& table, const SchemaIndex& index,
                             const std::function<QString(const SchemaColumn&)>& indexed);

// Everything that differs between database engines. Each connection holds one, chosen
// when it opens; stores write standard SQL and ask the engine for the rest.
class Engine {
public:
    virtual ~Engine() = default;

    // The engine serving a bank location.
    static std::unique_ptr<Engine> forLocation(const QString& location);

    // Opens a connection named `connectionName` on an existing bank. Fails, saying why, when
    // the location cannot serve as one; the bank's content is read only by the first
    // statement.
    virtual Status open(const QString& connectionName, const QString& location) const = 0;

    // The bank at the location as a user names it ("数据库文件 …"), any password left out.
    virtual QString describedLocation(const QString& location) const = 0;

    // The statements that create the tables and their indexes on an empty database.
    virtual QStringList schemaStatements(const QVector<SchemaTable>& tables) const = 0;
    // The statement that creates the index on an existing table.
    virtual QString indexStatement(const SchemaTable& table, const SchemaIndex& index) const = 0;
    // Query of every index's name, one row each (those the engine makes by itself included).
    virtual QString indexNamesQuery() const = 0;
    // The type a column of that kind is created with.
    virtual QString columnType(ColumnKind kind) const = 0;
    // The statement that adds the column, empty, to an existing table.
    QString addColumnStatement(const QString& table, const SchemaColumn& column) const;
    // Query of every table's columns: one row per column, the table's name then the column's.
    virtual QString tableColumnsQuery() const = 0;
    // A table or column name in the form the engine compares names.
    virtual QString comparableName(const QString& name) const = 0;

    // A name expression in the form names are compared, grouped and sorted in: ASCII
    // letters folded, every other character kept.
    virtual QString nameKey(const QString& expression) const = 0;
    // Condition that the name column holds the name bound to its "?" marker, letter case
    // ignored.
    QString sameName(const QString& column) const {
        return nameKey(quotedName(column)) + QStringLiteral(" = ") + nameKey(QStringLiteral("?"));
    }
    // The name a group of rows grouped by nameKey(name) shows: that of its row with the
    // least key.
    virtual QString nameOfGroup(const QString& name, const QString& key) const = 0;

    // Aggregate of a text expression over a group: its distinct non-null values, each
    // followed by the character U+001F; null when there are none.
    virtual QString distinctTexts(const QString& expression) const = 0;
    // Expression that gives a fresh random key per row, for "ORDER BY".
    virtual QString randomOrder() const = 0;
    // Condition that the column holds exactly the value bound to its "?" marker: null
    // equals null, and text is compared letter case included whatever the column's
    // collation.
    virtual QString holdsExactly(const QString& column) const = 0;

    // Starts a write transaction that takes the write lock at once, so that a test made
    // inside it (say, that a name is unused) still holds when the transaction commits.
    // A failure is described for the user, with the engine's own text as its detail.
    virtual Status beginWrite(QSqlDatabase& db) const = 0;

    // The turn among this program's own runs writing the bank at `location` through the
    // connection `db`, to be taken (waitForTurn) before beginWrite; `activity` says what the
    // write does, for the runs that wait. Null where runs are not queued.
    virtual std::unique_ptr<WriterTurn> writerTurn(QSqlDatabase& db, const QString& location,
                                                   const QString& activity) const = 0;

    // Condition that the column holds one of the keys bound to its one "?" marker as
    // keyList() gives them: a long list in one value, not a marker per key.
    virtual QString inKeyList(const QString& column) const = 0;
    virtual QVariant keyList(const QVector<qint64>& keys) const = 0;

    // Whether copyRows can add rows to a table here; else they are inserted.
    virtual bool copiesRows() const { return false; }
    // Adds rows to the table in the running transaction, by the engine's bulk load: the
    // values of `columns`, row after row. A failure is described as beginWrite's.
    virtual Status copyRows(QSqlDatabase& /*db*/, const QString& /*table*/,
                            const QStringList& /*columns*/, const QVariantList& /*values*/) const {
        return fail(QStringLiteral("数据库不支持批量写入"));
    }

    // Starts a read-only transaction whose reads all see the bank as it was at its first
    // read, whatever other copies write meanwhile. Fails as beginWrite does.
    virtual Status beginSnapshot(QSqlDatabase& db) const = 0;
    // Statement that sets the counter giving the table's keys past its highest key, so that
    // rows added later get keys no present row holds; its "?" markers take the table's
    // quoted name, then the key column's name. Empty when the engine does that by itself.
    virtual QString keyCounterPastHighest(const QString& table, const QString& keyColumn) const = 0;

    // An INSERT statement made to give the key of the row it adds, which
    // insertedKey then reads from the executed query.
    virtual QString returningKey(const QString& insert, const QString& keyColumn) const = 0;
    virtual QVariant insertedKey(QSqlQuery& query) const = 0;

    // Why open() of the connection named connectionName failed, read before the connection
    // is removed.
    virtual OpenFailure openFailure(const QString& /*connectionName*/) const {
        return OpenFailure::Other;
    }
    // Whether a failure's text says the connection itself is gone: it must be opened again
    // before the next statement.
    virtual bool connectionLost(const QString& /*engineText*/) const { return false; }
    // Opens again the connection named connectionName after it was lost or closed, keeping
    // the Qt connection that models hold; fails saying why.
    virtual Status reopen(const QString& /*connectionName*/) const {
        return fail(QStringLiteral("数据库未打开"));
    }

    // The engine's description of a failure, for the user: a lock held too long, a
    // read-only or full disk, a damaged bank or one that is no database are said in plain
    // words with what to do. Other texts (a statement's own fault) stay as given.
    virtual QString describeFailure(const QString& engineText) const = 0;
    // describeFailure of a failure on the bank at `location`: a lock held too long names
    // its holder where that can be told.
    virtual QString describeFailureAt(const QString& engineText,
                                      const QString& /*location*/) const {
        return describeFailure(engineText);
    }
    // A failure the engine reported: described for the user, its own text as the detail.
    Failure failureOf(const QString& engineText) const {
        return fail(describeFailure(engineText), engineText);
    }

protected:
    // Runs a statement as plain text, unprepared (a server prepares no BEGIN).
    Status execute(QSqlDatabase& db, const QString& statement) const;
};

// The engine of a bank kept in an SQLite file.
std::unique_ptr<Engine> makeSqliteEngine();
// The engine of a bank on the PostgreSQL server a postgresql:// location names.
std::unique_ptr<Engine> makePostgresEngine(const QString& location);
// Keeps, for this run only and in memory only, the password of the user the server location
// names, for every later connection to that user on that server; an empty one forgets it.
void rememberServerPassword(const QString& location, const QString& password);
// Forgets every remembered server password.
void forgetServerPasswords();
// The question for the password of the user the server location names, naming both; after
// `refused`, saying first that the last one was wrong.
QString serverPasswordPrompt(const QString& location, bool refused);
// Whether the location names a PostgreSQL server (postgresql:// or postgres://), not a file.
bool isServerLocation(const QString& location);

} // namespace juanzi
