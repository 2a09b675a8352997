#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class QSqlDatabase;

namespace juanzi::test {

// A throwaway PostgreSQL cluster for one test program: created in a fresh temporary folder,
// listening only on a Unix socket there, trusting every local connection as user "postgres".
// When running as root the server runs as the system user "postgres" (initdb refuses root).
// A watchdog process stops the server and removes the folder as soon as this program ends,
// however it ends (stop(), the destructor, a crash or a kill).
class PgCluster {
public:
    // settings: further server settings, "name=value" each.
    explicit PgCluster(const QStringList& settings = {}) : settings_(settings) {}
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Creates and starts the cluster; on failure error() says why (with the server's log).
    bool start();
    // Stops the server at once and removes the folder; true when both happened.
    bool stop();
    QString error() const { return error_; }

    // The folder holding the socket; empty before start().
    QString socketFolder() const { return folder_; }
    qint64 serverPid() const { return serverPid_; }

    // The path of one of the server's programs (psql, pg_dump…).
    QString program(const QString& name) const { return binDir_ + QLatin1Char('/') + name; }

    bool createDatabase(const QString& name);
    // libpq's URI of one database, e.g. postgresql://postgres@/bank?host=/tmp/juanzi-pg-x
    QString uri(const QString& database) const;
    // Points a QPSQL connection at one database (socket folder as host, default port).
    void configure(QSqlDatabase& db, const QString& database) const;

private:
    // Runs a command to its end; on failure error() holds the command and its output.
    bool run(const QStringList& command);
    QString readLog() const;

    QTemporaryDir dir_{QStringLiteral("/tmp/juanzi-pg-XXXXXX")};
    QStringList settings_;
    QString binDir_;
    QString folder_;
    QProcess watchdog_;
    qint64 serverPid_ = 0;
    QString error_;
};

} // namespace juanzi::test
