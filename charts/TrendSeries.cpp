/*
 * Reads one school's or one major's score-line rows as text through a query channel of its own,
 * with the names bound as parameters, then groups them into chart series. `buildTrend` resolves
 * the spec's columns, files each row under its stream and its batch key, and packs a stream's
 * batches into sets whose years do not clash. Each set then yields one line series per line column
 * and one bar series. `consecutiveRuns` later splits a series at missing years for drawing.
 */
#include "charts/TrendSeries.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/Channel.h"
#include "database/Connection.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

namespace vt::charts {

namespace {

const QString kSchoolLines = QStringLiteral(
    "select 分科,年份,最低,平均,最高,录取人数,录取批次 from 各高校历年分数线 where 校名 = :校名");
const QString kMajorLines = QStringLiteral(
    "select 科别,年份,平均分,最高分,考生地区,批次 from 专业分数线 "
    "where 校名 = :校名 and 专业名称 = :专业名称");

bool wholeYear(const QString& text, int& year) {
    long double value = 0;
    if (!tryTextToNumber(text, value)) return false;
    // Only whole values from 1 to 9999 are years; a fractional value such as 2017.5 fails. Because
    // 0 can never be a year, `firstYear()` and `lastYear()` can use 0 as "none".
    if (value != std::trunc(value) || value < 1 || value > 9999) return false;
    year = static_cast<int>(value);
    return true;
}

bool drawable(const QString& text, double& value) {
    long double read = 0;
    if (!tryTextToNumber(text, read)) return false;
    value = static_cast<double>(read);
    return std::isfinite(value);
}

int columnOf(const Table& table, const QString& name) {
    const int column = table.column(name);
    // A missing column aborts the whole build with a `DatabaseError` that names it.
    if (column < 0) throw DatabaseError(QStringLiteral("数据中没有栏目 %1").arg(name));
    return column;
}

// The rows of one stream and batch, by year.
struct Run {
    QString key;
    // Points into the `Table` given to `buildTrend`, which stays unchanged and alive for the whole
    // build.
    QMap<int, const QStringList*> rows;
};

struct Stream {
    QString name;
    std::vector<Run> runs;
    // Starts at the year of the stream's first row and is lowered by later rows; the streams are
    // ordered by it.
    int firstYear = 0;
};

// True when any year of `run` already appears in any run of the set.
bool shareAYear(const Run& run, const std::vector<const Run*>& set) {
    for (const Run* other : set)
        for (auto it = run.rows.keyBegin(); it != run.rows.keyEnd(); ++it)
            if (other->rows.contains(*it)) return true;
    return false;
}

Table readTable(const QString& path, const QString& password, const QString& statement,
                const QList<std::pair<QString, QString>>& params) {
    TADOQuery channel;
    channel.ConnectionString = connectionText(path, password);
    channel.SetSQL(statement);
    for (const auto& [name, value] : params) channel.SetParamText(name, value);
    channel.Open();
    const ResultSet* result = channel.Result();
    Table table;
    for (int c = 0; c < result->columnCount(); ++c) table.columns << result->columnName(c);
    // The column names come first so `Table::column` can find cells by name.
    table.rows.reserve(result->rowCount());
    for (int r = 0; r < result->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < result->columnCount(); ++c) row << result->text(r, c);
        table.rows << row;
    }
    return table;
}

}  // namespace

int TrendData::firstYear() const {
    int year = 0;
    for (const QList<TrendSeries>* list : {&lines, &bars})
        for (const TrendSeries& s : *list)
            if (!s.values.isEmpty() && (year == 0 || s.values.firstKey() < year))
                year = s.values.firstKey();
    return year;
}

int TrendData::lastYear() const {
    int year = 0;
    for (const QList<TrendSeries>* list : {&lines, &bars})
        for (const TrendSeries& s : *list)
            if (!s.values.isEmpty()) year = std::max(year, s.values.lastKey());
    return year;
}

