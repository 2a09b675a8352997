#pragma once
#include "core/cancel.h"
#include "core/result.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace juanzi {

// One call of LibreOffice headless.
struct OfficeCall {
    QString program;  // the LibreOffice command, looked up on PATH unless it is a path
    QStringList args; // what follows the user profile and --headless
    int timeLimitMs = 60000;
    QString missingMessage;              // the failure when the program cannot be started
    QMap<QString, QString> environment;  // variables set for this call only
    const CancelToken* cancel = nullptr; // may be null: the call cannot be cancelled
    // Items of the profile's registrymodifications.xcu (each an <item> element), settings
    // of this call only; empty: LibreOffice's defaults.
    QString settings{};
};

// A call that ran to its end, or was cancelled (and killed).
struct OfficeRun {
    Ended ended = Ended::Done;
    QString log; // what LibreOffice printed: its last 64 KB
};

// Runs LibreOffice with a temporary user profile of its own (a running instance would take
// the job and return at once), in a process group of its own, so that a call over its time
// limit or cancelled is killed whole. Blocks the calling thread without handling any of
// its events: a window's thread stops painting meanwhile, so a window runs it on a worker.
Result<OfficeRun> runOffice(const OfficeCall& call);

} // namespace juanzi
