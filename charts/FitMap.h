#pragma once

// The points and lines of the fitting's result map, read from the result grid's texts, so
// every point is exactly what a row of the grid shows.

#include <QList>
#include <QString>
#include <QStringList>

#include "charts/VerdictColors.h"

namespace vt::charts {

struct FitPoint {
    int row = 0;         // the grid row it comes from
    double line = 0;     // the 2017 line (column 3 without " (17年)")
    double percent = 0;  // the whole percentage the verdict text gives
    Verdict verdict = Verdict::Try;
    QStringList cells;  // the row's texts, for the tooltip
};

struct FitMap {
    QList<FitPoint> points;
    double equivalent = 0;  // the fitting's equivalent score E; 0 when none is known
    double tryBelow = 0;    // below this percentage: 尝试
    double safeAbove = 0;   // above it: 稳妥
    int leftOut = 0;        // line or verdict cells that are empty or not numbers
};

// `rows` are the grid's rows, row 0 its header; rows without any text (the empty row that
// always stays below the last) are skipped. A row whose line is not a number or whose verdict
// cell has no verdict and percentage gives no point; each such cell counts as left out.
FitMap buildFitMap(const QList<QStringList>& rows, double equivalent);

}  // namespace vt::charts
