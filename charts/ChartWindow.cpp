/*
 * Builds chart windows on Qt Charts. A ChartWindow holds one chart shown in a ChartView that zooms
 * with the mouse wheel, plus a note line and buttons to reset the zoom or save the picture as PNG
 * or SVG. makeTrendWindow draws TrendData as per-year score lines and optional stacked admission
 * bars, with one clickable legend entry per set that hides or shows that set. makeFitMapWindow
 * draws FitMap points as one scatter series per verdict, against threshold lines and an
 * equivalent-score line that follow the zoom. Hover handlers report values through showTip, and
 * every signal handler runs inside guarded or runGuarded.
 */
#include "charts/ChartWindow.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "ui/HandlerGuard.h"

namespace vt::charts {

namespace {

// Colours of the sets of a trend chart, in turn.
const QColor kSetColors[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                             QColor(0x2c, 0xa0, 0x2c), QColor(0x94, 0x67, 0xbd),
                             QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
                             QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
                             QColor(0x17, 0xbe, 0xcf), QColor(0xff, 0x7f, 0x0e)};

// Wraps around the ten colours, so the eleventh set reuses the first.
QColor setColor(int set) { return kSetColors[set % std::size(kSetColors)]; }

// Lowest lines dashed, averages solid, highest dotted.
Qt::PenStyle measureStyle(const QString& measure) {
    // Matched by prefix only, so every measure that starts with neither 最低 nor 最高 gets the solid
    // line.
    if (measure.startsWith(QStringLiteral("最低"))) return Qt::DashLine;
    if (measure.startsWith(QStringLiteral("最高"))) return Qt::DotLine;
    return Qt::SolidLine;
}

QString text(double value) { return numberToText(static_cast<long double>(value)); }

// Grows whichever size the font carries by half and makes it bold: a 13 px font becomes 19 px
// (integer division), a 10 pt font 15 pt.
QFont titleFont(const QFont& font) {
    QFont f = font;
    if (f.pixelSize() > 0)
        f.setPixelSize(f.pixelSize() * 3 / 2);
    else
        f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    return f;
}

void styleAxis(QAbstractAxis* axis, const QString& title, const QFont& font) {
    axis->setTitleText(title);
    axis->setTitleFont(font);
    axis->setLabelsFont(font);
}

// A line from a to b that belongs to no data (thresholds, the equivalent score).
QLineSeries* guideLine(const QString& name, const QPointF& a, const QPointF& b, const QColor& color,
                       Qt::PenStyle style) {
    // Returned unattached; the caller adds it to the chart, which then owns it.
    auto* line = new QLineSeries;
    line->setName(name);
    line->append(a);
    line->append(b);
    QPen pen(color);
    pen.setWidthF(1.5);
    pen.setStyle(style);
    line->setPen(pen);
    return line;
}

}  // namespace

// ---- view ----

void ChartView::zoomAt(const QPointF& at, double factor) {
    // Maps the wheel point into chart coordinates and ignores points outside the plot area or a
    // non-positive factor; the new rectangle keeps p at the same relative place: left 100, width
    // 400, p.x 300 and factor 2 give left 200, width 200, with p still halfway.
    QChart* c = chart();
    const QRectF area = c->plotArea();
    const QPointF p = c->mapFromScene(at);
    if (!area.contains(p) || factor <= 0) return;
    QRectF zoomed;
    zoomed.setLeft(p.x() - (p.x() - area.left()) / factor);
    zoomed.setTop(p.y() - (p.y() - area.top()) / factor);
    zoomed.setWidth(area.width() / factor);
    zoomed.setHeight(area.height() / factor);
    c->zoomIn(zoomed);
}

void ChartView::wheelEvent(QWheelEvent* event) {
    runGuarded([&] {
        // One standard wheel notch (120) is one step: each step zooms in by 1.25 and each step
        // backwards zooms out by the same factor; a purely horizontal wheel gives no step and the
        // event is not accepted.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps == 0) return;
        zoomAt(mapToScene(event->position().toPoint()), std::pow(1.25, steps));
        event->accept();
    });
}

// ---- window ----

QString leftOutNote(int leftOut) {
    return QStringLiteral("空白或不是数字、未画出的单元格：%1 个").arg(leftOut);
}

// A top-level window even when it has an owner, deleted when closed; the chart and its view are
// created here and handed to the builders below through chart() and view().
ChartWindow::ChartWindow(const QString& title, const QFont& font, QWidget* owner)
    : QWidget(owner, Qt::Window), font_(font), chart_(new QChart), view_(new ChartView(chart_)) {
    setObjectName(QStringLiteral("ChartWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setFont(font);
    resize(960, 620);

    chart_->setTitle(title);
    chart_->setTitleFont(titleFont(font));
    chart_->legend()->setFont(font);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    // Line pieces of the legend show their dash, scatter entries their dot.
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    chart_->setAnimationOptions(QChart::NoAnimation);
    view_->setObjectName(QStringLiteral("ChartView"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMouseTracking(true);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("ChartNote"));
    auto* reset = new QPushButton(QStringLiteral("重置缩放"), this);
    reset->setObjectName(QStringLiteral("ChartResetZoom"));
    auto* save = new QPushButton(QStringLiteral("保存图片…"), this);
    save->setObjectName(QStringLiteral("ChartSave"));
    auto* hint = new QLabel(QStringLiteral("滚轮缩放，鼠标停在点上看数值"), this);
    hint->setStyleSheet(QStringLiteral("color: gray"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(note_, 1);
    bar->addWidget(hint);
    bar->addSpacing(12);
    bar->addWidget(reset);
    bar->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(view_, 1);
    layout->addLayout(bar);

    // Button handlers run through guarded, like every handler in this file.
    connect(reset, &QPushButton::clicked, this, guarded([this](bool) { chart_->zoomReset(); }));
    connect(save, &QPushButton::clicked, this, guarded([this](bool) { askAndSave(); }));
}

void ChartWindow::setNote(const QString& text) { note_->setText(text); }

// An empty text hides the tooltip; otherwise the text appears at the cursor over the view.
void ChartWindow::showTip(const QString& text) {
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    tip_ = text;
    QToolTip::showText(QCursor::pos(), text, view_);
}

void ChartWindow::saveImage(const QString& path) {
    const QSize size = view_->viewport()->size();
    QByteArray bytes;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);  // a pixel of the window is a CSS pixel of the picture
        svg.setTitle(chart_->title());
        // An SVG picture is not clipped to the plot area, so a zoomed chart is written whole
        // and zoomed in again afterwards.
        QAbstractSeries* anchor = chart_->series().value(0);
        // Without any series there is nothing to map through, so the chart is drawn as it stands.
        const bool zoomed = anchor && chart_->isZoomed();
        QPointF from, to;
        if (zoomed) {
            const QRectF area = chart_->plotArea();
            // The visible corners are kept as data values because plot positions change after
            // zoomReset; after drawing, they are mapped back to positions and zoomed into, which
            // restores the same value range.
            from = chart_->mapToValue(area.topLeft(), anchor);
            to = chart_->mapToValue(area.bottomRight(), anchor);
            chart_->zoomReset();
        }
        QPainter painter(&svg);
        view_->render(&painter, QRectF(QPointF(0, 0), size), view_->viewport()->rect());
        painter.end();
        if (zoomed)
            chart_->zoomIn(
                QRectF(chart_->mapToPosition(from, anchor), chart_->mapToPosition(to, anchor))
                    .normalized());
    } else {
        QImage image(size, QImage::Format_ARGB32);
        // The white fill keeps transparent parts of the chart white in the PNG.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view_->render(&painter, QRectF(QPointF(0, 0), size), view_->viewport()->rect());
        painter.end();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    if (bytes.isEmpty() || !writeFileAtomically(path, bytes))
        throw FileError(QStringLiteral("无法写入图片文件 %1").arg(path));
}

// Starts in the pictures folder, or in the home folder when there is none, with the window title
// as file name; the dialog sets filter to the chosen type, which decides the extension when the
// typed name has neither .png nor .svg.
void ChartWindow::askAndSave() {
    const QString png = QStringLiteral("PNG 图片 (*.png)");
    const QString svg = QStringLiteral("SVG 矢量图 (*.svg)");
    QString filter = png;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("保存图片"),
                                     QDir(folder).filePath(windowTitle() + QStringLiteral(".png")),
                                     png + QStringLiteral(";;") + svg, &filter);
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
        !path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        path += filter == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    saveImage(path);
}

// ---- trend ----

ChartWindow* makeTrendWindow(const TrendData& data, const QFont& font, QWidget* owner) {
    auto* window = new ChartWindow(data.title, font, owner);
    QChart* chart = window->chart();
    // A first year of 0 is taken as nothing to draw, and the window then shows only the note.
    const int first = data.firstYear();
    const int last = data.lastYear();
    window->setNote(leftOutNote(data.leftOut) +
                    (first == 0 ? QStringLiteral("；没有可画的数据") : QString()));
    if (first == 0) return window;

    QStringList years;
    // One category per year from first to last, including years without data, so the x index is
    // year − first throughout.
    for (int year = first; year <= last; ++year) years << QString::number(year);
    auto* xAxis = new QBarCategoryAxis;
    xAxis->append(years);
    styleAxis(xAxis, QStringLiteral("年份"), font);
    // More than ten year labels are turned upright.
    if (years.size() > 10) xAxis->setLabelsAngle(-90);
    chart->addAxis(xAxis, Qt::AlignBottom);
    // The legend names each set once, as a swatch of its colour, and a grey key tells the
    // measures apart by their dash; the bars are named by their axis.
    chart->legend()->setAlignment(Qt::AlignRight);
    // Hides a series' own legend entries; the set entries are made visible again below, one per
    // set.
    auto hideMarkers = [chart](QAbstractSeries* series) {
        for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
    };

    // Sets are coloured in the order they come; a click on a set's legend entry hides or shows
    // its lines and bars.
    QHash<QString, QList<QLineSeries*>> setLines;
    QHash<QString, QBarSet*> setBars;
    QStringList sets;
    // Colours go by first appearance, bars before lines, so a set's bars and its lines share one
    // colour.
    auto colorOf = [&](const QString& set) {
        if (!sets.contains(set)) sets << set;
        return setColor(static_cast<int>(sets.indexOf(set)));
    };

    if (!data.bars.isEmpty()) {
        auto* yCount = new QValueAxis;
        styleAxis(yCount, QStringLiteral("录取人数（柱）"), font);
        yCount->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(yCount, Qt::AlignRight);
        auto* bars = new QStackedBarSeries;
        bars->setBarWidth(0.6);
        double highest = 0;
        // Holds per-year sums of the stacked sets; the count axis tops out at 1.1 × the highest
        // sum, or at 1 when all sums are zero.
        QList<double> totals(years.size(), 0.0);
        for (const TrendSeries& s : data.bars) {
            auto* set = new QBarSet(s.set + QLatin1Char(' ') + s.measure);
            QColor color = colorOf(s.set);
            // Bars are mostly transparent so the score lines stay visible over them.
            color.setAlpha(90);
            set->setColor(color);
            set->setBorderColor(color.darker(130));
            for (int year = first; year <= last; ++year) {
                // Years missing from the set count as 0, so every set has one value per category.
                const double value = s.values.value(year, 0.0);
                set->append(value);
                totals[year - first] += value;
            }
            bars->append(set);
            setBars.insert(s.set, set);
            QObject::connect(
                set, &QBarSet::hovered, window,
                guarded([window, s, first, set](bool state, int index) {
                    const int year = first + index;
                    // No tip on leaving a bar, for a year the set lacks (a filled 0), or when the
                    // set has been hidden through its legend entry (transparent colour).
                    if (!state || !s.values.contains(year) || set->color().alpha() == 0) {
                        window->showTip(QString());
                        return;
                    }
                    window->showTip(
                        QStringLiteral("%1年 %2 %3：%4（%5）")
                            .arg(year)
                            .arg(s.set, s.measure, text(s.values[year]), s.runs.value(year)));
                }));
        }
        for (double total : totals) highest = std::max(highest, total);
        chart->addSeries(bars);
        hideMarkers(bars);
        bars->attachAxis(xAxis);
        bars->attachAxis(yCount);
        yCount->setRange(0, highest > 0 ? highest * 1.1 : 1);
        yCount->applyNiceNumbers();
    }

    auto* yScore = new QValueAxis;
    yScore->setLabelFormat(QStringLiteral("%.1f"));
    styleAxis(yScore, QStringLiteral("分数"), font);
    chart->addAxis(yScore, Qt::AlignLeft);
    double low = 0, high = 0;
    bool any = false;
    QStringList namedSets, measures;
    for (const TrendSeries& s : data.lines) {
        const QColor color = colorOf(s.set);
        if (!measures.contains(s.measure)) measures << s.measure;
        // Each run from consecutiveRuns becomes its own line series, all with the same name, the
        // set's colour and the measure's dash.
        for (const QList<QPointF>& run : consecutiveRuns(s.values)) {
            auto* line = new QLineSeries;
            line->setName(s.set + QLatin1Char(' ') + s.measure);
            QPen pen(color);
            pen.setWidthF(2);
            pen.setStyle(measureStyle(s.measure));
            line->setPen(pen);
            line->setPointsVisible(true);
            line->setMarkerSize(5);
            for (const QPointF& p : run) {
                line->append(p.x() - first, p.y());
                // low and high track the extremes of every plotted point; any records that at
                // least one point has been seen.
                low = any ? std::min(low, p.y()) : p.y();
                high = any ? std::max(high, p.y()) : p.y();
                any = true;
            }
            chart->addSeries(line);
            line->attachAxis(xAxis);
            line->attachAxis(yScore);
            hideMarkers(line);
            setLines[s.set] << line;
            // Only the first series of each set keeps a legend entry, shown as a rectangle
            // labelled with the set name; its click is wired up below.
            if (!namedSets.contains(s.set)) {
                namedSets << s.set;
                for (QLegendMarker* marker : chart->legend()->markers(line)) {
                    marker->setVisible(true);
                    marker->setLabel(s.set);
                    marker->setShape(QLegend::MarkerShapeRectangle);
                }
            }
            QObject::connect(line, &QXYSeries::hovered, window,
                             guarded([window, s, first](const QPointF& point, bool state) {
                                 // The x value is a category index; rounding it and adding first
                                 // gives the year back.
                                 const int year = first + static_cast<int>(std::lround(point.x()));
                                 if (!state || !s.values.contains(year)) {
                                     window->showTip(QString());
                                     return;
                                 }
                                 window->showTip(QStringLiteral("%1年 %2 %3：%4（%5）")
                                                     .arg(year)
                                                     .arg(s.set, s.measure, text(s.values[year]),
                                                          s.runs.value(year)));
                             }));
        }
    }
    // A set with bars but no lines never reaches namedSets, so it gets no clickable entry; the bar
    // colour and pen are captured here so they can be restored after hiding.
    for (const QString& set : namedSets) {
        const QList<QLineSeries*> lines = setLines.value(set);
        QLegendMarker* entry = chart->legend()->markers(lines.first()).value(0);
        QBarSet* bar = setBars.value(set);
        const QColor barColor = bar ? bar->color() : QColor();
        const QPen barPen = bar ? bar->pen() : QPen();
        const QBrush label = chart->legend()->labelBrush();
        QObject::connect(entry, &QLegendMarker::clicked, window, guarded([=] {
                             // Whether to show is read from the set's first line; afterwards the
                             // set's markers are hidden again and only its entry is shown, greyed
                             // while the set is hidden, so the legend keeps one entry per set.
                             const bool show = !lines.first()->isVisible();
                             for (QLineSeries* line : lines) {
                                 line->setVisible(show);
                                 for (QLegendMarker* m : chart->legend()->markers(line))
                                     m->setVisible(false);
                             }
                             entry->setVisible(true);
                             entry->setLabelBrush(show ? label : QBrush(Qt::lightGray));
                             if (bar) {
                                 bar->setColor(show ? barColor : QColor(Qt::transparent));
                                 bar->setPen(show ? barPen : QPen(Qt::NoPen));
                             }
                             // Dots reach past their line's bounds: repaint the whole chart.
                             window->view()->viewport()->update();
                         }));
    }
    // One empty grey series per measure: it draws nothing but adds a legend entry that shows that
    // measure's dash.
    for (const QString& measure : measures) {
        QPen pen(QColor(0x50, 0x50, 0x50));
        pen.setWidthF(2);
        pen.setStyle(measureStyle(measure));
        auto* key = new QLineSeries;
        key->setName(measure);
        key->setPen(pen);
        chart->addSeries(key);
        key->attachAxis(xAxis);
        key->attachAxis(yScore);
    }
    if (any) {
        // Pads by 8 % of the span, at least 5: lines from 480 to 600 give 470.4 to 609.6 before
        // the axis rounds to nice numbers.
        const double pad = std::max(5.0, (high - low) * 0.08);
        yScore->setRange(low - pad, high + pad);
        yScore->applyNiceNumbers();
    } else {
        // No line points: a placeholder range.
        yScore->setRange(0, 1);
    }
    return window;
}

// ---- fitting map ----

ChartWindow* makeFitMapWindow(const FitMap& map, const QFont& font,
                              std::function<bool(const FitPoint&)> select, QWidget* owner) {
    auto* window = new ChartWindow(QStringLiteral("志愿拟合结果分布图"), font, owner);
    QChart* chart = window->chart();
    window->setNote(leftOutNote(map.leftOut) +
                    (map.points.isEmpty() ? QStringLiteral("；结果表格中没有可画的行")
                                          : QStringLiteral("；点一下某个点，表格选中它所在的行")));

    auto* xAxis = new QValueAxis;
    styleAxis(xAxis, QStringLiteral("2017年分数线"), font);
    xAxis->setLabelFormat(QStringLiteral("%.1f"));
    auto* yAxis = new QValueAxis;
    styleAxis(yAxis, QStringLiteral("录取概率（%）"), font);
    yAxis->setLabelFormat(QStringLiteral("%.1f"));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    // The ranges start from the guide values, so the thresholds and an equivalent score above 0
    // are always inside; with no equivalent the first point seeds x, and with neither, x spans 0
    // to 750.
    double xLow = map.equivalent, xHigh = map.equivalent;
    double yLow = map.tryBelow, yHigh = map.safeAbove;
    bool anyX = map.equivalent > 0;
    for (const FitPoint& p : map.points) {
        xLow = anyX ? std::min(xLow, p.line) : p.line;
        xHigh = anyX ? std::max(xHigh, p.line) : p.line;
        anyX = true;
        yLow = std::min(yLow, p.percent);
        yHigh = std::max(yHigh, p.percent);
    }
    if (!anyX) xLow = 0, xHigh = 750;
    // Pads by 5 % of each span, at least 5 units.
    const double xPad = std::max(5.0, (xHigh - xLow) * 0.05);
    const double yPad = std::max(5.0, (yHigh - yLow) * 0.05);
    xLow -= xPad, xHigh += xPad, yLow -= yPad, yHigh += yPad;
    auto attach = [&](QAbstractSeries* series) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    };
    // The guide lines span the shown range and follow it as it zooms, so they never reach past
    // the plot area (an SVG picture does not clip).
    const QColor guide(0x60, 0x60, 0x60);
    auto* tryLine =
        guideLine(QStringLiteral("可报线 %1%").arg(text(map.tryBelow)), QPointF(xLow, map.tryBelow),
                  QPointF(xHigh, map.tryBelow), guide, Qt::DashLine);
    auto* safeLine =
        guideLine(QStringLiteral("稳妥线 %1%").arg(text(map.safeAbove)),
                  QPointF(xLow, map.safeAbove), QPointF(xHigh, map.safeAbove), guide, Qt::DotLine);
    attach(tryLine);
    attach(safeLine);
    // Redraws both thresholds across the new x range on every change, including the setRange and
    // applyNiceNumbers calls at the end.
    QObject::connect(xAxis, &QValueAxis::rangeChanged, tryLine, [=](qreal low, qreal high) {
        tryLine->replace({QPointF(low, map.tryBelow), QPointF(high, map.tryBelow)});
        safeLine->replace({QPointF(low, map.safeAbove), QPointF(high, map.safeAbove)});
    });
    // An equivalent of 0 or less means none, and no vertical line is drawn; when present, the line
    // follows the y range the same way.
    if (map.equivalent > 0) {
        const double e = map.equivalent;
        auto* eLine = guideLine(QStringLiteral("等效分 E = %1").arg(text(e)), QPointF(e, yLow),
                                QPointF(e, yHigh), QColor(0x1f, 0x4e, 0x9a), Qt::SolidLine);
        attach(eLine);
        QObject::connect(yAxis, &QValueAxis::rangeChanged, eLine, [=](qreal low, qreal high) {
            eLine->replace({QPointF(e, low), QPointF(e, high)});
        });
    }

    // One scatter series per verdict, kept even when empty, named with its row count.
    for (Verdict verdict : kVerdicts) {
        QList<FitPoint> points;
        for (const FitPoint& p : map.points)
            if (p.verdict == verdict) points << p;
        auto* series = new QScatterSeries;
        series->setName(verdictWord(verdict) + QStringLiteral("（%1 行）").arg(points.size()));
        series->setColor(verdictColor(verdict));
        series->setBorderColor(verdictColor(verdict).darker(140));
        series->setMarkerSize(9);
        for (const FitPoint& p : points) series->append(p.line, p.percent);
        attach(series);
        // Finds the closest shown point by squared distance in axis values; the index matches
        // points because the series points were appended in that order, and the result points into
        // the lambda's own copy of points.
        auto nearest = [series, points](const QPointF& at) -> const FitPoint* {
            const QList<QPointF> shown = series->points();
            int best = -1;
            double bestDistance = 0;
            for (int i = 0; i < shown.size(); ++i) {
                const QPointF d = shown[i] - at;
                const double distance = d.x() * d.x() + d.y() * d.y();
                if (best < 0 || distance < bestDistance) best = i, bestDistance = distance;
            }
            return best < 0 ? nullptr : &points[best];
        };
        QObject::connect(
            series, &QXYSeries::hovered, window,
            guarded([window, nearest, points](const QPointF& at, bool state) {
                const FitPoint* p = state ? nearest(at) : nullptr;
                if (!p) {
                    window->showTip(QString());
                    return;
                }
                // Cells 1 to 5 of the row fill the tip; missing cells come out as empty strings.
                const QStringList& c = p->cells;
                QString tip = QStringLiteral("第 %1 行  %2  %3\n分数线 %4，位次 %5\n%6")
                                  .arg(p->row)
                                  .arg(c.value(1), c.value(2), c.value(3), c.value(4), c.value(5));
                // Rows with the same line and percentage lie on one dot.
                const auto same =
                    std::count_if(points.begin(), points.end(), [p](const FitPoint& q) {
                        return q.line == p->line && q.percent == p->percent;
                    });
                if (same > 1)
                    tip += QStringLiteral("\n（这个点上共有 %1 行，点一下选中第 %2 行）")
                               .arg(same)
                               .arg(p->row);
                window->showTip(tip);
            }));
        QObject::connect(series, &QXYSeries::clicked, window,
                         guarded([window, nearest, select](const QPointF& at) {
                             const FitPoint* p = nearest(at);
                             // Without a select callback clicks do nothing; a false return means
                             // the row is no longer in the table.
                             if (!p || !select) return;
                             if (!select(*p))
                                 window->setNote(QStringLiteral(
                                     "表格已重新拟合，这个点已不在表格中；请重新打开结果分布图"));
                         }));
    }
    // Ranges are set last, after every series is attached, and their rangeChanged signals stretch
    // the guide lines to them.
    xAxis->setRange(xLow, xHigh);
    yAxis->setRange(yLow, yHigh);
    xAxis->applyNiceNumbers();
    yAxis->applyNiceNumbers();
    return window;
}

}  // namespace vt::charts
