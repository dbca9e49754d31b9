/*
 * Parses and formats numbers without regard to the locale. leadingNumber copies the longest
 * numeric prefix into a plain ASCII string and hands it to std::from_chars. leadingInteger
 * truncates and clamps that result, and the two formatters pad or round for output.
 */
#include "Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    std::string number;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number += char(text[i++].unicode());
    const auto takeDigits = [&] {
        qsizetype count = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            number += char(text[i++].unicode());
            ++count;
        }
        return count;
    };
    qsizetype digits = takeDigits();
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        digits += takeDigits();
    }
    // A lone sign or "." has no digits and gives 0, while ".5" and "5." read as 0.5 and 5.
    if (digits == 0)
        return 0;
    // The exponent is taken only with a digit after its optional sign: "2e" and "2e+" read as 2,
    // and "-1.5e3kg" reads as -1500.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && text[j] >= u'0' && text[j] <= u'9') {
            number += 'e';
            number.append(text.mid(i + 1, j - i - 1).toString().toStdString());
            i = j;
            takeDigits();
        }
    }
    // from_chars reads "." whatever the C locale says; out of range means huge or tiny.
    const char *first = number.data() + (number[0] == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(first, number.data() + number.size(), value);
    // "1e400" gives the largest double and "1e-400" gives 0. A huge value written without an
    // exponent counts as huge.
    if (result.ec == std::errc::result_out_of_range) {
        const bool negative = number[0] == '-';
        const auto exponent = number.find('e');
        const bool tiny = exponent != std::string::npos && number[exponent + 1] == '-';
        if (tiny)
            return 0;
        return negative ? std::numeric_limits<double>::lowest()
                        : std::numeric_limits<double>::max();
    }
    return value;
}

qint64 leadingInteger(QStringView text)
{
    const double value = std::trunc(leadingNumber(text));
    // The clamp sits just below 2^63 (about 9.22e18), as converting a larger double to qint64 is
    // undefined.
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

QString zeroPadded(qint64 value, int digits)
{
    // Taking the magnitude as quint64 covers even the lowest qint64. The sign goes before the
    // zeros: -5 with 2 digits gives "-05".
    const QString magnitude =
        QString::number(value < 0 ? -quint64(value) : quint64(value)).rightJustified(digits, u'0');
    return value < 0 ? u'-' + magnitude : magnitude;
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}
