#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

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
    // Where the document goes; empty: temp.docx in the program folder, after the test
    // that no other program holds it open.
    QString outputPath;
};

enum class ReportOutcome { Written, Locked, Failed };

// Writes the paper `PaperName` into a copy of the template 试卷模板.docx in the program
// folder: the paper itself, or with AnswerMode equal to the number 1 the paper with the
// answer of every question. The document is built in memory and replaces the output file
// in one step at the end; every failure is shown in the plain error box and leaves the
// template copy in place. The locked case shows its message and writes nothing.
ReportOutcome MakeWordReport(const clsCurrentDb& db, const QString& PaperName,
                             const QVariant& AnswerMode, const ReportHooks& hooks = {});

// Answer mode is chosen by the number 1 only; the empty text and every other value give
// the plain paper.
bool IsAnswerMode(const QVariant& AnswerMode);

// The date and time of the title block in the default locale's short date and long time
// form, without the time zone; the time is left out at exactly midnight.
QString ReportTimeText(const QDateTime& time);

// A question-document name that can be looked up in doc/: no path separator, not "." or
// "..", no control character.
bool IsBareFileName(const QString& name);

} // namespace juanzi
