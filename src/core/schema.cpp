#include "schema.h"

#include "currentdb.h"
#include "questiontypes.h"
#include "sqlengine.h"

namespace juanzi {

namespace {

// IDs are given by the database and never reused, since paper rows keep pointing at them.
const QString kId = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
// Names the system compares ignore letter case.
const QString kName = QStringLiteral("TEXT COLLATE NOCASE");

QString column(const QString& name) {
    if (name == QLatin1String("ID"))
        return sqlengine::quoted(name) + QLatin1Char(' ') + kId;
    if (name == QStringLiteral("课程"))
        return sqlengine::quoted(name) + QLatin1Char(' ') + kName;
    return sqlengine::quoted(name) + QStringLiteral(" TEXT");
}

QString createTable(const QString& table, const QStringList& columns) {
    QStringList defs;
    for (const QString& c : columns)
        defs << column(c);
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(sqlengine::quoted(table), defs.join(QStringLiteral(", ")));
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

QStringList SchemaStatements() {
    QStringList s;
    // Paper rows: ID only keeps the order in which rows were written.
    s << QStringLiteral("CREATE TABLE \"试卷\" (\"ID\" %1, \"试卷名称\" %2, \"题目类型\" TEXT, "
                        "\"题目编号\" INTEGER, \"题目分值\" INTEGER, \"课程\" %2)")
             .arg(kId, kName)
      << QStringLiteral("CREATE INDEX \"试卷_试卷名称\" ON \"试卷\" (\"试卷名称\")");
    for (const QString& type : QuestionTypes()) {
        s << createTable(type, QuestionColumns(type))
          << QStringLiteral("CREATE INDEX %1 ON %2 (\"课程\", \"难易度\")")
                 .arg(sqlengine::quoted(type + QStringLiteral("_课程")), sqlengine::quoted(type));
    }
    s << QStringLiteral("CREATE TABLE \"课程\" (\"ID\" %1, \"课程名称\" %2)").arg(kId, kName);
    // Password holds the hashed form (about 100 characters); text has no width limit here.
    s << QStringLiteral("CREATE TABLE \"tblUser\" (\"ID\" %1, \"UserName\" %2, \"Password\" TEXT, "
                        "\"UserLevel\" INTEGER, \"userID\" INTEGER)")
             .arg(kId, kName)
      << QStringLiteral("CREATE UNIQUE INDEX \"tblUser_UserName\" ON \"tblUser\" (\"UserName\")");
    return s;
}

void CreateSchema(const clsCurrentDb& db) {
    db.InWriteTransaction([&] {
        for (const QString& statement : SchemaStatements())
            db.ExeSql(statement);
    });
}

} // namespace juanzi
