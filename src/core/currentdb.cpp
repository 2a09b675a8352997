/*
 * Opens banks and runs statements on them, turning what the database refuses into DbError. Opening
 * goes through connect and, for an existing bank, a schema check and an optional upgrade. Prepared
 * statements pass through run(), which gets its connection from usableDatabase() and reports
 * errors through failure(). Those two share the lost_ flag: failure() sets it, and the next
 * statement outside a transaction reopens the connection and clears it. inWriteTransaction blocks
 * that reopening while its body runs. The last functions keep the program's single connection,
 * opened on first use.
 */
#include "currentdb.h"

#include "engine.h"
#include "schema.h"
#include "settings.h"
#include "writerturn.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace juanzi {

// toStdString gives UTF-8, which text() reads back, so Chinese messages survive the trip through
// what().
DbError::DbError(const QString& text) : std::runtime_error(text.toStdString()) {}

Status dbStatus(const std::function<void()>& action) {
    try {
        action();
    } catch (const DbError& e) {
        return fail(e.text());
    }
    return {};
}

QVariant Recordset::value(int row, const QString& column) const {
    const int at = columns_.indexOf(column);
    if (at < 0)
        throw DbError(QStringLiteral("记录集中没有字段 %1").arg(column));
    return value(row, at);
}

namespace {

QString nextConnectionName() {
    // Qt keeps connections in one register for the whole process, so two open banks must never
    // share a name. The first is "juanzi-1".
    static std::atomic<int> counter{0};
    return QStringLiteral("juanzi-%1").arg(++counter);
}

QString cannotOpen(const Engine& engine, const QString& path, const QString& reason) {
    return QStringLiteral("无法打开%1。%2").arg(engine.describedLocation(path), reason);
}

QString asText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// Upgrades a bank made by an earlier version; why that failed, else empty text.
QString upgradeFailure(clsCurrentDb& db) {
    try {
        if (needsUpgrade(db))
            upgradeSchema(db);
        return {};
    } catch (const DbError& e) {
        return QStringLiteral("它由早先版本的程序建立,须先升级(添加新的数据表和字段)才能使用,"
                              "但升级没有完成,题库没有任何改动: %1 可以请有写入权限的用户先打开它"
                              "一次,或用 juanzi-cli copy-db 把它复制成新版本的题库(原题库只读取,"
                              "不改动)。")
            .arg(e.text());
    }
}

} // namespace

clsCurrentDb::clsCurrentDb(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}

Result<std::unique_ptr<clsCurrentDb>> clsCurrentDb::connect(const QString& path,
                                                            OpenFailure* failure) {
    // Name and path are set before the engine opens anything, so the destructor removes the Qt
    // connection after a failed open too.
    std::unique_ptr<clsCurrentDb> db(new clsCurrentDb(Engine::forLocation(path)));
    db->connectionName_ = nextConnectionName();
    db->path_ = path;
    const Status opened = db->engine_->open(db->connectionName_, path);
    if (opened)
        return db;
    // Asked while the connection still exists; it is removed when `db` goes out of scope.
    if (failure)
        *failure = db->engine_->openFailure(db->connectionName_);
    return fail(cannotOpen(*db->engine_, path, opened.message()), opened.failure().detail);
}

Result<std::unique_ptr<clsCurrentDb>> clsCurrentDb::openBank(const QString& path,
                                                             OpenFailure* failure, bool upgrade) {
    // The default for failures found after connecting, such as a missing table or a failed
    // upgrade, which set no kind of their own.
    if (failure)
        *failure = OpenFailure::Other;
    auto db = connect(path, failure);
    if (!db)
        return db;
    // The engine reads the file first here: a damaged file, or one locked too long, fails now.
    QString reason;
    try {
        reason = schemaShortfall(**db);
    } catch (const DbError& e) {
        reason = e.text();
    }
    // Upgrading is tried only on a bank that passed the schema check, so a file that is no bank is
    // never written.
    if (reason.isEmpty() && upgrade)
        reason = upgradeFailure(**db);
    if (reason.isEmpty())
        return db;
    return fail(cannotOpen(*(*db)->engine_, path, reason));
}

