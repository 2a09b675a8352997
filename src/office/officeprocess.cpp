#include "officeprocess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <unistd.h>

namespace juanzi {

namespace {

// How long one wait lasts before keepResponsive is called again.
constexpr int kWaitSliceMs = 50;

// Waits for `process` until it ends or `limitMs` pass; false when the time ran out.
bool waitWithin(QProcess& process, int limitMs, const std::function<void()>& keepResponsive) {
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        if (clock.elapsed() >= limitMs)
            return false;
        process.waitForFinished(kWaitSliceMs);
        if (keepResponsive)
            keepResponsive();
    }
    return true;
}

} // namespace

OfficeRun runOffice(const OfficeCall& call) {
    const QString executable = QFileInfo(call.program).isAbsolute()
                                   ? call.program
                                   : QStandardPaths::findExecutable(call.program);
    if (executable.isEmpty() || !QFileInfo(executable).isExecutable())
        return {call.missingMessage, {}};
    QTemporaryDir profile;
    if (!profile.isValid())
        return {QStringLiteral("无法建立 LibreOffice 的临时文件夹,请检查磁盘空间和写入权限。"), {}};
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
        return {call.missingMessage, {}};
    if (!waitWithin(process, call.timeLimitMs, call.keepResponsive)) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
        return {QStringLiteral("LibreOffice 在 %1 秒内没有完成转换,已被终止。")
                    .arg(call.timeLimitMs / 1000),
                {}};
    }
    return {{}, QString::fromLocal8Bit(process.readAll()).trimmed()};
}

} // namespace juanzi
