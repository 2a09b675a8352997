// The same-question check of the editors' Update: another question of the table with the
// same text once blanks and punctuation widths are left aside, looked for among 100,000
// questions of one table, in a file and on a PostgreSQL server. A text holding Chinese
// characters lets the database narrow the rows first; a text of ASCII characters only reads
// every row long enough. Beside them, a plain read of every question's text.
#include "bank/bankstore.h"
#include "benchbank.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace juanzi;

namespace {

constexpr int kQuestions = 100000;

// Question texts of 20 to 60 characters drawn from a few hundred common ones, with
// punctuation, so that a character is held by about one question in ten.
QString questionText(int row) {
    static const QString pool = QStringLiteral(
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能"
        "下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量"
        "都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各"
        "重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代"
        "想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接"
        "知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北"
        "造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打"
        "白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今"
        "集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近"
        "矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标"
        "写");
    QRandomGenerator random(quint32(row) + 1);
    const int length = 20 + int(random.bounded(41));
    QString text = QStringLiteral("第%1题:").arg(row);
    for (int i = 0; i < length; ++i)
        text += pool.at(int(random.bounded(pool.size())));
    return text + QStringLiteral("。(  )");
}

clsCurrentDb* bank(benchmark::State& state, BankEngine engine) {
    QString error;
    clsCurrentDb* db = benchBank(
        engine, QStringLiteral("stems"),
        [](clsCurrentDb& b) {
            insertRows(b, kShortAnswer, {QStringLiteral("题目"), QStringLiteral("课程")},
                       kQuestions, [](int row) {
                           return QVariantList{questionText(row), QStringLiteral("数据结构")};
                       });
        },
        &error);
    if (!db)
        state.SkipWithError(qPrintable(error));
    return db;
}

void BM_PlainReadOfTexts(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    for (auto _ : state) {
        QSqlQuery query(db->database());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT \"ID\", \"题目\" FROM \"%1\"").arg(kShortAnswer));
        while (query.next())
            benchmark::DoNotOptimize(query.value(1));
    }
}

// A new question whose text no other question has.
void BM_SameStemChinese(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    const QString text = questionText(kQuestions + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(questionWithSameStem(*db, kShortAnswer, text, std::nullopt));
}

void BM_SameStemAsciiOnly(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            questionWithSameStem(*db, kShortAnswer, QStringLiteral("1 + 1 = ?"), std::nullopt));
}

void settings(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    onBothEngines("BM_PlainReadOfTexts", BM_PlainReadOfTexts, settings);
    onBothEngines("BM_SameStemChinese", BM_SameStemChinese, settings);
    onBothEngines("BM_SameStemAsciiOnly", BM_SameStemAsciiOnly, settings);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeBenchBanks();
    return 0;
}
