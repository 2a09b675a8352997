/*
 * Adapts the program to SQLite database files: it checks and opens a file, hands out SQL text in
 * SQLite's dialect, starts transactions, and rewrites SQLite's error texts as Chinese messages for
 * the user. Opening tests the path first and reaches the Qt driver only when that test finds
 * nothing wrong. Table and index statements come from shared builders, which are passed the
 * functions here that choose a column's type and its form in an index. An error text goes through
 * the lock test first, where the location is known, and then through a table of known phrases.
 */
#include "conversions.h"
#include "engine.h"
#include "schema.h"
#include "writerturn.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace juanzi {

namespace {

const QString kHeldTooLong =
    QStringLiteral("数据库正被另一个程序长时间占用,本次没有写入任何数据,请稍后再试。");

// Why the path cannot be opened as a database file; empty when it can be tried.
QString unusablePath(const QString& path) {
    const QFileInfo info(path);
    // The driver creates a missing file by default, so without this test a mistyped path would
    // open as a new, empty database.
    if (!info.exists())
        return QStringLiteral("文件不存在。请检查数据库文件的位置是否正确。");
    if (info.isDir())
        return QStringLiteral("这是一个文件夹,不是数据库文件。请给出文件夹中数据库文件本身的"
                              "位置(例如 …/Data.mdb)。");
    // A symbolic link to a regular file passes, because QFileInfo follows links.
    if (!info.isFile())
        return QStringLiteral("这不是普通文件(而是设备、管道之类的特殊文件),不能当作数据库。"
                              "请给出数据库文件的位置。");
    // Only reading is required here. A file that can't be written still opens, and the first write
    // then fails with the read-only message.
    if (!info.isReadable())
        return QStringLiteral("没有读取该文件的权限。请让管理员开放读取权限,或把数据库复制到"
                              "可以读取的位置。");
    return {};
}

QString typeOf(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Key:
        // AUTOINCREMENT is what keeps keys from being reused: after the row with the highest key,
        // say 7, is deleted, the next row gets 8, where a plain INTEGER PRIMARY KEY would give 7
        // again.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnKind::Name:
        return QStringLiteral("TEXT COLLATE NOCASE"); // folds ASCII letters
    case ColumnKind::Number:
    case ColumnKind::Score: // INTEGER affinity keeps a fraction as it is
        return QStringLiteral("INTEGER");
    case ColumnKind::Binary:
        return QStringLiteral("BLOB");
    case ColumnKind::Text:
        break;
    }
    return QStringLiteral("TEXT");
}

// A column as an index holds it: the column itself, compared by its own collation.
QString indexedColumn(const SchemaColumn& c) {
    return quotedName(c.name);
}

bool saysBusy(const QString& engineText) {
    return engineText.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
           engineText.contains(QLatin1String("database is busy"), Qt::CaseInsensitive);
}

// Keeps no fields: connection, location and texts arrive as arguments, so one object can serve
// several connections.
class SqliteEngine : public Engine {
public:
    Status open(const QString& connectionName, const QString& location) const override {
        if (const QString unusable = unusablePath(location); !unusable.isEmpty())
            return fail(unusable);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(location);
        // Connection options take effect only at open(), so the wait for other copies' locks has
        // to be set before it.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaits().othersMs));
        // Success doesn't prove the file is a database: SQLite reads it at the first statement,
        // and a foreign file is reported then.
        if (db.open())
            return {};
        return failureOf(db.lastError().text());
    }

    QString describedLocation(const QString& location) const override {
        return QStringLiteral("数据库文件 ") + location;
    }

    QStringList schemaStatements(const QVector<SchemaTable>& tables) const override {
        return createStatements(
            tables, [](const SchemaColumn& c) { return typeOf(c.kind); }, indexedColumn);
    }

    QString indexStatement(const SchemaTable& table, const SchemaIndex& index) const override {
        return createIndexStatement(table, index, indexedColumn);
    }

    QString indexNamesQuery() const override {
        return QStringLiteral("SELECT \"name\" FROM \"sqlite_master\" WHERE \"type\" = 'index'");
    }

    QString columnType(ColumnKind kind) const override { return typeOf(kind); }

    QString tableColumnsQuery() const override {
        return QStringLiteral("SELECT m.\"name\", c.\"name\" FROM \"sqlite_master\" AS m, "
                              "pragma_table_info(m.\"name\") AS c WHERE m.\"type\" = 'table'");
    }

