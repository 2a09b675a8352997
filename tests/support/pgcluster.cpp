/*
 * Sets up a private PostgreSQL server in a temporary folder for the tests and takes it down again.
 * start() creates the data folder, starts a watchdog shell and then the server; createDatabase(),
 * createRole(), uri() and configure() make sense only after it has succeeded. The watchdog waits
 * on a pipe held by this program, so the server is stopped and the folder removed even if the test
 * program crashes. Methods that fail through run() leave the command and its output in error_.
 */
#include "pgcluster.h"

#include "support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace juanzi::test {

namespace {

const QString kServerUser = QStringLiteral("postgres");
constexpr int kCommandTimeoutMs = 120000;

bool isRoot() {
    return ::geteuid() == 0;
}

// A command run as the server's user: the system user postgres when running as root.
QStringList asServerUser(const QStringList& command) {
    // initdb and the server refuse to run as root, so root has to switch to another user first.
    if (!isRoot())
        return command;
    return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), kServerUser,
                       QStringLiteral("--")} +
           command;
}

// The bin folder of the newest PostgreSQL installed the Debian way (/usr/lib/postgresql/N/bin).
QString findBinDir() {
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares the versions as numbers: 10 comes before 9, which a comparison as text would turn
    // round. Names that are no number count as 0 and go last.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& name : names) {
        const QString bin = versions.filePath(name + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    return {};
}

// Waits for the end of this program (its end of the watchdog's stdin closes), then stops the
// server and removes the folder. Arguments: the folder, then the command that runs pg_ctl.
const QString kWatchdogScript = QStringLiteral(R"(trap '' INT TERM HUP PIPE
read _
folder=$1
shift
"$@" stop -m immediate -w -D "$folder/data" >/dev/null 2>&1
status=$?
rm -rf "$folder"
exit $status)");

} // namespace

PgCluster::~PgCluster() {
    stop();
}

bool PgCluster::start() {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder for the cluster: %1").arg(dir_.errorString());
        return false;
    }
    binDir_ = findBinDir();
    if (binDir_.isEmpty()) {
        error_ = QStringLiteral("no PostgreSQL server in /usr/lib/postgresql: run "
                                "scripts/install-deps.sh --test");
        return false;
    }
    folder_ = dir_.path();
    // When root runs the tests, initdb runs as postgres and has to create the data folder in here,
    // so the folder must belong to that user.
    if (isRoot()) {
        const passwd* user = ::getpwnam(kServerUser.toLatin1().constData());
        if (!user ||
            ::chown(QFile::encodeName(folder_).constData(), user->pw_uid, user->pw_gid) != 0) {
            error_ = QStringLiteral("cannot hand %1 to the system user postgres").arg(folder_);
            return false;
        }
    }
    const QString data = folder_ + QStringLiteral("/data");
    if (!run(asServerUser({program(QStringLiteral("initdb")), QStringLiteral("--auth=trust"),
                           QStringLiteral("-E"), QStringLiteral("UTF8"),
                           QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync"),
                           QStringLiteral("-D"), data, QStringLiteral("-U"), kServerUser})))
        return false;
    if (!passwordRoles_.isEmpty()) {
        // The first matching line decides: these roles are asked for their password.
        const QString hbaPath = data + QStringLiteral("/pg_hba.conf");
        // The new lines go in front of those initdb wrote. Roles not listed fall through to these,
        // which ask for no password because of --auth=trust.
        QByteArray hba;
        for (const QString& role : passwordRoles_)
            hba += "local all " + role.toUtf8() + " scram-sha-256\n";
        if (!WriteFileBytes(hbaPath, hba + ReadFileBytes(hbaPath))) {
            error_ = QStringLiteral("cannot write %1").arg(hbaPath);
            return false;
        }
    }

    watchdog_.setStandardOutputFile(QProcess::nullDevice());
    watchdog_.setStandardErrorFile(QProcess::nullDevice());
    // Started before the server, so that there is no moment when a server runs without it. In the
    // script pg-watchdog is $0 and the folder $1; after the shift "$@" is the pg_ctl command, with
    // runuser in front when root.
    watchdog_.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), kWatchdogScript,
                                                      QStringLiteral("pg-watchdog"), folder_} +
                                              asServerUser({program(QStringLiteral("pg_ctl"))}));
    if (!watchdog_.waitForStarted()) {
        error_ = QStringLiteral("cannot start the watchdog: %1").arg(watchdog_.errorString());
        return false;
    }

    // No TCP address, only a socket in the cluster's own folder, so several clusters can run side
    // by side. Syncing is off because the data is thrown away anyway. Each setting is put between
    // single quotes and must not contain one.
    QString options =
        QStringLiteral("-c listen_addresses='' -k '%1' -c fsync=off -c full_page_writes=off")
            .arg(folder_);
    for (const QString& setting : settings_)
        options += QStringLiteral(" -c '%1'").arg(setting);
    if (!run(asServerUser({program(QStringLiteral("pg_ctl")), QStringLiteral("start"),
                           QStringLiteral("-w"), QStringLiteral("-D"), data, QStringLiteral("-l"),
                           folder_ + QStringLiteral("/server.log"), QStringLiteral("-o"),
                           options}))) {
        // The log has to be read before stop(), which deletes the folder with it, and the text is
        // kept aside because stop() may overwrite error_.
        const QString why = error_ + QStringLiteral("\nserver log:\n") + readLog();
        stop();
        error_ = why;
        return false;
    }
    // The first line of postmaster.pid is the process id of the server.
    const QByteArray pidFile = ReadFileBytes(data + QStringLiteral("/postmaster.pid"));
    serverPid_ = pidFile.left(pidFile.indexOf('\n')).toLongLong();
    return true;
}

