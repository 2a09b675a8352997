#pragma once
// What the juanzi-cli tests share: running the tool, the test program's own server, and
// new bank locations. Each test program defines JUANZI_CLI as the tool's path.
#include "core/currentdb.h"
#include "support/pgcluster.h"
#include "support/resultvalue.h"

#include <QDebug>
#include <QProcess>
#include <QTemporaryDir>

namespace juanzi::test {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool to its end with `input` on standard input, which is no terminal.
inline CliRun runCli(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(JUANZI_CLI), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline std::unique_ptr<clsCurrentDb> openDb(const QString& path) {
    return test::valueOf(clsCurrentDb::open(path));
}

// The test program's own server, started once; each test takes new databases on it.
inline PgCluster& cluster() {
    static PgCluster server;
    return server;
}

// A new location for a bank: a path in dir, or an empty database on the server.
inline QString newLocation(bool server, const QTemporaryDir& dir) {
    static int databases = 0;
    if (!server)
        return dir.filePath(QStringLiteral("Data%1.mdb").arg(++databases));
    const QString name = QStringLiteral("bank%1").arg(++databases);
    if (!cluster().createDatabase(name))
        qWarning() << cluster().error();
    return cluster().uri(name);
}

} // namespace juanzi::test
