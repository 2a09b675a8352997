#pragma once
#include <QStringList>

class QCommandLineParser;

namespace juanzi::cli {

// One sub-command of juanzi-cli: `args` starts with the command's own name.
struct Command {
    const char* name;
    const char* usage;   // one line: the arguments
    const char* summary; // what it does, possibly several lines
    int (*run)(const QStringList& args);
};

int runInitDb(const QStringList& args);
int runCopyDb(const QStringList& args);
int runImportMdb(const QStringList& args);
int runCompose(const QStringList& args);
int runPapers(const QStringList& args);
int runMakeDoc(const QStringList& args);
int runExportQuestions(const QStringList& args);
int runImportQuestions(const QStringList& args);
// The 试卷分析 of an exam.
int runAnalyse(const QStringList& args);
// 难易度 re-graded from measured difficulty.
int runRegrade(const QStringList& args);
// An exam's scores in from a sheet and out to one.
int runScores(const QStringList& args);
// Exams and their rosters.
int runExam(const QStringList& args);
// Answer sheets.
int runAnswerSheet(const QStringList& args);
// Scanned answer sheets read into an exam.
int runReadSheets(const QStringList& args);
// The courses' knowledge trees.
int runKnowledge(const QStringList& args);
int runTwoWayTable(const QStringList& args);

// Messages for the user of the tool; errors go to standard error.
void printOut(const QString& text);
void printError(const QString& text);
// After a bank was made: the tool's full rights, and how a school restricts them; once.
void printFullRightsNote();
// A name as one line of the tool's output: control characters, line and paragraph
// separators and the backslash written as escapes (\n, \t, \x1b, \u2028, \\), so that a
// name can neither break the one-line-per-item form nor steer a terminal.
QString printable(const QString& name);
// The option parser's refusal in Chinese, saying what to write instead; empty text when the
// arguments were parsed.
QString optionError(const QCommandLineParser& parser);

} // namespace juanzi::cli