Result<std::unique_ptr<clsCurrentDb>> clsCurrentDb::open(const QString& path,
                                                         OpenFailure* failure) {
    return openBank(path, failure, true);
}

Result<std::unique_ptr<clsCurrentDb>> clsCurrentDb::openAsIs(const QString& path) {
    return openBank(path, nullptr, false);
}

Result<std::unique_ptr<clsCurrentDb>> clsCurrentDb::openNew(const QString& path) {
    auto db = connect(path, nullptr);
    if (db)
        (*db)->queued_ = false;
    return db;
}

// One shared object whose connection name stays empty, so database() gives an invalid connection
// and the destructor has nothing to remove.
clsCurrentDb& clsCurrentDb::closed() {
    // Its engine lets stores build their statements, which then fail.
    static clsCurrentDb none(Engine::forLocation(QString()));
    return none;
}

clsCurrentDb::~clsCurrentDb() {
    if (connectionName_.isEmpty())
        return;
    {
        // The handle lives in its own block because Qt wants no QSqlDatabase copy left when
        // removeDatabase runs. `false` keeps the lookup from opening the connection again.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

bool clsCurrentDb::isOpen() const {
    return database().isOpen();
}

QSqlDatabase clsCurrentDb::database() const {
    return connectionName_.isEmpty() ? QSqlDatabase()
                                     : QSqlDatabase::database(connectionName_, false);
}

QSqlDatabase clsCurrentDb::usableDatabase() const {
    // The driver closes a connection it finds gone, also under a model bound to a widget.
    if ((lost_ || !isOpen()) && !inTransaction_) {
        if (const Status reopened = engine_->reopen(connectionName_); !reopened)
            throw DbError(reopened.message());
        lost_ = false;
    }
    // Also reached inside a transaction whose connection has closed, as reopening is skipped
    // there.
    if (!isOpen())
        throw DbError(QStringLiteral("数据库未打开"));
    return database();
}

DbError clsCurrentDb::failure(const QString& engineText) const {
    // Needs the engine's own error text, as connectionLost judges by it. Once set, the flag stays
    // until a reopening succeeds, whatever later errors say.
    lost_ = lost_ || engine_->connectionLost(engineText);
    return DbError(engine_->describeFailureAt(engineText, path_));
}

QSqlQuery clsCurrentDb::run(const QString& statement, const QVariantList& params) const {
    QSqlQuery query(usableDatabase());
    // Must be set before the query runs. It suits callers that walk the rows once, as
    // OpenRecordset does, and spares a second copy of them in the driver.
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw failure(query.lastError().text());
    for (const QVariant& value : params)
        query.addBindValue(value);
    if (!query.exec())
        throw failure(query.lastError().text());
    return query;
}

Recordset clsCurrentDb::OpenRecordset(const QString& statement, const QVariantList& params) const {
    QString text = statement.trimmed();
    // Semicolons inside quoted literals go too, so text that may hold one has to be bound as a
    // parameter.
    text.remove(QLatin1Char(';'));
    QSqlQuery query = run(text, params);
    Recordset rs;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        rs.columns_ << record.fieldName(i);
    const int columns = record.count();
    while (query.next())
        for (int i = 0; i < columns; ++i)
            rs.values_.push_back(query.value(i));
    // next() returns false both at the end of the rows and on an error; without this check a
    // broken read would pass for a shorter result.
    if (query.lastError().isValid())
        throw failure(query.lastError().text());
    return rs;
}

int clsCurrentDb::ExeSql(const QString& statement, const QVariantList& params) {
    // Qt gives -1 where the number of rows cannot be determined.
    return run(statement, params).numRowsAffected();
}

void clsCurrentDb::executeUnprepared(const QString& statement) {
    QSqlQuery query(usableDatabase());
    if (!query.exec(statement))
        throw failure(query.lastError().text());
}

QVariant clsCurrentDb::insertRow(const QString& table, const QStringList& columns,
                                 const QVariantList& values, const QString& keyColumn) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << quotedName(c);
    const QString insert =
        columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quotedName(table), quoted.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    // The query must stay alive until insertedKey has read the key from it.
    QSqlQuery query = run(engine_->returningKey(insert, keyColumn), values);
    return engine_->insertedKey(query);
}

QString clsCurrentDb::LookupFirstValue(const QString& statement, const QVariantList& params) const {
    const Recordset rs = OpenRecordset(statement, params);
    return rs.isEmpty() || rs.columns().isEmpty() ? QString() : asText(rs.value(0, 0));
}

QString clsCurrentDb::LookupField(const QString& column, const QString& table,
                                  const QString& condition, const QVariantList& params) const {
    return LookupFirstValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                .arg(quotedName(column), quotedName(table), condition),
                            params);
}

