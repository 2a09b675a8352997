#include "schema.h"

#include "currentdb.h"
#include "engine.h"
#include "knowledgelinks.h"
#include "questiontypes.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace juanzi {

namespace {

using Part = QuestionPart;

SchemaColumn key() {
    return {QStringLiteral("ID"), ColumnKind::Key};
}
SchemaColumn name(const char* column) {
    return {QString::fromUtf8(column), ColumnKind::Name};
}
SchemaColumn number(const char* column) {
    return {QString::fromUtf8(column), ColumnKind::Number};
}
SchemaColumn score(const char* column) {
    return {QString::fromUtf8(column), ColumnKind::Score};
}
SchemaColumn text(const char* column, Part part = Part::None) {
    return {QString::fromUtf8(column), ColumnKind::Text, part};
}
SchemaColumn difficulty() {
    return text("难易度", Part::Difficulty);
}
SchemaColumn course() {
    return {QStringLiteral("课程"), ColumnKind::Name, Part::Course};
}
SchemaColumn knowledgePoint() {
    return {QStringLiteral("知识点"), ColumnKind::Text, Part::KnowledgePoint, 2};
}
SchemaColumn option(const char* letter, int since = 1) {
    return {QString::fromUtf8(letter), ColumnKind::Text, Part::Option, since};
}
SchemaColumn questionDocument() {
    return text("题目文档名", Part::QuestionDocument);
}

QVector<SchemaColumn> questionTableColumns(const QString& type) {
    const SchemaColumn question = text("题目", Part::Question);
    const SchemaColumn answer = text("答案", Part::Answer);
    if (type == kChoice)
        return {question,    answer,       option("A"),    option("B"),
                option("C"), option("D"),  option("E", 3), option("F", 3),
                key(),       difficulty(), course(),       knowledgePoint()};
    if (type == kMultiChoice)
        return {key(),       question,         option("A"),       option("B"), option("C"),
                option("D"), option("E"),      option("F"),       answer,      difficulty(),
                course(),    knowledgePoint(), questionDocument()};
    if (type == kTrueFalse)
        return {
            key(), question, answer, difficulty(), course(), knowledgePoint(), questionDocument()};
    if (type == kFillIn)
        return {key(),
                question,
                text("实际应填空数", Part::BlankCount),
                text("K1", Part::Blank),
                text("K2", Part::Blank),
                text("K3", Part::Blank),
                text("K4", Part::Blank),
                text("K5", Part::Blank),
                difficulty(),
                course(),
                knowledgePoint()};
    if (type == kShortAnswer)
        return {key(), question, answer, difficulty(), course(), knowledgePoint()};
    if (type == kDesign)
        return {key(),
                question,
                answer,
                text("答案文档名", Part::AnswerDocument),
                questionDocument(),
                difficulty(),
                course(),
                knowledgePoint()};
    if (type == kCalculation)
        return {question,        answer,       text("公式文档名", Part::QuestionDocument),
                key(),           difficulty(), course(),
                knowledgePoint()};
    return {};
}

// Exams and their results, all of version 5. 考试: one sitting of a paper (试卷 names it, or
// one of its versions; 日期 "yyyy-MM-dd"; 及格线 and 优秀线 percentages of 满分, 60 and 85
// when null; 考号位数 the digits a 考号 has on the answer sheet; 评价 the teacher's remarks
// for the analysis report). 学生: one per 考号. 考试学生: who sits it, 缺考 1 when absent,
// 卷型 the version letter sat ("A"; null for a paper without versions). 作答: one per
// student per question, 题号 numbered 1… through the whole paper; 作答 the letters or
// "对"/"错" given, 得分 the points, 来源 答题卡, 手工 or 导入, 修改人/修改时间 who set it and
// when ("yyyy-MM-dd HH:mm:ss").
void declareExamTables(QVector<SchemaTable>& t) {
    const auto v5 = [](SchemaColumn c) {
        c.since = 5;
        return c;
    };
    t.push_back(
        {QStringLiteral("考试"),
         {v5(key()), v5(name("名称")), v5(name("试卷")), v5(text("日期")), v5(name("课程")),
          v5(score("满分")), v5(text("备注")), v5(number("考号位数")), v5(number("及格线")),
          v5(number("优秀线")), v5(text("考试形式")), v5(name("任课教师")), v5(text("评价"))},
         {{QStringLiteral("考试_名称"), {QStringLiteral("名称")}, true}},
         5});
    t.push_back({QStringLiteral("学生"),
                 {v5(key()), v5(text("考号")), v5(name("姓名")), v5(name("班级"))},
                 {{QStringLiteral("学生_考号"), {QStringLiteral("考号")}, true}},
                 5});
    t.push_back(
        {QStringLiteral("考试学生"),
         {v5(key()), v5(number("考试")), v5(number("学生")), v5(number("缺考")), v5(text("卷型"))},
         {{QStringLiteral("考试学生_考试"),
           {QStringLiteral("考试"), QStringLiteral("学生")},
           true}},
         5});
    t.push_back(
        {QStringLiteral("作答"),
         {v5(key()), v5(number("考试")), v5(number("学生")), v5(number("题号")), v5(text("作答")),
          v5(score("得分")), v5(text("来源")), v5(name("修改人")), v5(text("修改时间"))},
         {{QStringLiteral("作答_考试"),
           {QStringLiteral("考试"), QStringLiteral("学生"), QStringLiteral("题号")},
           true}},
         5});
    // 答题卡页: one page of a scan read for an exam. 页 is the page within the student's
    // sheet, 文件/文件页 where it was read, 指纹 the hex SHA-256 of its pixels (the same page
    // read again is found by it), 图像 the straightened page as JPEG (宽 × 高 pixels) for
    // cut-outs, 状态 已读 or 拒收 with 原因 saying why.
    t.push_back(
        {QStringLiteral("答题卡页"),
         {v5(key()), v5(number("考试")), v5(number("学生")), v5(number("页")), v5(text("文件")),
          v5(number("文件页")), v5(text("指纹")), v5({QStringLiteral("图像"), ColumnKind::Binary}),
          v5(number("宽")), v5(number("高")), v5(text("状态")), v5(text("原因")),
          v5(name("读取人")), v5(text("读取时间"))},
         {{QStringLiteral("答题卡页_指纹"), {QStringLiteral("考试"), QStringLiteral("指纹")}}},
         5});
    // 阅卷标记: a reading to be checked by a person. 项目 says what (作答, 考号, 卷型, 缺考,
    // 缺页, 重号), 题号 the question (0 when none), 建议 the reading proposed, 区域
    // "x,y,w,h" in mm on that 答题卡页; 结果 the value a person settled on (null while open),
    // with 处理人 and 处理时间.
    t.push_back({QStringLiteral("阅卷标记"),
                 {v5(key()), v5(number("考试")), v5(number("学生")), v5(number("答题卡页")),
                  v5(number("题号")), v5(text("项目")), v5(text("建议")), v5(text("区域")),
                  v5(text("结果")), v5(name("处理人")), v5(text("处理时间"))},
                 {{QStringLiteral("阅卷标记_考试"), {QStringLiteral("考试")}}},
                 5});
}

// The knowledge tree, all of version 5. 知识点: one entry of a course's tree; 编码 its code
// ("2.3.1"), 上级 the ID of the entry above it (null at the top), 顺序 its place among its
// siblings. 题目知识点: the entries a question tests, several per question (题型 the question's
// table, 题目 its ID). 认知层次: the levels a course grades its questions by, in 顺序.
void declareKnowledgeTables(QVector<SchemaTable>& t) {
    const auto v5 = [](SchemaColumn c) {
        c.since = 5;
        return c;
    };
    t.push_back({QStringLiteral("知识点"),
                 {v5(key()), v5(name("课程")), v5(text("编码")), v5(text("名称")),
                  v5(number("上级")), v5(number("顺序"))},
                 {{QStringLiteral("知识点_课程"), {QStringLiteral("课程"), QStringLiteral("名称")}},
                  {QStringLiteral("知识点_名称"), {QStringLiteral("名称")}}},
                 5});
    t.push_back({QStringLiteral("题目知识点"),
                 {v5(key()), v5(text("题型")), v5(number("题目")), v5(number("知识点"))},
                 {{QStringLiteral("题目知识点_题目"),
                   {QStringLiteral("题型"), QStringLiteral("题目"), QStringLiteral("知识点")},
                   true},
                  {QStringLiteral("题目知识点_知识点"), {QStringLiteral("知识点")}}},
                 5});
    // 试卷细目: the 双向细目表 a paper was composed to, one cell a row in 顺序; 知识点 the
    // entry's ID, with its code and name as they were.
    t.push_back({QStringLiteral("试卷细目"),
                 {v5(key()), v5(name("试卷名称")), v5(number("顺序")), v5(number("知识点")),
                  v5(text("知识点编码")), v5(text("知识点名称")), v5(text("认知层次")),
                  v5(text("题型")), v5(number("题数")), v5(score("每题分值")), v5(text("难度"))},
                 {{QStringLiteral("试卷细目_试卷名称"), {QStringLiteral("试卷名称")}}},
                 5});
    t.push_back(
        {QStringLiteral("认知层次"),
         {v5(key()), v5(name("课程")), v5(text("名称")), v5(number("顺序"))},
         {{QStringLiteral("认知层次_课程"), {QStringLiteral("课程"), QStringLiteral("名称")}}},
         5});
}

QVector<SchemaTable> declareTables() {
    // Paper rows: ID only keeps the order in which rows were written.
    // 选项顺序: the order in which this paper prints a choice question's options ("CADB"
    // prints option C first); null for the stored order.
    SchemaColumn optionOrder = text("选项顺序");
    optionOrder.since = 2;
    QVector<SchemaTable> t{{QStringLiteral("试卷"),
                            {key(), name("试卷名称"), text("题目类型"), number("题目编号"),
                             score("题目分值"), name("课程"), optionOrder},
                            {{QStringLiteral("试卷_试卷名称"), {QStringLiteral("试卷名称")}}}}};
    for (const QString& type : questionTypes()) {
        // The types beyond the first five came with version 3.
        const int since = type == kMultiChoice || type == kTrueFalse ? 3 : 1;
        QVector<SchemaColumn> columns = questionTableColumns(type);
        // 解析: how the answer is reached, for the answer document and the teacher.
        columns.push_back({QStringLiteral("解析"), ColumnKind::Text, Part::Analysis, 4});
        // 认知层次: the cognitive level the question tests, one of its course's levels.
        columns.push_back({QStringLiteral("认知层次"), ColumnKind::Text, Part::CognitiveLevel, 5});
        for (SchemaColumn& c : columns)
            c.since = std::max(c.since, since);
        // Counts by course and difficulty and the draws read this index alone: it holds
        // every column they read.
        t.push_back({type,
                     columns,
                     {{type + QStringLiteral("_课程_难易度_知识点"),
                       {QStringLiteral("课程"), QStringLiteral("难易度"), QStringLiteral("知识点"),
                        QStringLiteral("ID")},
                       false,
                       type + QStringLiteral("_课程")}},
                     since});
    }
    t.push_back({QStringLiteral("课程"), {key(), name("课程名称")}, {}});
    // Password holds the hashed form (about 100 characters); text has no width limit here.
    t.push_back({QStringLiteral("tblUser"),
                 {key(), name("UserName"), text("Password"), number("UserLevel"), number("userID")},
                 {{QStringLiteral("tblUser_UserName"), {QStringLiteral("UserName")}, true}}});
    // One row per paper composed by this version: 创建时间 is local time as
    // "yyyy-MM-dd HH:mm:ss", 考试时间 minutes, 版本 the version letter ("A") of a paper
    // composed with others. Papers composed before it have no row. 多选题评分 is how the
    // paper scores a 多选题 answered in part (see compose/multichoicescoring.h); null for
    // all or nothing. 版式 is the head its standard paper prints (see
    // report/paperlayout.h, PaperHeadParts); null: as the layout dialog says.
    SchemaColumn multiChoiceScoring = text("多选题评分");
    multiChoiceScoring.since = 3;
    SchemaColumn headParts = text("版式");
    headParts.since = 4;
    t.push_back({QStringLiteral("试卷信息"),
                 {key(), name("试卷名称"), text("创建时间"), name("创建人"), name("课程"),
                  number("考试时间"), text("版本"), multiChoiceScoring, headParts},
                 {{QStringLiteral("试卷信息_试卷名称"), {QStringLiteral("试卷名称")}, true}},
                 2});
    // The bank's pictures, placed in a text by "[图:名称]". 内容 holds the stored file (PNG or
    // JPEG, as 类型 says), 宽 and 高 its size in pixels, SHA256 the hex digest of 内容, by which
    // the same picture added twice is stored once.
    t.push_back({QStringLiteral("图片"),
                 {key(),
                  name("名称"),
                  {QStringLiteral("内容"), ColumnKind::Binary},
                  text("类型"),
                  number("宽"),
                  number("高"),
                  text("SHA256"),
                  name("课程")},
                 {{QStringLiteral("图片_名称"), {QStringLiteral("名称")}, true},
                  {QStringLiteral("图片_SHA256"), {QStringLiteral("SHA256")}}},
                 4});
    declareExamTables(t);
    // 题目统计: what one exam measured of one question (题型 + 题目, its ID in that type's
    // table): 人数 students present, 难度 P, 区分度 D, 反向 1 when D or the item-rest
    // correlation was below 0. A question's measured difficulty sums its exams weighted by
    // 人数; an exam analysed again replaces its rows.
    t.push_back({QStringLiteral("题目统计"),
                 {key(), name("题型"), number("题目"), number("考试"), number("人数"),
                  score("难度"), score("区分度"), number("反向"), text("时间")},
                 {{QStringLiteral("题目统计_题目"),
                   {QStringLiteral("题型"), QStringLiteral("题目"), QStringLiteral("考试")},
                   true}},
                 5});
    for (SchemaColumn& c : t.back().columns)
        c.since = 5;
    declareKnowledgeTables(t);
    // The schema version of the bank, in its one row.
    t.push_back({QStringLiteral("题库版本"), {number("版本")}, {}, 2});
    return t;
}

// The columns of every table the database holds, each name in the engine's compared form.
QHash<QString, QSet<QString>> columnsByTable(const clsCurrentDb& db) {
    const Engine& engine = db.engine();
    QHash<QString, QSet<QString>> found;
    const Recordset rs = db.OpenRecordset(engine.tableColumnsQuery());
    for (int i = 0; i < rs.RecordCount(); ++i)
        found[engine.comparableName(rs.value(i, 0).toString())].insert(
            engine.comparableName(rs.value(i, 1).toString()));
    return found;
}

// Must stay equal to the name declareTables() gives the version table.
const QString kVersionTable = QStringLiteral("题库版本");

// The version the bank records: 1 without the version table or its row.
int versionIn(const clsCurrentDb& db, const QHash<QString, QSet<QString>>& found) {
    // Tested first, because a SELECT from a missing table would fail.
    if (!found.contains(db.engine().comparableName(kVersionTable)))
        return 1;
    const QString version = db.LookupFirstValue(
        QStringLiteral("SELECT max(\"版本\") FROM %1").arg(quotedName(kVersionTable)));
    return version.isEmpty() ? 1 : version.toInt();
}

// The bank's one version row says this version.
void writeVersion(clsCurrentDb& db) {
    db.ExeSql(QStringLiteral("DELETE FROM %1").arg(quotedName(kVersionTable)));
    db.ExeSql(QStringLiteral("INSERT INTO %1 (\"版本\") VALUES (?)").arg(quotedName(kVersionTable)),
              {kSchemaVersion});
}

// The names of the indexes the database holds, each in the engine's compared form.
QSet<QString> indexNames(const clsCurrentDb& db) {
    const Engine& engine = db.engine();
    QSet<QString> names;
    const Recordset rs = db.OpenRecordset(engine.indexNamesQuery());
    for (int i = 0; i < rs.RecordCount(); ++i)
        names.insert(engine.comparableName(rs.value(i, 0).toString()));
    return names;
}

// What makes the bank hold every declared table, column and index: new tables with their
// indexes are created whole, missing columns added, then missing indexes that are not
// unique created, each in place of the index it replaces.
QStringList upgradeStatements(const clsCurrentDb& db) {
    const Engine& engine = db.engine();
    const QHash<QString, QSet<QString>> found = columnsByTable(db);
    const QSet<QString> indexes = indexNames(db);
    QVector<SchemaTable> newTables;
    QStringList addedColumns;
    QStringList addedIndexes;
    for (const SchemaTable& table : schemaTables()) {
        const auto columns = found.constFind(engine.comparableName(table.name));
        if (columns == found.cend()) {
            newTables << table;
            continue;
        }
        for (const SchemaColumn& c : table.columns)
            if (!columns->contains(engine.comparableName(c.name)))
                addedColumns << engine.addColumnStatement(table.name, c);
        // A unique index is never added to rows already there: rows that break its rule
        // would make the whole upgrade fail.
        for (const SchemaIndex& index : table.indexes) {
            if (index.unique || indexes.contains(engine.comparableName(index.name)))
                continue;
            if (!index.replaces.isEmpty())
                addedIndexes << QStringLiteral("DROP INDEX IF EXISTS ") +
                                    quotedName(index.replaces);
            addedIndexes << engine.indexStatement(table, index);
        }
    }
    return engine.schemaStatements(newTables) + addedColumns + addedIndexes;
}

} // namespace

