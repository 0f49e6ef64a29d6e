#pragma once

// A window with one chart: the wheel zooms around the mouse, "重置缩放" shows everything
// again, "保存图片…" writes the chart as PNG or SVG, and a note under the chart tells how many
// cells were left out. The chart follows the window's size.

#include <QChartView>
#include <QWidget>
#include <functional>

#include "charts/FitMap.h"
#include "charts/TrendSeries.h"

class QLabel;
class QPushButton;

namespace vt::charts {

class ChartView : public QChartView {
    Q_OBJECT
  public:
    using QChartView::QChartView;

    // Zooms by `factor` (above 1 in, below 1 out) keeping the scene point `at` where it is.
    void zoomAt(const QPointF& at, double factor);

  protected:
    void wheelEvent(QWheelEvent* event) override;
};

class ChartWindow : public QWidget {
    Q_OBJECT
  public:
    // A top-level window (a child of `owner`, so it closes with it), deleted when closed.
    ChartWindow(const QString& title, const QFont& font, QWidget* owner);

    QChart* chart() const { return chart_; }
    ChartView* view() const { return view_; }
    QLabel* note() const { return note_; }
    const QFont& textFont() const { return font_; }

    void setNote(const QString& text);

    // Writes the chart as it is shown: SVG when the name ends in ".svg" (any case), PNG
    // otherwise; an SVG always holds the whole chart, zoomed or not. The file is replaced only
    // once it is complete. Throws vt::FileError.
    void saveImage(const QString& path);

    // Shows a tooltip at the mouse; an empty text hides it. The last text stays readable.
    void showTip(const QString& text);
    const QString& lastTip() const { return tip_; }

  private:
    void askAndSave();

    QFont font_;
    QChart* chart_;
    ChartView* view_;
    QLabel* note_;
    QString tip_;
};

// The trend of one school or major: lines by year, one colour for each set, and the count
// bars on a second axis when the data has them. Missing years are gaps in the lines.
ChartWindow* makeTrendWindow(const TrendData& data, const QFont& font, QWidget* owner);

// The fitting's result map. `select` is called with the grid row of a clicked point and
// answers whether that row still shows it.
ChartWindow* makeFitMapWindow(const FitMap& map, const QFont& font,
                              std::function<bool(const FitPoint&)> select, QWidget* owner);

// The note under a chart.
QString leftOutNote(int leftOut);

}  // namespace vt::charts
