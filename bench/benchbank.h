#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <benchmark/benchmark.h>
#include <functional>

namespace juanzi {

class clsCurrentDb;

// Where a benchmark's bank lies: a file in a temporary folder, or a database on a throwaway
// PostgreSQL server started for the run.
enum class BankEngine { File, Server };

// "file" or "server", for benchmark names.
const char* engineName(BankEngine engine);

// The bank `name` on the engine: created, then filled by `fill`, at its first use, and kept
// until closeBenchBanks(). Null with the reason in *error when it cannot be made (say, no
// PostgreSQL server installed).
clsCurrentDb* benchBank(BankEngine engine, const QString& name,
                        const std::function<void(clsCurrentDb&)>& fill, QString* error);

// A new, empty database `name` on the benchmarks' server: its location; empty, with the
// reason in *error, when there is no server.
QString newServerDatabase(const QString& name, QString* error);
// The path of one of the server's programs (pg_dump, pg_restore).
QString serverProgram(const QString& name);

// Adds `rows` rows to the table in one write transaction, many rows per INSERT with every
// value bound: a round trip per row would dominate the filling of a bank on a server.
void insertRows(clsCurrentDb& db, const QString& table, const QStringList& columns, int rows,
                const std::function<QVariantList(int row)>& valuesOfRow);

// Makes repeated runs of the benchmark report their least and greatest beside the median.
benchmark::internal::Benchmark* withMinAndMax(benchmark::internal::Benchmark* b);

// Registers the benchmark once per engine, as NAME/file and NAME/server, timed by the wall
// clock (waits on the disk and the server are the cost); `settings` sets up each of the two.
void onBothEngines(const char* name, void (*benchmark)(benchmark::State&, BankEngine),
                   const std::function<void(benchmark::internal::Benchmark*)>& settings);

// Closes every bank and stops the server; call before the application object goes.
void closeBenchBanks();

} // namespace juanzi
