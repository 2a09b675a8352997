/*
 * Mounts a tmpfs of limited size on a temporary folder and uses up its space with one filler file,
 * which release() deletes again. Call fill() only after isMounted() has returned true: the folder
 * exists without the mount too, and the filler would then grow on the disk beneath it.
 */
#include "fulldisk.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace juanzi::test {

FullDisk::FullDisk(qint64 bytes) {
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (!dir_.isValid())
        whyNot_ = QStringLiteral("no temporary folder");
    else if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                     options.constData()) != 0)
        whyNot_ = QStringLiteral("mounting a small tmpfs needs root: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
    else
        mounted_ = true;
}

FullDisk::~FullDisk() {
    // The lazy unmount succeeds even while a file is still open there. It has to come before dir_
    // is destroyed, which removes the folder.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

QString FullDisk::folder() const {
    return dir_.path() + QLatin1Char('/');
}

void FullDisk::fill() {
    const QByteArray path = QFile::encodeName(folder() + QStringLiteral(".filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    static const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last partial block: byte by byte until nothing more fits.
    while (::write(fd, "x", 1) == 1) {
    }
    ::close(fd);
}

void FullDisk::release() {
    QFile::remove(folder() + QStringLiteral(".filler"));
}

} // namespace juanzi::test
