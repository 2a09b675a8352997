#include "currentdb.h"

#include "schema.h"
#include "settings.h"
#include "sqlengine.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace juanzi {

DbError::DbError(const QString& text) : std::runtime_error(text.toStdString()) {}

QVariant Recordset::value(int row, const QString& column) const {
    const int at = columns_.indexOf(column);
    if (at < 0)
        throw DbError(QStringLiteral("记录集中没有字段 %1").arg(column));
    return value(row, at);
}

namespace {

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("juanzi-%1").arg(++counter);
}

QSqlQuery run(const QSqlDatabase& db, const QString& statement, const QVariantList& params) {
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未打开"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DbError(sqlengine::describeFailure(query.lastError().text()));
    for (const QVariant& value : params)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError(sqlengine::describeFailure(query.lastError().text()));
    return query;
}

QString cannotOpen(const QString& path, const QString& reason) {
    return QStringLiteral("无法打开数据库文件 %1。%2").arg(path, reason);
}

QString asText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

std::unique_ptr<clsCurrentDb> clsCurrentDb::connect(const QString& path, QString* error) {
    std::unique_ptr<clsCurrentDb> db(new clsCurrentDb);
    db->connectionName_ = nextConnectionName();
    db->path_ = path;
    QSqlDatabase connection;
    QString reason;
    if (sqlengine::open(db->connectionName_, path, &connection, &reason))
        return db;
    *error = cannotOpen(path, reason);
    return nullptr;
}

std::unique_ptr<clsCurrentDb> clsCurrentDb::open(const QString& path, QString* error) {
    auto db = connect(path, error);
    if (!db)
        return nullptr;
    // The engine reads the file first here: a damaged file, or one locked too long, fails now.
    QString reason;
    try {
        reason = SchemaShortfall(*db);
    } catch (const DbError& e) {
        reason = e.text();
    }
    if (reason.isEmpty())
        return db;
    *error = cannotOpen(path, reason);
    return nullptr;
}

std::unique_ptr<clsCurrentDb> clsCurrentDb::openNew(const QString& path, QString* error) {
    return connect(path, error);
}

clsCurrentDb& clsCurrentDb::closed() {
    static clsCurrentDb none;
    return none;
}

clsCurrentDb::~clsCurrentDb() {
    if (connectionName_.isEmpty())
        return;
    {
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

Recordset clsCurrentDb::OpenRecordset(const QString& statement, const QVariantList& params) const {
    QString text = statement.trimmed();
    text.remove(QLatin1Char(';'));
    QSqlQuery query = run(database(), text, params);
    Recordset rs;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        rs.columns_ << record.fieldName(i);
    while (query.next()) {
        QVector<QVariant> row(record.count());
        for (int i = 0; i < record.count(); ++i)
            row[i] = query.value(i);
        rs.rows_.push_back(std::move(row));
    }
    if (query.lastError().isValid())
        throw DbError(sqlengine::describeFailure(query.lastError().text()));
    return rs;
}

int clsCurrentDb::ExeSql(const QString& statement, const QVariantList& params) const {
    return run(database(), statement, params).numRowsAffected();
}

QVariant clsCurrentDb::ExeInsert(const QString& statement, const QVariantList& params) const {
    return run(database(), statement, params).lastInsertId();
}

QString clsCurrentDb::LookupFirstValue(const QString& statement, const QVariantList& params) const {
    const Recordset rs = OpenRecordset(statement, params);
    return rs.isEmpty() || rs.columns().isEmpty() ? QString() : asText(rs.value(0, 0));
}

QString clsCurrentDb::LookupField(const QString& column, const QString& table,
                                  const QString& condition, const QVariantList& params) const {
    return LookupFirstValue(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(sqlengine::quoted(column), sqlengine::quoted(table), condition),
        params);
}

int clsCurrentDb::CountRecords(const QString& table) const {
    return LookupFirstValue(QStringLiteral("SELECT count(*) FROM %1").arg(sqlengine::quoted(table)))
        .toInt();
}

void clsCurrentDb::InWriteTransaction(const std::function<void()>& body) const {
    QSqlDatabase db = database();
    QString error;
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未打开"));
    if (!sqlengine::beginWrite(db, &error))
        throw DbError(sqlengine::describeFailure(error));
    try {
        body();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        throw DbError(sqlengine::describeFailure(why));
    }
}

namespace {
std::unique_ptr<clsCurrentDb>& theConnection() {
    static std::unique_ptr<clsCurrentDb> db;
    return db;
}
} // namespace

QString openCurrentDb(const QString& path) {
    auto& db = theConnection();
    if (db)
        return {};
    QString error;
    db = clsCurrentDb::open(path, &error);
    if (db)
        return {};
    for (const char* key : {"SqlUser", "SqlPSW", "SqlServer"})
        WriteIniValue(QString::fromLatin1(key), QString());
    return error;
}

clsCurrentDb& CurrentDb() {
    auto& db = theConnection();
    if (!db) {
        const QString path = ResolveDatabasePath().path;
        if (!path.isEmpty())
            openCurrentDb(path);
    }
    return db ? *db : clsCurrentDb::closed();
}

bool currentDbCreated() {
    return theConnection() != nullptr;
}

void closeCurrentDb() {
    theConnection().reset();
}

} // namespace juanzi
