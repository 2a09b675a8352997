/*
 * Makes the banks that benchmarks measure and keeps them for reuse, so that their filling is paid
 * once per engine and name. A request goes through benchBank(), which looks in one shared store,
 * asks newLocation() for a place if the bank is new, creates it there and has the caller fill it,
 * usually through insertRows(). The server starts at the first request that needs it. The
 * registration helpers run one benchmark body against both engines, and closeBenchBanks() must
 * come last.
 */
#include "benchbank.h"

#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/engine.h"
#include "support/pgcluster.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace juanzi {

namespace {

// Rows per INSERT. A row per statement costs the server a round trip each (100,000 rows:
// 28 s); the cost of binding grows faster than the number of values, so very long
// statements slow the file down (2,000 rows each: 15 s). 100 rows each: about 4 s on the
// server, under 2 s in the file.
constexpr int kRowsPerStatement = 100;

// Members are destroyed in reverse order, so open banks go before the server and the folder that
// hold them.
struct Banks {
    QTemporaryDir files;
    std::unique_ptr<test::PgCluster> server;
    QString serverError;
    std::map<std::pair<BankEngine, QString>, std::unique_ptr<clsCurrentDb>> open;
};

Banks& banks() {
    static Banks all;
    return all;
}

// The location of a new, empty bank: a file path, or the URI of a new server database.
QString newLocation(BankEngine engine, const QString& name, QString* error) {
    Banks& b = banks();
    // Only a name is formed here, while the server branch below really creates the database.
    if (engine == BankEngine::File)
        return b.files.filePath(name + QStringLiteral(".mdb"));
    if (!b.server) {
        // Durable commits, as on a real server (the tests' cluster skips them).
        b.server = std::make_unique<test::PgCluster>(
            QStringList{QStringLiteral("fsync=on"), QStringLiteral("full_page_writes=on")});
        // After a failed start the server object stays, so later calls don't try again but report
        // the stored reason.
        if (!b.server->start())
            b.serverError = b.server->error();
    }
    if (!b.serverError.isEmpty()) {
        *error = b.serverError;
        return {};
    }
    if (!b.server->createDatabase(name)) {
        *error = b.server->error();
        return {};
    }
    return b.server->uri(name);
}

} // namespace

const char* engineName(BankEngine engine) {
    return engine == BankEngine::File ? "file" : "server";
}

QString newServerDatabase(const QString& name, QString* error) {
    return newLocation(BankEngine::Server, name, error);
}

QString serverProgram(const QString& name) {
    // Does not start the server: the path is empty until a server location has been asked for.
    return banks().server ? banks().server->program(name) : QString();
}

clsCurrentDb* benchBank(BankEngine engine, const QString& name,
                        const std::function<void(clsCurrentDb&)>& fill, QString* error) {
    // The lookup inserts a null entry for a new key; a failure leaves it null, so the next call
    // tries again.
    std::unique_ptr<clsCurrentDb>& db = banks().open[{engine, name}];
    if (db)
        return db.get();
    const QString location = newLocation(engine, name, error);
    if (location.isEmpty())
        return nullptr;
    // Started after newLocation(), so the time printed leaves out starting the server.
    QElapsedTimer filling;
    filling.start();
    auto created = createBank(location);
    if (!created) {
        *error = created.message();
        return nullptr;
    }
    db = std::move(*created);
    try {
        fill(*db);
    } catch (const DbError& e) {
        *error = e.text();
        // Drops the half-filled bank, which a later call would otherwise return as complete.
        db.reset();
        return nullptr;
    }
    std::fprintf(stderr, "bank %s on the %s made in %.1f s\n", qPrintable(name), engineName(engine),
                 filling.elapsed() / 1000.0);
    return db.get();
}

void insertRows(clsCurrentDb& db, const QString& table, const QStringList& columns, int rows,
                const std::function<QVariantList(int row)>& valuesOfRow) {
    QStringList quoted;
    for (const QString& column : columns)
        quoted << quotedName(column);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                             .arg(quotedName(table), quoted.join(QStringLiteral(", ")));
    const QString oneRow =
        QStringLiteral("(%1)").arg(QStringList(columns.size(), QStringLiteral("?")).join(','));
    db.inWriteTransaction([&] {
        for (int first = 0; first < rows; first += kRowsPerStatement) {
            // The last statement takes what is left: 250 rows go as 100, 100 and 50.
            const int count = std::min(kRowsPerStatement, rows - first);
            QVariantList values;
            // Values are laid end to end, so each row must give one per column, in column order:
            // 100 rows of 4 columns bind 400.
            for (int row = first; row < first + count; ++row)
                values += valuesOfRow(row);
            db.ExeSql(head + QStringList(count, oneRow).join(','), values);
        }
    });
}

benchmark::internal::Benchmark* withMinAndMax(benchmark::internal::Benchmark* b) {
    return b
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) {
            return *std::max_element(v.begin(), v.end());
        });
}

void onBothEngines(const char* name, void (*benchmark)(benchmark::State&, BankEngine),
                   const std::function<void(benchmark::internal::Benchmark*)>& settings) {
    for (const BankEngine engine : {BankEngine::File, BankEngine::Server})
        settings(withMinAndMax(
            benchmark::RegisterBenchmark(
                (std::string(name) + '/' + engineName(engine)).c_str(),
                [benchmark, engine](benchmark::State& state) { benchmark(state, engine); })
                ->UseRealTime()));
}

void closeBenchBanks() {
    Banks& b = banks();
    // Connections close first, so that no bank is still open on the server when it stops.
    b.open.clear();
    if (b.server)
        b.server->stop();
}

} // namespace juanzi
