/*
 * Checks that explain() reports the very numbers the fitting functions give and writes them into
 * its text. Each case recomputes the ratios, E and the row result directly through vt::fitting, as
 * the fitting page does, and demands bit-equal values. It then looks for each number's text, the
 * verdict and the fixed wording about the estimate in the explanation. Bad inputs must surface the
 * fitting's own MathError or ConvertError.
 */
#include <QTest>

#include "fitting/Fitting.h"
#include "plan/Explain.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

using namespace vt::plan;
namespace fit = vt::fitting;

class TestExplain : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { vt::setDecimalSeparator(QLatin1Char('.')); }

    void rows_data() {
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("rank");
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("verdictWord");
        QTest::newRow("worked example") << "660"
                                        << "660 (17年)"
                                        << "3000" << 0 << "稳妥";
        QTest::newRow("680, 2500") << "660"
                                   << "680"
                                   << "2500" << 0 << "可报";
        QTest::newRow("650, 3500") << "660"
                                   << "650"
                                   << "3500" << 0 << "稳妥";
        QTest::newRow("700, 800") << "660"
                                  << "700"
                                  << "800" << 0 << "尝试";
        QTest::newRow("second band") << "550"
                                     << "700"
                                     << "800" << 1 << "尝试";
        QTest::newRow("below all lines") << "300"
                                         << "700"
                                         << "800" << 3 << "尝试";
    }
    void rows() {
        QFETCH(QString, score);
        QFETCH(QString, line);
        QFETCH(QString, rank);
        QFETCH(int, band);
        QFETCH(QString, verdictWord);
        FittingInputs in;
        in.current = {600.0f, 500.0f, 400.0f};
        in.reference = {580.0f, 490.0f, 350.0f};
        in.score = score;
        // in.rank is r and stays 3000 in every case; the fetched rank column is the row's own rank
        // k.
        in.rank = QStringLiteral("3000");
        const Explanation x = explain(in, line, rank);

        // The numbers are the fitting's own, computed here the way the fitting page does.
        const fit::Lines ratios = fit::ratios(in.current, in.reference);
        const float e =
            fit::equivalentScore(vt::toSingle(vt::textToNumber(score)), in.current, ratios);
        const float s = vt::toSingle(vt::textToNumber(bareLine(line)));
        const float k = vt::toSingle(vt::textToNumber(rank));
        const fit::RowResult row = fit::computeRow(e, 3000.0L, s, k);
        QVERIFY(x.ratios == ratios);
        QCOMPARE(int(x.band), band);
        QVERIFY(x.e == e);
        QVERIFY(x.row.a == row.a);
        QVERIFY(x.row.b == row.b);
        QVERIFY(x.row.p == row.p);
        QCOMPARE(x.row.n, row.n);
        QCOMPARE(x.row.verdict, row.verdict);
        QVERIFY(row.verdict.startsWith(verdictWord));

        // The sentences carry those numbers.
        for (long double v :
             {static_cast<long double>(ratios[0]), static_cast<long double>(ratios[1]),
              static_cast<long double>(ratios[2]), static_cast<long double>(e),
              static_cast<long double>(row.a), static_cast<long double>(row.b),
              static_cast<long double>(row.p)})
            QVERIFY2(x.text.contains(numberText(v)), qPrintable(numberText(v)));
        QVERIFY(x.text.contains(QStringLiteral("约 %1%").arg(row.n)));
        QVERIFY(x.text.contains(row.verdict));
        QVERIFY(x.text.contains(QStringLiteral("不是统计意义上的")));
        QVERIFY(x.text.contains(QStringLiteral("低于 0%")));
        QVERIFY(x.text.contains(QStringLiteral("高于 100%")));
        QVERIFY(x.text.contains(QStringLiteral("“%1”").arg(verdictWord)));
        // Indexed by band: 0 to 2 name this year's lines, and 3 is the below-all-lines wording.
        const QString bandWords[] = {QStringLiteral("今年一批线"), QStringLiteral("今年二批线"),
                                     QStringLiteral("今年三批线"),
                                     QStringLiteral("低于今年三条批次线")};
        QVERIFY(x.text.contains(bandWords[band]));
    }

    void workedExampleFigures() {
        // The example as worked by hand: E = 660 × 600/580, A = 1 + (E − 660)/660, B = 1.
        FittingInputs in{{600.0f, 500.0f, 400.0f}, {580.0f, 490.0f, 350.0f}, "660", "3000"};
        const Explanation x = explain(in, QStringLiteral("660 (17年)"), QStringLiteral("3000"));
        QCOMPARE(x.e, 682.75860595703125f);
        QCOMPARE(x.row.b, 1.0f);
        // Traced: A ≈ 1.0344827 and B = 1 because k equals r, so p ≈ 1.0172, which gives 101 and,
        // being above 1, 稳妥.
        QCOMPARE(x.row.n, 101);
        QCOMPARE(x.row.verdict, QStringLiteral("稳妥,录取概率约 101%"));
        // The sentence prints its numbers to eight significant digits.
        QVERIFY(x.text.contains(QStringLiteral("E = 660 × 1.0344827 = 682.75861")));
    }

    void badInputsRaiseTheFittingsErrors() {
        // The zero first reference line makes ratios divide by zero.
        FittingInputs in{{600.0f, 500.0f, 400.0f}, {0.0f, 490.0f, 350.0f}, "660", "3000"};
        QVERIFY_THROWS_EXCEPTION(vt::MathError, explain(in, "600", "100"));
        // Restored so the next two cases fail only on their own input: a rank of 0, then line text
        // that does not convert.
        in.reference[0] = 580.0f;
        QVERIFY_THROWS_EXCEPTION(vt::MathError, explain(in, "600", "0"));
        QVERIFY_THROWS_EXCEPTION(vt::ConvertError, explain(in, "abc", "100"));
    }
};

QTEST_GUILESS_MAIN(TestExplain)
#include "tst_explain.moc"
