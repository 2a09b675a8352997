#include "sqlengine.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace juanzi::sqlengine {

bool open(const QString& connectionName, const QString& path, QSqlDatabase* db, QString* error) {
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("数据库文件不存在: %1").arg(path);
        return false;
    }
    if (!QFileInfo(path).isReadable()) {
        *error = QStringLiteral("没有读取数据库文件的权限: %1").arg(path);
        return false;
    }
    *db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db->setDatabaseName(path);
    db->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db->open()) {
        *error = QStringLiteral("无法打开数据库文件 %1: %2").arg(path, db->lastError().text());
        return false;
    }
    // SQLite opens any file lazily; reading the schema tells a database from other files.
    QSqlQuery probe(*db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        *error = QStringLiteral("文件 %1 不是可用的数据库: %2").arg(path, probe.lastError().text());
        probe.finish();
        db->close();
        return false;
    }
    return true;
}

QString quoted(const QString& identifier) {
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString describeFailure(const QString& databaseText) {
    if (databaseText.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
        databaseText.contains(QLatin1String("database is busy"), Qt::CaseInsensitive))
        return QStringLiteral("数据库正被另一个程序长时间占用,本次没有写入任何数据,请稍后再试。");
    return databaseText;
}

QString randomOrder() {
    return QStringLiteral("random()");
}

QString holdsExactly(const QString& column) {
    return quoted(column) + QStringLiteral(" IS ? COLLATE BINARY");
}

bool beginWrite(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace juanzi::sqlengine
