#include "writerturn.h"

#include "currentdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace juanzi {

namespace {

std::atomic<int> ownWritersMs{LockWaits().ownWritersMs};
std::atomic<int> othersMs{LockWaits().othersMs};

std::mutex runnerMutex;
SlowRunner& theRunner() {
    static SlowRunner runner;
    return runner;
}

SlowRunner writeWaitRunner() {
    const std::lock_guard<std::mutex> lock(runnerMutex);
    return theRunner();
}

// A wait as a message tells it: "40 秒", "5 分钟", "2 分 30 秒".
QString durationWords(qint64 ms) {
    const qint64 seconds = qMax<qint64>(1, (ms + 500) / 1000);
    if (seconds < 60)
        return QStringLiteral("%1 秒").arg(seconds);
    if (seconds % 60 == 0)
        return QStringLiteral("%1 分钟").arg(seconds / 60);
    return QStringLiteral("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
}

bool alive(qint64 process) {
    return process > 0 && (::kill(pid_t(process), 0) == 0 || errno == EPERM);
}

// The whole of a small file as the kernel gives it (also /proc files, whose size is 0).
QByteArray readWhole(const char* path) {
    QByteArray bytes;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

// The lock file's content, written by the run that holds it: its process ID, then what it
// is doing, one line each.
QByteArray holderRecord(const QString& activity) {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + activity.toUtf8() + '\n';
}

class FileWriterTurn : public WriterTurn {
public:
    FileWriterTurn(QByteArray path, mode_t mode, const QString& activity)
        : path_(std::move(path)), mode_(mode), activity_(activity) {}
    // Lets the turn go, and the lock file with it: a run that waits on it finds it gone and
    // makes a new one.
    ~FileWriterTurn() override {
        if (held_)
            ::unlink(path_.constData());
        close();
    }

    bool open() {
        writable_ = true;
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode_);
        if (fd_ < 0) { // made by a user whose file this one may only read: enough to lock
            writable_ = false;
            fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
        }
        return fd_ >= 0;
    }

    bool tryTake() override {
        for (;;) {
            if (fd_ < 0 && !open())
                return true; // cannot be made now: the runs go on unqueued
            int taken = 0;
            do
                taken = flock(fd_, LOCK_EX | LOCK_NB);
            while (taken != 0 && errno == EINTR);
            if (taken != 0)
                return errno != EWOULDBLOCK;
            if (stillNamed())
                break;
            close(); // its holder removed it while this run waited: lock the new one
        }
        held_ = true;
        if (writable_) { // a record cut short only names no holder
            const QByteArray record = holderRecord(activity_);
            if (::ftruncate(fd_, 0) == 0)
                (void)!::pwrite(fd_, record.constData(), size_t(record.size()), 0);
        }
        return true;
    }

    LockHolder holder() override {
        LockHolder holder;
        holder.ours = true; // only our own runs take this lock
        const QList<QByteArray> lines = readWhole(path_.constData()).split('\n');
        const qint64 process = lines.value(0).toLongLong();
        if (alive(process)) { // else the record is the last holder's, not yet replaced
            holder.process = process;
            holder.activity = QString::fromUtf8(lines.value(1)).trimmed();
        }
        return holder;
    }

    LockWait awaitFree(const CancelToken& cancel, int limitMs) override {
        if (fd_ < 0 && !open())
            return LockWait::Taken;
        const LockWait waited = takeFlock(fd_, cancel, limitMs);
        if (waited != LockWait::Taken)
            close(); // the helper may still take it for this descriptor
        return waited;
    }

private:
    // Whether the open lock file is still the one its name gives.
    bool stillNamed() const {
        struct stat open {};
        struct stat named {};
        return ::fstat(fd_, &open) == 0 && ::stat(path_.constData(), &named) == 0 &&
               open.st_dev == named.st_dev && open.st_ino == named.st_ino;
    }

    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    QByteArray path_;
    mode_t mode_;
    QString activity_;
    int fd_ = -1;
    bool writable_ = false;
    bool held_ = false;
};

} // namespace

QString holderWords(const LockHolder& holder) {
    QStringList about;
    if (holder.ours) {
        if (holder.process > 0)
            about << QStringLiteral("进程 %1").arg(holder.process);
        if (!holder.activity.isEmpty())
            about << holder.activity;
    } else {
        if (!holder.program.isEmpty())
            about << holder.program;
        if (holder.process > 0)
            about << QStringLiteral("进程 %1").arg(holder.process);
    }
    const QString who = !holder.ours       ? QStringLiteral("另一个程序")
                        : holder.elsewhere ? QStringLiteral("另一台电脑上的卷子程序")
                                           : QStringLiteral("另一个卷子程序");
    return about.isEmpty() ? who
                           : QStringLiteral("%1（%2）").arg(who, about.join(QStringLiteral("，")));
}

LockWaits lockWaits() {
    return {ownWritersMs.load(), othersMs.load()};
}

void setLockWaits(const LockWaits& waits) {
    ownWritersMs = waits.ownWritersMs;
    othersMs = waits.othersMs;
}

void setWriteWaitRunner(SlowRunner runner) {
    const std::lock_guard<std::mutex> lock(runnerMutex);
    theRunner() = std::move(runner);
}

LockWait pollUntil(const std::function<bool()>& isFree, const CancelToken& cancel, int limitMs) {
    struct Wake {
        std::mutex mutex;
        std::condition_variable woken;
        bool cancelled = false;
    } wake;
    const CancelToken::Subscription onCancel = cancel.subscribe([&wake] {
        {
            const std::lock_guard<std::mutex> lock(wake.mutex);
            wake.cancelled = true;
        }
        wake.woken.notify_all();
    });
    constexpr std::chrono::milliseconds kStep{200};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        if (isFree())
            return LockWait::Taken;
        std::unique_lock<std::mutex> lock(wake.mutex);
        wake.woken.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kStep),
                              [&wake] { return wake.cancelled; });
        if (wake.cancelled)
            return LockWait::Cancelled;
        if (std::chrono::steady_clock::now() >= deadline)
            return LockWait::TimedOut;
    }
}

