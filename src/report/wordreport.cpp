#include "wordreport.h"

#include "docconvert.h"
#include "docxdocument.h"
#include "reportfailure.h"

#include "bank/docfolder.h"
#include "compose/optionorder.h"
#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/filelock.h"
#include "core/questiontypes.h"
#include "core/savefile.h"
#include "core/schema.h"
#include "core/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <array>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace juanzi {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kStars = QString(70, QLatin1Char('*'));

struct Section {
    const QString& type;
    const char* begin;
    const char* end;
};

const std::array<Section, 5> kSections = {{
    {kChoice, "一、单选题( 共", "分 )"},
    {kFillIn, "二、填空题( 共", "分 )"},
    {kShortAnswer, "三.简答题(共", "分)"},
    {kDesign, "四.设计题(共", "分)"},
    {kCalculation, "五.计算题(共", "分)"},
}};

// What the document shows of a question: the parts a question table may hold, each read
// from the columns that hold it.
struct QuestionRecord {
    QString question;
    QString answer;
    QStringList options; // of a choice question
    QStringList blanks;  // answers of a fill-in question's blanks
    QString document;    // name of the document shown with the question
};

constexpr QuestionPart kShownParts[] = {QuestionPart::Question, QuestionPart::Answer,
                                        QuestionPart::Option, QuestionPart::Blank,
                                        QuestionPart::QuestionDocument};

[[noreturn]] void overflow(const QString& what) {
    throw ReportFailure(QStringLiteral("溢出: %1超出 %2").arg(what).arg(kInt16Max));
}

int checked16(qint64 value, const QString& what) {
    if (value > kInt16Max || value < kInt16Min)
        overflow(what);
    return int(value);
}

// 题目分值 as the whole number the heading shows.
int scoreOf(const QVariant& value, const QString& type) {
    if (value.isNull())
        throw ReportFailure(QStringLiteral("%1的题目分值为空").arg(type));
    bool ok = false;
    const double number = value.typeId() == QMetaType::QString
                              ? QLocale::c().toDouble(value.toString().trimmed(), &ok)
                              : value.toDouble(&ok);
    if (!ok)
        throw ReportFailure(
            QStringLiteral("%1的题目分值 \"%2\" 不是数字").arg(type, value.toString()));
    const std::optional<int> score = toInt16(number);
    if (!score)
        overflow(QStringLiteral("%1的题目分值 %2 ").arg(type, value.toString()));
    return *score;
}

struct PaperRow {
    int section;
    QVariant questionId;
    QString optionOrder; // of a choice question; empty: the stored order
};

// The question records of one section, read once and found by ID.
class SectionRecords {
public:
    SectionRecords(const clsCurrentDb& db, const QString& paper, const QString& type) {
        const SchemaTable& table = schemaTableNamed(type);
        QStringList quoted;
        for (const QuestionPart part : kShownParts)
            for (const QString& c : table.columnsOf(part)) {
                quoted << quotedName(c);
                parts_ << part;
            }
        rows_ = db.OpenRecordset(
            QStringLiteral("SELECT \"ID\", %1 FROM %2 WHERE \"ID\" IN (SELECT \"题目编号\" FROM "
                           "\"试卷\" WHERE %3 AND \"题目类型\" = ?)")
                .arg(quoted.join(QStringLiteral(", ")), quotedName(type),
                     db.engine().sameName(QStringLiteral("试卷名称"))),
            {paper, type});
        for (int r = 0; r < rows_.RecordCount(); ++r)
            byId_.insert(rows_.value(r, 0).toLongLong(), r);
    }

