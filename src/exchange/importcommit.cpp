#include "importcommit.h"

#include "bank/bankstore.h"
#include "bank/docfolder.h"
#include "bank/picturestore.h"
#include "core/bankwriter.h"
#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/filecopy.h"
#include "core/knowledgelinks.h"
#include "core/questiontypes.h"
#include "core/savefile.h"
#include "core/schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace juanzi {

namespace {

// Questions written per statement, and between two reports to the progress: several rows
// per statement save round trips to a server, while SQLite binds each parameter in a time
// growing with the statement's parameters (10,000 questions: about 0.15 s of CPU at 20 rows,
// 0.25 s at 40).
constexpr int kBatchRows = 20;

// Thrown out of the transaction when the progress asks to stop, to roll it back.
struct Cancelled {};
// Thrown out of it when the bank refuses a picture, saying why.
struct PictureRefused {
    Failure failure;
};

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
    put(QStringLiteral("解析"), q.analysis);
    put(QStringLiteral("认知层次"), q.cognitiveLevel);
    if (hasOptions(q.type)) {
        // A 选择题's first four options are never null, as the bank has always kept them.
        for (int i = 0; i < kMaxOptions; ++i)
            if (i < 4 && q.type == kChoice)
                values.insert(QString(optionLetter(i)), q.options[i]);
            else
                put(QString(optionLetter(i)), q.options[i]);
        put(QStringLiteral("答案"), q.answer);
    } else if (q.type == kFillIn) {
        values.insert(QStringLiteral("实际应填空数"), QString::number(q.blanks.size()));
        for (int i = 0; i < q.blanks.size(); ++i)
            put(QStringLiteral("K%1").arg(i + 1), q.blanks[i]);
    } else {
        put(QStringLiteral("答案"), q.answer);
    }
    if (q.type == kDesign || q.type == kMultiChoice || q.type == kTrueFalse)
        put(QStringLiteral("题目文档名"), q.questionDocument);
    if (q.type == kDesign) {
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

// The documents of an import lie in doc/ first under temporary names of its own
// ("导入中-<pid>-<k>-<n>.docx"), each then hard-linked under the name its question gives it,
// and listed before they are made in a file "导入中-<pid>-<k>.list" that the import holds
// locked. After the commit the temporary names go; after a failure the documents go. A list
// that no process holds is left by an import that was killed: sweepAbandonedImports() ends
// it, removing only files it lists (a document name is removed only while it is the same
// file as its temporary one, so never a file another program made under that name).
const QString kPendingPrefix = QStringLiteral("导入中-");
const QByteArray kCommitted = "committed";

struct PendingFile {
    QString temporary;
    QString named; // empty until linked
};

// Removes the files of a list: the temporary ones, and the named ones too unless the
// questions naming them were committed, or the bank names them (a kill between the commit
// and its mark in the list).
void removeListed(const QString& folder, const QList<PendingFile>& files, bool committed,
                  const QSet<QString>& inBank) {
    for (const PendingFile& f : files) {
        if (!committed && !f.named.isEmpty() && !inBank.contains(f.named) &&
            sameFile(folder + f.temporary, folder + f.named))
            QFile::remove(folder + f.named);
        QFile::remove(folder + f.temporary);
    }
}

// Every document name the bank's questions hold.
QSet<QString> documentNamesInBank(const clsCurrentDb& db) {
    QSet<QString> names;
    for (const QString& type : questionTypes()) {
        const SchemaTable& table = schemaTableNamed(type);
        for (const QuestionPart part :
             {QuestionPart::QuestionDocument, QuestionPart::AnswerDocument})
            for (const QString& column : table.columnsOf(part)) {
                const Recordset rows = db.OpenRecordset(
                    QStringLiteral("SELECT DISTINCT \"%1\" FROM \"%2\"").arg(column, type));
                for (int i = 0; i < rows.RecordCount(); ++i)
                    names.insert(rows.value(i, 0).toString());
            }
    }
    return names;
}

// Only names the list's own import makes, so that a damaged list removes nothing else.
bool isPendingName(const QString& name, const QString& token) {
    return isBareFileName(name) && name.startsWith(token + QLatin1Char('-'));
}

// Writes `bytes` into a new file at `path`, straight into it: the name is the import's own,
// so no other file can be seen half-written under it.
Status writeNew(const QString& path, const QByteArray& bytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(describeWriteFailure(path, errno));
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return fail(describeWriteFailure(path, error));
        }
        done += n;
    }
    if (::close(fd) != 0)
        return fail(describeWriteFailure(path, errno));
    return {};
}

class PendingDocuments {
public:
    PendingDocuments() = default;
    PendingDocuments(const PendingDocuments&) = delete;
    PendingDocuments& operator=(const PendingDocuments&) = delete;
    ~PendingDocuments() {
        if (fd_ >= 0) {
            removeListed(folder_, files_, committed_, {});
            QFile::remove(listPath());
            ::close(fd_);
        }
    }

