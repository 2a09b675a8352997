#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "result.h"

namespace juanzi {

class Engine;
enum class OpenFailure;

// A statement the database refused; text() describes why, for the user.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

// Runs the statements of `action` at an operation's boundary: a DbError they raise becomes
// the failure, its text the message.
Status dbStatus(const std::function<void()>& action);

// The rows of a query, fetched whole into memory: a snapshot.
class Recordset {
public:
    int RecordCount() const {
        return columns_.isEmpty() ? 0 : int(values_.size() / columns_.size());
    }
    bool isEmpty() const { return values_.isEmpty(); }
    const QStringList& columns() const { return columns_; }
    // The value of a field; a null QVariant for a field that holds no value.
    QVariant value(int row, int column) const {
        Q_ASSERT(column >= 0 && column < columns_.size());
        return values_.at(qsizetype(row) * columns_.size() + column);
    }
    QVariant value(int row, const QString& column) const;
    // Every value, row after row, handed over whole; the record set is then empty.
    QVector<QVariant> takeValues() { return std::exchange(values_, {}); }

private:
    friend class clsCurrentDb;
    QStringList columns_;
    QVector<QVariant> values_; // row after row: one allocation for the whole snapshot
};

// One open database connection. The program uses one, CurrentDb(); the command-line tool,
// benchmarks and tests may open others on files of their own. A connection the server
// dropped is opened again by the next statement outside a write transaction. Statements
// that change the bank need a non-const connection: a function taking a const one only
// reads.
class clsCurrentDb {
public:
    // Opens an existing bank; on failure says why, and in *failure when given whether a
    // server password is missing or wrong. A file that is no database, cannot be read or lacks
    // any of the tables or columns every bank has is refused. A bank made by an earlier
    // version is upgraded first (upgradeSchema); one that cannot be upgraded (read-only, no
    // rights on the server) is refused, saying why.
    static Result<std::unique_ptr<clsCurrentDb>> open(const QString& path,
                                                      OpenFailure* failure = nullptr);
    // Opens an existing bank as open() does, but never writes it: a bank of an earlier
    // version stays as it is, to be read (and copied) only.
    static Result<std::unique_ptr<clsCurrentDb>> openAsIs(const QString& path);
    // Opens a database file just created empty, to create the tables on it: its content is
    // not checked.
    static Result<std::unique_ptr<clsCurrentDb>> openNew(const QString& path);
    // A connection that is not open: every statement on it fails with a DbError.
    static clsCurrentDb& closed();
    ~clsCurrentDb();
    clsCurrentDb(const clsCurrentDb&) = delete;
    clsCurrentDb& operator=(const clsCurrentDb&) = delete;

    bool isOpen() const;
    QString path() const { return path_; }
    // What is particular to the connection's database engine.
    const Engine& engine() const { return *engine_; }
    // The Qt connection, for models bound to widgets.
    QSqlDatabase database() const;

    // Runs a query with its parameters bound in order ("?" markers). The statement text
    // is trimmed and loses every ";" first; parameter values are never changed.
    Recordset OpenRecordset(const QString& statement, const QVariantList& params = {}) const;
    // Runs a statement as given, with its parameters bound; any result is discarded.
    // Returns the number of rows it changed.
    int ExeSql(const QString& statement, const QVariantList& params = {});
    // Runs a statement without parameters as plain text, unprepared: what a server cannot
    // prepare (tables and indexes created, settings).
    void executeUnprepared(const QString& statement);
    // Adds a row holding the values in the columns (none: every column's default);
    // returns the key the database gave it in keyColumn.
    QVariant insertRow(const QString& table, const QStringList& columns, const QVariantList& values,
                       const QString& keyColumn = QStringLiteral("ID"));

    // First column of the first row as text; empty text for no row and for null.
    QString LookupFirstValue(const QString& statement, const QVariantList& params = {}) const;
    // LookupFirstValue of: the column of table where the condition holds.
    QString LookupField(const QString& column, const QString& table, const QString& condition,
                        const QVariantList& params = {}) const;
    // Number of rows of the whole table.
    int CountRecords(const QString& table) const;

    // Runs body in one write transaction that holds the write lock from its start:
    // all of its statements take effect, or none (a DbError or any exception rolls back).
    // Called inside another, body runs as part of that one. Our own runs writing the bank
    // take turns first (waitForTurn): `activity` tells the waiting ones what this one does.
    void inWriteTransaction(const std::function<void()>& body,
                            const QString& activity = QStringLiteral("正在写入题库"));

private:
    explicit clsCurrentDb(std::unique_ptr<Engine> engine);
    static Result<std::unique_ptr<clsCurrentDb>> connect(const QString& path, OpenFailure* failure);
    static Result<std::unique_ptr<clsCurrentDb>> openBank(const QString& path, OpenFailure* failure,
                                                          bool upgrade);
    // The connection for the next statement, opened again first when it was lost outside a
    // transaction; a DbError when it is not open.
    QSqlDatabase usableDatabase() const;
    // The error of a failed statement for the user; notes a lost connection.
    DbError failure(const QString& engineText) const;
    QSqlQuery run(const QString& statement, const QVariantList& params) const;
    std::unique_ptr<Engine> engine_;
    QString connectionName_;
    QString path_;
    mutable bool lost_ = false;
    mutable bool inTransaction_ = false;
    bool queued_ = true; // false on a bank just made, which no other run knows yet
};

// Opens the program's one connection on the database file at `path`, unless it is open.
// On failure says why the file cannot be opened (and in *failure when given, whether a
// server password is missing or wrong); the settings keys SqlUser, SqlPSW and SqlServer
// are then written empty.
Status openCurrentDb(const QString& path, OpenFailure* failure = nullptr);
// The program's one connection. At its first use it is opened on ResolveDatabasePath(),
// which asks nobody; where that gives no file or the file cannot be opened, a connection
// that is not open is returned (every statement on it fails).
clsCurrentDb& CurrentDb();
bool currentDbCreated();
// Closes the connection (program end, tests); the next CurrentDb() opens it again.
void closeCurrentDb();

} // namespace juanzi
