/*
 * Resolves question-document names inside doc/ and copies files into it. Lookups pass through
 * isBareFileName, so a name with a path in it yields an empty path and cannot lead out of the
 * folder.
 */
#include "docfolder.h"

#include "core/filecopy.h"
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>

namespace juanzi {

QString docFolder() {
    return UserFolder() + QStringLiteral("doc/");
}

QString docPath(const QString& name) {
    return isBareFileName(name) ? docFolder() + name : QString();
}

bool isBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    return true;
}

bool isDocInFolder(const QString& name) {
    const QString path = docPath(name);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

Result<QString> copyIntoDocFolder(const QString& source) {
    const QFileInfo from(source);
    const QString folder = docFolder();
    // Canonical paths see through links and "..". They are empty for folders that do not exist and
    // would then compare equal, so the file itself must be found too.
    if (from.absoluteDir().canonicalPath() == QDir(folder).canonicalPath() &&
        isDocInFolder(from.fileName()))
        return from.fileName();
    const Result<QByteArray> bytes = readFileWhole(source);
    if (!bytes)
        return bytes.failure();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法建立文件夹 %1,请检查它所在文件夹的写入权限。").arg(folder));
    return writeUnderFreeName(folder, from.fileName(), *bytes);
}

} // namespace juanzi
