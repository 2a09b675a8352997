#include "importcommit.h"

#include "bank/bankstore.h"
#include "bank/docfolder.h"
#include "core/bankwriter.h"
#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "core/schema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <utility>

namespace juanzi {

namespace {

// Questions written per statement, and between two reports to the progress: several rows
// per statement save round trips to a server, while SQLite binds each parameter in a time
// growing with the statement's parameters (10,000 questions: about 0.15 s of CPU at 20 rows,
// 0.25 s at 40).
constexpr int kBatchRows = 20;

// Thrown out of the transaction when the progress asks to stop, to roll it back.
struct Cancelled {};

// The question's values by column of its table; empty values are left out (null).
QVariantMap columnValues(const ExchangeQuestion& q) {
    QVariantMap values;
    const auto put = [&values](const QString& column, const QString& value) {
        if (!value.isEmpty())
            values.insert(column, value);
    };
    put(QStringLiteral("题目"), q.stem);
    put(QStringLiteral("难易度"), q.difficulty);
    put(QStringLiteral("课程"), q.course);
    put(QStringLiteral("知识点"), q.knowledgePoint);
    if (q.type == kChoice) {
        for (int i = 0; i < 4; ++i)
            values.insert(QString(QChar(u'A' + i)), q.options[i]);
        put(QStringLiteral("答案"), q.answer);
    } else if (q.type == kFillIn) {
        values.insert(QStringLiteral("实际应填空数"), QString::number(q.blanks.size()));
        for (int i = 0; i < q.blanks.size(); ++i)
            put(QStringLiteral("K%1").arg(i + 1), q.blanks[i]);
    } else {
        put(QStringLiteral("答案"), q.answer);
    }
    if (q.type == kDesign) {
        put(QStringLiteral("题目文档名"), q.questionDocument);
        put(QStringLiteral("答案文档名"), q.answerDocument);
    } else if (q.type == kCalculation) {
        put(QStringLiteral("公式文档名"), q.formulaDocument);
    }
    return values;
}

// A file name for a question's own document: the start of its stem, without the
// characters file names cannot hold and without leading dots (a hidden file's name).
QString documentFileName(const ExchangeQuestion& q) {
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f…]"));
    static const QRegularExpression leadingDots(QStringLiteral("^[.\\s]+"));
    QString base = questionTitle(q).replace(unfit, QString()).remove(leadingDots).trimmed();
    return (base.isEmpty() ? q.type : base) + QStringLiteral(".docx");
}

// Saves the questions' own documents into doc/, naming each in its question's document
// column; on failure removes those written.
Status saveDocuments(QList<ExchangeQuestion>& questions, QStringList& written) {
    const QString folder = docFolder();
    for (ExchangeQuestion& q : questions) {
        if (q.document.isEmpty())
            continue;
        QDir().mkpath(folder);
        const Result<QString> copy = writeUnderFreeName(folder, documentFileName(q), q.document);
        if (!copy) {
            for (const QString& name : written)
                QFile::remove(folder + name);
            written.clear();
            return copy.failure();
        }
        written << *copy;
        (q.type == kDesign ? q.questionDocument : q.formulaDocument) = *copy;
    }
    return {};
}

// Adds the questions of the type, a batch at a time, telling `written` each batch's size.
void addQuestionsOfType(clsCurrentDb& db, const QString& type,
                        const QList<ExchangeQuestion>& questions,
                        const std::function<void(int)>& written) {
    QStringList columns = questionColumns(type);
    columns.removeOne(QStringLiteral("ID"));
    QVariantList values;
    int batch = 0;
    const auto flush = [&] {
        insertRows(db, type, columns, values);
        values.clear();
        written(std::exchange(batch, 0));
    };
    for (const ExchangeQuestion& q : questions) {
        if (q.type != type)
            continue;
        const QVariantMap byColumn = columnValues(q);
        for (const QString& column : columns)
            values << byColumn.value(column);
        if (++batch == kBatchRows)
            flush();
    }
    if (batch > 0)
        flush();
}

// Adds the courses the bank still lacks: another user may have added one since the preview.
void addMissingCourses(clsCurrentDb& db, const QStringList& courses, QStringList& added) {
    QSet<QString> known;
    for (const QString& name : courseNames(db))
        known.insert(asciiLowered(name));
    for (const QString& course : courses)
        if (!known.contains(asciiLowered(course))) {
            addCourse(db, course);
            added << course;
        }
}

} // namespace

QString ImportedQuestions::summary() const {
    QStringList lines;
    for (int i = 0; i < added.size() && i < questionTypes().size(); ++i)
        if (added[i] > 0)
            lines << QStringLiteral("%1：%2 道").arg(questionTypes()[i]).arg(added[i]);
    if (lines.isEmpty())
        lines << QStringLiteral("没有导入任何试题");
    if (!coursesAdded.isEmpty())
        lines << QStringLiteral("新建课程：%1").arg(coursesAdded.join(QStringLiteral("、")));
    if (skipped > 0)
        lines << QStringLiteral("跳过 %1 道题").arg(skipped);
    return lines.join(QLatin1Char('\n'));
}

Result<ImportedQuestions> commitImport(clsCurrentDb& db, const ImportPreview& preview,
                                       const CopyProgress& progress) {
    ImportedQuestions imported;
    QList<ExchangeQuestion> questions;
    for (const ExchangeQuestion& q : preview.questions)
        if (q.skipped.isEmpty())
            questions << q;
    imported.skipped = preview.questions.size() - questions.size();
    QStringList documents;
    if (const Status saved = saveDocuments(questions, documents); !saved)
        return saved.failure();
    const auto removeDocuments = [&documents] {
        for (const QString& name : documents)
            QFile::remove(docFolder() + name);
    };
    QVector<int> added(questionTypes().size(), 0);
    try {
        db.inWriteTransaction([&] {
            addMissingCourses(db, preview.newCourses, imported.coursesAdded);
            int done = 0;
            for (int t = 0; t < questionTypes().size(); ++t)
                addQuestionsOfType(db, questionTypes()[t], questions, [&](int written) {
                    added[t] += written;
                    done += written;
                    if (progress && !progress(done, questions.size()))
                        throw Cancelled{};
                });
        });
    } catch (const Cancelled&) {
        removeDocuments();
        imported.coursesAdded.clear();
        imported.ended = Ended::Cancelled;
        return imported;
    } catch (const DbError& e) {
        removeDocuments();
        return fail(QStringLiteral("试题没有导入，题库没有改变：%1").arg(e.text()));
    }
    imported.added = added;
    return imported;
}

} // namespace juanzi