    // Saves each question's document into doc/ and names it in its document column.
    Status save(QList<ExchangeQuestion>& questions) {
        for (ExchangeQuestion& q : questions) {
            if (q.document.isEmpty())
                continue;
            if (fd_ < 0)
                if (const Status opened = open(); !opened)
                    return opened;
            const Result<QString> name = saveOne(q);
            if (!name)
                return name.failure();
            (q.type == kCalculation ? q.formulaDocument : q.questionDocument) = *name;
        }
        return {};
    }

    // The questions are in the bank: their documents stay, under their own names only.
    void commit() {
        if (fd_ < 0)
            return;
        append(kCommitted);
        committed_ = true;
    }

private:
    QString listPath() const { return folder_ + token_ + QStringLiteral(".list"); }

    Status open() {
        folder_ = docFolder();
        QDir().mkpath(folder_);
        for (int k = 1;; ++k) {
            token_ = kPendingPrefix + QStringLiteral("%1-%2").arg(::getpid()).arg(k);
            fd_ = ::open(QFile::encodeName(listPath()).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
            if (fd_ >= 0)
                break;
            if (errno != EEXIST)
                return fail(describeWriteFailure(listPath(), errno));
        }
        ::flock(fd_, LOCK_EX);
        return {};
    }

    bool append(const QByteArray& line) {
        const QByteArray bytes = line + '\n';
        return ::write(fd_, bytes.constData(), bytes.size()) == bytes.size();
    }

    Result<QString> saveOne(const ExchangeQuestion& q) {
        const QString temporary = token_ + QStringLiteral("-%1.docx").arg(files_.size() + 1);
        if (!append("T\t" + temporary.toUtf8()))
            return fail(describeWriteFailure(listPath(), errno));
        files_.push_back({temporary, {}});
        if (const Status written = writeNew(folder_ + temporary, q.document); !written)
            return written.failure();
        for (;;) {
            const QString named = freeFileName(folder_, documentFileName(q));
            if (!append("N\t" + files_.back().temporary.toUtf8() + '\t' + named.toUtf8()))
                return fail(describeWriteFailure(listPath(), errno));
            if (::link(QFile::encodeName(folder_ + files_.back().temporary).constData(),
                       QFile::encodeName(folder_ + named).constData()) == 0) {
                files_.back().named = named;
                return named;
            }
            if (errno != EEXIST)
                return fail(describeWriteFailure(folder_ + named, errno));
        }
    }

    QString folder_;
    QString token_;
    int fd_ = -1;
    QList<PendingFile> files_;
    bool committed_ = false;
};

} // namespace

void sweepAbandonedImports(const clsCurrentDb& db) {
    const QString folder = docFolder();
    const QStringList lists = QDir(folder).entryList({kPendingPrefix + QStringLiteral("*.list")},
                                                     QDir::Files | QDir::Hidden);
    if (lists.isEmpty())
        return;
    QSet<QString> inBank;
    try {
        inBank = documentNamesInBank(db);
    } catch (const DbError&) {
        return;
    }
    for (const QString& list : lists) {
        const int fd = ::open(QFile::encodeName(folder + list).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) { // an import still under way
            ::close(fd);
            continue;
        }
        QFile file;
        QByteArray text;
        if (file.open(fd, QIODevice::ReadOnly))
            text = file.readAll();
        file.close();
        const QString token = list.chopped(5);
        // Each temporary file, with the name it was last linked under.
        QMap<QString, QString> named;
        bool committed = false;
        for (const QByteArray& line : text.split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
            if (line == kCommitted)
                committed = true;
            else if (fields.size() >= 2 && isPendingName(fields[1], token) &&
                     (fields.size() == 2 || isBareFileName(fields[2])))
                named[fields[1]] = fields.value(2);
        }
        QList<PendingFile> files;
        for (auto it = named.cbegin(); it != named.cend(); ++it)
            files.push_back({it.key(), it.value()});
        removeListed(folder, files, committed, inBank);
        QFile::remove(folder + list);
        ::close(fd);
    }
}