    // The question; every part empty when the record does not exist.
    QuestionRecord record(const QVariant& id) const {
        bool ok = false;
        const qint64 key = id.toLongLong(&ok);
        const auto found = ok && !id.isNull() ? byId_.constFind(key) : byId_.constEnd();
        QuestionRecord q;
        for (int c = 0; c < parts_.size(); ++c) {
            const QString value =
                found == byId_.constEnd() ? QString() : rows_.value(*found, c + 1).toString();
            switch (parts_.at(c)) {
            case QuestionPart::Question:
                q.question = value;
                break;
            case QuestionPart::Answer:
                q.answer = value;
                break;
            case QuestionPart::Option:
                q.options << value;
                break;
            case QuestionPart::Blank:
                q.blanks << value;
                break;
            case QuestionPart::QuestionDocument:
                q.document = value;
                break;
            default: // not read
                break;
            }
        }
        return q;
    }

private:
    QVector<QuestionPart> parts_; // of each column read after the ID
    Recordset rows_;
    QHash<qint64, int> byId_;
};

class ReportBuilder {
public:
    ReportBuilder(const clsCurrentDb& db, const QString& paper, bool answers,
                  const ReportHooks& hooks)
        : db_(db), paper_(paper), answers_(answers), hooks_(hooks) {}

    QByteArray build(const QByteArray& templateBytes, const QString& templatePath) {
        // The template and every question document are read within one budget.
        ReadBudget budget;
        DocxDocument document(DocxPackage::fromBytes(templateBytes, templatePath, budget),
                              templatePath, budget);
        document_ = &document;
        writeTitle();
        countRows();
        if (hooks_.showProgress)
            hooks_.showProgress(true);
        progress_ = 0;
        if (hooks_.setProgressValue)
            hooks_.setProgressValue(0);
        if (hooks_.setProgressMaximum)
            hooks_.setProgressMaximum(total_);
        readRecords();
        convertOldDocuments();
        for (int s = 0; s < int(kSections.size()); ++s)
            writeSection(s);
        put(kLineEnd + kLineEnd + kLineEnd);
        document_ = nullptr;
        return document.finish();
    }

private:
    void put(const QString& piece) { document_->body().append(piece); }

    void writeTitle() {
        const QDateTime now = hooks_.now ? hooks_.now() : QDateTime::currentDateTime();
        put(kStars + kLineEnd);
        put(paper_ + QStringLiteral("试卷 生成时间:") + reportTimeText(now) + kLineEnd);
        put(kStars + kLineEnd);
        put(QStringLiteral("学校___________ 班级________  姓名___________ 得分_____"));
        put(kLineEnd + kLineEnd + kLineEnd);
    }

