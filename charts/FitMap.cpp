/*
 * Turns the fitting's result grid texts into map points. Rows after the header that hold any text
 * are each tried: column 3 must end in the year suffix and be a number before it, and column 5
 * must carry a verdict, the probability lead text and a closing '%'. Only rows where both succeed
 * become points; each failing cell counts once in `leftOut`.
 */
#include "charts/FitMap.h"

#include <cmath>

#include "fitting/Fitting.h"
#include "platform/NumberText.h"

namespace vt::charts {

namespace {

// Result grid columns.
constexpr int kLineColumn = 3;
constexpr int kVerdictColumn = 5;
const QString kLineSuffix = QStringLiteral(" (17年)");
const QString kPercentLead = QStringLiteral("录取概率约 ");

// Reads by the program's text-to-number rule; a result that is not finite once narrowed to double
// is rejected.
bool number(const QString& text, double& value) {
    long double read = 0;
    if (!tryTextToNumber(text, read)) return false;
    value = static_cast<double>(read);
    return std::isfinite(value);
}

bool lineOf(const QString& cell, double& value) {
    if (!cell.endsWith(kLineSuffix)) return false;
    return number(cell.chopped(kLineSuffix.size()), value);
}

bool percentOf(const QString& cell, Verdict& verdict, double& value) {
    const std::optional<Verdict> found = verdictOfText(cell);
    const qsizetype lead = cell.indexOf(kPercentLead);
    if (!found || lead < 0 || !cell.endsWith(QLatin1Char('%'))) return false;
    verdict = *found;
    // The percentage lies between the lead text and the final '%': for "…录取概率约 62%" the
    // six-character lead ends right before "62", and the length stops before '%'.
    const qsizetype from = lead + kPercentLead.size();
    return number(cell.mid(from, cell.size() - 1 - from), value);
}

}  // namespace

FitMap buildFitMap(const QList<QStringList>& rows, double equivalent) {
    FitMap map;
    map.equivalent = equivalent;
    // Scaled to a percentage so it compares directly with `FitPoint::percent`.
    map.tryBelow = fitting::kTryBelow * 100;
    map.safeAbove = 100;
    for (int row = 1; row < rows.size(); ++row) {
        const QStringList& cells = rows[row];
        bool anyText = false;
        for (const QString& cell : cells) anyText = anyText || !cell.isEmpty();
        if (!anyText) continue;
        FitPoint point;
        point.row = row;
        point.cells = cells;
        const bool lineOk = lineOf(cells.value(kLineColumn), point.line);
        const bool percentOk = percentOf(cells.value(kVerdictColumn), point.verdict, point.percent);
        // The two checks count separately, so a row with both cells unreadable adds 2.
        if (!lineOk) ++map.leftOut;
        if (!percentOk) ++map.leftOut;
        if (lineOk && percentOk) map.points << point;
    }
    return map;
}

}  // namespace vt::charts