int clsCurrentDb::CountRecords(const QString& table) const {
    return LookupFirstValue(QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(table)))
        .toInt();
}

// A nested call has no savepoint of its own: its exception must reach the outermost call for
// anything to be rolled back. A caller that catches it inside the outer body keeps the statements
// already run.
void clsCurrentDb::inWriteTransaction(const std::function<void()>& body, const QString& activity) {
    if (inTransaction_) // part of the transaction already running
        return body();
    // Fetched before inTransaction_ is set, while a lost connection may still be reopened.
    QSqlDatabase db = usableDatabase();
    // Held until the transaction has ended, committed or rolled back.
    std::unique_ptr<WriterTurn> turn = queued_ ? engine_->writerTurn(db, path_, activity) : nullptr;
    // When waitForTurn returns false, the turn is given up and the write goes ahead without one.
    if (turn && !waitForTurn(*turn))
        turn.reset();
    // The detail, not the message, goes to failure(), which does the wording itself.
    if (const Status began = engine_->beginWrite(db); !began)
        throw failure(began.failure().detail);
    // A connection lost inside stays lost until the transaction ends: its statements are
    // never run on a new connection, outside the transaction.
    inTransaction_ = true;
    try {
        body();
    } catch (...) {
        inTransaction_ = false;
        db.rollback();
        throw;
    }
    inTransaction_ = false;
    if (!db.commit()) {
        // Read before the rollback, which may replace the connection's last error.
        const QString why = db.lastError().text();
        db.rollback();
        throw failure(why);
    }
}

namespace {
std::unique_ptr<clsCurrentDb>& theConnection() {
    static std::unique_ptr<clsCurrentDb> db;
    return db;
}
} // namespace

Status openCurrentDb(const QString& path, OpenFailure* failure) {
    auto& db = theConnection();
    // An open connection wins over `path`: a call naming another file succeeds and changes nothing
    // until closeCurrentDb.
    if (db)
        return {};
    auto opened = clsCurrentDb::open(path, failure);
    if (opened) {
        db = std::move(*opened);
        return {};
    }
    for (const char* key : {"SqlUser", "SqlPSW", "SqlServer"})
        (void)WriteIniValue(QString::fromLatin1(key), QString()); // the open failure is told
    return opened.failure();
}

clsCurrentDb& CurrentDb() {
    auto& db = theConnection();
    // A failed opening is not remembered, so each later call resolves the path and tries again.
    if (!db) {
        const QString path = ResolveDatabasePath().path;
        if (!path.isEmpty())
            (void)openCurrentDb(path); // a failure leaves the connection closed, as said
    }
    return db ? *db : clsCurrentDb::closed();
}

bool currentDbCreated() {
    return theConnection() != nullptr;
}

void closeCurrentDb() {
    // References obtained from CurrentDb() are no longer valid after this, so callers should fetch
    // it anew rather than keep it.
    theConnection().reset();
}

} // namespace juanzi
