// The text-to-number rule reads every numeric box and the settings file; number-to-text
// writes them back. Text that is not a number must be refused, a number must read as the
// C library reads it, and a number's text must read back as the same value to 15 digits.

#include <QRegularExpression>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/NumberText.h"

using namespace vt::fuzz;

namespace {

// The decimal exponent of the leading digit of a number's text (digits before and after the
// separator, then the exponent); a large value stands for "beyond any range".
long long leadingExponent(const QString& mantissa, long long exponent) {
    const qsizetype sep = mantissa.indexOf(vt::decimalSeparator());
    const QString intPart = sep < 0 ? mantissa : mantissa.left(sep);
    const QString fracPart = sep < 0 ? QString() : mantissa.mid(sep + 1);
    for (qsizetype i = 0; i < intPart.size(); ++i)
        if (intPart[i] != QLatin1Char('0')) return intPart.size() - i - 1 + exponent;
    for (qsizetype i = 0; i < fracPart.size(); ++i)
        if (fracPart[i] != QLatin1Char('0')) return -i - 1 + exponent;
    return LLONG_MIN;  // zero
}

// numberToText(x) reads back as x to 15 significant digits, and its text is in the program's
// form: at most 15 digits, no trailing zeros after the separator, exponent only off range.
void checkRoundTrip(long double x) {
    if (!std::isfinite(x)) {
        long double y = 0;
        VT_FUZZ_CHECK(!vt::tryTextToNumber(vt::numberToText(x), y));
        return;
    }
    const QString text = vt::numberToText(x);
    long double y = 0;
    if (!vt::tryTextToNumber(text, y)) std::fprintf(stderr, "text %s\n", qUtf8Printable(text));
    VT_FUZZ_CHECK(vt::tryTextToNumber(text, y));
    VT_FUZZ_CHECK(vt::numberToText(y) == text);  // stable after one round

    int digits = 0;
    bool leading = true;
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    const QString mantissa = e < 0 ? text : text.left(e);
    for (QChar c : mantissa) {
        if (c == QLatin1Char('0') && leading) continue;
        if (c.isDigit()) {
            leading = false;
            ++digits;
        }
    }
    VT_FUZZ_CHECK(digits <= 15);
    if (mantissa.contains(vt::decimalSeparator())) {
        VT_FUZZ_CHECK(!mantissa.endsWith(QLatin1Char('0')));
        VT_FUZZ_CHECK(!mantissa.endsWith(vt::decimalSeparator()));
    }
    if (x == 0) {
        VT_FUZZ_CHECK(text == QLatin1String("0"));
        return;
    }
    const long double ax = std::fabs(x);
    // Exponent form exactly for magnitudes below 0.0001 or of 16 or more integer digits
    // (after the rounding to 15 digits, which may carry 999… up to the next power).
    if (e >= 0)
        VT_FUZZ_CHECK(std::fabs(y) < 1e-4L || std::fabs(y) >= 1e15L);
    else
        VT_FUZZ_CHECK(std::fabs(y) >= 1e-4L * (1 - 1e-15L) && std::fabs(y) < 1e15L);

    if (ax < LDBL_MIN) return;  // subnormals hold fewer than 15 digits themselves
    VT_FUZZ_CHECK(std::signbit(x) == std::signbit(y));
    // Half a unit in the 15th digit; the rounding goes through 18 digits first, so the error
    // may pass half a unit by half a unit in the 18th.
    const long double exponent = std::floor(std::log10(ax));
    const long double tolerance = 0.5006L * std::pow(10.0L, exponent - 14);
    if (!(std::fabs(y - x) <= tolerance))
        std::fprintf(stderr, "%.21Lg wrote %s, read %.21Lg\n", x, qUtf8Printable(text), y);
    VT_FUZZ_CHECK(std::fabs(y - x) <= tolerance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    vt::setDecimalSeparator(data[0] & 2 ? QLatin1Char(',') : QLatin1Char('.'));
    const QChar sep = vt::decimalSeparator();

    // Any text: accepted exactly when it has the number's shape (the shape regardless of
    // range), and then read as the C library reads it.
    const QString text = anyText(data, size);
    long double value = 0;
    const bool accepted = vt::tryTextToNumber(text, value);
    static const QRegularExpression shapeDot(
        QStringLiteral("^ *[+-]?(?=[0-9]|\\.)[0-9]*(\\.[0-9]*)?([eE][+-]?[0-9]*)? *\\z"));
    static const QRegularExpression shapeComma(
        QStringLiteral("^ *[+-]?(?=[0-9]|,)[0-9]*(,[0-9]*)?([eE][+-]?[0-9]*)? *\\z"));
    const QRegularExpressionMatch shape =
        (sep == QLatin1Char('.') ? shapeDot : shapeComma).match(text);
    if (!shape.hasMatch()) {
        if (accepted) std::fprintf(stderr, "accepted %s\n", qUtf8Printable(text));
        VT_FUZZ_CHECK(!accepted);
    } else {
        const QString body = text.trimmed();
        const qsizetype e = body.indexOf(QRegularExpression(QStringLiteral("[eE]")));
        QString mantissa = e < 0 ? body : body.left(e);
        if (mantissa.startsWith(QLatin1Char('+')) || mantissa.startsWith(QLatin1Char('-')))
            mantissa.remove(0, 1);
        long long exponent = 0;
        if (e >= 0) {
            const QString ex = body.mid(e + 1);
            const bool neg = ex.startsWith(QLatin1Char('-'));
            for (QChar c : ex)
                if (c.isDigit() && exponent < 100000000LL)
                    exponent = exponent * 10 + (c.unicode() - '0');
            if (neg) exponent = -exponent;
        }
        const long long lead = leadingExponent(mantissa, exponent);
        if (!accepted) {
            // Refused only when beyond extended precision (about 1.19e4932).
            if (lead < 4932) std::fprintf(stderr, "refused %s\n", qUtf8Printable(text));
            VT_FUZZ_CHECK(lead >= 4932);
        } else {
            VT_FUZZ_CHECK(std::isfinite(value));
            VT_FUZZ_CHECK(lead <= 4932);
            VT_FUZZ_CHECK(std::signbit(value) == body.startsWith(QLatin1Char('-')));
            // The C library reads the same text (a "." separator and exponent digits
            // present, which is the only shape it shares) to the same value.
            if (lead != LLONG_MIN && lead > -4900 && (e < 0 || body.back().isDigit())) {
                std::string ascii = body.toStdString();
                for (char& c : ascii)
                    if (c == ',') c = '.';
                if (ascii.find_first_of("0123456789") != std::string::npos) {
                    const long double reference = std::strtold(ascii.c_str(), nullptr);
                    if (reference != value)
                        std::fprintf(stderr, "%s: %.21Lg, C library %.21Lg\n", ascii.c_str(), value,
                                     reference);
                    VT_FUZZ_CHECK(reference == value);
                }
            }
            checkRoundTrip(value);
        }
    }

    // Any double the arithmetic may produce.
    if (size >= 9) {
        double d;
        std::memcpy(&d, data + 1, sizeof d);
        checkRoundTrip(d);
        checkRoundTrip(static_cast<long double>(d) * (1 + LDBL_EPSILON));
    }
    return 0;
}
