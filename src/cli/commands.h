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

} // namespace juanzi::cli
