/*
 * Replaces a file by filling a hidden temporary beside it and renaming that over the target.
 * saveFileWhole first clears leftover temporaries, then creates and locks its own, sets its mode,
 * writes, flushes, closes and renames. A failing step prevents the rename, and its errno chooses
 * the text from describeWriteFailure. The writer's flock is what makes removeAbandonedFiles in
 * another process pass its temporary by.
 */
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juanzi {

namespace {

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) { // no progress and no error: treat as a full device
            errno = ENOSPC;
            return false;
        }
        // write may take fewer bytes than asked: if it takes 4096 of 10000, the next round starts
        // there with 5904 left.
        data += written;
        size -= written;
    }
    return true;
}

// The folder's entry for the renamed file reaches the disk too; best effort.
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void removeAbandonedFiles(const QString& folder, const QString& pattern,
                          const std::function<void(const QString& path)>& remove) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden)) {
        const QString path = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // With LOCK_NB a lock held by a writer fails at once, so its file is skipped, not waited
        // for.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            remove(path);
        ::close(fd);
    }
}

QString describeWriteFailure(const QString& path, int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满,无法写入文件 %1。原来的文件没有改动;请腾出磁盘空间后再试。")
            .arg(path);
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("没有写入文件 %1 的权限 (文件或所在文件夹是只读的)。").arg(path);
    default:
        return QStringLiteral("无法写入文件 %1: %2")
            .arg(path, QString::fromLocal8Bit(std::strerror(error)));
    }
}

Status saveFileWhole(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    // rename would replace the link itself, so the file it points to becomes the target.
    const QString target = info.isSymLink() && !info.symLinkTarget().isEmpty()
                               ? info.symLinkTarget()
                               : info.absoluteFilePath();
    const QFileInfo targetInfo(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    const QString tempPrefix =
        QLatin1Char('.') + targetInfo.fileName() + QStringLiteral(".juanzi-");
    removeAbandonedFiles(targetInfo.absolutePath(), tempPrefix + QLatin1Char('*'),
                         [](const QString& file) { QFile::remove(file); });
    // For a.txt this gives .a.txt.juanzi- and six characters that mkostemp fills in; the target's
    // own folder is used because rename can't cross file systems.
    QByteArray temp = folder + '/' + QFile::encodeName(tempPrefix) + "XXXXXX";

    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(describeWriteFailure(path, errno));
    ::flock(fd, LOCK_EX); // until closed: a writer still at work
    struct stat old {};
    // The mask drops the file type bits, so 0100640 gives 0640; a target that can't be read by
    // stat gets 0644.
    const mode_t mode =
        ::stat(QFile::encodeName(target).constData(), &old) == 0 ? old.st_mode & 07777 : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes.constData(), bytes.size()) &&
              ::fsync(fd) == 0;
    // Copied now because close may overwrite errno.
    int error = ok ? 0 : errno;
    // close can report a late write error, but an earlier failure keeps its own cause.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) {
        syncFolder(folder);
        return {};
    }
    ::unlink(temp.constData());
    return fail(describeWriteFailure(path, error));
}

} // namespace juanzi
