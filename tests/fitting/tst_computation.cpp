/*
 * Pins the fitting arithmetic to exact single-precision results. It covers the line ratios, the
 * equivalent score E taken from the band of the first line the score reaches, the row terms a, b,
 * p, the percent n and the verdict, and the query text built from E and a rank. Expected values
 * are the exact binary values of the floats, so any change in precision or in the order of
 * operations shows. Division by zero, results beyond single range and percents beyond int must
 * raise MathError. initTestCase fixes '.' because number text is read and written through a
 * process-wide separator.
 */
#include <QTest>
#include <cmath>
#include <cstdlib>

#include "fitting/Fitting.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

using vt::fitting::Lines;

namespace {

// This year's three lines in falling order and the matching reference lines; each ratio is current
// over reference.
const Lines kCurrent = {600.0f, 500.0f, 400.0f};
const Lines kReference = {580.0f, 490.0f, 350.0f};

}  // namespace

class TestComputation : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { vt::setDecimalSeparator(QLatin1Char('.')); }

    void constants() {
        // kOneThird must be the long double nearest 1/3, which strtold gives for this 20-digit
        // decimal, and must differ from a double third widened.
        QVERIFY(vt::fitting::kOneThird == std::strtold("0.33333333333333333334", nullptr));
        QVERIFY(vt::fitting::kOneThird != static_cast<long double>(1.0 / 3.0));
        // kRankFactor is a double, so widening it differs from the long double literal 0.99L.
        QVERIFY(static_cast<long double>(vt::fitting::kRankFactor) != 0.99L);  // a double
    }

    void ratiosOfTheExample() {
        // 600/580, 500/490 and 400/350, each rounded to single.
        const Lines r = vt::fitting::ratios(kCurrent, kReference);
        QCOMPARE(r[0], 1.0344827175140380859375f);
        QCOMPARE(r[1], 1.020408153533935546875f);
        QCOMPARE(r[2], 1.14285719394683837890625f);
    }

    void equivalentScore_data() {
        QTest::addColumn<float>("score");
        QTest::addColumn<float>("expected");
        QTest::newRow("first band") << 660.0f << 682.75860595703125f;
        QTest::newRow("on the first line") << 600.0f << 620.68963623046875f;
        QTest::newRow("on the second line") << 500.0f << 510.204071044921875f;
        QTest::newRow("third band") << 450.0f << 514.2857666015625f;
        QTest::newRow("on the third line") << 400.0f << 457.14288330078125f;
        QTest::newRow("just below the third line") << 399.0f << 425.300506591796875f;
        QTest::newRow("well below") << 300.0f << 319.774810791015625f;
    }
    void equivalentScore() {
        QFETCH(float, score);
        QFETCH(float, expected);
        const Lines r = vt::fitting::ratios(kCurrent, kReference);
        const float e = vt::fitting::equivalentScore(score, kCurrent, r);
        // The texts are compared first so that a failure prints readable numbers; exact equality
        // follows.
        QCOMPARE(vt::numberToText(e), vt::numberToText(expected));
        QVERIFY(e == expected);  // bit for bit
    }

    void firstReachedBandWins() {
        // Lines out of order: the first line the score reaches decides, not the highest.
        const Lines current = {400.0f, 500.0f, 600.0f};
        const Lines r = {2.0f, 3.0f, 4.0f};
        // 650 lies above all three lines, yet it reaches 400 first in list order, giving 650 × 2 =
        // 1300.
        QCOMPARE(vt::fitting::equivalentScore(450.0f, current, r), 900.0f);
        QCOMPARE(vt::fitting::equivalentScore(650.0f, current, r), 1300.0f);
        QCOMPARE(vt::fitting::equivalentScore(300.0f, current, r), 900.0f);  // mean of 2, 3, 4
    }

    void statement_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<float>("e");
        QTest::addColumn<QString>("rank");
        QTest::addColumn<QString>("expected");
        // In every row the score bound is E × 1.01 and the rank bound is rank × 0.99. E × 1.01 ≈
        // 689.586192016602, printed to 15 significant digits. The rank bound traces as 12345 →
        // 12221.55, 1 → 0.99 and 3000.5 → 2970.495. The count text is copied as given.
        QTest::newRow("example")
            << "100" << 682.75860595703125f << "3000"
            << "select Top 100 校名,专业名称,分数线,位次 from 平行投档分数线（普通类） where "
               "分数线 <= 689.586192016602 or 位次 >= 2970 Order by 分数线 desc";
        QTest::newRow("rank 12345")
            << "10" << 682.75860595703125f << "12345"
            << "select Top 10 校名,专业名称,分数线,位次 from 平行投档分数线（普通类） where "
               "分数线 <= 689.586192016602 or 位次 >= 12221.55 Order by 分数线 desc";
        QTest::newRow("rank 1") << "3000" << 500.0f << "1"
                                << "select Top 3000 校名,专业名称,分数线,位次 from "
                                   "平行投档分数线（普通类） where 分数线 <= 505 or 位次 >= 0.99 "
                                   "Order by 分数线 desc";
        QTest::newRow("rank unrounded")
            << "20" << 500.0f << "3000.5"
            << "select Top 20 校名,专业名称,分数线,位次 from 平行投档分数线（普通类） where "
               "分数线 <= 505 or 位次 >= 2970.495 Order by 分数线 desc";
    }
    void statement() {
        QFETCH(QString, count);
        QFETCH(float, e);
        QFETCH(QString, rank);
        QFETCH(QString, expected);
        QCOMPARE(vt::fitting::fittingStatement(count, e, vt::textToNumber(rank)), expected);
    }

    void statementKeepsTheEnginesPoint() {
        // With a comma locale the boxes read "3000,5", but the statement still needs ".".
        vt::setDecimalSeparator(QLatin1Char(','));
        const QString text = vt::fitting::fittingStatement(
            QStringLiteral("10"), 682.75860595703125f, vt::textToNumber(QStringLiteral("3000,5")));
        vt::setDecimalSeparator(QLatin1Char('.'));
        QVERIFY2(text.contains(QStringLiteral("分数线 <= 689.586192016602 or 位次 >= 2970.495 ")),
                 qPrintable(text));
    }

    void batchLineStatement() {
        // The double space after select is part of the expected text.
        QCOMPARE(
            vt::fitting::batchLineStatement(QStringLiteral("2017"), QStringLiteral("本科二批")),
            QStringLiteral(
                "select  分数 from 拟合批次线 where 年份 = '2017' and 批次 = '本科二批'"));
    }

    void rows_data() {
        QTest::addColumn<float>("s");
        QTest::addColumn<float>("k");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("verdict");
        // With E ≈ 682.7586 and r = 3000: s = 680, k = 2500 gives p ≈ 0.902 and n = 90. s = 650, k
        // = 3500 gives p ≈ 1.097 and n = 109. s = 700, k = 800 gives p ≈ −0.387 and n = −38.
        QTest::newRow("can apply") << 680.0f << 2500.0f << 90 << "可报,录取概率约 90%";
        QTest::newRow("safe") << 650.0f << 3500.0f << 109 << "稳妥,录取概率约 109%";
        QTest::newRow("try") << 700.0f << 800.0f << -38 << "尝试，录取概率约 -38%";
    }
    void rows() {
        QFETCH(float, s);
        QFETCH(float, k);
        QFETCH(int, n);
        QFETCH(QString, verdict);
        const vt::fitting::RowResult row =
            vt::fitting::computeRow(682.75860595703125f, 3000.0L, s, k);
        QCOMPARE(row.n, n);
        QCOMPARE(row.verdict, verdict);
    }

    void termsOfOneRow() {
        const vt::fitting::RowResult row =
            vt::fitting::computeRow(682.75860595703125f, 3000.0L, 680.0f, 2500.0f);
        // a is formed in long double and then rounded to single: (682.7586 − 680)/680 + 1 ≈
        // 1.0040568.
        QCOMPARE(row.a, static_cast<float>((682.75860595703125L - 680.0L) / 680.0L + 1.0L));
        QVERIFY(std::fabs(row.a - 1.0040568f) < 1e-6f);
        // The expected figures agree with b = 1 + (k − r)/k, here 1 + (2500 − 3000)/2500 = 0.8.
        QCOMPARE(row.b, 0.8f);  // rounded to the single nearest 0.8
        // p is the mean of a and b, taken in long double and rounded: (1.0040568 + 0.8)/2 ≈
        // 0.9020284.
        QCOMPARE(row.p, static_cast<float>((static_cast<long double>(row.a) + 0.8f) * 0.5L));
        QVERIFY(std::fabs(row.p - 0.9020284f) < 1e-6f);
    }

    void verdicts_data() {
        QTest::addColumn<float>("p");
        QTest::addColumn<QString>("expected");
        // The bounds: p below 0.8 is 尝试, 0.8 up to and including 1 is 可报, and above 1 is 稳妥.
        // nextafter probes one float on either side of each bound.
        QTest::newRow("single nearest 0.8 is not below 0.8") << 0.8f << "可报,录取概率约 80%";
        QTest::newRow("single below it") << std::nextafter(0.8f, 0.0f) << "尝试，录取概率约 79%";
        QTest::newRow("exactly 1") << 1.0f << "可报,录取概率约 100%";
        QTest::newRow("next single above 1")
            << std::nextafter(1.0f, 2.0f) << "稳妥,录取概率约 100%";
        // 0.29f is just below 0.29, so 100 × p truncates to 28. Truncation goes toward zero, so
        // −0.001 gives 0 and −0.3873 gives −38.
        QTest::newRow("truncated, not rounded") << 0.29f << "尝试，录取概率约 28%";
        QTest::newRow("negative toward zero") << -0.3873f << "尝试，录取概率约 -38%";
        QTest::newRow("just below zero") << -0.001f << "尝试，录取概率约 0%";
        QTest::newRow("large") << 12.345f << "稳妥,录取概率约 1234%";
    }
    void verdicts() {
        QFETCH(float, p);
        QFETCH(QString, expected);
        QCOMPARE(vt::fitting::verdictText(p), expected);
    }

    void arithmeticErrors_data() {
        QTest::addColumn<float>("e");
        QTest::addColumn<QString>("r");
        QTest::addColumn<float>("s");
        QTest::addColumn<float>("k");
        // Traced: s = 0 and k = 0 divide by zero. 3e38 over s = 1e-30 exceeds single range, and a
        // rank of 1e300 cannot be held as a single. e = 3e30 over s = 1 puts p near 1.5e30, so its
        // percent exceeds int.
        QTest::newRow("line zero") << 600.0f << "3000" << 0.0f << 2500.0f;
        QTest::newRow("rank zero") << 600.0f << "3000" << 680.0f << 0.0f;
        QTest::newRow("score term beyond single") << 3e38f << "3000" << 1e-30f << 2500.0f;
        QTest::newRow("rank term beyond single") << 600.0f << "1e300" << 680.0f << 2500.0f;
        QTest::newRow("percent beyond integer") << 3e30f << "3000" << 1.0f << 2500.0f;
    }
    void arithmeticErrors() {
        QFETCH(float, e);
        QFETCH(QString, r);
        QFETCH(float, s);
        QFETCH(float, k);
        QVERIFY_THROWS_EXCEPTION(vt::MathError,
                                 vt::fitting::computeRow(e, vt::textToNumber(r), s, k));
    }

    void conversionErrors() {
        // A zero reference line divides by zero, and 3e38/0.5 = 6e38 exceeds single range.
        QVERIFY_THROWS_EXCEPTION(vt::MathError,
                                 vt::fitting::ratios(kCurrent, Lines{580.0f, 0.0f, 350.0f}));
        QVERIFY_THROWS_EXCEPTION(vt::MathError,
                                 vt::fitting::ratios(Lines{3e38f, 1, 1}, Lines{0.5f, 1, 1}));
        // 3e38 reaches the first line, so E = 3e38 × 2 overflows. −3e38 reaches no line, so the
        // mean ratio 2 gives −6e38, which overflows downward.
        QVERIFY_THROWS_EXCEPTION(vt::MathError,
                                 vt::fitting::equivalentScore(3e38f, kCurrent, Lines{2.0f, 1, 1}));
        QVERIFY_THROWS_EXCEPTION(vt::MathError,
                                 vt::fitting::equivalentScore(-3e38f, kCurrent, Lines{2.0f, 2, 2}));
    }
};

QTEST_GUILESS_MAIN(TestComputation)
#include "tst_computation.moc"
