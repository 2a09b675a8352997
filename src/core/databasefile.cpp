#include "databasefile.h"

#include "currentdb.h"
#include "engine.h"
#include "savefile.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// A bank being filled lies beside its target as "<target>.part-XXXXXX", held with flock by
// the process filling it until it takes the target's name or goes; a part file no process
// holds was left by a copy that was killed.
const QString kPartSuffix = QStringLiteral(".part-");

struct HeldParts {
    QMutex mutex;
    QHash<QString, int> fds; // by part file
};
HeldParts& heldParts() {
    static HeldParts held;
    return held;
}

void hold(const QString& part, int fd) {
    QMutexLocker lock(&heldParts().mutex);
    heldParts().fds.insert(part, fd);
}

void letGo(const QString& part) {
    QMutexLocker lock(&heldParts().mutex);
    if (const int fd = heldParts().fds.take(part); fd >= 0)
        ::close(fd);
}

const char* const kSideFiles[] = {"-journal", "-wal", "-shm"}; // SQLite's, beside a bank

void removeWithSideFiles(const QString& bank) {
    QFile::remove(bank);
    for (const char* side : kSideFiles)
        QFile::remove(bank + QLatin1String(side));
}

// Removes the part file, then lets go of its lock.
void removePart(const QString& part) {
    removeWithSideFiles(part);
    letGo(part);
}

// Removes the part files of killed copies to the target.
void removeAbandonedParts(const QFileInfo& target) {
    removeAbandonedFiles(target.absolutePath(), target.fileName() + kPartSuffix + QLatin1Char('*'),
                         [](const QString& part) {
                             if (std::none_of(std::begin(kSideFiles), std::end(kSideFiles),
                                              [&part](const char* side) {
                                                  return part.endsWith(QLatin1String(side));
                                              }))
                                 removeWithSideFiles(part);
                         });
}

// An empty file under a new name beside `path`, for a bank that takes its name when whole.
Result<std::unique_ptr<clsCurrentDb>> openTemporaryBankFile(const QString& path) {
    const QFileInfo info(path);
    if (Status ready = readyForNewFile(info); !ready)
        return ready.failure();
    removeAbandonedParts(info);
    QTemporaryFile file(info.absoluteFilePath() + kPartSuffix + QStringLiteral("XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return fail(QStringLiteral("无法在 %1 中创建文件: %2")
                        .arg(info.absolutePath(), file.errorString()));
    const QString temporary = file.fileName();
    file.close();
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
        hold(temporary, fd);
    else if (fd >= 0)
        ::close(fd);
    auto db = clsCurrentDb::openNew(temporary);
    if (!db)
        removePart(temporary);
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
    if (QFile::rename(temporary, location)) {
        letGo(temporary);
        return {};
    }
    removePart(temporary);
    return fail(QFileInfo::exists(location)
                    ? QStringLiteral("文件已存在,不会覆盖: %1").arg(location)
                    : QStringLiteral("无法创建文件: %1").arg(location));
}

void discardUnfilledBank(std::unique_ptr<clsCurrentDb> db) {
    const QString location = db->path();
    db.reset();
    if (!isServerLocation(location))
        removePart(location);
}

Result<std::unique_ptr<clsCurrentDb>> createBank(const QString& location) {
    return isServerLocation(location) ? createServerBank(location) : createDatabaseFile(location);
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
