/*
 * Opens SQLite database files through Qt's QSQLITE driver and supplies the SQL fragments and
 * failure wording particular to that engine. open checks the path, then registers a connection
 * under the caller's name; beginWrite works on an open connection, while the other functions just
 * build or translate text. A failure comes back as false with the reason in *error: open words it
 * for the user, beginWrite passes on the driver's own text.
 */
#include "sqlengine.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace juanzi::sqlengine {

namespace {
const QString kHeldTooLong =
    QStringLiteral("数据库正被另一个程序长时间占用,本次没有写入任何数据,请稍后再试。");
} // namespace

bool open(const QString& connectionName, const QString& path, QSqlDatabase* db, QString* error) {
    const QFileInfo info(path);
    // SQLite would create an empty database at a missing path, so that case is refused before the
    // driver sees it. It is also tested first because isFile is false for a missing path, which
    // would then be reported as a special file.
    if (!info.exists()) {
        *error = QStringLiteral("文件不存在。请检查数据库文件的位置是否正确。");
        return false;
    }
    if (info.isDir()) {
        *error = QStringLiteral("这是一个文件夹,不是数据库文件。请给出文件夹中数据库文件本身的"
                                "位置(例如 …/Data.mdb)。");
        return false;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("这不是普通文件(而是设备、管道之类的特殊文件),不能当作数据库。"
                                "请给出数据库文件的位置。");
        return false;
    }
    if (!info.isReadable()) {
        *error = QStringLiteral("没有读取该文件的权限。请让管理员开放读取权限,或把数据库复制到"
                                "可以读取的位置。");
        return false;
    }
    *db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db->setDatabaseName(path);
    // The driver reads its options while opening, so they have to be set before open().
    db->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db->open()) {
        *error = describeFailure(db->lastError().text());
        return false;
    }
    return true;
}

QString tableColumnsQuery() {
    return QStringLiteral("SELECT m.\"name\", c.\"name\" FROM \"sqlite_master\" AS m, "
                          "pragma_table_info(m.\"name\") AS c WHERE m.\"type\" = 'table'");
}

QString comparableName(const QString& name) {
    QString folded = name;
    // 'K' (75) becomes 'k' (107). Letters outside A to Z, such as 'É', stay as they are, which
    // matches how SQLite compares names.
    for (QChar& c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

QString quoted(const QString& identifier) {
    QString inner = identifier;
    // The name a"b comes out as "a""b", so a quote inside it cannot end the identifier early.
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString describeFailure(const QString& databaseText) {
    struct Wording {
        const char* engine;
        QString plain;
    };
    static const Wording wordings[] = {
        {"database is locked", kHeldTooLong},
        {"database is busy", kHeldTooLong},
        {"readonly database",
         QStringLiteral("数据库文件是只读的(文件或所在的磁盘不允许写入),本次没有写入任何数据。"
                        "查看仍然可以;要修改,请让管理员开放写入权限,或把数据库复制到可以写入"
                        "的位置。")},
        {"database or disk is full",
         QStringLiteral("磁盘已满,本次没有写入任何数据。请腾出数据库所在磁盘的空间后再试。")},
        {"malformed",
         QStringLiteral("数据库文件已损坏,无法读取其中的数据。请从备份恢复数据库文件。")},
        {"file is not a database",
         QStringLiteral("该文件不是可用的数据库(不是本程序的题库,或已损坏、加密)。请检查所给"
                        "的文件,或从备份恢复。")},
        {"unable to open database file",
         QStringLiteral("无法打开数据库文件,或无法在它所在的文件夹里建立日志文件,本次没有写入"
                        "任何数据。请检查该文件夹是否允许写入,然后再试。")},
        {"disk I/O error",
         QStringLiteral("读写数据库文件时发生磁盘错误,本次操作没有完成。请检查磁盘是否正常、"
                        "数据库文件是否允许写入,然后再试。")},
    };
    // The first entry found anywhere in the text wins, because the driver may put words of its own
    // around the engine's message.
    for (const Wording& w : wordings)
        if (databaseText.contains(QLatin1String(w.engine), Qt::CaseInsensitive))
            return w.plain;
    return databaseText;
}

QString randomOrder() {
    return QStringLiteral("random()");
}

QString holdsExactly(const QString& column) {
    return quoted(column) + QStringLiteral(" IS ? COLLATE BINARY");
}

bool beginWrite(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace juanzi::sqlengine
