#include "officeprocess.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <memory>
#include <optional>
#include <unistd.h>

namespace juanzi {

namespace {

constexpr qsizetype kLogLimit = qsizetype(64) << 10;

// Kills the process with everything it started. Called on the process's own thread while
// it has not been reaped, so its group id cannot have passed to another process.
void killGroup(QProcess& process) {
    if (process.state() != QProcess::NotRunning)
        ::kill(-pid_t(process.processId()), SIGKILL);
}

QString profileFailure() {
    return QStringLiteral("无法建立 LibreOffice 的临时文件夹,请检查磁盘空间和写入权限。");
}

// The call on the current thread, waiting in an event loop of its own.
Result<OfficeRun> runHere(const OfficeCall& call) {
    const QString executable = QFileInfo(call.program).isAbsolute()
                                   ? call.program
                                   : QStandardPaths::findExecutable(call.program);
    if (executable.isEmpty() || !QFileInfo(executable).isExecutable())
        return fail(call.missingMessage, call.program);
    if (call.cancel && call.cancel->cancelled())
        return OfficeRun{Ended::Cancelled, {}};
    QTemporaryDir profile;
    if (!profile.isValid())
        return fail(profileFailure(), profile.errorString());
    if (!call.settings.isEmpty()) {
        QDir().mkpath(profile.filePath(QStringLiteral("user")));
        QFile xcu(profile.filePath(QStringLiteral("user/registrymodifications.xcu")));
        const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
                                "xmlns:oor=\"http://openoffice.org/2001/registry\" "
                                "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
                                call.settings.toUtf8() + "\n</oor:items>\n";
        if (!xcu.open(QIODevice::WriteOnly) || xcu.write(text) != text.size() || !xcu.flush())
            return fail(profileFailure(), xcu.errorString());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = call.environment.cbegin(); it != call.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(executable, QStringList{QStringLiteral("-env:UserInstallation=") +
                                              QUrl::fromLocalFile(profile.path()).toString(),
                                          QStringLiteral("--headless")} +
                                  call.args);
    if (!process.waitForStarted())
        return fail(call.missingMessage, process.errorString());

    // The end of the process, the time limit and a cancel all arrive as events here.
    enum class Stop { None, TimeLimit, Cancel } stop = Stop::None;
    // Only the end of what it prints is kept: a program that prints without end cannot
    // fill the memory.
    QByteArray log;
    const auto readLog = [&process, &log] {
        log += process.readAll();
        if (log.size() > kLogLimit)
            log.remove(0, log.size() - kLogLimit);
    };
    QObject::connect(&process, &QProcess::readyRead, &process, readLog);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &process, [&] {
        stop = Stop::TimeLimit;
        killGroup(process);
    });
    limit.start(call.timeLimitMs);
    CancelToken::Subscription cancelled;
    if (call.cancel)
        cancelled = call.cancel->subscribe([&process, &stop] {
            QMetaObject::invokeMethod(
                &process,
                [&process, &stop] {
                    if (stop == Stop::None)
                        stop = Stop::Cancel;
                    killGroup(process);
                },
                Qt::QueuedConnection);
        });
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    cancelled = {};
    if (stop == Stop::Cancel)
        return OfficeRun{Ended::Cancelled, {}};
    if (stop == Stop::TimeLimit)
        return fail(QStringLiteral("LibreOffice 在 %1 秒内没有完成转换,已被终止。")
                        .arg(call.timeLimitMs / 1000),
                    executable);
    readLog();
    return OfficeRun{Ended::Done, QString::fromLocal8Bit(log).trimmed()};
}

} // namespace

Result<OfficeRun> runOffice(const OfficeCall& call) {
    // The process and its event loop live on a thread of their own, so that no event of
    // the calling thread (a window's, perhaps) is handled while it waits.
    std::optional<Result<OfficeRun>> outcome;
    const std::unique_ptr<QThread> thread(QThread::create([&] { outcome = runHere(call); }));
    thread->start();
    thread->wait();
    return std::move(*outcome);
}

} // namespace juanzi
