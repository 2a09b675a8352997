#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace juanzi {

// One set of bars: a value per category.
struct BarSet {
    QString name;
    QVector<double> values;
};

// A bar chart: categories along the bottom, one bar per set in each.
struct BarChartData {
    QString title;
    QStringList categories;
    QVector<BarSet> sets;
    QString valueTitle;                             // the value axis's title
    double maximum = 0;                             // of the value axis; 0: from the values
    bool labels = true;                             // each bar's value printed over it
    QString labelFormat = QStringLiteral("@value"); // Qt Charts' label format
};

// The chart, ready for a QChartView (which then owns it) or for chartPng.
QChart* makeBarChart(const BarChartData& data);

// The chart drawn at `size` pixels (white background) as PNG bytes. Needs a QApplication.
QByteArray chartPng(const BarChartData& data, QSize size = {1200, 600});

} // namespace juanzi