bool waitForTurn(WriterTurn& turn) {
    if (turn.tryTake())
        return true;
    const int limit = lockWaits().ownWritersMs;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const LockHolder holder = turn.holder();
        if (!holder.elsewhere && holder.process == QCoreApplication::applicationPid())
            return false;
        const QString who = holderWords(holder);
        const qint64 left = limit - clock.elapsed();
        if (left <= 0)
            throw DbError(QStringLiteral("题库正被%1长时间占用: 本次等了 %2仍未轮到写入,没有写入"
                                         "任何数据。请等它完成后再试;如果它已停止响应,请关闭"
                                         "那个程序后再试。")
                              .arg(who, durationWords(clock.elapsed())));
        LockWait waited = LockWait::TimedOut;
        runSlow(writeWaitRunner(), QStringLiteral("正在等待%1写完题库…").arg(who),
                [&](const CancelToken& cancel) { waited = turn.awaitFree(cancel, int(left)); });
        if (waited == LockWait::Cancelled)
            throw DbError(QStringLiteral("已取消等待%1写完题库,本次没有写入任何数据。").arg(who));
        if (turn.tryTake())
            return true;
    }
}

std::unique_ptr<WriterTurn> fileWriterTurn(const QString& bankPath, const QString& activity) {
    // One lock file for every name of the bank (a link, a relative path).
    const QFileInfo bank(bankPath);
    const QString canonical = bank.canonicalFilePath();
    struct stat st {};
    const QByteArray native = QFile::encodeName(canonical);
    if (canonical.isEmpty() || ::stat(native.constData(), &st) != 0)
        return nullptr;
    auto turn = std::make_unique<FileWriterTurn>(native + "-lock", st.st_mode & 0666, activity);
    if (!turn->open())
        return nullptr;
    return turn;
}

LockHolder fileLockHolder(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // "1: POSIX  ADVISORY  WRITE 4711 08:01:1234567 0 EOF"; a waiting lock has "->" after
    // the number. The device is major:minor in hexadecimal, the inode in decimal.
    const QByteArray file =
        QByteArray::number(qulonglong(major(st.st_dev)), 16).rightJustified(2, '0') + ':' +
        QByteArray::number(qulonglong(minor(st.st_dev)), 16).rightJustified(2, '0') + ':' +
        QByteArray::number(qulonglong(st.st_ino));
    const qint64 self = QCoreApplication::applicationPid();
    for (const QByteArray& line : readWhole("/proc/locks").split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) == "->" || fields.at(5) != file)
            continue;
        const qint64 process = fields.at(4).toLongLong();
        if (process <= 0 || process == self)
            continue;
        LockHolder holder;
        holder.process = process;
        holder.program = QString::fromUtf8(
            readWhole(QByteArray("/proc/" + fields.at(4) + "/comm").constData()).trimmed());
        holder.ours = holder.program.startsWith(QLatin1String("juanzi"));
        return holder;
    }
    return {};
}

} // namespace juanzi
