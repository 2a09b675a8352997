/*
 * Moves a file aside and back by renaming it. The free name is looked up first and claimed only by
 * the rename, so another program may take it in between; the move then looks for a new one, up to
 * ten times.
 */
#include "jetoriginal.h"

#include <QFile>
#include <QFileInfo>

namespace juanzi {

QString freeJetName(const QString& path) {
    QString name = path + QStringLiteral(".jet");
    // exists() follows links and is false for a dangling one, whose name is taken all the same.
    for (int n = 1; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = QStringLiteral("%1.%2.jet").arg(path).arg(n);
    return name;
}

Result<QString> keepOriginalAside(const QString& path) {
    // QFile::rename never replaces an existing file: a name taken meanwhile is tried again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString name = freeJetName(path);
        QFile file(path);
        if (file.rename(name))
            return name;
        // The name is still free, so it was not the obstacle and another attempt would not help.
        if (!QFileInfo::exists(name))
            return fail(QStringLiteral("无法把 %1 改名为 %2:%3。请检查该文件夹的写入权限。")
                            .arg(path, name, file.errorString()));
    }
    return fail(QStringLiteral("无法为 %1 找到一个可用的备份文件名。").arg(path));
}

Status putOriginalBack(const QString& keptAs, const QString& path) {
    QFile file(keptAs);
    if (file.rename(path))
        return {};
    return fail(QStringLiteral("原来的题库仍保存在 %1,但无法改回原名 %2:%3。请手动把它改回原名。")
                    .arg(keptAs, path, file.errorString()));
}

} // namespace juanzi
