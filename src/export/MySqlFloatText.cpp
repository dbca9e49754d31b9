#include "MySqlFloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The significant digits of a number, without trailing zeros, and the place
// of its decimal point: "125" and 1 for 1.25, "125" and -2 for 0.00125.
struct Digits
{
    QByteArray digits;
    int point = 1;

    int length() const { return int(digits.size()); }
    // How many of the digits stand right of the point.
    int places() const { return length() - point; }
};

// The digits of |value| rounded to `significant` of them, or the fewest that
// read back as it.
Digits digitsOf(double value, std::optional<int> significant)
{
    char text[64];
    const double magnitude = std::fabs(value);
    const std::to_chars_result result =
        significant ? std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific,
                                    *significant - 1)
                    : std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific);
    // "d.ddde±x"
    const QByteArrayView written(text, result.ptr - text);
    const qsizetype exponent = written.indexOf('e');
    Digits number;
    number.digits = written.first(exponent).toByteArray().replace(".", "");
    while (number.digits.size() > 1 && number.digits.endsWith('0'))
        number.digits.chop(1);
    number.point =
        magnitude == 0 ? 1 : std::atoi(written.sliced(exponent + 1).toByteArray().constData()) + 1;
    return number;
}

// The digits with their point and no exponent: "0.00125", "1.25", "12500".
QByteArray plain(const Digits &number)
{
    if (number.point <= 0)
        return "0." + QByteArray(-number.point, '0') + number.digits;
    if (number.places() > 0)
        return number.digits.first(number.point) + '.' + number.digits.sliced(number.point);
    return number.digits + QByteArray(-number.places(), '0');
}

} // namespace

QByteArray mySqlFloatText(double value, bool isFloat, std::optional<int> decimals)
{
    const QByteArray sign = std::signbit(value) ? "-" : "";
    Digits number = digitsOf(value, std::nullopt);
    if (decimals) {
        // The fewest digits that read back as the value, when they fit the
        // decimals; else the value rounded to them.
        if (number.places() > *decimals) {
            // Room for 309 whole digits, 30 decimals and the sign.
            char text[400];
            const std::to_chars_result result =
                std::to_chars(text, std::end(text), value, std::chars_format::fixed, *decimals);
            return QByteArray(text, result.ptr - text);
        }
        QByteArray text = sign + plain(number);
        if (*decimals > 0) {
            if (number.places() <= 0)
                text += '.';
            text += QByteArray(*decimals - std::max(number.places(), 0), '0');
        }
        return text;
    }
    // A FLOAT's digits beyond the sixth are those of its binary value, not of
    // the number stored.
    if (isFloat && number.length() > 6)
        number = digitsOf(value, 6);
    if (number.point >= -14 && (number.point <= 15 || number.places() > 0))
        return sign + plain(number);
    QByteArray text = sign + number.digits.first(1);
    if (number.length() > 1)
        text += '.' + number.digits.sliced(1);
    return text + 'e' + QByteArray::number(number.point - 1);
}
