#include "schema.h"

#include "currentdb.h"
#include "questiontypes.h"
#include "sqlengine.h"

#include <QHash>
#include <QSet>

namespace juanzi {

namespace {

// IDs are given by the database and never reused, since paper rows keep pointing at them.
const QString kId = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
// Names the system compares ignore letter case.
const QString kName = QStringLiteral("TEXT COLLATE NOCASE");

QString columnType(const QString& column) {
    static const QStringList names{"课程", "试卷名称", "课程名称", "UserName"};
    static const QStringList numbers{"题目编号", "题目分值", "UserLevel", "userID"};
    if (column == QLatin1String("ID"))
        return kId;
    if (names.contains(column))
        return kName;
    if (numbers.contains(column))
        return QStringLiteral("INTEGER");
    return QStringLiteral("TEXT");
}

QString createTable(const SchemaTable& table) {
    QStringList defs;
    for (const QString& c : table.columns)
        defs << sqlengine::quoted(c) + QLatin1Char(' ') + columnType(c);
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(sqlengine::quoted(table.name), defs.join(QStringLiteral(", ")));
}

QStringList indexStatements() {
    QStringList s{QStringLiteral("CREATE INDEX \"试卷_试卷名称\" ON \"试卷\" (\"试卷名称\")")};
    for (const QString& type : QuestionTypes())
        s << QStringLiteral("CREATE INDEX %1 ON %2 (\"课程\", \"难易度\")")
                 .arg(sqlengine::quoted(type + QStringLiteral("_课程")), sqlengine::quoted(type));
    s << QStringLiteral("CREATE UNIQUE INDEX \"tblUser_UserName\" ON \"tblUser\" (\"UserName\")");
    return s;
}

// The columns of every table the database holds, each name in the engine's compared form.
QHash<QString, QSet<QString>> columnsByTable(const clsCurrentDb& db) {
    QHash<QString, QSet<QString>> found;
    const Recordset rs = db.OpenRecordset(sqlengine::tableColumnsQuery());
    for (int i = 0; i < rs.RecordCount(); ++i)
        found[sqlengine::comparableName(rs.value(i, 0).toString())].insert(
            sqlengine::comparableName(rs.value(i, 1).toString()));
    return found;
}

} // namespace

QStringList QuestionColumns(const QString& type) {
    if (type == kChoice)
        return {"题目", "答案", "A", "B", "C", "D", "ID", "难易度", "课程"};
    if (type == kFillIn)
        return {"ID", "题目", "实际应填空数", "K1", "K2", "K3", "K4", "K5", "难易度", "课程"};
    if (type == kShortAnswer)
        return {"ID", "题目", "答案", "难易度", "课程"};
    if (type == kDesign)
        return {"ID", "题目", "答案", "答案文档名", "题目文档名", "难易度", "课程"};
    if (type == kCalculation)
        return {"题目", "答案", "公式文档名", "ID", "难易度", "课程"};
    return {};
}

const QVector<SchemaTable>& SchemaTables() {
    static const QVector<SchemaTable> tables = [] {
        // Paper rows: ID only keeps the order in which rows were written.
        QVector<SchemaTable> t{{QStringLiteral("试卷"),
                                {"ID", "试卷名称", "题目类型", "题目编号", "题目分值", "课程"}}};
        for (const QString& type : QuestionTypes())
            t.push_back({type, QuestionColumns(type)});
        t.push_back({QStringLiteral("课程"), {"ID", "课程名称"}});
        // Password holds the hashed form (about 100 characters); text has no width limit here.
        t.push_back(
            {QStringLiteral("tblUser"), {"ID", "UserName", "Password", "UserLevel", "userID"}});
        return t;
    }();
    return tables;
}

void CreateSchema(const clsCurrentDb& db) {
    db.InWriteTransaction([&] {
        for (const SchemaTable& table : SchemaTables())
            db.ExeSql(createTable(table));
        for (const QString& statement : indexStatements())
            db.ExeSql(statement);
    });
}

QString SchemaShortfall(const clsCurrentDb& db) {
    const QHash<QString, QSet<QString>> found = columnsByTable(db);
    QStringList missing;
    int missingTables = 0;
    for (const SchemaTable& table : SchemaTables()) {
        const auto columns = found.constFind(sqlengine::comparableName(table.name));
        if (columns == found.cend()) {
            missing << table.name;
            ++missingTables;
            continue;
        }
        for (const QString& c : table.columns)
            if (!columns->contains(sqlengine::comparableName(c)))
                missing << table.name + QLatin1Char('.') + c;
    }
    if (missing.isEmpty())
        return {};
    if (missingTables == SchemaTables().size())
        return QStringLiteral("文件里没有题库(一个程序需要的数据表也没有,例如 0 字节的空文件)。"
                              "如需新建题库,请用 juanzi-cli init-db 创建。");
    return QStringLiteral("它缺少程序需要的数据表或字段: %1。这不是完整的题库,可能已被其他程序"
                          "改动;请从备份恢复,或用 juanzi-cli init-db 新建题库。")
        .arg(missing.join(QStringLiteral("、")));
}

} // namespace juanzi
