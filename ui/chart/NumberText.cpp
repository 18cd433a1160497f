/*
 * Formats doubles as text with std::to_chars, which knows no locale, and puts in the separator the
 * caller gives. PowerText scales its value and leaves the digits to FixedText, and
 * DecimalsToTellApart finds a count of decimals that suits a step between values.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

QString FixedText(double value, int decimals, QStringView separator)
{
    if (!std::isfinite(value))
        return u"–"_s;
    // The upper bound keeps the longest text, a sign, 309 digits, a point and 17 decimals, 328
    // characters in all, within the buffer.
    decimals = std::clamp(decimals, 0, 17);
    // Fixed notation of a double has at most 309 digits before the point.
    char digits[400];
    const auto [end, failure] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (failure != std::errc())
        return u"–"_s;
    const char *begin = digits;
    const char *stop = end;
    // "-0.00": the rounded value is zero.
    if (*begin == '-' && std::all_of(begin + 1, stop, [](char c) { return c == '0' || c == '.'; }))
        ++begin;
    QString text;
    text.reserve(static_cast<qsizetype>(stop - begin) + separator.size());
    for (const char *c = begin; c != stop; ++c) {
        if (*c == '.')
            text += separator;
        else
            text += QLatin1Char(*c);
    }
    return text;
}

QString PowerText(double value, int exponent, int decimals, QStringView separator)
{
    const QString mantissa = FixedText(value / std::pow(10.0, exponent), decimals, separator);
    // Compared as text, so that a mantissa that merely rounds to zero, such as 0.004 with two
    // decimals, also loses its power.
    if (mantissa == FixedText(0, decimals, separator))
        return u"0"_s;
    static constexpr char16_t Superscripts[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString power = u"·10"_s;
    if (exponent < 0)
        power += u'⁻';
    for (const QChar digit : QString::number(std::abs(exponent)))
        power += QChar(Superscripts[digit.unicode() - u'0']);
    return mantissa + power;
}

int DecimalsToTellApart(double step)
{
    // Written as a negation so that NaN, for which each comparison is false, gives 0 as well.
    if (!(step > 0) || !std::isfinite(step))
        return 0;
    // A step of 0.01024 is tried as 0.01024, 0.1024 and 1.024, which ends at 2. The 1e-9 keeps a
    // product that rounding left just under 1 from costing another decimal.
    int decimals = 0;
    // Values step apart differ by at least one in the last decimal shown.
    while (decimals < 17 && step * std::pow(10.0, decimals) < 1 - 1e-9)
        ++decimals;
    return decimals;
}
