/*
 * Builds a Qt bar chart from plain data and can also draw it off screen to PNG bytes. makeBarChart
 * fills a chart with one series, a category axis below and a value axis on the left, and hands the
 * finished chart to its caller. chartPng calls it, puts the chart in a temporary graphics scene,
 * and paints that scene onto a white image.
 */
#include "barchart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <memory>

namespace juanzi {

namespace {

// The face the charts' Chinese text is drawn in: a CJK face the system has.
QFont chartFont(int pointSize, bool bold = false) {
    QFont font(QStringLiteral("Noto Sans CJK SC"), pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

QChart* makeBarChart(const BarChartData& data) {
    // The unique_ptr frees the chart if something throws on the way; addSeries and addAxis pass
    // the series and the axes to it.
    auto chart = std::make_unique<QChart>();
    chart->setTitle(data.title);
    chart->setTitleFont(chartFont(14, true));
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* series = new QBarSeries;
    double top = 0;
    for (const BarSet& set : data.sets) {
        auto* bars = new QBarSet(set.name);
        for (const double v : set.values) {
            *bars << v;
            // top starts at 0, so it stays 0 when there are no values.
            top = std::max(top, v);
        }
        bars->setLabelFont(chartFont(9));
        bars->setLabelColor(Qt::black);
        series->append(bars);
    }
    series->setLabelsVisible(data.labels);
    series->setLabelsFormat(data.labelFormat);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(data.categories);
    categories->setLabelsFont(chartFont(10));
    // An axis has to be in the chart before attachAxis can tie the series to it.
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    if (data.maximum > 0) {
        values->setRange(0, data.maximum);
        // Six ticks make five equal steps: a maximum of 100 is marked 0, 20, 40, 60, 80, 100.
        values->setTickCount(6);
    } else {
        // The extra 15% leaves room for the labels above the tallest bar: a top of 40 gives 46
        // before rounding to nice numbers. With all values 0 the range is 0 to 1, not an empty
        // one.
        values->setRange(0, std::max(1.0, top * 1.15));
        values->applyNiceNumbers();
    }
    values->setLabelFormat(QStringLiteral("%g"));
    values->setTitleText(data.valueTitle);
    values->setTitleFont(chartFont(10));
    values->setLabelsFont(chartFont(9));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    chart->legend()->setVisible(data.sets.size() > 1);
    chart->legend()->setFont(chartFont(10));
    return chart.release();
}

QByteArray chartPng(const BarChartData& data, QSize size) {
    QGraphicsScene scene;
    QChart* chart = makeBarChart(data); // the scene owns it
    scene.addItem(chart);
    chart->setGeometry(0, 0, size.width(), size.height());
    scene.setSceneRect(0, 0, size.width(), size.height());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace juanzi