    QString comparableName(const QString& name) const override { return asciiLowered(name); }

    // The name columns' NOCASE collation folds ASCII letters in every comparison.
    QString nameKey(const QString& expression) const override { return expression; }

    // A bare column beside min() takes its value from the row holding the minimum.
    QString nameOfGroup(const QString& name, const QString&) const override { return name; }

    // Each text ends in char(31). With "a,b" and "c" the list is "a,b␟,c␟", and dropping the comma
    // after each mark leaves "a,b␟c␟"; the comma inside the first text stays. Nulls are skipped.
    QString distinctTexts(const QString& expression) const override {
        // group_concat takes no separator with DISTINCT: the commas it puts in are dropped.
        return QStringLiteral(
                   "replace(group_concat(DISTINCT (%1) || char(31)), char(31) || ',', char(31))")
            .arg(expression);
    }

    QString randomOrder() const override { return QStringLiteral("random()"); }

    QString holdsExactly(const QString& column) const override {
        // IS lets null match null. The explicit collation outranks a name column's NOCASE, so "Ab"
        // doesn't match "ab".
        return quotedName(column) + QStringLiteral(" IS ? COLLATE BINARY");
    }

    // The keys as a JSON array, read back as rows by json_each.
    QString inKeyList(const QString& column) const override {
        // One marker serves however many keys, which avoids SQLite's limit on bound values. The
        // value bound to it must come from keyList.
        return quotedName(column) + QStringLiteral(" IN (SELECT \"value\" FROM json_each(?))");
    }
    QVariant keyList(const QVector<qint64>& keys) const override {
        return numberList(keys, QLatin1Char('['), QLatin1Char(']'));
    }

    Status beginWrite(QSqlDatabase& db) const override {
        // After a plain BEGIN, two copies could both read and then both try to write; SQLite may
        // refuse one at once, without waiting out the timeout.
        return execute(db, QStringLiteral("BEGIN IMMEDIATE"));
    }

    std::unique_ptr<WriterTurn> writerTurn(QSqlDatabase&, const QString& location,
                                           const QString& activity) const override {
        return fileWriterTurn(location, activity);
    }

    Status beginSnapshot(QSqlDatabase& db) const override {
        // A deferred transaction holds the file's read lock from its first read to its end.
        return execute(db, QStringLiteral("BEGIN"));
    }

    // AUTOINCREMENT keeps its counter at the highest key ever inserted, also an explicit one.
    QString keyCounterPastHighest(const QString&, const QString&) const override { return {}; }

    // The insert needs no addition, since insertedKey asks the driver for the key afterwards,
    // through the query that ran it.
    QString returningKey(const QString& insert, const QString&) const override { return insert; }

    QVariant insertedKey(QSqlQuery& query) const override { return query.lastInsertId(); }

    QString describeFailureAt(const QString& engineText, const QString& location) const override {
        if (!saysBusy(engineText))
            return describeFailure(engineText);
        // Looked up only after the wait has failed, so the holder may be unknown by now; process 0
        // then selects the general wording.
        const LockHolder holder = fileLockHolder(location);
        if (holder.process == 0)
            return kHeldTooLong;
        return QStringLiteral("数据库正被%1长时间占用,本次没有写入任何数据。请等它完成后再试,"
                              "或关闭它后再试。")
            .arg(holderWords(holder));
    }

    QString describeFailure(const QString& engineText) const override {
        struct Wording {
            const char* engine;
            QString plain;
        };
        static const Wording wordings[] = {
            {"database is locked", kHeldTooLong},
            {"database is busy", kHeldTooLong},
            {"readonly database",
             QStringLiteral("数据库文件是只读的(文件或所在的磁盘不允许写入),本次没有写入任何数据。"
                            "要修改,请让管理员开放写入权限,或把数据库复制到可以写入的位置。")},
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
        // Matches a phrase anywhere in the text, because the driver may add words of its own
        // around SQLite's. The first matching entry wins.
        for (const Wording& w : wordings)
            if (engineText.contains(QLatin1String(w.engine), Qt::CaseInsensitive))
                return w.plain;
        return engineText;
    }
};

} // namespace

std::unique_ptr<Engine> makeSqliteEngine() {
    return std::make_unique<SqliteEngine>();
}

} // namespace juanzi