TrendData buildTrend(const TrendSpec& spec, const Table& table) {
    // Every column is resolved before any row is read, so a missing one throws before any work is
    // done.
    const int yearColumn = columnOf(table, spec.yearColumn);
    const int streamColumn = columnOf(table, spec.streamColumn);
    QList<int> runColumns;
    for (const QString& name : spec.runColumns) runColumns << columnOf(table, name);
    QList<int> lineColumns;
    for (const QString& name : spec.lineColumns) lineColumns << columnOf(table, name);
    const int barColumn = spec.barColumn.isEmpty() ? -1 : columnOf(table, spec.barColumn);
    // The cells each row would place: 3 lines plus 1 bar = 4 for schools, 2 for majors. A rejected
    // row adds this many to `leftOut`.
    const int drawnCells = static_cast<int>(lineColumns.size()) + (barColumn < 0 ? 0 : 1);

    TrendData data;
    std::vector<Stream> streams;
    for (const QStringList& row : table.rows) {
        int year = 0;
        if (!wholeYear(row.value(yearColumn), year)) {
            data.leftOut += drawnCells;
            continue;
        }
        const QString streamName = row.value(streamColumn);
        auto stream = std::find_if(streams.begin(), streams.end(),
                                   [&](const Stream& s) { return s.name == streamName; });
        if (stream == streams.end())
            stream = streams.insert(streams.end(), Stream{streamName, {}, year});
        stream->firstYear = std::min(stream->firstYear, year);

        QStringList keyParts;
        for (int c : runColumns) keyParts << row.value(c);
        // The batch columns are joined with spaces and trimmed, so an empty 考生地区 with 批次 "第一批"
        // gives the key "第一批", and rows with no batch text share the key "".
        const QString key = keyParts.join(QLatin1Char(' ')).trimmed();
        auto run = std::find_if(stream->runs.begin(), stream->runs.end(),
                                [&](const Run& r) { return r.key == key; });
        if (run == stream->runs.end()) run = stream->runs.insert(stream->runs.end(), Run{key, {}});
        // For the same batch and year, the first row in table order wins and later ones are left
        // out.
        if (run->rows.contains(year)) {
            data.leftOut += drawnCells;
            continue;
        }
        run->rows.insert(year, &row);
    }

    std::stable_sort(streams.begin(), streams.end(), [](const Stream& a, const Stream& b) {
        return a.firstYear != b.firstYear ? a.firstYear < b.firstYear : a.name < b.name;
    });
    for (Stream& stream : streams) {
        // A run is created only just before its first row is inserted, so `firstKey()` always has
        // a key.
        std::sort(stream.runs.begin(), stream.runs.end(), [](const Run& a, const Run& b) {
            const int fa = a.rows.firstKey(), fb = b.rows.firstKey();
            return fa != fb ? fa < fb : a.key < b.key;
        });
        // First-fit packing: each run joins the first set it shares no year with, otherwise it
        // starts a new set. Runs A (2015–17), C (2017) and B (2018–20) give the sets {A, B} and
        // {C}.
        std::vector<std::vector<const Run*>> sets;
        for (const Run& run : stream.runs) {
            auto set = std::find_if(sets.begin(), sets.end(),
                                    [&](const auto& s) { return !shareAYear(run, s); });
            if (set == sets.end())
                sets.push_back({&run});
            else
                set->push_back(&run);
        }
        for (const std::vector<const Run*>& set : sets) {
            QString name = stream.name;
            // `set.back()` is the set's run with the latest first year, since the runs were
            // sorted. A stream that stays in one set keeps its bare name.
            if (sets.size() > 1 && !set.back()->key.isEmpty())
                name += QLatin1Char(' ') + set.back()->key;
            // The years within a set are disjoint, so no insert overwrites another. Each cell that
            // cannot be drawn adds 1 to `leftOut`.
            auto fill = [&](int column, const QString& measure) {
                TrendSeries series{name, measure, {}, {}};
                for (const Run* run : set)
                    for (auto it = run->rows.cbegin(); it != run->rows.cend(); ++it) {
                        double value = 0;
                        if (drawable(it.value()->value(column), value)) {
                            series.values.insert(it.key(), value);
                            series.runs.insert(it.key(), run->key);
                        } else {
                            ++data.leftOut;
                        }
                    }
                return series;
            };
            // The output order is set by set: the line columns in spec order, then the bar.
            for (int i = 0; i < lineColumns.size(); ++i)
                data.lines << fill(lineColumns[i], spec.lineColumns[i]);
            if (barColumn >= 0) data.bars << fill(barColumn, spec.barColumn);
        }
    }
    return data;
}

// {2015, 2016, 2018} gives [[2015, 2016], [2018]], and an empty map gives no runs. The first key
// always opens a run because `runs` is still empty, whatever `previous` holds.
QList<QList<QPointF>> consecutiveRuns(const QMap<int, double>& values) {
    QList<QList<QPointF>> runs;
    int previous = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (runs.isEmpty() || it.key() != previous + 1) runs.append(QList<QPointF>());
        runs.last().append(QPointF(it.key(), it.value()));
        previous = it.key();
    }
    return runs;
}

TrendSpec schoolTrendSpec() {
    // The fields follow `TrendSpec` in order: year, stream, batch columns, line columns, bar
    // column.
    return {QStringLiteral("年份"),
            QStringLiteral("分科"),
            {QStringLiteral("录取批次")},
            {QStringLiteral("最低"), QStringLiteral("平均"), QStringLiteral("最高")},
            QStringLiteral("录取人数")};
}

TrendSpec majorTrendSpec() {
    return {QStringLiteral("年份"),
            QStringLiteral("科别"),
            {QStringLiteral("考生地区"), QStringLiteral("批次")},
            {QStringLiteral("平均分"), QStringLiteral("最高分")},
            QString()};
}

Table readSchoolLines(const QString& path, const QString& password, const QString& school) {
    return readTable(path, password, kSchoolLines, {{QStringLiteral("校名"), school}});
}

Table readMajorLines(const QString& path, const QString& password, const QString& school,
                     const QString& major) {
    return readTable(path, password, kMajorLines,
                     {{QStringLiteral("校名"), school}, {QStringLiteral("专业名称"), major}});
}

TrendData schoolTrend(const QString& school, const Table& table) {
    TrendData data = buildTrend(schoolTrendSpec(), table);
    // The title is set after the build, since `buildTrend` does not know which school the rows
    // belong to.
    data.title = school + QStringLiteral(" 历年分数线走势");
    return data;
}

TrendData majorTrend(const QString& school, const QString& major, const Table& table) {
    TrendData data = buildTrend(majorTrendSpec(), table);
    data.title = school + QStringLiteral(" ") + major + QStringLiteral(" 专业分数线走势");
    return data;
}

}  // namespace vt::charts
