// A question stem of 20 formulas, as an editor's preview strip shows it while the user
// types: laid out at the editor's font and broken into lines, then drawn.
#include "markup/mathpainter.h"
#include "support/mathnodes.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace juanzi;

namespace {

constexpr int kFormulas = 20;
constexpr qreal kStripWidth = 640;

// Text and formula segments alternate, 40 in all. The samples are reused in turn by the modulo, so
// the list must not be empty; with 8 samples, formula 9 would be the first one again.
MarkupDocument stemOf20Formulas() {
    const auto samples = mathnodes::samples();
    MarkupDocument stem;
    for (int i = 0; i < kFormulas; ++i) {
        MarkupSegment text;
        text.text = QStringLiteral("已知第%1个式子 ").arg(i + 1);
        stem.segments.push_back(text);
        MarkupSegment formula;
        formula.kind = SegmentKind::Formula;
        formula.formula = samples[static_cast<size_t>(i) % samples.size()].second;
        stem.segments.push_back(formula);
    }
    return stem;
}

QFont editorFont() {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(10.5);
    return font;
}

MarkupLayoutOptions stripOptions() {
    MarkupLayoutOptions options;
    options.maxWidth = kStripWidth;
    return options;
}

// The fill wipes the previous iteration's drawing and the undefined pixels of a new QImage. Adding
// the ascent to y puts the layout's top 4 pixels below the image's edge.
void drawInto(QImage& image, const MarkupLayout& layout) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    layout.draw(painter, QPointF(4, 4 + layout.ascent()));
}

QImage stripImage(const MarkupLayout& layout) {
    return QImage(static_cast<int>(kStripWidth) + 8, static_cast<int>(layout.size().height()) + 8,
                  QImage::Format_ARGB32_Premultiplied);
}

void BM_StemLayout20(benchmark::State& state) {
    const MarkupDocument stem = stemOf20Formulas();
    for (auto _ : state) {
        MarkupLayout layout(stem, editorFont(), stripOptions());
        benchmark::DoNotOptimize(layout.size());
    }
}
BENCHMARK(BM_StemLayout20)->Unit(benchmark::kMillisecond);

// Layout and image are made once outside the loop, so only the fill and the drawing are timed.
void BM_StemDraw20(benchmark::State& state) {
    const MarkupLayout layout(stemOf20Formulas(), editorFont(), stripOptions());
    QImage image = stripImage(layout);
    for (auto _ : state) {
        drawInto(image, layout);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_StemDraw20)->Unit(benchmark::kMillisecond);

// What one keystroke costs the strip: the text laid out anew and drawn.
void BM_StemLayoutAndDraw20(benchmark::State& state) {
    const MarkupDocument stem = stemOf20Formulas();
    for (auto _ : state) {
        const MarkupLayout layout(stem, editorFont(), stripOptions());
        // The image's height depends on the layout, so its allocation is timed here too, unlike in
        // BM_StemDraw20.
        QImage image = stripImage(layout);
        drawInto(image, layout);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_StemLayoutAndDraw20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is constructed, so this comes first; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
