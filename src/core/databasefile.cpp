#include "databasefile.h"

#include "currentdb.h"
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
        db.reset();
        QFile::remove(path);
        return nullptr;
    }
    return db;
}

} // namespace juanzi
