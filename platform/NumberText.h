#pragma once

#include <QChar>
#include <QString>

namespace vt {

// The program's decimal separator: the user's locale's, fixed for the run (tests may change it).
QChar decimalSeparator();
void setDecimalSeparator(QChar separator);

// Text-to-number: optional blanks, optional sign, digits with at most one decimal separator
// (a separator alone is 0), optional exponent whose digits may be missing, optional blanks.
// The value is formed in extended precision, correctly rounded. Returns false for any other
// text, and for numbers too large for extended precision (about 1.19e4932 and beyond); numbers
// too small for it become 0.
bool tryTextToNumber(const QString& text, long double& value);

// The conversion that must succeed: throws ConvertError
// "'<text>' is not a valid floating point value" for text that is not a number.
long double textToNumber(const QString& text);

// Number-to-text: at most 15 significant digits (rounded to 18, then to 15, half away from
// zero), trailing zeros and a bare separator dropped, fixed notation for magnitudes from
// 0.0001 with at most 15 integer digits, exponent notation otherwise ("1.5E20", "1E-5").
// Negative zero is "0"; NaN and infinities read "NAN", "INF", "-INF".
QString numberToText(long double value);
// The same with a given separator: statement texts always carry ".", whatever the locale.
QString numberToText(long double value, QChar separator);

// A value stored into a single-precision field: rounds to nearest float. Throws MathError
// when the value is beyond the single-precision range or not a number.
float toSingle(long double value);

}  // namespace vt