namespace {

// Adds the questions of the type, a batch at a time, telling `written` each batch's size.
void addQuestionsOfType(clsCurrentDb& db, const QString& type,
                        const QVector<const ExchangeQuestion*>& questions,
                        const std::function<void(int)>& written) {
    QStringList columns = questionColumns(type);
    columns.removeOne(QStringLiteral("ID"));
    QVariantList values;
    int batch = 0;
    // A full batch goes through one statement prepared once and run again with new values:
    // preparing it for every batch cost as much as the writing.
    std::optional<QSqlQuery> full;
    const auto refused = [&db](const QSqlQuery& query) {
        return DbError(db.engine().describeFailureAt(query.lastError().text(), db.path()));
    };
    const auto flush = [&] {
        if (batch < kBatchRows) {
            insertRows(db, type, columns, values);
        } else {
            if (!full) {
                QStringList quoted;
                for (const QString& column : columns)
                    quoted << quotedName(column);
                const QString row =
                    QLatin1Char('(') +
                    QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                    QLatin1Char(')');
                full.emplace(db.database());
                if (!full->prepare(
                        QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                            .arg(quotedName(type), quoted.join(QStringLiteral(", ")),
                                 QStringList(kBatchRows, row).join(QStringLiteral(", ")))))
                    throw refused(*full);
            }
            for (int i = 0; i < values.size(); ++i)
                full->bindValue(i, values.at(i));
            if (!full->exec())
                throw refused(*full);
        }
        values.clear();
        written(std::exchange(batch, 0));
    };
    // Each value's place in a row, found once rather than once a question and column.
    QHash<QString, int> place;
    for (int c = 0; c < columns.size(); ++c)
        place.insert(columns.at(c), c);
    for (const ExchangeQuestion* q : questions) {
        if (q->type != type)
            continue;
        const qsizetype start = values.size();
        values.resize(start + columns.size());
        const QVariantMap byColumn = columnValues(*q);
        for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it)
            if (const auto at = place.constFind(it.key()); at != place.cend())
                values[start + *at] = it.value();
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

// Replaces each "[图:old]" or "[图:old,…]" of the text by the same with `name`.
void renamePicture(QString& text, const QString& old, const QString& name) {
    const QString from = QStringLiteral("[图:") + old;
    qsizetype at = text.indexOf(from);
    while (at >= 0) {
        const qsizetype end = at + from.size();
        if (end < text.size() && QStringView(u"],，").contains(text[end])) {
            text.replace(at + 3, old.size(), name);
            at = text.indexOf(from, at + 3 + name.size());
        } else {
            at = text.indexOf(from, end);
        }
    }
}

// Adds the questions' pictures to the bank, each file once, and names them in the
// questions' texts as the bank keeps them.
void addPictures(clsCurrentDb& db, QList<ExchangeQuestion>& questions) {
    // Bank names by the names the texts give and the files: two files of one name in
    // different questions are two pictures.
    QMap<std::pair<QString, QByteArray>, QString> kept;
    for (ExchangeQuestion& q : questions)
        for (const ExchangePicture& picture : std::as_const(q.pictures)) {
            const std::pair<QString, QByteArray> key{
                picture.name, QCryptographicHash::hash(picture.file, QCryptographicHash::Sha256)};
            auto found = kept.find(key);
            if (found == kept.end()) {
                const Result<AddedPicture> added =
                    addPicture(db, picture.file, picture.name, q.course);
                if (!added)
                    throw PictureRefused{Failure{
                        QStringLiteral("图片“%1”：%2").arg(picture.name, added.failure().message),
                        added.failure().detail}};
                found = kept.insert(key, added->name);
            }
            if (*found != picture.name)
                for (QString* text : q.texts())
                    renamePicture(*text, picture.name, *found);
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
    // The questions to write, in the preview's order. Only those with a document or
    // pictures change on the way (the names they are kept under), so only they are copied:
    // a copy of a hundred thousand questions would double the memory of the import.
    QList<ExchangeQuestion> changing;
    for (const ExchangeQuestion& q : preview.questions)
        if (q.skipped.isEmpty() && (!q.document.isEmpty() || !q.pictures.isEmpty()))
            changing << q;
    QVector<const ExchangeQuestion*> questions;
    qsizetype nextChanging = 0;
    for (const ExchangeQuestion& q : preview.questions)
        if (q.skipped.isEmpty())
            questions << (!q.document.isEmpty() || !q.pictures.isEmpty()
                              ? &changing.at(nextChanging++)
                              : &q);
    imported.skipped = preview.questions.size() - questions.size();
    sweepAbandonedImports(db);
    PendingDocuments documents;
    if (const Status saved = documents.save(changing); !saved)
        return saved.failure();
    QVector<int> added(questionTypes().size(), 0);
    try {
        db.inWriteTransaction([&] {
            addMissingCourses(db, preview.newCourses, imported.coursesAdded);
            addPictures(db, changing);
            int done = 0;
            for (int t = 0; t < questionTypes().size(); ++t)
                addQuestionsOfType(db, questionTypes()[t], questions, [&](int written) {
                    added[t] += written;
                    done += written;
                    if (progress && !progress(done, questions.size()))
                        throw Cancelled{};
                });
            linkKnowledgeTexts(db, LinkMode::ImportedTexts);
        });
        documents.commit();
    } catch (const Cancelled&) {
        imported.coursesAdded.clear();
        imported.ended = Ended::Cancelled;
        return imported;
    } catch (const PictureRefused& refused) {
        return fail(QStringLiteral("试题没有导入，题库没有改变：%1").arg(refused.failure.message),
                    refused.failure.detail);
    } catch (const DbError& e) {
        return fail(QStringLiteral("试题没有导入，题库没有改变：%1").arg(e.text()));
    }
    imported.added = added;
    return imported;
}

} // namespace juanzi
