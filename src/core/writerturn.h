#pragma once
#include "cancel.h"
#include "filelock.h"

#include <QString>
#include <functional>
#include <memory>

namespace juanzi {

// Who holds a bank's write lock, as far as can be told.
struct LockHolder {
    bool ours = false;      // one of this program's own runs (juanzi or juanzi-cli)
    qint64 process = 0;     // its process ID; 0 when not known
    QString program;        // another program's name, when known ("sqlite3")
    QString activity;       // what our own run is doing ("正在组卷"), when known
    bool elsewhere = false; // on another computer (a server's client)
};

// The holder as a message names it: "另一个卷子程序（进程 12，正在组卷）",
// "另一台电脑上的卷子程序（进程 12）", "另一个程序（sqlite3，进程 7）", or "另一个程序"
// when nothing is known.
QString holderWords(const LockHolder& holder);

// How long a write waits for the bank: for the turn of our own runs (they queue, each
// writing in its turn), and for another program's lock on a bank file (SQLite's busy
// timeout; a server's lock_timeout is its own 10 s). Tests shorten them; the program
// never does.
struct LockWaits {
    int ownWritersMs = 5 * 60 * 1000;
    int othersMs = 10000;
};
LockWaits lockWaits();
void setLockWaits(const LockWaits& waits);

// The runner that shows a write waiting for its turn: a window shows it behind a
// cancellable dialog, the command-line tool says on standard error that it waits. Empty:
// the write waits on the calling thread and cannot be cancelled.
void setWriteWaitRunner(SlowRunner runner);

// A place in the queue of our own runs that write one bank, held from before the write
// transaction begins until after it has ended, so that no run's transaction waits for
// another's inside the database, where only the short wait for other programs applies.
// A lock held by a process that has died is free: the lock ends with its holder.
class WriterTurn {
public:
    virtual ~WriterTurn() = default;
    // Takes the turn when it is free, at once.
    virtual bool tryTake() = 0;
    // The run holding the turn, as far as can be told.
    virtual LockHolder holder() = 0;
    // Blocks, on any thread, until the turn may be free, `limitMs` pass or `cancel` is
    // cancelled; tryTake() then says whether it is.
    virtual LockWait awaitFree(const CancelToken& cancel, int limitMs) = 0;
};

// Calls `isFree` every 200 ms until it says so (Taken), `limitMs` pass or `cancel` is
// cancelled: the wait of a turn whose lock the system cannot wait for by itself.
LockWait pollUntil(const std::function<bool()>& isFree, const CancelToken& cancel, int limitMs);

// Takes the turn, waiting while another of our runs holds it, through the write-wait
// runner. Throws DbError when the wait is cancelled or lasts longer than
// lockWaits().ownWritersMs, saying who held it, how long this run waited and what to do.
// Returns false when the turn is not taken after all: its holder is this very process (a
// second connection, which would wait for itself), so the database's own wait decides.
bool waitForTurn(WriterTurn& turn);

// The write turn on an SQLite bank file: an flock lock on the lock file "<bank>-lock"
// beside it, which also tells waiting runs who holds it; the file is there only while a
// run writes. Null where it cannot be made or opened (a read-only folder: then nothing
// can be written there anyway).
std::unique_ptr<WriterTurn> fileWriterTurn(const QString& bankPath, const QString& activity);

// The holder of a lock on the file that is not this process, as /proc/locks tells it;
// empty (process 0) when none is known.
LockHolder fileLockHolder(const QString& path);

} // namespace juanzi
