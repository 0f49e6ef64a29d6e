/*
 * Checks vt::numberToText, vt::tryTextToNumber, vt::textToNumber and vt::toSingle on long double
 * values, with references parsed by strtold in the C library. Text output keeps at most 15
 * significant digits after a first rounding to 18, and switches to E notation outside a fixed
 * range. Parsing must give the nearest extended value and reject malformed or out-of-range text.
 * Several of these functions read the global decimal separator, so SeparatorGuard sets it for one
 * row and restores the previous one when the row ends.
 */
#include <QTest>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Errors.h"
#include "platform/NumberText.h"

// QTest columns and QFETCH need long double registered as a metatype.
Q_DECLARE_METATYPE(long double)

namespace {

// Reference values come from the C library in the "C" locale, independent of the code tested.
long double c(const char* text) { return std::strtold(text, nullptr); }

// Only the first 10 bytes are compared, so whatever the padding bytes after the 80-bit value hold
// cannot make equal values differ.
bool sameBits(long double a, long double b) {
    // Compare the 80 bits that carry the value (sign, exponent, significand).
    return std::memcmp(&a, &b, 10) == 0;
}

// Saves the separator on construction and restores it in the destructor, so a failed QCOMPARE that
// returns early still leaves the old separator in place for the next row.
class SeparatorGuard {
  public:
    explicit SeparatorGuard(QChar separator) : saved_(vt::decimalSeparator()) {
        vt::setDecimalSeparator(separator);
    }
    ~SeparatorGuard() { vt::setDecimalSeparator(saved_); }

  private:
    QChar saved_;
};

}  // namespace

