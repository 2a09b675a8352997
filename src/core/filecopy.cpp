/*
 * Reads and compares whole files, and saves copies under names not yet in use. writeUnderFreeName
 * takes a candidate from freeFileName, claims it by creating an empty file, then has saveFileWhole
 * fill it; a name lost to another program in between sends it round again. Its paths are plain
 * concatenation, so the folder must already end in a slash, as withSlash gives it.
 */
#include "filecopy.h"

#include "core/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juanzi {

Result<QByteArray> readFileWhole(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        // readAll returns whatever it got before a read error, so the error state decides whether
        // the bytes are complete.
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    return fail(QStringLiteral("无法读取文件 %1:%2").arg(path, file.errorString()));
}

bool holdsBytes(const QString& path, const QByteArray& bytes) {
    const Result<QByteArray> held = readFileWhole(path);
    return held && *held == bytes;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    // Inode numbers repeat across file systems, so the device must match too. A path that cannot
    // be examined gives false, even when both are spelled alike.
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

namespace {

// The n-th candidate name: the name itself, then "base(n).suffix".
QString numberedName(const QString& fileName, int n) {
    if (n == 1)
        return fileName;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no suffix: ".profile" becomes ".profile(2)", while "a.tar.gz" splits at
    // its last dot into "a.tar(2).gz".
    if (dot <= 0)
        return QStringLiteral("%1(%2)").arg(fileName).arg(n);
    return QStringLiteral("%1(%2)%3").arg(fileName.left(dot)).arg(n).arg(fileName.mid(dot));
}

} // namespace

QString freeFileName(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString candidate = numberedName(fileName, n);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

Result<QString> writeUnderFreeName(const QString& folder, const QString& fileName,
                                   const QByteArray& bytes) {
    // The free name is taken by creating the file, so that a name another program takes
    // meanwhile is not written over; the whole-file write then fills it.
    for (;;) {
        const QString name = freeFileName(folder, fileName);
        const int fd = ::open(QFile::encodeName(folder + name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(describeWriteFailure(folder + name, errno));
        }
        ::close(fd);
        if (const Status saved = saveFileWhole(folder + name, bytes); !saved) {
            // Removes the claimed file, so a failed save leaves no empty copy and frees the name.
            QFile::remove(folder + name);
            return saved.failure();
        }
        return name;
    }
}

} // namespace juanzi
