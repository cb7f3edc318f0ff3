// The conversions between stored setting texts and values. A settings file is written by hand as
// often as by the program, so any text must read without harm; where a plain decimal reading of
// the text is certain, the conversions must give it; and what the program writes it must read
// back unchanged.
//
// Input: the bytes are the stored text (UTF-8, bad bytes become replacement characters). The
// first eight bytes also give a whole number for the round trip.

#include "fuzz_check.h"
#include "reference_like.h"

#include "core/settings.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kMaxInput = 4096;

// A decimal number as written: sign, significant digits (no leading zeros) and the power of ten
// by which they are multiplied. Nothing when the text is not a decimal number.
struct Decimal {
    bool negative = false;
    std::string digits;   // empty for zero
    long long exponent = 0;
    // The power of ten of the leading digit: the value lies in [10^magnitude, 10^(magnitude+1)).
    long long magnitude() const { return (long long)digits.size() - 1 + exponent; }
};

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString withoutBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).isSpace())
        ++from;
    while (to > from && text.at(to - 1).isSpace())
        --to;
    return text.mid(from, to - from);
}

// sign? (digits ("." digits?)? | "." digits) (("e" | "E") sign? digits)?
std::optional<Decimal> readDecimal(const QString& text)
{
    Decimal d;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        d.negative = text.at(i++) == QLatin1Char('-');
    std::string mantissa;
    long long fractionDigits = 0;
    bool anyDigit = false;
    while (i < n && isAsciiDigit(text.at(i))) {
        mantissa += char(text.at(i++).unicode());
        anyDigit = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(text.at(i))) {
            mantissa += char(text.at(i++).unicode());
            ++fractionDigits;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            negativeExponent = text.at(i++) == QLatin1Char('-');
        bool anyExponentDigit = false;
        while (i < n && isAsciiDigit(text.at(i))) {
            // Saturates: anything this large is far outside every range that is checked.
            exponent = std::min(exponent * 10 + (text.at(i++).unicode() - '0'), 1000000000LL);
            anyExponentDigit = true;
        }
        if (!anyExponentDigit)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    const std::size_t firstSignificant = mantissa.find_first_not_of('0');
    if (firstSignificant == std::string::npos)
        return d;  // zero
    const std::size_t lastSignificant = mantissa.find_last_not_of('0');
    d.digits = mantissa.substr(firstSignificant, lastSignificant - firstSignificant + 1);
    d.exponent = exponent - fractionDigits + (long long)(mantissa.size() - 1 - lastSignificant);
    return d;
}

// The whole number nearest to the decimal, a half going to the even one, computed on the digits.
// Only for magnitudes below 10^10, where every candidate fits in 64 bits.
long long roundedHalfEven(const Decimal& d)
{
    if (d.digits.empty())
        return 0;
    std::string whole;
    std::string fraction;
    if (d.exponent >= 0) {
        whole = d.digits + std::string(std::size_t(d.exponent), '0');
    } else {
        const long long shift = -d.exponent;
        if (shift >= (long long)d.digits.size()) {
            fraction = std::string(std::size_t(shift - (long long)d.digits.size()), '0') + d.digits;
        } else {
            whole = d.digits.substr(0, d.digits.size() - std::size_t(shift));
            fraction = d.digits.substr(d.digits.size() - std::size_t(shift));
        }
    }
    long long value = whole.empty() ? 0 : std::stoll(whole);
    // The fraction has no trailing zeros, so it is a half exactly when it is "5".
    if (!fraction.empty()) {
        if (fraction[0] > '5' || (fraction[0] == '5' && fraction.size() > 1))
            ++value;
        else if (fraction == "5" && value % 2 != 0)
            ++value;
    }
    return d.negative ? -value : value;
}

template <typename Int>
void checkInteger(const char* name, const std::optional<Int>& got, const std::optional<Decimal>& d, const QString& text)
{
    auto report = [&](const std::string& expected) {
        fuzzref::fail(std::string(name) + "(\"" + fuzzref::shown(text) + "\") gave "
                      + (got ? std::to_string(*got) : std::string("nothing")) + ", expected " + expected);
    };
    if (!d) {
        if (got)
            report("nothing for a text that is not a number");
        return;
    }
    if (d->digits.empty()) {
        if (got != Int(0))
            report("0");
        return;
    }
    if (d->magnitude() >= 10) {
        if (got)
            report("nothing for a number out of range");
        return;
    }
    // With more digits than a double holds, the program's reading may round before it rounds to
    // a whole number; the exact answer is then not certain.
    if (d->digits.size() > 15 || d->magnitude() < -300)
        return;
    const long long exact = roundedHalfEven(*d);
    const bool fits = exact >= std::numeric_limits<Int>::min() && exact <= std::numeric_limits<Int>::max();
    if (!fits && got)
        report("nothing for " + std::to_string(exact));
    if (fits && got != Int(exact))
        report(std::to_string(exact));
}

bool sameLetters(const QString& text, const char* word)
{
    const QString w = QString::fromLatin1(word);
    if (text.size() != w.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (fuzzref::foldCase(text.at(i).unicode()) != fuzzref::foldCase(w.at(i).unicode()))
            return false;
    }
    return true;
}

void checkBool(const std::optional<bool>& got, const QString& trimmed, const std::optional<Decimal>& d, const QString& text)
{
    auto report = [&](const char* expected) {
        fuzzref::fail("textToBool(\"" + fuzzref::shown(text) + "\") gave "
                      + (got ? (*got ? "true" : "false") : "nothing") + ", expected " + expected);
    };
    if (sameLetters(trimmed, "true")) {
        if (got != true)
            report("true");
        return;
    }
    if (sameLetters(trimmed, "false")) {
        if (got != false)
            report("false");
        return;
    }
    if (!d) {
        if (got)
            report("nothing");
        return;
    }
    if (d->digits.empty()) {
        if (got != false)
            report("false for zero");
        return;
    }
    if (d->magnitude() >= 309) {
        if (got)
            report("nothing for a number too large to hold");
        return;
    }
    if (d->magnitude() >= -300 && d->magnitude() <= 307 && got != true)
        report("true for a number that is not zero");
}

void checkRoundTrip(qint64 value)
{
    const QString text = core::intToText(value);
    const std::optional<qint32> as32 = core::textToInt32(text);
    const std::optional<qint16> as16 = core::textToInt16(text);
    const bool fits32 = value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    const bool fits16 = value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
    if (fits32 ? as32 != qint32(value) : as32.has_value())
        fuzzref::fail("textToInt32(intToText(" + std::to_string(value) + ")) does not give it back");
    if (fits16 ? as16 != qint16(value) : as16.has_value())
        fuzzref::fail("textToInt16(intToText(" + std::to_string(value) + ")) does not give it back");
    // Blanks around a stored number are how older files write its sign.
    if (fits16 && core::textToInt16(QLatin1Char(' ') + text + QLatin1Char(' ')) != qint16(value))
        fuzzref::fail("a blank around \"" + text.toStdString() + "\" changes its reading");
    if (core::textToBool(text) != (value != 0))
        fuzzref::fail("textToBool(intToText(" + std::to_string(value) + ")) is not value != 0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString trimmed = withoutBlanks(text);
    const std::optional<Decimal> d = readDecimal(trimmed);

    const std::optional<qint16> as16 = core::textToInt16(text);
    const std::optional<qint32> as32 = core::textToInt32(text);
    checkInteger("textToInt16", as16, d, text);
    checkInteger("textToInt32", as32, d, text);
    // The two widths read the same number: the narrow one only drops what does not fit in it.
    if (as16 && as32 != qint32(*as16))
        fuzzref::fail("textToInt16 and textToInt32 disagree on \"" + fuzzref::shown(text) + "\"");
    if (as32 && *as32 >= -32768 && *as32 <= 32767 && as16 != qint16(*as32))
        fuzzref::fail("textToInt16 drops a number that fits: \"" + fuzzref::shown(text) + "\"");
    checkBool(core::textToBool(text), trimmed, d, text);

    for (bool b : {false, true}) {
        if (core::textToBool(core::boolToText(b)) != b)
            fuzzref::fail("textToBool(boolToText(b)) is not b");
    }
    qint64 value = 0;
    if (size > 0)
        std::memcpy(&value, data, std::min<std::size_t>(size, sizeof value));
    checkRoundTrip(value);
    // Small numbers too, which random 64-bit values almost never are.
    checkRoundTrip(qint64(qint16(value & 0xFFFF)) + (value < 0 ? -1 : 1) * ((value >> 16) & 0x3));
    return 0;
}
