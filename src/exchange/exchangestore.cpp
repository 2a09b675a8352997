/*
 * Reads questions out of the bank's tables, one table for each question type, and lists which
 * questions a paper refers to. For a type it builds a SELECT with that type's columns, adds
 * filters for course and paper when they are given, and fills an exchange question cell by cell
 * through the column names. Questions come in the order of their own IDs, even for a paper; the
 * order within the paper comes from the separate list of references.
 */
#include "exchangestore.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "questionfields.h"

namespace juanzi {

namespace {

const QString kBlankCount = QStringLiteral("实际应填空数");

// The columns of a question table an exchange question holds, besides 题目 and those every
// table has.
QStringList typeColumns(const QString& type) {
    // The names go straight into the SELECT, so they must exist in the table of that type. K1 to
    // K5 are read in full here and cut down afterwards.
    if (type == kChoice)
        return {"A", "B", "C", "D", "E", "F", "答案"};
    if (type == kMultiChoice)
        return {"A", "B", "C", "D", "E", "F", "答案", "题目文档名"};
    if (type == kTrueFalse)
        return {"答案", "题目文档名"};
    if (type == kFillIn)
        return {kBlankCount, "K1", "K2", "K3", "K4", "K5"};
    if (type == kDesign)
        return {"答案", "题目文档名", "答案文档名"};
    if (type == kCalculation)
        return {"答案", "公式文档名"};
    return {"答案"};
}

// Keeps the blanks 实际应填空数 counts; without a count, those up to the last one written.
void keepCountedBlanks(const QString& countText, ExchangeQuestion& question) {
    bool number = false;
    const int count = countText.trimmed().toInt(&number);
    // A count of 2 keeps K1 and K2 even if K2 is empty. Text that is no number, or a number
    // outside 0 to kMaxBlanks, falls through to the trimming below.
    if (number && count >= 0 && count <= kMaxBlanks) {
        question.blanks = question.blanks.mid(0, count);
        return;
    }
    // Only empty blanks at the end go: "a", "", "b", "", "" keeps three, so the later blanks do
    // not change their number.
    while (!question.blanks.isEmpty() && question.blanks.last().isEmpty())
        question.blanks.removeLast();
}

} // namespace

QList<std::pair<qint64, ExchangeQuestion>> storedQuestions(const clsCurrentDb& db,
                                                           const QString& type,
                                                           const QString& course,
                                                           const QString& paper) {
    // The type is used as the table name, so an unknown one must end here, before any SQL is
    // built.
    if (!isQuestionType(type))
        return {};
    // "ID" must stay first: the loop over the columns starts at 1 to pass over it, and the result
    // reads it from column 0.
    const QStringList columns =
        QStringList{"ID", "题目", "难易度", "课程", "知识点", "解析", "认知层次"} +
        typeColumns(type);
    QStringList quoted;
    for (const QString& column : columns)
        quoted << quotedName(column);
    // The condition that is always true lets either filter be added with AND, whether or not the
    // other is present.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 1")
                      .arg(quoted.join(QStringLiteral(", ")), quotedName(type));
    // Values are added in the order their filters enter the SQL; a filter put in between must add
    // its value at the same point.
    QVariantList params;
    if (!course.isEmpty()) {
        sql += QStringLiteral(" AND ") + db.engine().sameName(QStringLiteral("课程"));
        params << course;
    }
    if (!paper.isEmpty()) {
        // IN tests membership, so a question the paper lists twice still comes back once.
        sql += QStringLiteral(" AND \"ID\" IN (SELECT \"题目编号\" FROM \"试卷\" WHERE "
                              "\"题目类型\" = ? AND %1)")
                   .arg(db.engine().sameName(QStringLiteral("试卷名称")));
        params << type << paper;
    }
    const Recordset rs = db.OpenRecordset(sql + QStringLiteral(" ORDER BY \"ID\""), params);
    QList<std::pair<qint64, ExchangeQuestion>> questions;
    questions.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        ExchangeQuestion question;
        question.type = type;
        for (int c = 1; c < columns.size(); ++c)
            setFieldOfColumn(question, columns.at(c), rs.value(row, c).toString());
        // Must run after the columns are copied, because it shortens the blanks they filled.
        if (type == kFillIn)
            keepCountedBlanks(rs.value(row, kBlankCount).toString(), question);
        questions.push_back({rs.value(row, 0).toLongLong(), question});
    }
    return questions;
}

QVector<std::pair<QString, qint64>> paperQuestionRefs(const clsCurrentDb& db,
                                                      const QString& paper) {
    // Sorted by the ID of the paper's own rows, and a question listed twice appears twice. Rows
    // without a number are left out, as toLongLong would turn them into 0.
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"题目类型\", \"题目编号\" FROM \"试卷\" WHERE %1 AND "
                       "\"题目编号\" IS NOT NULL ORDER BY \"ID\"")
            .arg(db.engine().sameName(QStringLiteral("试卷名称"))),
        {paper});
    QVector<std::pair<QString, qint64>> refs;
    refs.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        refs.push_back({rs.value(row, 0).toString(), rs.value(row, 1).toLongLong()});
    return refs;
}

} // namespace juanzi
