// The statistics of an exam of 1,000 students in 20 classes × 100 questions (60 choice
// questions with their answers, 40 scored up to 5 points), the whole exam and every class.
// The goal is under a second.
#include "analysis/examstats.h"
#include "core/questiontypes.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace juanzi;

namespace {

// Builds one synthetic exam and times examStats over it. bigExam fills the items first, because
// the score loop reads them back by index, then appends each student's scores and responses in
// item order. BM_ExamStats makes that input once, before the timed loop, so every iteration
// computes from the same data.
constexpr int kStudents = 1000;
constexpr int kItems = 100;
constexpr int kChoices = 60;

StatInput bigExam() {
    StatInput in;
    // The fixed seed repeats the same random sequence on each run, which keeps timings comparable.
    std::mt19937 random(7);
    for (int i = 0; i < kItems; ++i) {
        StatItem item;
        item.number = i + 1;
        item.type = i < kChoices ? kChoice : kCalculation;
        item.section = item.type;
        item.full = i < kChoices ? 2 : 5;
        item.key = i < kChoices ? QString(optionLetter(i % 4)) : QString();
        item.optionCount = i < kChoices ? 4 : 0;
        item.points = {QStringLiteral("知识点%1").arg(i % 12)};
        in.items.push_back(item);
    }
    std::uniform_real_distribution<double> unit(0, 1);
    for (int s = 0; s < kStudents; ++s) {
        in.students.push_back({QStringLiteral("2027%1").arg(s, 4, 10, QChar(u'0')),
                               QStringLiteral("学生%1").arg(s), QStringLiteral("%1班").arg(s % 20),
                               s % 97 == 0});
        const double ability = unit(random);
        for (int i = 0; i < kItems; ++i) {
            const StatItem& item = in.items[size_t(i)];
            // The chance of a right answer rises with ability, from 0.3 to just under 0.9.
            const bool right = unit(random) < 0.3 + 0.6 * ability;
            if (item.objective()) {
                in.scores.push_back(right ? item.full : 0);
                in.responses.push_back(right ? item.key : QString(optionLetter(int(random() % 4))));
            } else {
                // Doubling before rounding and halving after gives half-point steps within 0 to
                // full: 5 * 0.8 * 2 * 0.6 = 4.8 rounds to 5, scoring 2.5.
                in.scores.push_back(std::round(item.full * ability * 2 * unit(random)) / 2);
                // An empty response keeps responses parallel to scores: student s, item i sits at
                // s * kItems + i in both.
                in.responses.emplace_back();
            }
        }
    }
    return in;
}

void BM_ExamStats(benchmark::State& state) {
    const StatInput in = bigExam();
    for (auto _ : state) {
        const ExamStats stats = examStats(in);
        benchmark::DoNotOptimize(stats.whole.totals.alpha);
    }
}
BENCHMARK(BM_ExamStats)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
