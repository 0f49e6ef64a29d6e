#pragma once

// How a fitting estimate came about, told in plain sentences with its numbers. Every number is
// computed by the fitting's own functions, so the story and the grid can never disagree.

#include <QString>

#include "fitting/Fitting.h"
#include "plan/Plan.h"

namespace vt::plan {

struct Explanation {
    float t = 0;        // the total score, in single precision
    long double r = 0;  // the rank
    fitting::Lines ratios{};
    std::size_t band = 0;  // 0..2 the batch whose current line t reaches, 3 below all three
    float e = 0;           // the equivalent reference-year score
    float s = 0;           // the row's reference line
    float k = 0;           // the row's reference rank
    fitting::RowResult row;
    QString text;
};

// The explanation of one row with reference line `line` and rank `rank` (the grid's texts; a
// " (17年)" after the line is ignored). Throws the fitting's own errors when the inputs cannot be
// computed.
Explanation explain(const FittingInputs& inputs, const QString& line, const QString& rank);

// The number text of a line cell without its year mark: "612 (17年)" → "612".
QString bareLine(const QString& cell);

// A short number text for the sentences.
QString numberText(long double value);

}  // namespace vt::plan
