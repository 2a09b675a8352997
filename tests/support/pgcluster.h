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

    // Roles that must log in with their password (scram-sha-256) although the cluster
    // trusts everyone else; set before start().
    void requirePasswordFor(const QStringList& roles) { passwordRoles_ = roles; }
    // Creates a role that may log in with the password.
    bool createRole(const QString& name, const QString& password);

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
    // Runs a command to its end, `input` on its standard input; on failure error() holds the
    // command and its output.
    bool run(const QStringList& command, const QByteArray& input = {});
    QString readLog() const;

    QTemporaryDir dir_{QStringLiteral("/tmp/juanzi-pg-XXXXXX")};
    QStringList settings_;
    QStringList passwordRoles_;
    QString binDir_;
    QString folder_;
    QProcess watchdog_;
    qint64 serverPid_ = 0;
    QString error_;
};

} // namespace juanzi::test
