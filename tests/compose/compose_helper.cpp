// Composes one paper of 选择题 and 计算题 in its own process and prints the outcome.
// Usage: compose_helper DB NAME COURSE COUNT [--wait-for-go] [--pause-after ROW MS]
//        [--hang-after ROW] [--versions K]
// --wait-for-go reads one line from standard input before composing, so that a test can
// start two of these at once; --pause-after holds the transaction open for MS
// milliseconds once ROW rows are written; --hang-after prints "hanging" once ROW rows are written
// and sleeps until killed; --versions composes K versions of the paper at once.
// Usage: compose_helper DB NAME --replace INDEX
// reads the paper, prints "ready", and after one line on standard input replaces the
// question of row INDEX and prints the outcome: two of these replace at the same moment.
#include "compose/blueprint.h"
#include "compose/papercontent.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>
#include <cstdio>

using namespace juanzi;

namespace {

bool waitForGo() {
    char line[16];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream out(stdout);
    if (a.size() < 5)
        return 2;
    const bool replacing = a[3] == "--replace";
    int pauseRow = -1, pauseMs = 0, hangRow = -1, versions = 1;
    for (int i = 5; i < a.size(); ++i) {
        if (a[i] == "--pause-after") {
            pauseRow = a[i + 1].toInt();
            pauseMs = a[i + 2].toInt();
        } else if (a[i] == "--hang-after") {
            hangRow = a[i + 1].toInt();
        } else if (a[i] == "--versions") {
            versions = a[i + 1].toInt();
        }
    }
    auto opened = clsCurrentDb::open(a[1]);
    if (!opened) {
        out << "open failed: " << opened.message() << Qt::endl;
        return 1;
    }
    const auto db = std::move(*opened);
    if (replacing) {
        const PaperContent shown = readPaperContent(*db, a[2]);
        out << "ready" << Qt::endl;
        if (!waitForGo())
            return 1;
        const Status replaced = replacePaperQuestion(*db, shown, a[4].toInt());
        out << (replaced                                       ? "done"
                : replaced.failure().is(ContentRefusal::Stale) ? "stale"
                                                               : "failed")
            << Qt::endl;
        return 0;
    }
    out << "ready" << Qt::endl;
    if (a.contains("--wait-for-go") && !waitForGo())
        return 1;
    const int count = a[4].toInt();
    BlueprintRequest request;
    request.name = a[2];
    request.course = a[3];
    request.types = {{kChoice, {count, 2, {}}}, {kCalculation, {count, 5, {}}}};
    request.versions = versions;
    const Result<ComposedPapers> r = composeBlueprintPapers(*db, request, [&](int written) {
        if (written == pauseRow)
            QThread::msleep(pauseMs);
        if (written == hangRow) {
            out << "hanging" << Qt::endl;
            QThread::sleep(600);
        }
    });
    // What a window would tell: the papers written, or the refusal.
    out << (r ? r->message : r.message()) << Qt::endl;
    return r ? 0 : 1;
}
