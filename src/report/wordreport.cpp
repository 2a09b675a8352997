/*
 * Turns a paper from the bank into a Word document and holds the checks and messages around such a
 * run. MakeWordReport settles the target, refuses the bank and the template, and for temp.docx
 * waits its turn and tests the lock before it starts. buildDocument then fills the template in
 * memory and hands back the question documents it read; these are checked against the target
 * before anything is saved. Inside, failures travel as exceptions; MakeWordReport turns them into
 * a Result, and a cancelled run into a normal result marked Cancelled.
 */
#include "wordreport.h"

#include "classicpaper.h"
#include "pagesetup.h"
#include "paperreading.h"
#include "standardpaper.h"

#include "compose/paperinfo.h"
#include "core/currentdb.h"
#include "core/filecopy.h"
#include "core/filelock.h"
#include "core/savefile.h"
#include "core/settings.h"
#include "ooxml/docxdocument.h"
#include "ooxml/reportfailure.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

namespace juanzi {

namespace {

// Turns a failed save into a ReportFailure, so that the catch clauses of MakeWordReport treat it
// like a failure to build.
void writeFile(const QString& path, const QByteArray& bytes) {
    if (const Status saved = saveFileWhole(path, bytes); !saved)
        throw ReportFailure(saved.message());
}

// The document in memory: the template with the paper written into it in the chosen layout.
// `sources` gets the question documents it was read from.
QByteArray buildDocument(const clsCurrentDb& db, const QString& paper, ReportMode mode,
                         const ReportHooks& hooks, const QByteArray& templateBytes,
                         const QString& templatePath, QStringList& sources, QStringList& unusable,
                         QStringList& missingPictures) {
    // The template and every question document are read within one budget.
    ReadBudget budget;
    DocxDocument document(DocxPackage::fromBytes(templateBytes, templatePath, budget), templatePath,
                          budget);
    // Teacher does not count as answers here: the standard layout writes it as a paper with
    // answers in place. The classic branch tests for "not Paper" instead and so treats Teacher and
    // Answers alike.
    const bool answers = mode == ReportMode::Answers;
    PaperReading reading(db, paper);
    reading.readAnswerDocuments(mode != ReportMode::Paper);
    // The classic layout leaves early: no template field is filled and no heading is made for it.
    if (!hooks.layout || hooks.layout->style == PaperStyle::Classic) {
        writeClassicPaper(document, reading, mode != ReportMode::Paper, hooks);
        addPageNumbers(document);
        useEnglishFaceNames(document);
        sources = reading.documentFiles();
        unusable = reading.unusableDocuments();
        missingPictures = reading.missingPictures();
        return document.finish();
    }
    const std::optional<PaperInfo>& info = reading.info();
    // A copy, since the hooks are const and the head may be replaced by the one stored with the
    // paper.
    PaperLayout layout = *hooks.layout;
    if (info && !info->headParts.isEmpty()) // the paper's own head wins
        layout.head = PaperHeadParts::fromStored(info->headParts);
    PaperHeading heading;
    heading.school = layout.school;
    heading.term = layout.term;
    heading.title = paper;
    // What the paper stores goes first. An empty course falls back to the one of its rows, and
    // examination minutes of 0 or less to those of the layout.
    heading.course = info && !info->course.isEmpty() ? info->course : reading.rowsCourse();
    if (info && !info->version.isEmpty())
        heading.versionMark = info->version + QStringLiteral("卷");
    heading.examMinutes = info && info->examMinutes > 0 ? info->examMinutes : layout.examMinutes;
    heading.fullMarks = reading.fullMarks();
    // Only the template's field gets the longer title; heading.title keeps the plain paper name.
    const QString title = answers ? paper + QStringLiteral(" 参考答案及评分标准") : paper;
    // Must come before the writers: they get the heading with fromTemplate already set, and a
    // {{满分}} in a question's own text is not in the document yet, so it stays as it is. With full
    // marks of 100, that placeholder in the template or its headers and footers becomes "100".
    heading.fromTemplate = fillTemplateFields(
        document, {{QStringLiteral("学校"), heading.school},
                   {QStringLiteral("学期"), heading.term},
                   {QStringLiteral("试卷名称"), title},
                   {QStringLiteral("考试时间"), QString::number(heading.examMinutes)},
                   {QStringLiteral("满分"), QString::number(heading.fullMarks)}});
    if (answers) {
        writeStandardAnswers(document, reading, heading, hooks);
        // The answers go on A4 without a seal, whatever page and seal the layout asks for.
        applyStandardPage(document, PageSize::A4, SealPages::None);
    } else {
        writeStandardPaper(document, reading, layout, heading, hooks, mode == ReportMode::Teacher);
        // The seal line is handed over with ampersands, angle brackets and double quotes escaped.
        applyStandardPage(document, layout.page, layout.seal, layout.duplex,
                          layout.head.sealLine().toHtmlEscaped().toStdString());
    }
    useEnglishFaceNames(document);
    sources = reading.documentFiles();
    unusable = reading.unusableDocuments();
    missingPictures = reading.missingPictures();
    return document.finish();
}

} // namespace

// refusedTarget also compares a source's file name with this one to choose its message.
QString templateFileName() {
    return QStringLiteral("试卷模板.docx");
}

// The stored type decides first: a bool true or the text "1" gives false although it would convert
// to 1. Among the listed number types 1 and 1.0 give true, 1.5 gives false.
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
    const QLocale locale = QLocale().language() == QLocale::Chinese
                               ? QLocale()
                               : QLocale(QLocale::Chinese, QLocale::China);
    const QString date = locale.toString(time.date(), QLocale::ShortFormat);
    if (time.time() == QTime(0, 0))
        return date;
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Matches a run of t, the time zone in a Qt time format, together with the spaces around it. A
    // t beside a letter or a quote is left, as it may belong to literal text. "t HH:mm:ss" becomes
    // " HH:mm:ss", and the trim below drops the leading space.
    static const QRegularExpression zone(QStringLiteral("\\s*(?<![A-Za-z'])t+(?![A-Za-z'])\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return date + QLatin1Char(' ') + locale.toString(time.time(), format.trimmed());
}

// Called twice in a run: first with the template alone, then with the question documents, which
// are known only after the build. Both texts go in by one arg call, so a "%1" within a path is not
// taken for a marker.
QString refusedTarget(const QString& what, const QString& target, const clsCurrentDb& db,
                      const QStringList& sources) {
    if (sameFile(target, db.path()))
        return QStringLiteral("%1不能写到题库数据库文件 %2 上,请换一个文件名。").arg(what, target);
    for (const QString& source : sources)
        if (sameFile(target, source))
            return QFileInfo(source).fileName() == templateFileName()
                       ? QStringLiteral("%1不能写到试卷模板 %2 上,请换一个文件名。")
                             .arg(what, target)
                       : QStringLiteral("%1不能写到本试卷的题目文档 %2 上,请换一个文件名。")
                             .arg(what, target);
    return {};
}

// Loading and finishing are done for the exceptions they may throw; the finished bytes are
// dropped.
Status checkTemplate(const QByteArray& bytes, const QString& label) {
    try {
        ReadBudget budget;
        DocxDocument document(DocxPackage::fromBytes(bytes, label, budget), label, budget);
        document.finish();
    } catch (const ReportFailure& e) {
        return fail(e.text());
    } catch (const std::exception& e) {
        return fail(QStringLiteral("文件 %1 无法用作模板").arg(label),
                    QString::fromLocal8Bit(e.what()));
    }
    return {};
}

QString unusableDocumentsWarning(const ReportRun& run) {
    QStringList parts;
    if (!run.unusableDocuments.isEmpty())
        parts << QStringLiteral(
                     "文档已生成,但缺少下列 %1 个题目文档,请把它们放进 doc 文件夹或改正题目中的"
                     "文档名后重新生成:\n%2")
                     .arg(run.unusableDocuments.size())
                     .arg(run.unusableDocuments.join(QLatin1Char('\n')));
    // The opening words "文档已生成,但" are put in here only if the part on question documents has not
    // said them already.
    if (!run.missingPictures.isEmpty())
        parts << (parts.isEmpty() ? QStringLiteral("文档已生成,但") : QString()) +
                     QStringLiteral("题库中没有下列 %1 张图片,文档中印出了它们的名称,请在图片"
                                    "管理中添加或改正题目中的图片名后重新生成:\n%2")
                         .arg(run.missingPictures.size())
                         .arg(run.missingPictures.join(QLatin1Char('\n')));
    return parts.join(QStringLiteral("\n\n"));
}

QString modeDocumentPath(const QString& folder, const QString& paper, ReportMode mode,
                         const QString& suffix) {
    if (mode == ReportMode::Teacher)
        return markedDocumentPath(folder, paper, QStringLiteral("（教师用卷）"), suffix);
    return namedDocumentPath(folder, paper, mode == ReportMode::Answers, suffix);
}

// The error sits in the run's own field after a success and in the failure's detail otherwise,
// where MakeWordReport puts it.
QString lockTestErrorOf(const Result<ReportRun>& run) {
    return run ? run->lockTestError : run.failure().detail;
}

Result<ReportRun> MakeWordReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                                 const ReportHooks& hooks) {
    // Only temp.docx gets the wait, the lock test and, after a failed build, the template copy.
    const bool defaultTarget = hooks.outputPath.isEmpty();
    const QString target =
        defaultTarget ? UserFolder() + QStringLiteral("temp.docx") : hooks.outputPath;
    const QString templatePath = UserFolder() + templateFileName();
    ReportRun run;
    run.sources = {templatePath};
    const QString refused = refusedTarget(QStringLiteral("文档"), target, db, run.sources);
    if (!refused.isEmpty())
        return fail(refused);
    const auto hideProgress = [&hooks] {
        if (hooks.showProgress)
            hooks.showProgress(false);
    };
    // Our own runs on temp.docx one after another: the lock test then sees other programs only.
    std::optional<OwnRunLock> ownRun;
    if (defaultTarget) {
        ownRun.emplace(UserFolder());
        // Stays Done when there is nothing to wait for; otherwise the slow step sets it through
        // the captured reference.
        Ended waited = Ended::Done;
        if (ownRun->mustWait())
            runSlow(hooks.runSlow, QStringLiteral("正在等待本程序的另一次生成完成…"),
                    [&](const CancelToken& cancel) { waited = ownRun->wait(cancel); });
        if (waited == Ended::Cancelled) {
            hideProgress();
            run.ended = Ended::Cancelled;
            return run;
        }
        const LockTest lock = IsFileLocked(target);
        // An unexpected error of the test does not stop the run, only a held lock does; the error
        // is kept to be told later.
        run.lockTestError = lock.error;
        if (lock.held) {
            hideProgress();
            return fail(ReportRefusal::Locked, QStringLiteral("请先关闭前一个生成的模板"),
                        run.lockTestError);
        }
    }
    // A failure carries the lock test's error along, to be told first.
    const auto failed = [&run](const QString& message) { return fail(message, run.lockTestError); };
    try {
        QFile templateFile(templatePath);
        if (!templateFile.open(QIODevice::ReadOnly))
            throw ReportFailure(QStringLiteral("无法读取模板 %1: %2")
                                    .arg(templatePath, templateFile.errorString()));
        const QByteArray templateBytes = templateFile.readAll();
        // Kept apart from run.sources, because buildDocument assigns the list and would wipe out
        // the template's path.
        QStringList documents;
        QByteArray document;
        try {
            document = buildDocument(db, PaperName, mode, hooks, templateBytes, templatePath,
                                     documents, run.unusableDocuments, run.missingPictures);
        } catch (const ReportCancelled&) {
            throw; // nothing was written: the output stays as it was
        } catch (...) {
            // A failed run leaves the template copy in temp.docx; written only then, it
            // spares every good run a second synchronised write. A file named by the
            // caller is replaced only by the finished document.
            if (defaultTarget)
                (void)saveFileWhole(target, templateBytes);
            // The result of saving the copy was dropped, so the user is told why the build failed
            // and not of a second error.
            throw;
        }
        const QString overSource = refusedTarget(QStringLiteral("文档"), target, db, documents);
        // Thrown outside the inner try, so the template copy is not written over the question
        // document that the target has turned out to be.
        if (!overSource.isEmpty())
            throw ReportFailure(overSource);
        run.sources += documents;
        // A document that cannot be written whole leaves the output as it was.
        writeFile(target, document);
    } catch (const ReportCancelled&) {
        hideProgress();
        run.ended = Ended::Cancelled;
        return run;
    } catch (const ReportFailure& e) {
        return failed(e.text());
    } catch (const DbError& e) {
        return failed(e.text());
    } catch (const std::exception& e) {
        return failed(QString::fromLocal8Bit(e.what()));
    }
    // Ends our hold on temp.docx once it is written, so another run need not wait while the
    // document is being opened.
    ownRun.reset();
    hideProgress();
    // The document is already written, so this is a notice on a good run and no failure.
    if (hooks.openDocument && !hooks.openDocument(target))
        run.notice = QStringLiteral("文档已生成,但没有程序能打开它:\n%1").arg(target);
    return run;
}

} // namespace juanzi