bool PgCluster::stop() {
    // With no watchdog running there is nothing to stop. The result then only tells whether the
    // folder is gone, and is true if start() never got as far as setting it.
    if (watchdog_.state() == QProcess::NotRunning)
        return folder_.isEmpty() || !QFileInfo::exists(folder_);
    // Closing the pipe ends the script's read; it stops the server, deletes the folder and exits
    // with the status of pg_ctl, which is what the checks below look at.
    watchdog_.closeWriteChannel();
    const bool ended = watchdog_.waitForFinished(kCommandTimeoutMs) &&
                       watchdog_.exitStatus() == QProcess::NormalExit && watchdog_.exitCode() == 0;
    if (!ended)
        error_ = QStringLiteral("pg_ctl stop failed for %1").arg(folder_);
    return ended && !QFileInfo::exists(folder_);
}

bool PgCluster::createDatabase(const QString& name) {
    return run({program(QStringLiteral("createdb")), QStringLiteral("-h"), folder_,
                QStringLiteral("-U"), kServerUser, name});
}

// The statement goes in through standard input, because psql does not replace variables in a
// command given with -c. ON_ERROR_STOP makes a failed statement end psql with an error code;
// without it run() would report success.
bool PgCluster::createRole(const QString& name, const QString& password) {
    // psql quotes the variables itself.
    return run({program(QStringLiteral("psql")), QStringLiteral("-h"), folder_,
                QStringLiteral("-U"), kServerUser, QStringLiteral("-d"), QStringLiteral("postgres"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-v"),
                QStringLiteral("name=") + name, QStringLiteral("-v"),
                QStringLiteral("password=") + password},
               "CREATE ROLE :\"name\" LOGIN PASSWORD :'password';\n");
}

QString PgCluster::uri(const QString& database) const {
    // The host part is left empty and the folder is passed as a parameter, because a path cannot
    // stand in the host's place. Its slashes stay unescaped.
    return QStringLiteral("postgresql://%1@/%2?host=%3")
        .arg(kServerUser, QString::fromLatin1(QUrl::toPercentEncoding(database)),
             QString::fromLatin1(QUrl::toPercentEncoding(folder_, "/")));
}

void PgCluster::configure(QSqlDatabase& db, const QString& database) const {
    // A host name that starts with a slash is taken by libpq as the folder of the socket.
    db.setHostName(folder_);
    db.setUserName(kServerUser);
    db.setDatabaseName(database);
}

bool PgCluster::run(const QStringList& command, const QByteArray& input) {
    QProcess process;
    // A command that runs as postgres may not be able to enter the folder the tests were started
    // in; this one belongs to it.
    process.setWorkingDirectory(folder_);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    process.write(input);
    // Commands that read standard input, such as psql, would otherwise wait for more until the
    // timeout.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(kCommandTimeoutMs);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    error_ = QStringLiteral("%1 failed (%2):\n%3")
                 .arg(command.join(QLatin1Char(' ')),
                      finished ? QStringLiteral("exit code %1").arg(process.exitCode())
                               : process.errorString(),
                      QString::fromLocal8Bit(process.readAll()));
    return false;
}

QString PgCluster::readLog() const {
    return QString::fromLocal8Bit(ReadFileBytes(folder_ + QStringLiteral("/server.log")));
}

} // namespace juanzi::test
