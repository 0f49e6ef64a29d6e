#include "platform/NumberText.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Errors.h"

namespace vt {

namespace {

QChar& separatorSlot() {
    static QChar separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.isEmpty() ? QLatin1Char('.') : point.at(0);
    }();
    return separator;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Exponents are clamped far beyond anything extended precision can hold (about 1e±4951), so
// absurdly long exponent texts neither overflow the counter nor change the outcome.
constexpr long long kExponentClamp = 100000000;

}  // namespace

QChar decimalSeparator() { return separatorSlot(); }

void setDecimalSeparator(QChar separator) { separatorSlot() = separator; }

bool tryTextToNumber(const QString& text, long double& value) {
    const QChar separator = decimalSeparator();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && text[i] == QLatin1Char(' ')) ++i;

    bool negative = false;
    if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }

    // The significant digits as an exact decimal integer (leading zeros dropped) and the power
    // of ten that scales it; the rounding to extended happens once, at the end.
    std::string digits;
    long long scale = 0;
    bool anyDigit = false;
    bool separatorSeen = false;
    for (; i < size; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (separatorSeen) --scale;
            if (!digits.empty() || c != QLatin1Char('0'))
                digits.push_back(static_cast<char>(c.unicode()));
        } else if (c == separator && !separatorSeen) {
            separatorSeen = true;
        } else {
            break;
        }
    }
    if (!anyDigit && !separatorSeen) return false;

    long long exponent = 0;
    if (i < size && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool exponentNegative = false;
        if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            exponentNegative = text[i] == QLatin1Char('-');
            ++i;
        }
        for (; i < size && isDigit(text[i]); ++i) {
            if (exponent < kExponentClamp) exponent = exponent * 10 + (text[i].unicode() - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }

    while (i < size && text[i] == QLatin1Char(' ')) ++i;
    if (i != size) return false;

    long double result = 0.0L;
    if (!digits.empty()) {
        const long long power = scale + exponent;
        const long long magnitude = power + static_cast<long long>(digits.size());
        if (magnitude > 5000) return false;  // beyond extended precision: not a number
        if (magnitude >= -5000) {
            // Only digits, "e" and a sign: nothing here depends on the C library's locale, and
            // glibc's strtold rounds correctly to the 64-bit significand.
            const std::string normalised = digits + 'e' + std::to_string(power);
            result = std::strtold(normalised.c_str(), nullptr);
            if (std::isinf(result)) return false;  // overflow: not a number
        }
        // Tiny magnitudes underflow to zero (or a denormal), as the hardware would.
    }
    value = negative ? -result : result;
    return true;
}

long double textToNumber(const QString& text) {
    long double value = 0.0L;
    if (!tryTextToNumber(text, value))
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

QString numberToText(long double value) { return numberToText(value, decimalSeparator()); }

QString numberToText(long double value, QChar separator) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0) return QStringLiteral("0");  // negative zero included

    // 18 significant digits, correctly rounded by the C library: "d.ddddddddddddddddde±x".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(value));
    std::string digits(1, buffer[0]);
    digits.append(buffer + 2, 17);
    int exponent = std::atoi(std::strchr(buffer, 'e') + 1);

    // Then 15: a 5 or more in the 16th place rounds the magnitude up.
    const bool roundUp = digits[15] >= '5';
    digits.resize(15);
    if (roundUp) {
        int k = 14;
        while (k >= 0 && digits[k] == '9') digits[k--] = '0';
        if (k < 0) {
            digits.insert(digits.begin(), '1');
            digits.resize(15);
            ++exponent;
        } else {
            ++digits[k];
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    QString out;
    if (value < 0) out += QLatin1Char('-');
    const int count = static_cast<int>(digits.size());
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            for (int k = 0; k <= exponent; ++k) out += QLatin1Char(k < count ? digits[k] : '0');
            if (count > exponent + 1) {
                out += separator;
                out += QString::fromLatin1(digits.data() + exponent + 1, count - exponent - 1);
            }
        } else {
            out += QLatin1Char('0');
            out += separator;
            out += QString(-exponent - 1, QLatin1Char('0'));
            out += QString::fromLatin1(digits.data(), count);
        }
    } else {
        out += QLatin1Char(digits[0]);
        if (count > 1) {
            out += separator;
            out += QString::fromLatin1(digits.data() + 1, count - 1);
        }
        out += QLatin1Char('E');
        if (exponent < 0) out += QLatin1Char('-');
        out += QString::number(std::abs(exponent));
    }
    return out;
}

float toSingle(long double value) {
    if (std::isnan(value)) throw MathError(QStringLiteral("无效的浮点运算！"));
    const float single = static_cast<float>(value);
    if (std::isinf(single)) throw MathError(QStringLiteral("数值超出单精度范围！"));
    return single;
}

}  // namespace vt
