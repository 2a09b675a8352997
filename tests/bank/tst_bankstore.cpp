// Every question table written and read through the bank store, on either engine.
#include "bank/bankstore.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "core/schema.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;

namespace {

// A value for every column of the type's table but the key, each telling its column and type.
QVariantMap fullQuestion(const QString& type) {
    // For 选择题 the column 题目 gets "选择题的题目", so a value stored in the wrong column or table shows up
    // in the comparison.
    QVariantMap values;
    for (const SchemaColumn& c : schemaTableNamed(type).columns) {
        if (c.kind == ColumnKind::Key)
            continue;
        // Course and difficulty get fixed words because the test filters by 数学 and 容易 later; a
        // made-up text such as "选择题的难易度" would match neither.
        if (c.part == QuestionPart::Course)
            values.insert(c.name, "数学");
        else if (c.part == QuestionPart::Difficulty)
            values.insert(c.name, "容易");
        else
            values.insert(c.name, QString("%1的%2").arg(type, c.name));
    }
    return values;
}

} // namespace

class TestBankStore : public QObject {
    Q_OBJECT
private slots:
    void everyTypeWrittenAndRead_data() {
        QTest::addColumn<QString>("type");
        // One row for each type, so a type added to questionTypes() is covered without a change
        // here.
        for (const QString& type : questionTypes())
            QTest::newRow(qPrintable(type)) << type;
    }
    void everyTypeWrittenAndRead() {
        QFETCH(QString, type);
        test::TestEnvironment env;
        env.createDatabase(false);
        clsCurrentDb& db = CurrentDb();
        const QVariantMap values = fullQuestion(type);
        const qint64 id = addQuestion(db, type, values);
        // The second question differs in course and difficulty, so a filter that is ignored
        // returns two rows instead of one. It also has no knowledge point.
        addQuestion(db, type, {{"题目", "另一道"}, {"课程", "语文"}, {"难易度", "困难"}});
        QVERIFY(id > 0);

        const QStringList columns = questionColumns(type);
        QStringList quoted;
        for (const QString& c : columns)
            quoted << quotedName(c);
        // The columns are selected in the order of the list, so index c below means the same
        // column in the record and in columns.
        const Recordset rs = db.OpenRecordset(
            QString("SELECT %1 FROM %2 WHERE \"ID\" = ?").arg(quoted.join(", "), quotedName(type)),
            {id});
        QCOMPARE(rs.RecordCount(), 1);
        // fullQuestion gives no value for the key, so ID has nothing to be compared with.
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c) != "ID")
                QCOMPARE(rs.value(0, c).toString(), values.value(columns.at(c)).toString());

        const QString text = values.value("题目").toString();
        const QVector<QuestionItem> texts = readQuestionTexts(db, type);
        QCOMPARE(texts.size(), 2);
        // The question added first has to come first in the list.
        QCOMPARE(texts.first().id, id);
        QCOMPARE(texts.first().text, text);
        const QVector<QuestionItem> easy = readQuestionItems(db, type, "容易", QString("数学"));
        QCOMPARE(easy.size(), 1);
        QCOMPARE(easy.first().id, id);
        // Without a course the difficulty alone selects, and finds the 语文 question.
        QCOMPARE(readQuestionItems(db, type, "困难", std::nullopt).size(), 1);
        QCOMPARE(countQuestions(db, type, "数学"), 1);
        QCOMPARE(questionWithSameStem(db, type, text, std::nullopt), std::optional<qint64>(id));
        // Just one entry: the question stored without a knowledge point must not add an empty one.
        QCOMPARE(knowledgePoints(db), QStringList{values.value("知识点").toString()});
    }

    // The knowledge points of all the tables, each once.
    void knowledgePointsOfEveryTable() {
        test::TestEnvironment env;
        env.createDatabase(false);
        clsCurrentDb& db = CurrentDb();
        QStringList expected;
        for (const QString& type : questionTypes()) {
            // Each table gets one point of its own and one shared by all, so n types have to give
            // n + 1 entries, not 2n.
            addQuestion(db, type, {{"题目", "题"}, {"知识点", type + "的知识点"}});
            addQuestion(db, type, {{"题目", "题"}, {"知识点", "共同的知识点"}});
            expected << type + "的知识点";
        }
        expected << "共同的知识点";
        // QStringList sorts by character code, and knowledgePoints has to return the same order,
        // since the lists are compared item by item.
        expected.sort();
        QCOMPARE(knowledgePoints(db), expected);
    }
};

QTEST_GUILESS_MAIN(TestBankStore)
#include "tst_bankstore.moc"
