// One keystroke in an editor's text box holding a stem of 20 formulas: the preview strip
// parses the text, lays it out and paints it.
#include "gui/controls/markuppreview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace juanzi;

namespace {

QString stemOf20Formulas() {
    const QStringList formulas{
        "f(x)=\\dfrac{1}{x-1}+\\sqrt{x}",
        "\\sum_{k=1}^{n} k^2=\\frac{n(n+1)(2n+1)}{6}",
        "\\int_{0}^{1} x^2\\,dx",
        "\\lim_{x\\to 0}\\frac{\\sin x}{x}=1",
        "\\overrightarrow{AB}\\cdot\\overrightarrow{AC}",
        "\\begin{cases} x+y=1 \\\\ x-y=3 \\end{cases}",
        "\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}",
        "\\angle ABC=60^\\circ",
        "\\mathrm{2H_2+O_2}\\xrightarrow{点燃}\\mathrm{2H_2O}",
        "\\left(\\frac{a}{b}\\right)^{n}\\le \\sqrt[3]{x}",
    };
    QString stem;
    for (int i = 0; i < 20; ++i)
        stem +=
            QStringLiteral("已知第%1个式子 $%2$,").arg(i + 1).arg(formulas.at(i % formulas.size()));
    return stem;
}

void BM_PreviewKeystroke20(benchmark::State& state) {
    MarkupPreview preview;
    preview.resize(560, 40);
    const QString stem = stemOf20Formulas();
    QImage canvas(560, 600, QImage::Format_ARGB32_Premultiplied);
    int typed = 0;
    for (auto _ : state) {
        // A character typed at the end: a new text every time.
        preview.setMarkup(stem + QString(typed++ % 50, QLatin1Char('x')));
        QPainter painter(&canvas);
        preview.render(&painter);
    }
    if (preview.showing() != MarkupPreview::Showing::Markup)
        state.SkipWithError(qPrintable(preview.errorText()));
    state.counters["height_px"] = preview.height();
}
BENCHMARK(BM_PreviewKeystroke20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
