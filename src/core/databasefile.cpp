#include "databasefile.h"

#include "currentdb.h"
#include "engine.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace juanzi {

namespace {

// Refuses a path where a file exists, and makes the folder it goes in.
Status readyForNewFile(const QFileInfo& info) {
    if (info.exists())
        return fail(QStringLiteral("文件已存在,不会覆盖: %1").arg(info.filePath()));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法创建文件夹: %1").arg(info.absolutePath()));
    return {};
}

} // namespace

Result<std::unique_ptr<clsCurrentDb>> createDatabaseFile(const QString& path) {
    if (Status ready = readyForNewFile(QFileInfo(path)); !ready)
        return ready.failure();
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

// Opens a database on a server that holds none of the tables yet.
Result<std::unique_ptr<clsCurrentDb>> openEmptyServerBank(const QString& location) {
    auto db = clsCurrentDb::openNew(location);
    if (!db)
        return db;
    try {
        if (holdsAnySchemaTable(**db))
            return fail(QStringLiteral("%1 里已有题库的数据表,不会覆盖。请换一个空的数据库。")
                            .arg((*db)->engine().describedLocation(location)));
    } catch (const DbError& e) {
        return fail(e.text());
    }
    return db;
}

Result<std::unique_ptr<clsCurrentDb>> createServerBank(const QString& location) {
    auto db = openEmptyServerBank(location);
    if (!db)
        return db;
    try {
        // Fails as a whole, changing nothing, should another one create a table meanwhile.
        createSchema(**db);
    } catch (const DbError& e) {
        return fail(e.text());
    }
    return db;
}

// An empty file under a new name beside `path`, for a bank that takes its name when whole.
Result<std::unique_ptr<clsCurrentDb>> openTemporaryBankFile(const QString& path) {
    const QFileInfo info(path);
    if (Status ready = readyForNewFile(info); !ready)
        return ready.failure();
    QTemporaryFile file(info.absoluteFilePath() + QStringLiteral(".part-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return fail(QStringLiteral("无法在 %1 中创建文件: %2")
                        .arg(info.absolutePath(), file.errorString()));
    const QString temporary = file.fileName();
    file.close();
    auto db = clsCurrentDb::openNew(temporary);
    if (!db)
        QFile::remove(temporary);
    return db;
}

} // namespace

Result<std::unique_ptr<clsCurrentDb>> openBankToFill(const QString& location) {
    return isServerLocation(location) ? openEmptyServerBank(location)
                                      : openTemporaryBankFile(location);
}

Status placeFilledBank(std::unique_ptr<clsCurrentDb> db, const QString& location) {
    if (isServerLocation(location))
        return {};
    const QString temporary = db->path();
    db.reset();
    // Refuses, as the first check did, a file made at `location` meanwhile.
    if (QFile::rename(temporary, location))
        return {};
    QFile::remove(temporary);
    return fail(QFileInfo::exists(location)
                    ? QStringLiteral("文件已存在,不会覆盖: %1").arg(location)
                    : QStringLiteral("无法创建文件: %1").arg(location));
}

void discardUnfilledBank(std::unique_ptr<clsCurrentDb> db) {
    const QString location = db->path();
    db.reset();
    if (!isServerLocation(location))
        QFile::remove(location);
}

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
