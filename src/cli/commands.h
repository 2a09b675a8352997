#pragma once
#include <QStringList>

namespace juanzi::cli {

// One sub-command of juanzi-cli: `args` starts with the command's own name.
struct Command {
    const char* name;
    const char* usage;   // one line: the arguments
    const char* summary; // what it does, possibly several lines
    int (*run)(const QStringList& args);
};

int RunInitDb(const QStringList& args);
int RunCompose(const QStringList& args);
int RunPapers(const QStringList& args);
int RunMakeDoc(const QStringList& args);

// Messages for the user of the tool; errors go to standard error.
void PrintOut(const QString& text);
void PrintError(const QString& text);
// A name as one line of the tool's output: control characters, line and paragraph
// separators and the backslash written as escapes (\n, \t, \x1b, \u2028, \\), so that a
// name can neither break the one-line-per-item form nor steer a terminal.
QString Printable(const QString& name);

} // namespace juanzi::cli
