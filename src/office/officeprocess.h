#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace juanzi {

// One call of LibreOffice headless.
struct OfficeCall {
    QString program;  // the LibreOffice command, looked up on PATH unless it is a path
    QStringList args; // what follows the user profile and --headless
    int timeLimitMs = 60000;
    QString missingMessage;               // the failure when the program cannot be started
    QMap<QString, QString> environment;   // variables set for this call only
    std::function<void()> keepResponsive; // called while waiting; may be empty
};

struct OfficeRun {
    QString failure; // the call as a whole failed: the reason
    QString log;     // what LibreOffice printed
};

// Runs LibreOffice with a temporary user profile of its own (a running instance would take
// the job and return at once), in a process group of its own, so that a call over its time
// limit is killed whole.
OfficeRun runOffice(const OfficeCall& call);

} // namespace juanzi