QStringList SchemaTable::columnNames() const {
    QStringList list;
    for (const SchemaColumn& c : columns)
        list << c.name;
    return list;
}

// Keeps the declared order and may return several names: Part::Option gives A, B, C, D for the
// choice table. A part the table lacks gives an empty list.
QStringList SchemaTable::columnsOf(QuestionPart part) const {
    QStringList list;
    for (const SchemaColumn& c : columns)
        if (c.part == part)
            list << c.name;
    return list;
}

// The test keeps out tables that are declared but hold no questions: for 试卷 the result is empty,
// not that table's columns.
QStringList questionColumns(const QString& type) {
    return isQuestionType(type) ? schemaTableNamed(type).columnNames() : QStringList();
}

// Built once at the first call and not changed afterwards, so references into it, as
// schemaTableNamed() returns, stay valid for the run.
const QVector<SchemaTable>& schemaTables() {
    static const QVector<SchemaTable> tables = declareTables();
    return tables;
}

// Compares the declared spelling exactly. An unknown name gives a shared table without name or
// columns, not an error, so callers must be ready for empty lists.
const SchemaTable& schemaTableNamed(const QString& name) {
    static const SchemaTable none;
    for (const SchemaTable& table : schemaTables())
        if (table.name == name)
            return table;
    return none;
}