class TestNumberText : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before all tests, so rows that set no separator see '.'.
    void initTestCase() { vt::setDecimalSeparator(QLatin1Char('.')); }

    // From the rows: negative zero prints as "0" and trailing zeros are dropped. Values from
    // 0.0001 up to 15 integer digits print in fixed notation, and others use E with no plus sign
    // and no leading zeros in the exponent.
    void toText_data() {
        QTest::addColumn<long double>("value");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        const QString dot = QStringLiteral(".");
        QTest::newRow("zero") << 0.0L << dot << "0";
        QTest::newRow("negative zero") << -0.0L << dot << "0";
        QTest::newRow("577.5") << 577.5L << dot << "577.5";
        QTest::newRow("whole") << 577.0L << dot << "577";
        // 590.1f is exactly 590.0999755859375; at 15 digits the next digit is an exact 5, which
        // rounds the last kept digit up to ...938.
        QTest::newRow("single 590.1")
            << static_cast<long double>(590.1f) << dot << "590.099975585938";
        QTest::newRow("single 590.3")
            << static_cast<long double>(590.3f) << dot << "590.299987792969";
        QTest::newRow("fitting bound")
            << static_cast<long double>(682.75860595703125f) * static_cast<long double>(1.01) << dot
            << "689.586192016602";
        // 12221.549999999999...: the 18-digit step gives ...4999999, the 15-digit step rounds up.
        QTest::newRow("rank bound")
            << 12345.0L * static_cast<long double>(0.99) << dot << "12221.55";
        QTest::newRow("rank 1") << 1.0L * static_cast<long double>(0.99) << dot << "0.99";
        QTest::newRow("negative") << -2.0L / 3.0L << dot << "-0.666666666666667";
        QTest::newRow("one third") << 1.0L / 3.0L << dot << "0.333333333333333";
        // Rounded to 18 digits first (…500), so the 16th digit is a 5 and rounds up; rounding
        // straight to 15 digits would give 1.
        QTest::newRow("two-step rounding")
            << c("1.000000000000004999") << dot << "1.00000000000001";
        // Rounding at the 15th digit carries through every nine, giving 10 once trailing zeros are
        // dropped.
        QTest::newRow("carry through nines") << c("9.9999999999999995") << dot << "10";
        QTest::newRow("15 integer digits") << 999999999999999.0L << dot << "999999999999999";
        // Sixteen integer digits leave the fixed range, so the value prints in E notation:
        // 1.234567890123456 keeps 15 digits and rounds to ...346.
        QTest::newRow("16 integer digits") << 1234567890123456.0L << dot << "1.23456789012346E15";
        // Rounding to 15 digits yields 1 followed by 16 zeros, which is 17 integer digits, so the
        // text becomes 1E16 instead of a fixed number.
        QTest::newRow("rounds up to 16 digits") << 9999999999999999.0L << dot << "1E16";
        QTest::newRow("large") << -1.5e20L << dot << "-1.5E20";
        QTest::newRow("smallest fixed") << 0.0001L << dot << "0.0001";
        QTest::newRow("small fixed") << 0.00012345L << dot << "0.00012345";
        // The notation is chosen after rounding: this value lies just below 0.0001 but rounds to
        // it, so it prints in fixed notation.
        QTest::newRow("rounds up into fixed") << c("9.9999999999999995e-5") << dot << "0.0001";
        QTest::newRow("below fixed") << 0.0000999L << dot << "9.99E-5";
        QTest::newRow("tiny") << 1e-5L << dot << "1E-5";
        QTest::newRow("extended range")
            << c("1.23456789012345e-300") << dot << "1.23456789012345E-300";
        // The largest extended value still formats; its exponent needs four digits.
        QTest::newRow("largest extended") << LDBL_MAX << dot << "1.18973149535723E4932";
        QTest::newRow("comma") << 577.5L << QStringLiteral(",") << "577,5";
        QTest::newRow("comma exponent") << 1.5e20L << QStringLiteral(",") << "1,5E20";
    }
    void toText() {
        QFETCH(long double, value);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        // Both overloads must agree: the one taking a separator, and the one using the global
        // separator that the guard sets next.
        QCOMPARE(vt::numberToText(value, separator.at(0)), expected);
        SeparatorGuard guard(separator.at(0));
        QCOMPARE(vt::numberToText(value), expected);
    }

    // Rules seen in the rows: blanks but not tabs may surround the number, and one sign is
    // allowed. A lone separator reads as 0, and an exponent letter with no digits after it is
    // ignored. Results beyond extended range fail while underflow gives 0. Hex, inf, nan,
    // full-width digits and a separator other than the current one all fail.
    void fromText_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<long double>("expected");
        const QString dot = QStringLiteral(".");
        QTest::newRow("zero") << dot << "0" << true << 0.0L;
        QTest::newRow("577.5") << dot << "577.5" << true << 577.5L;
        QTest::newRow("590.1") << dot << "590.1" << true << c("590.1");
        QTest::newRow("0.1") << dot << "0.1" << true << c("0.1");
        QTest::newRow("blanks") << dot << "  -12.25  " << true << -12.25L;
        QTest::newRow("plus") << dot << "+3" << true << 3.0L;
        QTest::newRow("leading zeros") << dot << "000123.000" << true << 123.0L;
        QTest::newRow("separator alone") << dot << "." << true << 0.0L;
        QTest::newRow("signed separator") << dot << "-." << true << 0.0L;
        QTest::newRow("trailing separator") << dot << "5." << true << 5.0L;
        QTest::newRow("leading separator") << dot << ".5" << true << 0.5L;
        QTest::newRow("exponent") << dot << "1.5E+2" << true << 150.0L;
        QTest::newRow("negative exponent") << dot << "25e-2" << true << 0.25L;
        QTest::newRow("exponent without digits") << dot << "1e" << true << 1.0L;
        QTest::newRow("exponent sign only") << dot << "1e+" << true << 1.0L;
        QTest::newRow("separator and exponent") << dot << ".e5" << true << 0.0L;
        QTest::newRow("many digits") << dot << "0.3333333333333333333333333333" << true
                                     << c("0.3333333333333333333333333333");
        QTest::newRow("big integer") << dot << "123456789012345678901234567890" << true
                                     << c("123456789012345678901234567890");
        // 1 + 2^-64 is exactly half-way between two extended values: ties go to even (1);
        // a hair more goes up. Scaling digits by binary powers of ten gets these wrong.
        QTest::newRow("tie to even")
            << dot << "1.0000000000000000000542101086242752217003726400434970855712890625" << true
            << 1.0L;
        // This value lies just above the tie, so the reference rounds up to the next extended
        // value after 1.
        QTest::newRow("above tie")
            << dot << "1.0000000000000000000542101086242752217003726400434970855712890626" << true
            << c("1.0000000000000000000542101086242752217003726400434970855712890626");
        // 1e400 overflows double but fits in long double, so it must parse.
        QTest::newRow("beyond double") << dot << "1e400" << true << c("1e400");
        QTest::newRow("beyond extended") << dot << "1e5000" << false << 0.0L;
        // Its magnitude is past the largest extended value, about 1.19E4932, so the sign does not
        // save it from failing.
        QTest::newRow("negative beyond extended") << dot << "-1.2e4932" << false << 0.0L;
        QTest::newRow("huge exponent") << dot << "1e99999999999999999999999999" << false << 0.0L;
        QTest::newRow("underflow") << dot << "1e-5000" << true << 0.0L;
        QTest::newRow("huge negative exponent")
            << dot << "1e-99999999999999999999999" << true << 0.0L;
        // A zero significand makes the exponent irrelevant, so this reads as 0, not as an
        // overflow.
        QTest::newRow("zero with huge exponent") << dot << "0e99999" << true << 0.0L;
        QTest::newRow("empty") << dot << "" << false << 0.0L;
        QTest::newRow("blanks only") << dot << "   " << false << 0.0L;
        QTest::newRow("sign only") << dot << "-" << false << 0.0L;
        QTest::newRow("exponent only") << dot << "e5" << false << 0.0L;
        QTest::newRow("tab") << dot << "\t1" << false << 0.0L;
        QTest::newRow("trailing tab") << dot << "1\t" << false << 0.0L;
        QTest::newRow("thousands") << dot << "1,000" << false << 0.0L;
        QTest::newRow("two separators") << dot << "1.2.3" << false << 0.0L;
        QTest::newRow("other separator") << dot << ",5" << false << 0.0L;
        QTest::newRow("inner blank") << dot << "1 2" << false << 0.0L;
        QTest::newRow("blank after sign") << dot << "- 1" << false << 0.0L;
        QTest::newRow("two signs") << dot << "+-1" << false << 0.0L;
        QTest::newRow("trailing letter") << dot << "1e5x" << false << 0.0L;
        QTest::newRow("hex") << dot << "0x10" << false << 0.0L;
        QTest::newRow("inf") << dot << "inf" << false << 0.0L;
        QTest::newRow("nan") << dot << "nan" << false << 0.0L;
        QTest::newRow("full-width digit") << dot << "１" << false << 0.0L;
        QTest::newRow("letters") << dot << "abc" << false << 0.0L;
        QTest::newRow("comma separator") << ","
                                         << "577,5" << true << 577.5L;
        QTest::newRow("comma alone") << ","
                                     << "," << true << 0.0L;
        QTest::newRow("comma refuses dot") << ","
                                           << "577.5" << false << 0.0L;
    }
    // value starts at -42 so a failed parse can be seen to leave it untouched. For successes, ==
    // decides equality and sameBits also compares the stored bits. The bit check is skipped for
    // zero because -0 and +0 compare equal but differ in the sign bit, and parsing keeps the sign
    // (see signOfParsedNegativeZero). textToNumber must give the same value, or throw ConvertError
    // wherever tryTextToNumber fails.
    void fromText() {
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(long double, expected);
        SeparatorGuard guard(separator.at(0));
        long double value = -42.0L;
        QCOMPARE(vt::tryTextToNumber(text, value), ok);
        if (ok) {
            QVERIFY2(value == expected, qPrintable(vt::numberToText(value)));
            if (expected != 0) QVERIFY(sameBits(value, expected));
            QCOMPARE(vt::textToNumber(text) == expected, true);
        } else {
            QCOMPARE(value, -42.0L);  // untouched
            QVERIFY_THROWS_EXCEPTION(vt::ConvertError, vt::textToNumber(text));
        }
    }

    void signOfParsedNegativeZero() {
        long double value = 0;
        QVERIFY(vt::tryTextToNumber(QStringLiteral("-0"), value));
        QVERIFY(std::signbit(value));
    }

    // The message quotes the text exactly as given, blanks included; an empty text gives two
    // adjacent quotes.
    void conversionMessage() {
        try {
            vt::textToNumber(QStringLiteral(" abc"));
            QFAIL("no error");
        } catch (const vt::ConvertError& e) {
            QCOMPARE(e.message(), QStringLiteral("' abc' is not a valid floating point value"));
        }
        try {
            vt::textToNumber(QString());
            QFAIL("no error");
        } catch (const vt::ConvertError& e) {
            QCOMPARE(e.message(), QStringLiteral("'' is not a valid floating point value"));
        }
    }

    // toSingle rounds to the nearest float and throws MathError when the result does not fit.
    // 3.40282356e38 lies above FLT_MAX but rounds down to it, while 3.5e38, infinity and NaN fail.
    // Tiny values underflow to 0 without error.
    void toSingle_data() {
        QTest::addColumn<long double>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<float>("expected");
        QTest::newRow("590.1") << c("590.1") << true << 590.0999755859375f;
        QTest::newRow("590.3") << c("590.3") << true << 590.29998779296875f;
        QTest::newRow("largest") << static_cast<long double>(FLT_MAX) << true << FLT_MAX;
        QTest::newRow("rounds down to largest") << c("3.40282356e38") << true << FLT_MAX;
        QTest::newRow("negative largest") << -static_cast<long double>(FLT_MAX) << true << -FLT_MAX;
        QTest::newRow("too large") << c("3.5e38") << false << 0.0f;
        QTest::newRow("too negative") << c("-1e39") << false << 0.0f;
        QTest::newRow("infinite") << static_cast<long double>(INFINITY) << false << 0.0f;
        QTest::newRow("not a number") << static_cast<long double>(NAN) << false << 0.0f;
        QTest::newRow("underflow") << c("1e-60") << true << 0.0f;
    }
    void toSingle() {
        QFETCH(long double, value);
        QFETCH(bool, ok);
        QFETCH(float, expected);
        if (ok) {
            QCOMPARE(vt::toSingle(value), expected);
        } else {
            try {
                vt::toSingle(value);
                QFAIL("no error");
            } catch (const vt::MathError& e) {
                QVERIFY(!e.message().isEmpty());
            }
        }
    }

    void roundTripOfSingles() {
        // Every single-precision value survives text and back (15 digits are not always
        // enough for the float itself, but the float nearest the text is the same one).
        const float values[] = {590.1f, 0.29f, 1.0e-3f, 123456.7f, -0.3873f, 3.0e38f, 1.0e-30f};
        // Each float is formatted, parsed back to long double and narrowed with toSingle, and the
        // result must equal the original exactly.
        for (float f : values) {
            const QString text = vt::numberToText(f);
            QCOMPARE(vt::toSingle(vt::textToNumber(text)), f);
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
