// SPDX-License-Identifier: MIT
// What the charting library alone adds to the yardstick: the same window with a line chart of
// 24 hours of 5-second points on a date-time axis, as the values page would show it.

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* client = new QWidget;
    auto* column = new QVBoxLayout(client);
    column->addWidget(new QLabel("Welkor Zidav RS configurator"));

    auto* series = new QLineSeries;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    constexpr int kPoints = 24 * 3600 / 5;
    QList<QPointF> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        points.append(
            QPointF(static_cast<double>(start + 5000LL * i), 20 + 5 * std::sin(i / 500.0)));
    }
    series->replace(points);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    auto* time = new QDateTimeAxis;
    time->setFormat("HH:mm");
    chart->addAxis(time, Qt::AlignBottom);
    series->attachAxis(time);
    auto* value = new QValueAxis;
    value->setTitleText(QString::fromUtf8("°C"));
    chart->addAxis(value, Qt::AlignLeft);
    series->attachAxis(value);
    auto* view = new QChartView(chart);
    view->setMinimumSize(586, 99);
    column->addWidget(view);

    window.setCentralWidget(client);
    window.show();
    return app.exec();
}
