#include "engine.h"
#include "quietstderr.h"
#include "schema.h"
#include "writerturn.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

namespace juanzi {

namespace {

// A message the server sends outside any query, such as "FATAL: terminating connection" when
// it ends the session, libpq prints on stderr by itself. The step that then fails says what
// happened in Chinese, so those lines are dropped: while the session starts (before a
// connection exists to tell) by QuietStderr, then by the connection's notice processor.
// The libpq connection under the Qt one; null when the driver gives none.
PGconn* connectionOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // Qt names the handle's type by libpq's struct: "pg_conn*" (older builds "PGconn*").
    const char* type = handle.typeName();
    if (!type || (qstrcmp(type, "pg_conn*") != 0 && qstrcmp(type, "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

void keepServerMessagesOffTheTerminal(const QSqlDatabase& db) {
    if (PGconn* connection = connectionOf(db))
        PQsetNoticeProcessor(
            connection, [](void*, const char*) {}, nullptr);
}

// Appends one value as COPY's text format writes it: \N for null, bytes as bytea's hex
// form, text with backslash, tab and line ends escaped.
void appendCopyValue(QByteArray& out, const QVariant& value) {
    if (value.isNull()) {
        out += "\\N";
        return;
    }
    if (value.typeId() == QMetaType::QByteArray) {
        out += "\\\\x";
        out += value.toByteArray().toHex();
        return;
    }
    const QByteArray text = value.toString().toUtf8();
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// The text of the connection's last failure, libpq's line end dropped.
QString errorOf(PGconn* connection) {
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// The outcome of the statement that ended: its failure's text, empty when it succeeded.
QString outcomeOf(PGconn* connection) {
    QString failure;
    while (PGresult* result = PQgetResult(connection)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && failure.isEmpty())
            failure = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
    }
    return failure;
}

// How long a statement waits for another copy's lock (as on a file), and a connection for
// the server.
const QString kLockTimeout = QStringLiteral("10s");
const QString kConnectTimeout = QStringLiteral("10");

// Serialises every write transaction of every copy, as one writer at a time on a file.
constexpr qint64 kWriteLockKey = 0x6a75616e7a69; // "juanzi"

// The run holding the write lock names itself to the others in its session's
// application_name: "juanzi <process ID> <activity>", the activity in base64 of its UTF-8
// (the server keeps ASCII only there, and 63 bytes of it).
const QString kHolderName = QStringLiteral("juanzi");

// The session other than this one holding the write lock, its application_name and
// whether it comes from another computer: the lock's two halves as pg_locks shows an
// advisory lock of a bigint key.
const QString kWriteLockHolder =
    QStringLiteral("SELECT a.application_name, "
                   "a.client_addr IS DISTINCT FROM inet_client_addr() "
                   "FROM pg_catalog.pg_locks l "
                   "LEFT JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "
                   "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 "
                   "AND l.mode = 'ExclusiveLock' "
                   "AND l.database = (SELECT oid FROM pg_catalog.pg_database "
                   "WHERE datname = current_database()) "
                   "AND CAST(l.classid AS bigint) = ? AND CAST(l.objid AS bigint) = ? "
                   "AND l.pid <> pg_backend_pid()");

// Whether a session other than this one holds the write lock; its holder's name in *name,
// and in *elsewhere whether it comes from another computer.
bool writeLockHeld(QSqlDatabase& db, QString* name, bool* elsewhere = nullptr) {
    QSqlQuery q(db);
    q.prepare(kWriteLockHolder);
    q.addBindValue(kWriteLockKey >> 32);
    q.addBindValue(kWriteLockKey & 0xffffffff);
    if (!q.exec() || !q.next())
        return false;
    *name = q.value(0).toString();
    if (elsewhere)
        *elsewhere = q.value(1).toBool();
    return true;
}

// Where a postgresql:// location points, split into what Qt's driver takes.
struct ServerAddress {
    QString host; // a name, an address, or a socket folder (starts with '/')
    int port = -1;
    QString database;
    QString user;
    QStringList options; // further libpq settings, "key=value"
    bool hasPassword = false;
    QString unusableOption;  // one the driver would change: it turns ';' into a blank
    bool unreadable = false; // not a URL, or a port that is not a number from 1 to 65535
};

// A libpq setting's value quoted, so that spaces and quotes in it stay part of it.
QString quotedOption(QString value) {
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

ServerAddress parseLocation(const QString& location) {
    const QUrl url(location);
    ServerAddress a;
    a.host = url.host();
    a.port = url.port(-1);
    a.database = url.path().mid(1);
    a.user = url.userName();
    a.hasPassword = !url.password().isEmpty();
    a.unreadable = !url.isValid() || a.port == 0;
    bool hasTimeout = false;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            a.host = value;
        else if (key == QLatin1String("port")) {
            bool number = false;
            a.port = value.toInt(&number);
            a.unreadable = a.unreadable || !number || a.port < 1 || a.port > 65535;
        } else if (key == QLatin1String("dbname"))
            a.database = value;
        else if (key == QLatin1String("user"))
            a.user = value;
        else if (key == QLatin1String("password"))
            a.hasPassword = true;
        else if (key.contains(QLatin1Char(';')) || value.contains(QLatin1Char(';')))
            a.unusableOption = key;
        else
            a.options << key + QLatin1Char('=') + quotedOption(value);
        hasTimeout = hasTimeout || key == QLatin1String("connect_timeout");
    }
    if (!hasTimeout) // a server that does not answer must not freeze the program
        a.options << QStringLiteral("connect_timeout=") + kConnectTimeout;
    // Every session names its run, so that a run waiting for the write lock knows who has it.
    a.options << QStringLiteral("application_name=") +
                     quotedOption(QStringLiteral("%1 %2")
                                      .arg(kHolderName)
                                      .arg(QCoreApplication::applicationPid()));
    return a;
}

// The location as the user may read it: without the password, also when it is no URL.
QString shownLocation(const QString& location) {
    const QUrl url(location);
    if (url.isValid())
        return url.toDisplayString(QUrl::RemovePassword);
    static const QRegularExpression password(QStringLiteral("(://[^/@:]*):[^/@]*@"));
    return QString(location).replace(password, QStringLiteral("\\1@"));
}

// The server as users know it: "host:port/database".
QString serverName(const ServerAddress& a) {
    QString host = a.host.isEmpty() ? QStringLiteral("localhost") : a.host;
    if (a.port > 0)
        host += QLatin1Char(':') + QString::number(a.port);
    return host + QLatin1Char('/') + a.database;
}

// The user the server is asked to log in, as libpq picks it when the location names none.
QString loginUser(const ServerAddress& a) {
    if (!a.user.isEmpty())
        return a.user;
    const QString fromEnvironment = qEnvironmentVariable("PGUSER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const passwd* account = ::getpwuid(::geteuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : QString();
}

// Passwords typed in this run, by user and server; never written anywhere.
class RememberedPasswords {
public:
    static RememberedPasswords& instance() {
        static RememberedPasswords passwords;
        return passwords;
    }
    static QString key(const ServerAddress& a) {
        return loginUser(a) + QLatin1Char('@') + serverName(a);
    }
    QString find(const ServerAddress& a) {
        QMutexLocker lock(&mutex_);
        return byLogin_.value(key(a));
    }
    void set(const ServerAddress& a, const QString& password) {
        QMutexLocker lock(&mutex_);
        if (password.isEmpty())
            byLogin_.remove(key(a));
        else
            byLogin_.insert(key(a), password);
    }
    void clear() {
        QMutexLocker lock(&mutex_);
        byLogin_.clear();
    }

private:
    QMutex mutex_;
    QHash<QString, QString> byLogin_;
};

bool saysPasswordMissing(const QString& engineText) {
    return engineText.contains(QLatin1String("no password supplied"));
}
bool saysPasswordWrong(const QString& engineText) {
    return engineText.contains(QLatin1String("password authentication failed"));
}

QString typeOf(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Key:
        // BY DEFAULT: a copied bank keeps its IDs.
        return QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case ColumnKind::Number:
        return QStringLiteral("bigint");
    case ColumnKind::Score: // bigint would round a fraction the file keeps
        return QStringLiteral("numeric");
    case ColumnKind::Binary:
        return QStringLiteral("bytea");
    case ColumnKind::Name:
    case ColumnKind::Text:
        break;
    }
    return QStringLiteral("text");
}

// Folds ASCII letters only, as the file's NOCASE does: "é" and "É" stay two names.
QString asciiFolded(const QString& expression) {
    return QStringLiteral("lower(CAST(%1 AS text) COLLATE \"C\")").arg(expression);
}

// A column as an index holds it: a name by its folded form, which the name conditions
// compare (nameKey).
QString indexedColumn(const SchemaColumn& c) {
    return c.kind == ColumnKind::Name ? asciiFolded(quotedName(c.name)) : quotedName(c.name);
}

class PostgresEngine : public Engine {
public:
    explicit PostgresEngine(const QString& location)
        : address_(parseLocation(location)), server_(serverName(address_)) {}

    Status open(const QString& connectionName, const QString&) const override {
        if (address_.unreadable)
            return fail(
                QStringLiteral("地址的写法有误。请按 postgresql://用户名@主机:端口/数据库名 "
                               "的格式写,端口是 1 到 65535 之间的整数(可以不写,默认 "
                               "5432)。"));
        if (address_.hasPassword)
            return fail(QStringLiteral("地址里写有密码。密码不能保存在设置里,请从地址中去掉密码,"
                                       "改用 ~/.pgpass 文件或 PGPASSWORD 环境变量提供。"));
        if (!address_.unusableOption.isEmpty())
            return fail(QStringLiteral("地址中设置 %1 的值含有分号 \";\",程序无法原样交给服务器。"
                                       "请改用不含分号的值,或把该设置写进 libpq 的服务文件。")
                            .arg(address_.unusableOption));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        if (!db.isValid())
            return fail(QStringLiteral("本机缺少连接 PostgreSQL 服务器的组件(Qt 的 QPSQL 驱动)。"
                                       "请让管理员安装 libqt6sql6-psql 后再试。"));
        db.setHostName(address_.host);
        if (address_.port > 0)
            db.setPort(address_.port);
        db.setDatabaseName(address_.database);
        db.setUserName(address_.user);
        db.setConnectOptions(address_.options.join(QLatin1Char(';')));
        return startSession(db);
    }

    OpenFailure openFailure(const QString& connectionName) const override {
        const QString text = QSqlDatabase::database(connectionName, false).lastError().text();
        if (saysPasswordMissing(text))
            return OpenFailure::PasswordMissing;
        return saysPasswordWrong(text) ? OpenFailure::PasswordWrong : OpenFailure::Other;
    }

    bool connectionLost(const QString& engineText) const override {
        for (const char* lost : {"server closed the connection", "terminating connection",
                                 "no connection to the server", "connection to server was lost"})
            if (engineText.contains(QLatin1String(lost), Qt::CaseInsensitive))
                return true;
        return false;
    }

    Status reopen(const QString& connectionName) const override {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
        return startSession(db);
    }

    QString describedLocation(const QString& location) const override {
        return QStringLiteral("数据库服务器上的题库 ") + shownLocation(location);
    }

    QStringList schemaStatements(const QVector<SchemaTable>& tables) const override {
        return createStatements(
            tables, [](const SchemaColumn& c) { return typeOf(c.kind); }, indexedColumn);
    }

    QString indexStatement(const SchemaTable& table, const SchemaIndex& index) const override {
        return createIndexStatement(table, index, indexedColumn);
    }

    QString indexNamesQuery() const override {
        return QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                              "WHERE c.relnamespace = current_schema()::regnamespace "
                              "AND c.relkind = 'i'");
    }

    QString columnType(ColumnKind kind) const override { return typeOf(kind); }

    QString tableColumnsQuery() const override {
        // The catalog lists the tables also to a user without rights on them, whose first
        // read then says so.
        return QStringLiteral("SELECT c.relname, a.attname FROM pg_catalog.pg_class c "
                              "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                              "WHERE c.relnamespace = current_schema()::regnamespace "
                              "AND c.relkind IN ('r', 'p') AND a.attnum > 0 "
                              "AND NOT a.attisdropped");
    }

    // Quoted names are compared exactly by the server.
    QString comparableName(const QString& name) const override { return name; }

    QString nameKey(const QString& expression) const override { return asciiFolded(expression); }

    QString nameOfGroup(const QString& name, const QString& key) const override {
        return QStringLiteral("(array_agg(%1 ORDER BY %2))[1]").arg(name, key);
    }

    QString distinctTexts(const QString& expression) const override {
        return QStringLiteral("string_agg(DISTINCT CAST(%1 AS text) || chr(31), '')")
            .arg(expression);
    }

    QString randomOrder() const override { return QStringLiteral("random()"); }

    // Text equality under the server's deterministic collations is already exact.
    QString holdsExactly(const QString& column) const override {
        return quotedName(column) + QStringLiteral(" IS NOT DISTINCT FROM ?");
    }

    // The keys as an array's text form, cast to one.
    QString inKeyList(const QString& column) const override {
        return quotedName(column) + QStringLiteral(" = ANY(CAST(? AS bigint[]))");
    }
    QVariant keyList(const QVector<qint64>& keys) const override {
        return numberList(keys, QLatin1Char('{'), QLatin1Char('}'));
    }

    bool copiesRows() const override { return true; }

    // COPY … FROM STDIN in text format, sent in pieces of about 1 MiB: the server parses
    // the rows itself, without a statement per batch or a bound parameter per value.
    Status copyRows(QSqlDatabase& db, const QString& table, const QStringList& columns,
                    const QVariantList& values) const override {
        PGconn* connection = connectionOf(db);
        if (!connection)
            return fail(QStringLiteral("数据库不支持批量写入"));
        QStringList quoted;
        for (const QString& column : columns)
            quoted << quotedName(column);
        const QByteArray copy = QStringLiteral("COPY %1 (%2) FROM STDIN")
                                    .arg(quotedName(table), quoted.join(QStringLiteral(", ")))
                                    .toUtf8();
        PGresult* started = PQexec(connection, copy.constData());
        const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
        QString failure = copying ? QString() : QString::fromUtf8(PQresultErrorMessage(started));
        PQclear(started);
        if (!copying) {
            outcomeOf(connection);
            return failureOf(failure.trimmed());
        }
        constexpr qsizetype kPiece = 1 << 20;
        const qsizetype width = columns.size();
        QByteArray piece;
        piece.reserve(kPiece + 4096);
        for (qsizetype i = 0; i < values.size() && failure.isEmpty(); ++i) {
            appendCopyValue(piece, values.at(i));
            piece += (i + 1) % width == 0 ? '\n' : '\t';
            if (piece.size() >= kPiece || i + 1 == values.size()) {
                if (PQputCopyData(connection, piece.constData(), int(piece.size())) != 1)
                    failure = errorOf(connection);
                piece.clear();
            }
        }
        if (PQputCopyEnd(connection, failure.isEmpty() ? nullptr : "stopped") != 1 &&
            failure.isEmpty())
            failure = errorOf(connection);
        const QString outcome = outcomeOf(connection);
        if (failure.isEmpty())
            failure = outcome;
        return failure.isEmpty() ? Status() : failureOf(failure);
    }

    Status beginWrite(QSqlDatabase& db) const override {
        // The server refuses to prepare BEGIN: it runs as plain text.
        if (Status began = execute(db, QStringLiteral("BEGIN")); !began)
            return began;
        Status locked =
            execute(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLockKey));
        if (!locked)
            db.rollback();
        return locked;
    }

    std::unique_ptr<WriterTurn> writerTurn(QSqlDatabase& db, const QString& location,
                                           const QString& activity) const override;

    Status beginSnapshot(QSqlDatabase& db) const override {
        return execute(db, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }

    QString keyCounterPastHighest(const QString& table, const QString& keyColumn) const override {
        // The next key is one past the highest (1 for an empty table): is_called false.
        return QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                              "greatest(coalesce(max(%1), 0), 0) + 1, false) FROM %2")
            .arg(quotedName(keyColumn), quotedName(table));
    }

    QString returningKey(const QString& insert, const QString& keyColumn) const override {
        return insert + QStringLiteral(" RETURNING ") + quotedName(keyColumn);
    }

    QVariant insertedKey(QSqlQuery& query) const override {
        return query.next() ? query.value(0) : QVariant();
    }

    QString describeFailure(const QString& engineText) const override {
        struct Wording {
            const char* engine;
            QString plain;
        };
        const Wording wordings[] = {
            {"lock timeout", QStringLiteral("数据库服务器 %1 上的题库正被另一个程序长时间占用,"
                                            "本次没有写入任何数据,请稍后再试。")},
            {"deadlock detected", QStringLiteral("数据库服务器 %1 上的题库正被另一个程序占用,"
                                                 "本次没有写入任何数据,请再试一次。")},
            {"password authentication failed",
             QStringLiteral("数据库服务器 %1 拒绝了登录: 密码不正确(或没有这个用户)。请检查地址中"
                            "的用户名,以及 ~/.pgpass 或 PGPASSWORD 中的密码。")},
            {"no password supplied",
             QStringLiteral("数据库服务器 %1 要求密码,但没有找到密码。请在 ~/.pgpass 或 "
                            "PGPASSWORD 中提供密码。")},
            {"role \"", QStringLiteral("数据库服务器 %1 上没有这个用户。请检查地址中的用户名,"
                                       "或让管理员建立该用户。")},
            {"database \"", QStringLiteral("数据库服务器 %1 上没有这个数据库。请检查地址中的数据库"
                                           "名,或让管理员建立该数据库。")},
            {"no pg_hba.conf entry",
             QStringLiteral("数据库服务器 %1 不允许从本机连接。请让管理员在服务器的 pg_hba.conf "
                            "中允许本机。")},
            {"must be owner",
             QStringLiteral(
                 "在数据库服务器 %1 上没有改动题库数据表结构的权限,本次没有写入任何数据。"
                 "请让管理员(数据表的所有者)来做,或授予权限。")},
            {"permission denied",
             QStringLiteral("在数据库服务器 %1 上没有使用题库数据表的权限,本次没有写入任何数据。"
                            "请让管理员授予权限。")},
            {"server closed the connection",
             QStringLiteral("与数据库服务器 %1 的连接中断了,本次没有写入任何数据。请检查网络,"
                            "然后再试一次。")},
            {"terminating connection",
             QStringLiteral("与数据库服务器 %1 的连接被服务器中断了,本次没有写入任何数据。请稍后"
                            "再试一次。")},
            {"no connection to the server",
             QStringLiteral("与数据库服务器 %1 的连接已经中断,本次没有写入任何数据。请检查网络,"
                            "然后再试一次。")},
            {"could not connect", kUnreachable},
            {"could not translate host name", kUnreachable},
            {"connection to server", kUnreachable},
            {"timeout expired", kUnreachable},
            {"disk full",
             QStringLiteral("数据库服务器 %1 的磁盘已满,本次没有写入任何数据。请让管理员腾出"
                            "空间后再试。")},
        };
        for (const Wording& w : wordings)
            if (engineText.contains(QLatin1String(w.engine), Qt::CaseInsensitive))
                return w.plain.arg(server_);
        return engineText;
    }

private:
    // Logs in with the password typed in this run, if any (libpq looks in ~/.pgpass and
    // PGPASSWORD otherwise), and sets the session up.
    Status startSession(QSqlDatabase& db) const {
        db.setPassword(RememberedPasswords::instance().find(address_));
        bool opened = false;
        {
            const QuietStderr quiet;
            opened = db.open();
            if (opened)
                keepServerMessagesOffTheTerminal(db);
        }
        Status started =
            opened ? execute(db, QStringLiteral("SET lock_timeout = '%1'").arg(kLockTimeout))
                   : Status(failureOf(db.lastError().text()));
        if (!started && saysPasswordWrong(started.failure().detail)) // never offered again
            RememberedPasswords::instance().set(address_, QString());
        return started;
    }

    inline static const QString kUnreachable =
        QStringLiteral("连接不上数据库服务器 %1。请检查服务器地址、网络,以及服务器是否已启动。");
    ServerAddress address_;
    QString server_;
};

// Waits on the server, on a connection of its own, until no session holds the write lock:
// a shared request on its key is granted the moment the holder lets go (every waiter's at
// once, so none queues behind another), and let go again at once. The wait ends by the
// server's lock_timeout, or by a cancel request when `cancel` comes.
LockWait waitForRelease(QSqlDatabase& db, const CancelToken& cancel, int limitMs) {
    PGconn* connection = connectionOf(db);
    QSqlQuery limit(db);
    limit.prepare(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"));
    limit.addBindValue(QString::number(std::max(1, limitMs)));
    if (!connection || !limit.exec())
        return LockWait::Taken; // let the writer try again, and fail saying why
    PGcancel* canceller = PQgetCancel(connection);
    std::atomic<bool> cancelled{false};
    bool granted = false;
    bool timedOut = false;
    {
        const CancelToken::Subscription onCancel = cancel.subscribe([&] {
            cancelled = true;
            char why[256];
            if (canceller)
                PQcancel(canceller, why, sizeof why);
        });
        if (!cancelled) {
            QSqlQuery wait(db);
            wait.prepare(QStringLiteral("SELECT pg_advisory_lock_shared(?)"));
            wait.addBindValue(kWriteLockKey);
            granted = wait.exec();
            timedOut = !granted && wait.lastError().text().contains(QLatin1String("lock timeout"));
        }
    }
    PQfreeCancel(canceller);
    if (cancelled)
        return LockWait::Cancelled;
    if (timedOut)
        return LockWait::TimedOut;
    if (!granted)
        return LockWait::Taken; // the connection failed: let the writer try, and say why
    QSqlQuery release(db);
    release.prepare(QStringLiteral("SELECT pg_advisory_unlock_shared(?)"));
    release.addBindValue(kWriteLockKey);
    (void)release.exec(); // the connection closes next anyway
    return LockWait::Taken;
}

// The write lock taken as a session lock before the transaction, whose own transaction lock
// then is granted at once: a session lock can be waited for on a second connection, from
// another thread, while the window stays responsive.
class ServerWriterTurn : public WriterTurn {
public:
    ServerWriterTurn(const QSqlDatabase& db, const QString& location, const QString& activity)
        : db_(db), location_(location),
          name_(QStringLiteral("%1 %2 %3")
                    .arg(kHolderName)
                    .arg(QCoreApplication::applicationPid())
                    .arg(QString::fromLatin1(activity.left(12).toUtf8().toBase64()))) {}
    ~ServerWriterTurn() override {
        if (!held_)
            return;
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("SELECT pg_advisory_unlock(?)"));
        q.addBindValue(kWriteLockKey);
        (void)q.exec(); // a lost connection has let it go already
    }

    bool tryTake() override {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral(
            "SELECT pg_try_advisory_lock(?), set_config('application_name', ?, false)"));
        q.addBindValue(kWriteLockKey);
        q.addBindValue(name_);
        if (!q.exec() || !q.next())
            return true; // the transaction's own statements say what is wrong
        held_ = q.value(0).toBool();
        return held_;
    }

    LockHolder holder() override {
        LockHolder holder;
        holder.ours = true; // only our own runs take this lock
        QString name;
        if (!writeLockHeld(db_, &name, &holder.elsewhere))
            return holder;
        const QStringList parts = name.split(QLatin1Char(' '));
        if (parts.size() >= 2 && parts.first() == kHolderName) {
            holder.process = parts.at(1).toLongLong();
            holder.activity = QString::fromUtf8(QByteArray::fromBase64(parts.value(2).toLatin1()));
        }
        return holder;
    }

    LockWait awaitFree(const CancelToken& cancel, int limitMs) override {
        // One wait at a time per turn, its connection gone before the next.
        const QString connection =
            QStringLiteral("juanzi-turn-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        LockWait waited = LockWait::TimedOut;
        {
            const PostgresEngine engine(location_);
            if (engine.open(connection, location_)) {
                QSqlDatabase db = QSqlDatabase::database(connection, false);
                waited = waitForRelease(db, cancel, limitMs);
                db.close();
            } else {
                waited = LockWait::Taken; // let the writer try again, and fail saying why
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return waited;
    }

private:
    QSqlDatabase db_;
    QString location_;
    QString name_;
    bool held_ = false;
};

std::unique_ptr<WriterTurn> PostgresEngine::writerTurn(QSqlDatabase& db, const QString& location,
                                                       const QString& activity) const {
    return std::make_unique<ServerWriterTurn>(db, location, activity);
}

} // namespace

bool isServerLocation(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

void rememberServerPassword(const QString& location, const QString& password) {
    RememberedPasswords::instance().set(parseLocation(location), password);
}

void forgetServerPasswords() {
    RememberedPasswords::instance().clear();
}

QString serverPasswordPrompt(const QString& location, bool refused) {
    const ServerAddress a = parseLocation(location);
    return (refused ? QStringLiteral("密码不正确,请重新输入。\n") : QString()) +
           QStringLiteral("数据库服务器 %1 要求用户 %2 的密码:").arg(serverName(a), loginUser(a));
}

std::unique_ptr<Engine> makePostgresEngine(const QString& location) {
    return std::make_unique<PostgresEngine>(location);
}

} // namespace juanzi