void createSchema(clsCurrentDb& db) {
    db.inWriteTransaction([&] {
        for (const QString& statement : db.engine().schemaStatements(schemaTables()))
            db.executeUnprepared(statement);
        writeVersion(db);
    });
}

int schemaVersion(const clsCurrentDb& db) {
    return versionIn(db, columnsByTable(db));
}

bool needsUpgrade(const clsCurrentDb& db) {
    return !upgradeStatements(db).isEmpty();
}

bool upgradeSchema(clsCurrentDb& db) {
    bool upgraded = false;
    db.inWriteTransaction([&] {
        const QHash<QString, QSet<QString>> found = columnsByTable(db);
        const QStringList statements = upgradeStatements(db);
        if (statements.isEmpty())
            return;
        for (const QString& statement : statements)
            db.executeUnprepared(statement);
        // A bank without the knowledge tree gets one made of its questions' 知识点 texts.
        if (!found.contains(db.engine().comparableName(QStringLiteral("知识点"))))
            linkKnowledgeTexts(db, LinkMode::CreateMissing);
        writeVersion(db);
        upgraded = true;
    });
    return upgraded;
}

void dropSchema(clsCurrentDb& db) {
    db.inWriteTransaction([&] {
        for (const SchemaTable& table : schemaTables())
            db.executeUnprepared(QStringLiteral("DROP TABLE IF EXISTS ") + quotedName(table.name));
    });
}

