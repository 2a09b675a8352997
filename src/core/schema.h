#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

namespace juanzi {

class clsCurrentDb;

// How a column is stored; the engine gives each kind its type.
enum class ColumnKind {
    Key,    // the row's ID: given by the database, never reused
    Name,   // text compared ignoring letter case: course, paper and user names
    Number, // whole number
    Score,  // points: written whole, but a fraction from an older bank is kept as it is
    Text,   // text compared exactly
    Binary, // bytes kept as they are: a picture's content
};

// What a column of a question table holds; None in the other tables.
enum class QuestionPart {
    None,
    Question,         // the question's text
    Answer,           // the answer's text
    Option,           // one option of a 选择题 or 多选题, A to F
    BlankCount,       // how many blanks a fill-in question has
    Blank,            // the answer of one blank
    QuestionDocument, // document shown with the question
    AnswerDocument,   // document of the answer
    Difficulty,
    Course,
    KnowledgePoint, // the knowledge point or chapter the question tests
    Analysis,       // 解析: how the answer is reached
    CognitiveLevel, // 认知层次: 识记, 理解, … as its course names them
};

// The layout of the tables this program writes. Version 1 is the layout every earlier bank
// has; each later version only adds nullable columns and tables: 2 the knowledge points,
// option orders and paper facts, 3 the 多选题 and 判断题 tables and options E and F, 4 the
// questions' 解析 and the bank's pictures, 5 exams and their results, the knowledge tree
// and the questions' cognitive levels.
constexpr int kSchemaVersion = 5;

struct SchemaColumn {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    QuestionPart part = QuestionPart::None;
    int since = 1; // the schema version that added it
};

struct SchemaIndex {
    SchemaIndex() = default;
    SchemaIndex(QString name, QStringList columns, bool unique = false, QString replaces = {})
        : name(std::move(name)), columns(std::move(columns)), unique(unique),
          replaces(std::move(replaces)) {}

    QString name;
    QStringList columns;
    bool unique = false;
    // The index of an earlier version this one takes the place of: an upgrade that adds
    // this one drops it.
    QString replaces;
};

struct SchemaTable {
    QString name;
    QVector<SchemaColumn> columns;
    QVector<SchemaIndex> indexes;
    int since = 1; // the schema version that added it

    QStringList columnNames() const;
    // The columns holding that part, in the table's order.
    QStringList columnsOf(QuestionPart part) const;
};

// The tables with their columns: what createSchema creates and what a bank of this version
// holds.
const QVector<SchemaTable>& schemaTables();
// The declared table of that name; a table without columns for any other name.
const SchemaTable& schemaTableNamed(const QString& name);
// Creates the tables and their indexes on an empty database and writes the schema version,
// in one transaction.
void createSchema(clsCurrentDb& db);
// Drops the tables, those the database holds, in one transaction.
void dropSchema(clsCurrentDb& db);
// Whether the database holds any of the tables. Throws DbError when it cannot be read.
bool holdsAnySchemaTable(const clsCurrentDb& db);
// The declared columns of the table that the database holds, in the declared order; none
// when it lacks the table. Throws DbError when it cannot be read.
QStringList presentColumns(const clsCurrentDb& db, const SchemaTable& table);

// Why the database cannot serve as the bank, in words for the user: it holds none of the
// version-1 tables, or lacks some of them or of their columns (each named, "table.column"
// for a column). Empty text when it holds them all; what later versions added, further
// tables and columns do not matter, and names compare as the engine compares them. Throws
// DbError when it cannot be read.
QString schemaShortfall(const clsCurrentDb& db);

// The schema version the bank records; 1 for a bank without a version (made before versions
// were kept). Throws DbError when it cannot be read.
int schemaVersion(const clsCurrentDb& db);
// Whether the bank lacks tables or columns of this version: it was made by an earlier one.
// Reads only the catalog, which a user without rights on the tables may read too. Throws
// DbError when it cannot be read.
bool needsUpgrade(const clsCurrentDb& db);
// Brings a bank of an earlier version up to this one in one write transaction: adds the
// tables, columns (empty) and indexes it lacks (but no unique index on a table it holds
// already), drops the indexes those replace, and records kSchemaVersion. What it lacks is
// read again inside the transaction, so of two copies upgrading at once the second finds it
// done. Returns whether it changed the bank; throws DbError, the bank unchanged, on failure.
bool upgradeSchema(clsCurrentDb& db);

// Columns of each question table in the table's order (ID included).
QStringList questionColumns(const QString& type);

} // namespace juanzi
