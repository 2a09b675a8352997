#pragma once
#include "paperlayout.h"

#include "core/cancel.h"
#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace juanzi {

class clsCurrentDb;

// What the document output reaches outside itself. Every member may stay empty.
struct ReportHooks {
    // The progress display (the main window's progress bar).
    std::function<void(bool visible)> showProgress;
    std::function<void(int maximum)> setProgressMaximum;
    std::function<void(int value)> setProgressValue;
    // The current local time for the title block; empty: the clock.
    std::function<QDateTime()> now;
    // Opens the written document with the desktop's default program; false when none
    // opened it. Empty: the document is not opened.
    std::function<bool(const QString& path)> openDocument;
    // Where the document goes; empty: temp.docx in the user folder, after the test
    // that no other program holds it open.
    QString outputPath;
    // The LibreOffice command that converts question documents still in the old .doc
    // format; empty: soffice on PATH.
    QString officeProgram;
    // The layout of the document; empty: the classic layout.
    std::optional<PaperLayout> layout;
    // Runs the slow steps that need no database (LibreOffice converting a PDF or old
    // question documents, the wait for another run of this program), so that a window can
    // run them off its thread and let the user cancel them; empty: they run here.
    SlowRunner runSlow;
};

// What the document holds: the paper itself, or the paper with the answer of every question;
// Teacher: the standard layout's 教师用卷, the paper with the answers in place (in the
// classic layout the answer document, which already has them in place).
enum class ReportMode { Paper, Answers, Teacher };

// The refusal of a document run that the caller tells as information rather than as an
// error: another program still holds temp.docx ("请先关闭前一个生成的模板").
enum class ReportRefusal { Locked };

// What a document run that did not fail has to tell the user.
struct ReportRun {
    // Cancelled: the user cancelled a slow step; nothing was written.
    Ended ended = Ended::Done;
    // That no program opened the written document, or empty.
    QString notice;
    // An unexpected file error of the lock test ("Error # …"), told before the notice.
    QString lockTestError;
    // The files the document was read from: the template and the question documents.
    QStringList sources;
    // The question documents the paper names but the document could not show, each as
    // "name(why)"; the document was written without them.
    QStringList unusableDocuments;
    // The pictures the paper's texts name and the bank does not hold; their "[图:名称]" was
    // printed in their place.
    QStringList missingPictures;
};

// The warning naming a run's unusable question documents and missing pictures; empty when
// there are none.
QString unusableDocumentsWarning(const ReportRun& run);

// Writes the paper `PaperName` into a copy of the template 试卷模板.docx in the program
// folder. The document is built in memory and replaces the output file in one step at the
// end; a failure to build it leaves the template copy in place, a failure to write it
// leaves the output file as it was. The bank file, the template and the paper's question
// documents are refused as the output. The locked and the cancelled case
// write nothing. A failure after the lock test carries that test's unexpected error
// ("Error # …", to be told before the failure) as its detail; ReportRefusal::Locked tags
// the locked case.
Result<ReportRun> MakeWordReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                                 const ReportHooks& hooks = {});

// The file a document of `mode` saved by name goes to: namedDocumentPath, the 教师用卷 as
// "<name>（教师用卷）<suffix>".
QString modeDocumentPath(const QString& folder, const QString& paper, ReportMode mode,
                         const QString& suffix);

// The lock test's unexpected error that a run, or its failure, carries; empty when none.
QString lockTestErrorOf(const Result<ReportRun>& run);

// The template's file name in the user folder (see UserFolder).
QString templateFileName();

// Whether `bytes` serve as the template of a document run (a readable Word document with a
// body), read as a run reads it; `label` names the file in the failure.
Status checkTemplate(const QByteArray& bytes, const QString& label);

// Where the answer mode comes in as a loosely typed value, it is chosen by the number 1
// only; the empty text and every other value give the plain paper.
bool isAnswerMode(const QVariant& AnswerMode);

// The date and time of the title block in the default locale's short date and long time
// form, without the time zone; the time is left out at exactly midnight. A locale of
// another language gives the Chinese form (2027/1/4 08:09:10): the paper is Chinese.
QString reportTimeText(const QDateTime& time);

// The refusal to write the output `target` (`what`: 文档 or PDF) over the bank file or one
// of `sources` (also through a link); empty when none of them is `target`.
QString refusedTarget(const QString& what, const QString& target, const clsCurrentDb& db,
                      const QStringList& sources);

} // namespace juanzi
