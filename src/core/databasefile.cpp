/*
 * Makes new banks with empty tables and takes them away again. createBank picks a file or a server
 * database by the form of the location; both ways refuse an existing bank, connect through
 * openNew, which skips the schema check, and then create the tables. discardNewBank is the
 * counterpart for a bank whose filling failed; it deletes the file or drops the tables, so it must
 * be given only a bank just created.
 */
#include "databasefile.h"

#include "currentdb.h"
#include "engine.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace juanzi {

std::unique_ptr<clsCurrentDb> createDatabaseFile(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (info.exists()) {
        *error = QStringLiteral("文件已存在,不会覆盖: %1").arg(path);
        return nullptr;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("无法创建文件夹: %1").arg(info.absolutePath());
        return nullptr;
    }
    QFile file(path);
    // NewOnly makes the creation itself fail if a file has appeared since the exists() check, so
    // that file is not overwritten.
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法创建文件 %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    file.close();
    auto db = clsCurrentDb::openNew(path, error);
    if (!db)
        return nullptr;
    try {
        createSchema(*db);
    } catch (const DbError& e) {
        *error = e.text();
        // The connection is closed before the removal, because Windows can refuse to delete a file
        // that is still open.
        db.reset();
        QFile::remove(path);
        return nullptr;
    }
    return db;
}

namespace {

std::unique_ptr<clsCurrentDb> createServerBank(const QString& location, QString* error) {
    auto db = clsCurrentDb::openNew(location, error);
    if (!db)
        return nullptr;
    try {
        if (holdsAnySchemaTable(*db)) {
            *error = QStringLiteral("%1 里已有题库的数据表,不会覆盖。请换一个空的数据库。")
                         .arg(db->engine().describedLocation(location));
            return nullptr;
        }
        // Fails as a whole, changing nothing, should another one create a table meanwhile.
        createSchema(*db);
    } catch (const DbError& e) {
        *error = e.text();
        return nullptr;
    }
    return db;
}

} // namespace

std::unique_ptr<clsCurrentDb> createBank(const QString& location, QString* error) {
    return isServerLocation(location) ? createServerBank(location, error)
                                      : createDatabaseFile(location, error);
}

void discardNewBank(std::unique_ptr<clsCurrentDb> db) {
    // Copied out first, since the file branch destroys db before it needs the path.
    const QString location = db->path();
    if (isServerLocation(location)) {
        try {
            dropSchema(*db);
        } catch (const DbError&) {
            // The connection is lost: the step that failed has said so.
        }
        return;
    }
    db.reset();
    QFile::remove(location);
}

} // namespace juanzi
