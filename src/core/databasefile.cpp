#include "databasefile.h"

#include "currentdb.h"
#include "engine.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace juanzi {

Result<std::unique_ptr<clsCurrentDb>> createDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return fail(QStringLiteral("文件已存在,不会覆盖: %1").arg(path));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法创建文件夹: %1").arg(info.absolutePath()));
    QFile file(path);
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return fail(QStringLiteral("无法创建文件 %1: %2").arg(path, file.errorString()));
    file.close();
    auto db = clsCurrentDb::openNew(path);
    if (!db)
        return db;
    try {
        createSchema(**db);
    } catch (const DbError& e) {
        db->reset();
        QFile::remove(path);
        return fail(e.text());
    }
    return db;
}

namespace {

Result<std::unique_ptr<clsCurrentDb>> createServerBank(const QString& location) {
    auto db = clsCurrentDb::openNew(location);
    if (!db)
        return db;
    try {
        if (holdsAnySchemaTable(**db))
            return fail(QStringLiteral("%1 里已有题库的数据表,不会覆盖。请换一个空的数据库。")
                            .arg((*db)->engine().describedLocation(location)));
        // Fails as a whole, changing nothing, should another one create a table meanwhile.
        createSchema(**db);
    } catch (const DbError& e) {
        return fail(e.text());
    }
    return db;
}

} // namespace

Result<std::unique_ptr<clsCurrentDb>> createBank(const QString& location) {
    return isServerLocation(location) ? createServerBank(location) : createDatabaseFile(location);
}

void discardNewBank(std::unique_ptr<clsCurrentDb> db) {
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
