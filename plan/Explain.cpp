/*
 * Builds the step-by-step explanation of how one choice is judged. It parses the user's score and
 * rank and the choice's line and rank, and runs them through the fitting functions. It then writes
 * numbered lines showing every number used, followed by the verdict and a caveat. The lines are
 * joined by LF into Explanation::text, which is returned with the computed fields.
 */
#include "plan/Explain.h"

#include "platform/NumberText.h"

namespace vt::plan {

namespace {

const QString kBatchNames[3] = {QStringLiteral("一批"), QStringLiteral("二批"),
                                QStringLiteral("三批")};

}  // namespace

// Keeps only the number before any parenthesised note. For example, " 512 (理科) " becomes "512". A
// cell that starts with "(" yields an empty string.
QString bareLine(const QString& cell) {
    QString text = cell.trimmed();
    const qsizetype mark = text.indexOf(QLatin1Char('('));
    if (mark >= 0) text = text.left(mark).trimmed();
    return text;
}

// Uses 8 significant digits in 'g' form, so 0.123456789 prints as "0.12345679". Numbers of 1e8 or
// more switch to exponent form, such as "1.2345679e+08".
QString numberText(long double value) {
    return QString::number(static_cast<double>(value), 'g', 8);
}

Explanation explain(const FittingInputs& in, const QString& line, const QString& rank) {
    Explanation x;
    x.t = toSingle(textToNumber(in.score));
    x.r = textToNumber(in.rank);
    x.s = toSingle(textToNumber(bareLine(line)));
    x.k = toSingle(textToNumber(rank.trimmed()));
    x.ratios = fitting::ratios(in.current, in.reference);
    x.band = fitting::scoreBand(x.t, in.current);
    x.e = fitting::equivalentScore(x.t, in.current, x.ratios);
    x.row = fitting::computeRow(x.e, x.r, x.s, x.k);

    const auto& c = in.current;
    const auto& f = in.reference;
    const auto& q = x.ratios;
    const QString year = fitting::kReferenceYear;
    QStringList p;
    p << QStringLiteral(
             "1. 批次线：今年一批 %1 分、二批 %2 分、三批 %3 分；%4 年一批 %5 分、"
             "二批 %6 分、三批 %7 分。")
             .arg(numberText(c[0]), numberText(c[1]), numberText(c[2]), year, numberText(f[0]),
                  numberText(f[1]), numberText(f[2]));
    p << QStringLiteral("2. 三个比例（今年的线 ÷ %1 年的线）：一批 %2，二批 %3，三批 %4。")
             .arg(year, numberText(q[0]), numberText(q[1]), numberText(q[2]));
    // A band of 0 to 2 names the batch line the score reached and indexes both kBatchNames and c.
    // Any other band means the score is below all three lines, so the text shows the average of
    // the three ratios instead.
    if (x.band < 3) {
        p << QStringLiteral("3. 你的总分 %1 分达到了今年%2线 %3 分，按%2的比例换算：")
                 .arg(numberText(x.t), kBatchNames[x.band], numberText(c[x.band]));
        p << QStringLiteral("4. 等效分 E = %1 × %2 = %3，相当于 %4 年的 %3 分。")
                 .arg(numberText(x.t), numberText(q[x.band]), numberText(x.e), year);
    } else {
        p << QStringLiteral("3. 你的总分 %1 分低于今年三条批次线，按三个比例的平均值换算：")
                 .arg(numberText(x.t));
        p << QStringLiteral("4. 等效分 E = %1 × (%2 + %3 + %4) ÷ 3 = %5，相当于 %6 年的 %5 分。")
                 .arg(numberText(x.t), numberText(q[0]), numberText(q[1]), numberText(q[2]),
                      numberText(x.e), year);
    }
    p << QStringLiteral("5. 这个志愿 %1 年的分数线 S = %2 分，位次 K = %3；你的位次 R = %4。")
             .arg(year, numberText(x.s), numberText(x.k), numberText(x.r));
    p << QStringLiteral(
             "6. 分数项 A = (E − S) ÷ S + 1 = (%1 − %2) ÷ %2 + 1 = %3；"
             "位次项 B = (K − R) ÷ K + 1 = (%4 − %5) ÷ %4 + 1 = %6。")
             .arg(numberText(x.e), numberText(x.s), numberText(x.row.a), numberText(x.k),
                  numberText(x.r), numberText(x.row.b));
    // The first arg call fills %1 to %3. The second call fills the lowest marker left, %4, with
    // row.n. The "%" after %4 is followed by "。", so it stays literal.
    p << QStringLiteral("7. P = (A + B) ÷ 2 = (%1 + %2) ÷ 2 = %3，乘以 100 取整数部分，约 %4%。")
             .arg(numberText(x.row.a), numberText(x.row.b), numberText(x.row.p))
             .arg(x.row.n);
    QString rule;
    // The comparison with 1 is strict, so P equal to 1 reads as "可报", not "稳妥".
    if (x.row.p < fitting::kTryBelow)
        rule = QStringLiteral("P = %1 低于 0.8，所以是“尝试”。");
    else if (x.row.p > 1)
        rule = QStringLiteral("P = %1 高于 1，所以是“稳妥”。");
    else
        rule = QStringLiteral("P = %1 在 0.8 到 1 之间，所以是“可报”。");
    p << QStringLiteral("8. 结论的规则：P 低于 0.8 为“尝试”，高于 1 为“稳妥”，其余为“可报”。") +
             rule.arg(numberText(x.row.p));
    p << QStringLiteral("结果：%1").arg(x.row.verdict);
    p << QStringLiteral(
        "请注意：这个百分数只是按分数线和位次粗略估出的参考，不是统计意义上的"
        "录取概率；它可以低于 0%，也可以高于 100%。");
    x.text = p.join(QLatin1Char('\n'));
    return x;
}

}  // namespace vt::plan