    // Counts the paper's rows per type and adds up their scores; `uniform_` tells whether
    // all rows of a type carry one score.
    void countRows() {
        const Recordset rs = db_.OpenRecordset(
            QStringLiteral("SELECT \"题目类型\", \"题目编号\", \"题目分值\", \"选项顺序\" "
                           "FROM \"试卷\" WHERE %1 ORDER BY \"ID\"")
                .arg(db_.engine().sameName(QStringLiteral("试卷名称"))),
            {paper_});
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const QVariant type = rs.value(r, 0);
            const int s = type.isNull() ? -1 : int(questionTypes().indexOf(type.toString()));
            if (s < 0)
                continue;
            const QString& name = kSections[size_t(s)].type;
            counts_[size_t(s)] =
                checked16(qint64(counts_[size_t(s)]) + 1, QStringLiteral("%1的题目数").arg(name));
            const int score = scoreOf(rs.value(r, 2), name);
            if (counts_[size_t(s)] > 1 && score != scores_[size_t(s)])
                uniform_[size_t(s)] = false;
            scores_[size_t(s)] = score;
            sums_[size_t(s)] =
                checked16(qint64(sums_[size_t(s)]) + score, QStringLiteral("%1的小计").arg(name));
            rows_.push_back({s, rs.value(r, 1), rs.value(r, 3).toString()});
        }
        qint64 total = 0;
        for (int c : counts_)
            total = checked16(total + c, QStringLiteral("题目总数"));
        total_ = int(total);
    }

    void writeSection(int s) {
        const Section& section = kSections[size_t(s)];
        const int count = counts_[size_t(s)];
        const int score = scores_[size_t(s)];
        if (s > 0)
            put(kLineEnd);
        // "每题" only when every question of the section is worth the same; a section whose
        // scores differ (one changed in the paper editor) gives its real subtotal instead.
        const QString perQuestion =
            uniform_[size_t(s)]
                ? QStringLiteral("小题每题") + QString::number(score) + QStringLiteral("分, 小计")
                : QStringLiteral("小题, 小计");
        put(QString::fromUtf8(section.begin) + QString::number(count) + perQuestion +
            QString::number(sums_[size_t(s)]) + QString::fromUtf8(section.end) + kLineEnd);
        if (count == 0)
            return;
        int number = 1;
        for (const PaperRow& row : rows_) {
            if (row.section != s)
                continue;
            QuestionRecord q = records_[size_t(s)]->record(row.questionId);
            if (section.type == kChoice) {
                const PrintedChoice printed = printedChoice(q.options, q.answer, row.optionOrder);
                q.options = printed.options;
                q.answer = printed.answer;
            }
            writeQuestion(s, q, number);
            number = checked16(qint64(number) + 1, QStringLiteral("%1的题号").arg(section.type));
            if (s < 4 || progress_ != total_) {
                ++progress_;
                if (hooks_.setProgressValue)
                    hooks_.setProgressValue(progress_);
            }
        }
    }

    void writeQuestion(int s, const QuestionRecord& q, int number) {
        put(QString::number(number) + QStringLiteral(". ") + q.question);
        const QString& type = kSections[size_t(s)].type;
        if (answers_) {
            QString answer;
            if (type == kFillIn) {
                for (int k = 0; k < q.blanks.size(); ++k)
                    answer += QStringLiteral(" 空") + QString::number(k + 1) + q.blanks.at(k);
            } else {
                answer = q.answer;
            }
            put(kLineEnd + kStars + kLineEnd);
            put(QStringLiteral("     答案  ") + answer + QStringLiteral("\n\r"));
            put(kStars + kLineEnd);
        }
        if (type == kChoice) {
            put(kLineEnd);
            for (int o = 0; o < q.options.size(); ++o)
                put(QStringLiteral(" %1. ").arg(QChar(u'A' + o)) + q.options.at(o) + kLineEnd);
            put(kLineEnd);
        } else if (type == kFillIn) {
            put(kLineEnd + kLineEnd);
        } else {
            insertQuestionDocument(q.document);
            put(kLineEnd.repeated(6));
        }
    }

    void readRecords() {
        for (size_t s = 0; s < kSections.size(); ++s)
            if (counts_[s] > 0)
                records_[s] = std::make_unique<SectionRecords>(db_, paper_, kSections[s].type);
    }

    // The questions' documents still in the old .doc format are converted in one go before
    // the document is written. The converted copy stays beside the original in doc/ and
    // serves every later run until the .doc is changed.
    void convertOldDocuments() {
        QStringList stale;
        for (const PaperRow& row : rows_) {
            if (row.section < 2)
                continue; // choice and fill-in questions show no document
            const QString name = records_[size_t(row.section)]->record(row.questionId).document;
            const QString path = documentPath(name);
            if (path.isEmpty() || !isOldWordName(name) || converted_.contains(name) ||
                isZipFile(path))
                continue;
            const QString beside = docFolder() + docxNameFor(name);
            converted_.insert(name, beside);
            const QFileInfo copy(beside);
            if (!copy.isFile() || copy.lastModified() < QFileInfo(path).lastModified())
                stale << path;
        }
        const DocConverter converter(hooks_.officeProgram.isEmpty() ? QStringLiteral("soffice")
                                                                    : hooks_.officeProgram);
        for (const DocConversion& c : converter.convert(stale, docFolder(), ExistingDocx::Replace))
            if (!c.error.isEmpty())
                throw ReportFailure(QStringLiteral("题目文档 %1 无法转换为 .docx:%2")
                                        .arg(QFileInfo(c.source).fileName(), c.error));
    }

    // The path of a question document in doc/; empty when there is none to show.
    static QString documentPath(const QString& name) {
        if (name.isEmpty() || !isBareFileName(name))
            return {};
        const QString path = docFolder() + name;
        const QFileInfo info(path);
        return info.exists() && info.isFile() && !info.isHidden() ? path : QString();
    }

    // A .docx saved under a .doc name is read as it is.
    static bool isZipFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.read(4) == "PK\x03\x04";
    }

    void insertQuestionDocument(const QString& name) {
        const QString path = converted_.value(name, documentPath(name));
        if (!path.isEmpty())
            document_->insertDocument(path, path);
    }

    const clsCurrentDb& db_;
    const QString paper_;
    const bool answers_;
    const ReportHooks& hooks_;
    DocxDocument* document_ = nullptr;
    std::array<int, 5> counts_{};
    std::array<int, 5> scores_{};
    std::array<int, 5> sums_{};
    std::array<bool, 5> uniform_{true, true, true, true, true};
    std::vector<PaperRow> rows_;
    std::array<std::unique_ptr<SectionRecords>, 5> records_;
    QHash<QString, QString> converted_; // old .doc document name → path of its .docx
    int total_ = 0;
    int progress_ = 0;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    const QString failure = saveFileWhole(path, bytes);
    if (!failure.isEmpty())
        throw ReportFailure(failure);
}

