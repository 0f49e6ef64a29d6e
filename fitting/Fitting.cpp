/*
 * Implements the fitting arithmetic on checked extended precision: checked turns a NaN or infinite
 * result into MathError, and divide adds the zero-divisor test. equivalentScore finds the score's
 * band with scoreBand and scales by that band's ratio or by the mean of all three. computeRow
 * averages a score term and a rank term into P, whose percentage and verdict come from percent and
 * verdictText.
 */
#include "fitting/Fitting.h"

#include <cmath>
#include <limits>

#include "database/Statements.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

namespace vt::fitting {

namespace {

long double checked(long double value) {
    if (std::isnan(value)) throw MathError(QStringLiteral("无效的浮点运算！"));
    if (std::isinf(value)) throw MathError(QStringLiteral("浮点运算溢出！"));
    return value;
}

}  // namespace

long double divide(long double a, long double b) {
    if (b == 0) throw MathError(QStringLiteral("浮点运算除数为零！"));
    return checked(a / b);
}

Lines ratios(const Lines& current, const Lines& reference) {
    Lines r{};
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = toSingle(divide(current[i], reference[i]));
    return r;
}

// Returns the first line t reaches, so with lines {500, 400, 300} and t = 450 the band is 1.
std::size_t scoreBand(float t, const Lines& current) {
    for (std::size_t i = 0; i < current.size(); ++i)
        if (t >= current[i]) return i;
    return current.size();
}

float equivalentScore(float t, const Lines& current, const Lines& r) {
    const long double score = t;
    const std::size_t band = scoreBand(t, current);
    if (band < current.size()) return toSingle(checked(score * r[band]));
    // Below every line the score is scaled by the mean ratio, and each product is checked on its
    // own.
    const long double sum = (static_cast<long double>(r[0]) + r[1]) + r[2];
    return toSingle(checked(checked(sum * score) * kOneThird));
}

QString batchLineStatement(const QString& year, const QString& batch) {
    return sql::kFitLineHead + sql::quoted(year) + sql::kFitLineMiddle + sql::quoted(batch) +
           sql::kQuoteEnd;
}

QString fittingStatement(const QString& count, float e, long double r) {
    const QChar point = QLatin1Char('.');
    const long double scoreBound = static_cast<long double>(e) * kScoreFactor;
    const long double rankBound = checked(r * static_cast<long double>(kRankFactor));
    return sql::kFitHead + count + sql::kFitColumns + numberToText(scoreBound, point) +
           sql::kFitRank + numberToText(rankBound, point) + sql::kFitOrder;
}

int percent(float p) {
    // Range-checked before the cast, since converting an out-of-range value to int is undefined; p
    // = 0.857 gives 85.
    const long double scaled = std::trunc(static_cast<long double>(p) * 100);
    if (scaled < std::numeric_limits<int>::min() || scaled > std::numeric_limits<int>::max())
        throw MathError(QStringLiteral("无效的浮点运算！"));
    return static_cast<int>(scaled);
}

QString verdictText(float p) {
    const QString n = QString::number(percent(p)) + QLatin1Char('%');
    if (p < kTryBelow) return QStringLiteral("尝试，录取概率约 ") + n;
    if (p > 1) return QStringLiteral("稳妥,录取概率约 ") + n;
    return QStringLiteral("可报,录取概率约 ") + n;
}

RowResult computeRow(float e, long double r, float s, float k) {
    RowResult row;
    // A reduces to e ÷ s and B to k ÷ r ÷ k form: e = 550, s = 500, k = 10000, r = 8000 give A
    // 1.1, B 1.2, P 1.15, verdict 稳妥.
    row.a = toSingle(divide(static_cast<long double>(e) - s, s) + 1);
    row.b = toSingle(divide(static_cast<long double>(k) - r, k) + 1);
    row.p = toSingle((static_cast<long double>(row.a) + row.b) * 0.5L);
    row.n = percent(row.p);
    row.verdict = verdictText(row.p);
    return row;
}

}  // namespace vt::fitting
