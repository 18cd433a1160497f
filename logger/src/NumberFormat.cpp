#include <logger/NumberFormat.h>

#include "NumberFormatDetail.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace logger {

namespace {

constexpr int SignificantDigits = 15;

// The number rounded to 15 significant digits: d[0].d[1]...d[14] × 10^exponent.
struct DecimalForm {
    bool negative = false;
    char digits[SignificantDigits] = {};
    int exponent = 0;
};

// value must be finite. to_chars rounds the binary value exactly once.
DecimalForm Decimal15(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                   SignificantDigits - 1)
                         .ptr;
    DecimalForm form;
    const char *p = text;
    if (*p == '-') {
        form.negative = true;
        ++p;
    }
    form.digits[0] = *p++;
    ++p; // the point
    for (int i = 1; i < SignificantDigits; ++i)
        form.digits[i] = *p++;
    ++p; // 'e'
    const bool negativeExponent = *p++ == '-';
    std::from_chars(p, end, form.exponent);
    if (negativeExponent)
        form.exponent = -form.exponent;
    return form;
}

bool AppendNonFinite(std::string &out, double value)
{
    if (std::isnan(value)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return true;
    }
    return false;
}

void AppendWhole(std::string &out, std::uint64_t number)
{
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, number).ptr);
}

// Rounds the 15-digit decimal form, so 1.005 (binary just below) gives 1.01.
void AppendFixed2Exact(std::string &out, double value, bool zeroDigit, std::string_view separator)
{
    const DecimalForm form = Decimal15(value);
    // Digits of the 15-digit form times 100, rounded to a whole number.
    std::string hundredths;
    const int wholeDigits = form.exponent + 3;
    if (wholeDigits <= 0) {
        hundredths.assign(1, wholeDigits == 0 && form.digits[0] >= '5' ? '1' : '0');
    } else if (wholeDigits >= SignificantDigits) {
        hundredths.assign(form.digits, SignificantDigits);
        hundredths.append(static_cast<std::size_t>(wholeDigits - SignificantDigits), '0');
    } else {
        hundredths.assign(form.digits, static_cast<std::size_t>(wholeDigits));
        if (form.digits[wholeDigits] >= '5') {
            std::size_t i = hundredths.size();
            while (i > 0 && hundredths[i - 1] == '9')
                hundredths[--i] = '0';
            if (i == 0)
                hundredths.insert(hundredths.begin(), '1');
            else
                ++hundredths[i - 1];
        }
    }
    const std::size_t firstNonZero = hundredths.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        hundredths.assign(3, '0');
    } else {
        hundredths.erase(0, firstNonZero);
        if (hundredths.size() < 3)
            hundredths.insert(0, 3 - hundredths.size(), '0');
        if (form.negative)
            out += '-';
    }
    const std::size_t wholeLength = hundredths.size() - 2;
    if (zeroDigit || wholeLength > 1 || hundredths[0] != '0')
        out.append(hundredths, 0, wholeLength);
    out += separator;
    out.append(hundredths, wholeLength, 2);
}

void AppendDigits(std::string &out, const char *digits, int count)
{
    out.append(digits, static_cast<std::size_t>(count));
}

} // namespace

namespace detail {

void AppendFixed2(std::string &out, double value, bool zeroDigit, std::string_view separator,
                  std::string_view unit)
{
    if (const std::optional<std::uint64_t> hundredths = QuickHundredths(value)) {
        char text[24];
        char *p = text;
        if (*hundredths != 0 && value < 0)
            *p++ = '-';
        const std::uint64_t whole = *hundredths / 100;
        if (whole != 0 || zeroDigit)
            p = std::to_chars(p, text + sizeof text, whole).ptr;
        out.append(text, p);
        out += separator;
        const auto cents = static_cast<unsigned>(*hundredths % 100);
        out += static_cast<char>('0' + cents / 10);
        out += static_cast<char>('0' + cents % 10);
    } else if (!AppendNonFinite(out, value)) {
        AppendFixed2Exact(out, value, zeroDigit, separator);
    }
    out += unit;
}

} // namespace detail

std::string FormatWithPattern(double value, std::string_view pattern,
                              std::string_view decimalSeparator)
{
    bool zeroDigit = false;
    if (pattern == "#0.00")
        zeroDigit = true;
    else if (pattern != "#.00")
        throw std::invalid_argument("unsupported number pattern: " + std::string(pattern));
    std::string text;
    detail::AppendFixed2(text, value, zeroDigit, decimalSeparator, {});
    return text;
}

std::string CellText(double value, std::string_view decimalSeparator)
{
    std::string text;
    if (value == 0)
        return "0";
    if (AppendNonFinite(text, value))
        return text;

    const DecimalForm form = Decimal15(value);
    int count = SignificantDigits;
    while (count > 1 && form.digits[count - 1] == '0')
        --count;
    const int e = form.exponent;
    if (form.negative)
        text += '-';

    if (e >= 15 || e < -5) {
        // Exponent form, two exponent digits at least: 1.5E-07, 1E+15.
        text += form.digits[0];
        if (count > 1) {
            text += decimalSeparator;
            AppendDigits(text, form.digits + 1, count - 1);
        }
        text += e < 0 ? "E-" : "E+";
        const int magnitude = e < 0 ? -e : e;
        if (magnitude < 10)
            text += '0';
        AppendWhole(text, static_cast<std::uint64_t>(magnitude));
    } else if (e >= 0) {
        const int whole = e + 1;
        if (count <= whole) {
            AppendDigits(text, form.digits, count);
            text.append(static_cast<std::size_t>(whole - count), '0');
        } else {
            AppendDigits(text, form.digits, whole);
            text += decimalSeparator;
            AppendDigits(text, form.digits + whole, count - whole);
        }
    } else {
        text += '0';
        text += decimalSeparator;
        text.append(static_cast<std::size_t>(-e - 1), '0');
        AppendDigits(text, form.digits, count);
    }
    return text;
}

} // namespace logger