// Whether two paths name one file (also through links or other spellings of the path).
bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

QString templateFileName() {
    return QStringLiteral("试卷模板.docx");
}

bool isAnswerMode(const QVariant& AnswerMode) {
    switch (AnswerMode.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return AnswerMode.toDouble() == 1.0;
    default:
        return false;
    }
}

QString reportTimeText(const QDateTime& time) {
    const QLocale locale;
    const QString date = locale.toString(time.date(), QLocale::ShortFormat);
    if (time.time() == QTime(0, 0))
        return date;
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*(?<![A-Za-z'])t+(?![A-Za-z'])\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return date + QLatin1Char(' ') + locale.toString(time.time(), format.trimmed());
}

bool isBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    return true;
}

ReportResult MakeWordReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                            const ReportHooks& hooks) {
    const bool defaultTarget = hooks.outputPath.isEmpty();
    const QString target =
        defaultTarget ? UserFolder() + QStringLiteral("temp.docx") : hooks.outputPath;
    ReportResult result;
    if (sameFile(target, db.path())) {
        result.message =
            QStringLiteral("文档不能写到题库数据库文件 %1 上,请换一个文件名。").arg(target);
        return result;
    }
    // Our own runs on temp.docx one after another: the lock test then sees other programs only.
    std::optional<OwnRunLock> ownRun;
    if (defaultTarget) {
        ownRun.emplace(UserFolder());
        const LockTest lock = IsFileLocked(target);
        result.lockTestError = lock.error;
        if (lock.held) {
            if (hooks.showProgress)
                hooks.showProgress(false);
            result.outcome = ReportOutcome::Locked;
            result.message = QStringLiteral("请先关闭前一个生成的模板");
            return result;
        }
    }
    try {
        const QString templatePath = UserFolder() + templateFileName();
        QFile templateFile(templatePath);
        if (!templateFile.open(QIODevice::ReadOnly))
            throw ReportFailure(QStringLiteral("无法读取模板 %1: %2")
                                    .arg(templatePath, templateFile.errorString()));
        const QByteArray templateBytes = templateFile.readAll();
        ReportBuilder builder(db, PaperName, mode == ReportMode::Answers, hooks);
        try {
            writeFile(target, builder.build(templateBytes, templatePath));
        } catch (...) {
            // A failed run leaves the template copy in temp.docx; written only then, it
            // spares every good run a second synchronised write. A file named by the
            // caller is replaced only by the finished document.
            if (defaultTarget)
                saveFileWhole(target, templateBytes);
            throw;
        }
    } catch (const ReportFailure& e) {
        result.message = e.text();
        return result;
    } catch (const DbError& e) {
        result.message = e.text();
        return result;
    } catch (const std::exception& e) {
        result.message = QString::fromLocal8Bit(e.what());
        return result;
    }
    ownRun.reset();
    if (hooks.showProgress)
        hooks.showProgress(false);
    result.outcome = ReportOutcome::Written;
    if (hooks.openDocument && !hooks.openDocument(target))
        result.message = QStringLiteral("文档已生成,但没有程序能打开它:\n%1").arg(target);
    return result;
}

} // namespace juanzi
