/*
 * Stages a fake office process whose life can be checked from outside. The constructor writes the
 * script; once started, the script leaves two pid files in the temporary folder. running() and
 * allGone() work from those files and /proc alone, so they need no handle on the process. The
 * destructor puts PATH back if putOnPath() changed it.
 */
#include "fakeoffice.h"

#include "files.h"

#include <QFile>

namespace juanzi::test {

namespace {

// Gives 0 while the file is missing or still empty, which callers read as "not started".
qint64 notedPid(const QString& path) {
    return ReadFileBytes(path).trimmed().toLongLong();
}

// True when `pid` is no process, or a zombie: /proc/<pid>/stat names its state after the
// command in parentheses.
bool ended(qint64 pid) {
    const QByteArray stat = ReadFileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // The last parenthesis counts, as a command name may hold some itself. In "42 (sleep) Z 1" it
    // is at index 9 and the state at 11.
    const qsizetype close = stat.lastIndexOf(')');
    return stat.isEmpty() || (close >= 0 && stat.mid(close + 2, 1) == "Z");
}

} // namespace

FakeOffice::FakeOffice(const QByteArray& body) {
    const QByteArray dir = QFile::encodeName(folder_.path());
    WriteFileBytes(program(), "#!/bin/sh\n"
                              "prev=; for a; do [ \"$prev\" = --outdir ] && OUT=$a; prev=$a; done\n"
                              "sleep 60 &\n"
                              "echo $! > '" +
                                  dir +
                                  "/child.pid'\n"
                                  "echo $$ > '" +
                                  dir + "/office.pid'\n" + body + "\n");
    QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

FakeOffice::~FakeOffice() {
    if (onPath_)
        qputenv("PATH", savedPath_);
}

void FakeOffice::putOnPath() {
    savedPath_ = qgetenv("PATH");
    onPath_ = true;
    qputenv("PATH", QFile::encodeName(folder_.path()) + ':' + savedPath_);
}

bool FakeOffice::running() const {
    return notedPid(folder_.filePath(QStringLiteral("office.pid"))) > 0 &&
           notedPid(folder_.filePath(QStringLiteral("child.pid"))) > 0;
}

bool FakeOffice::allGone() const {
    // Without running() first, a missing pid file would read as 0 and pass for an ended process.
    return running() && ended(notedPid(folder_.filePath(QStringLiteral("office.pid")))) &&
           ended(notedPid(folder_.filePath(QStringLiteral("child.pid"))));
}

} // namespace juanzi::test
