#pragma once

// The arithmetic of the fitting, free of widgets. Every expression is evaluated in extended
// precision (long double, 64-bit significand); values held in single precision are rounded
// through vt::toSingle when stored, so overflow and invalid results raise vt::MathError, and
// so does a zero divisor (the hardware does not trap, so it is checked here).

#include <QString>
#include <array>
#include <cstddef>

namespace vt::fitting {

// The constants as the program has always used them: 0.99, 1.01 and 0.8 are doubles, the
// factor of one third is the extended value nearest to 1/3.
inline constexpr double kRankFactor = 0.99;
inline constexpr double kScoreFactor = 1.01;
inline constexpr double kTryBelow = 0.8;
inline constexpr long double kOneThird = 1.0L / 3.0L;

// The reference year of the batch lines and of the score-line table.
inline const QString kReferenceYear = QStringLiteral("2017");
inline const std::array<QString, 3> kReferenceBatches = {
    QStringLiteral("本科一批"), QStringLiteral("本科二批"), QStringLiteral("本科三批")};

// The three lines of one year, first to third batch.
using Lines = std::array<float, 3>;

// a ÷ b in extended precision; MathError on a zero divisor or a result that is not finite.
long double divide(long double a, long double b);

// The three ratios current ÷ reference, each rounded to single.
Lines ratios(const Lines& current, const Lines& reference);

// The band total score t falls in: the first of the three current lines (0, 1, 2) that t
// reaches; 3 when t is below all three.
std::size_t scoreBand(float t, const Lines& current);

// The equivalent reference-year score of total score t: the first band whose current line t
// reaches converts by that band's ratio; below all three, by the mean of the ratios.
float equivalentScore(float t, const Lines& current, const Lines& ratios);

// The statement reading one reference line: year and batch pasted between single quotes.
QString batchLineStatement(const QString& year, const QString& batch);

// The statement of the fitting: the top `count` rows whose line is at most 1.01 E or whose
// rank is at least 0.99 R, highest line first. Bounds are written by the number-to-text rule
// with "." as the separator, whatever the locale, since the engine reads nothing else.
QString fittingStatement(const QString& count, float e, long double r);

// One result row: score term A, rank term B, probability P, P as a whole percentage n
// (truncated toward zero), and the verdict text shown in the grid.
struct RowResult {
    float a = 0;
    float b = 0;
    float p = 0;
    int n = 0;
    QString verdict;
};

// P × 100 truncated toward zero; MathError when it does not fit a 32-bit integer.
int percent(float p);

// "尝试，录取概率约 n%" below 0.8, "稳妥,录取概率约 n%" above 1, "可报,录取概率约 n%" otherwise.
QString verdictText(float p);

// The row with 2017 line s and rank k, for equivalent score e and rank r.
RowResult computeRow(float e, long double r, float s, float k);

}  // namespace vt::fitting
