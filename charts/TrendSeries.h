#pragma once

// The series of the trend charts, built from rows of text cells as the database layer gives
// them (a NULL is an empty text). A cell is drawn only when it is a number by the program's
// text-to-number rule; every other cell of a drawn column is counted as left out.

#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace vt::charts {

// Rows of text cells under their column names.
struct Table {
    QStringList columns;
    QList<QStringList> rows;

    int column(const QString& name) const { return static_cast<int>(columns.indexOf(name)); }
};

// Which columns a trend chart draws.
struct TrendSpec {
    QString yearColumn;       // 年份
    QString streamColumn;     // 分科 or 科别: one set of lines for each
    QStringList runColumns;   // what tells two rows of one stream and year apart (批次, …)
    QStringList lineColumns;  // one line each in every set
    QString barColumn;        // one bar each in every set; empty for none
};

// One drawn column of one set: its values by year. Years without a value are gaps.
struct TrendSeries {
    QString set;      // the stream, with its batch when the stream has several lines a year
    QString measure;  // the column's name
    QMap<int, double> values;
    QMap<int, QString> runs;  // the batch (run columns' texts) each value comes from
};

struct TrendData {
    QString title;
    QList<TrendSeries> lines;  // set by set, columns in the spec's order
    QList<TrendSeries> bars;   // set by set
    int leftOut = 0;           // cells that are empty or not numbers

    int firstYear() const;  // 0 when nothing is drawn
    int lastYear() const;
};

// Builds the series. Within one stream the rows of each batch form a run; runs whose years do
// not overlap share one set, taken in order of their first year, so a batch renamed over the
// years (第一批, 第一段, 一段) stays one line while a second line in the same year
// (中外合作办学, 提前批) gets a set of its own, named after its latest batch. A row whose year
// is not a whole number places none of its cells; a second row for the same batch and year
// places none either. Their cells count as left out.
TrendData buildTrend(const TrendSpec& spec, const Table& table);

// Runs of consecutive years, each a list of (year, value) points: a line is drawn through a
// run and broken where a year is missing.
QList<QList<QPointF>> consecutiveRuns(const QMap<int, double>& values);

// The columns of each chart.
TrendSpec schoolTrendSpec();  // 各高校历年分数线: 最低, 平均, 最高 lines, 录取人数 bars
TrendSpec majorTrendSpec();  // 专业分数线: 平均分, 最高分 lines

// Reads every row of one school (or one school's major) from the database file at `path`
// with `password`, through a channel of its own; the values are bound, never pasted into the
// statement. Throws vt::DatabaseError.
Table readSchoolLines(const QString& path, const QString& password, const QString& school);
Table readMajorLines(const QString& path, const QString& password, const QString& school,
                     const QString& major);

TrendData schoolTrend(const QString& school, const Table& table);
TrendData majorTrend(const QString& school, const QString& major, const Table& table);

}  // namespace vt::charts