// A single table of the schema is enough, even one that lacks columns.
bool holdsAnySchemaTable(const clsCurrentDb& db) {
    const QHash<QString, QSet<QString>> found = columnsByTable(db);
    for (const SchemaTable& table : schemaTables())
        if (found.contains(db.engine().comparableName(table.name)))
            return true;
    return false;
}

QStringList presentColumns(const clsCurrentDb& db, const SchemaTable& table) {
    const Engine& engine = db.engine();
    // A table the database lacks gives an empty set here, and so an empty result.
    const QSet<QString> columns = columnsByTable(db).value(engine.comparableName(table.name));
    QStringList present;
    // The result has the declared spelling and order; columns the schema does not know are left
    // out.
    for (const SchemaColumn& c : table.columns)
        if (columns.contains(engine.comparableName(c.name)))
            present << c.name;
    return present;
}

// Empty text means that every table and column of version 1 is there. Otherwise the text for the
// user says either that there is no bank at all or which tables and columns are missing.
QString schemaShortfall(const clsCurrentDb& db) {
    const QHash<QString, QSet<QString>> found = columnsByTable(db);
    const Engine& engine = db.engine();
    QStringList missing;
    int missingTables = 0;
    int firstVersionTables = 0;
    // What later versions added, an older bank lacks until it is upgraded.
    for (const SchemaTable& table : schemaTables()) {
        if (table.since > 1)
            continue;
        ++firstVersionTables;
        const auto columns = found.constFind(engine.comparableName(table.name));
        if (columns == found.cend()) {
            // A missing table is named once, without its columns; a missing column of a present
            // table is named with it, as in tblUser.UserLevel.
            missing << table.name;
            ++missingTables;
            continue;
        }
        for (const SchemaColumn& c : table.columns)
            if (c.since == 1 && !columns->contains(engine.comparableName(c.name)))
                missing << table.name + QLatin1Char('.') + c.name;
    }
    if (missing.isEmpty())
        return {};
    // Eight tables date from version 1: 试卷, the five question tables, 课程 and tblUser. With all
    // eight absent there is no bank here; with seven absent the message below lists those seven.
    if (missingTables == firstVersionTables)
        return isServerLocation(db.path())
                   ? QStringLiteral("服务器上的这个数据库里没有题库(一个程序需要的数据表也没有)。"
                                    "请检查地址中的数据库名;如需新建题库,请用 juanzi-cli "
                                    "init-db 创建。")
                   : QStringLiteral("文件里没有题库(一个程序需要的数据表也没有,例如 0 字节的空"
                                    "文件)。如需新建题库,请用 juanzi-cli init-db 创建。");
    return QStringLiteral("它缺少程序需要的数据表或字段: %1。这不是完整的题库,可能已被其他程序"
                          "改动;请从备份恢复,或用 juanzi-cli init-db 新建题库。")
        .arg(missing.join(QStringLiteral("、")));
}

} // namespace juanzi
