/*
 * Decides whether a text matches a wildcard pattern, working on whole code points throughout. Text
 * held as UTF-8 or UTF-16 goes through a decoder first, which replaces malformed input with U+FFFD
 * instead of failing. The pattern is then parsed once into elements, and a matcher built for that
 * one pattern and text answers from position (0, 0), asking about each character through the
 * element tests. Those tests ignore letter case by way of the case functions at the end.
 */
#include "reference_like.h"

#include "access/utf8.h"

#include <QChar>

#include <utility>
#include <vector>

namespace fuzzref {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The well-formed byte sequences of UTF-8 as the Unicode standard tabulates them: the lead byte
// fixes the length and the allowed range of the second byte; later bytes are 80..BF.
struct LeadRule {
    // Zero marks a byte that cannot start a sequence; the second-byte bounds are read only for
    // lengths of two or more.
    int length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

// E0 and F0 raise the lower bound to shut out overlong forms, ED lowers the upper one to shut out
// surrogates, and F4 stops at U+10FFFF. ED must be tested before the E1..EF range, which contains
// it.
LeadRule leadRule(unsigned char b)
{
    if (b <= 0x7F)
        return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// One element of a pattern. Sets keep their members as inclusive ranges; a single member is a
// range of one.
struct Element {
    enum class Kind { Char, Any, Digit, Star, Set };
    explicit Element(Kind k, char32_t c = 0) : kind(k), ch(c) {}
    Kind kind;
    // Read for Char only; negated and ranges matter for Set only.
    char32_t ch;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

std::vector<Element> parse(std::u32string_view p)
{
    std::vector<Element> out;
    size_t i = 0;
    while (i < p.size()) {
        const char32_t c = p[i];
        if (c == U'*') {
            out.emplace_back(Element::Kind::Star);
            ++i;
        } else if (c == U'?') {
            out.emplace_back(Element::Kind::Any);
            ++i;
        } else if (c == U'#') {
            out.emplace_back(Element::Kind::Digit);
            ++i;
        } else if (c == U'[') {
            Element set(Element::Kind::Set);
            size_t body = i + 1;
            if (body < p.size() && p[body] == U'!') {
                set.negated = true;
                ++body;
            }
            // The list ends at the first "]" that is not its first member.
            const bool closeFirst = body < p.size() && p[body] == U']';
            // The search starts after a leading "]", so "[]]" is a set holding "]", while "[]"
            // finds no end and is read as two plain characters. A list that is found is therefore
            // never empty.
            const size_t end = p.find(U']', closeFirst ? body + 1 : body);
            if (end == std::u32string_view::npos) {
                // No list: the bracket is an ordinary character and reading goes on after it.
                out.emplace_back(Element::Kind::Char, U'[');
                ++i;
                continue;
            }
            const std::u32string_view list = p.substr(body, end - body);
            size_t k = 0;
            while (k < list.size()) {
                // A "-" makes a range only with a member on both sides. "a-c-e" gives a..c, then
                // "-" and "e" singly; in "a-" both stand for themselves.
                if (k + 2 < list.size() && list[k + 1] == U'-') {
                    const char32_t a = list[k];
                    const char32_t b = list[k + 2];
                    // Ends given in reverse are swapped, so "z-a" equals "a-z".
                    set.ranges.emplace_back(a < b ? a : b, a < b ? b : a);
                    k += 3;
                } else {
                    set.ranges.emplace_back(list[k], list[k]);
                    k += 1;
                }
            }
            out.push_back(std::move(set));
            i = end + 1;
        } else {
            out.emplace_back(Element::Kind::Char, c);
            ++i;
        }
    }
    return out;
}

bool inSet(const Element& set, char32_t c)
{
    // Every case form of the character is tried against every member, and a single member is
    // also taken in its folded form.
    const char32_t forms[4] = {c, foldCase(c), lowerCase(c), upperCase(c)};
    bool found = false;
    for (const auto& [lo, hi] : set.ranges) {
        for (char32_t f : forms) {
            if (f >= lo && f <= hi)
                found = true;
            // Catches members that no form of the character reaches: for text "σ" the forms are σ
            // and Σ, yet a member "ς" folds to "σ" and so matches.
            if (lo == hi && f == foldCase(lo))
                found = true;
        }
    }
    return found != set.negated;
}

bool accepts(const Element& e, char32_t c)
{
    switch (e.kind) {
    case Element::Kind::Char:
        return foldCase(e.ch) == foldCase(c);
    case Element::Kind::Any:
        return true;
    case Element::Kind::Digit:
        return c >= U'0' && c <= U'9';
    case Element::Kind::Set:
        return inSet(e, c);
    case Element::Kind::Star:
        break;
    }
    // Reached for Star, which the matcher handles itself before asking here.
    return false;
}

class Matcher {
public:
    // The table is sized from m_p because pattern has already been moved from, so m_p must stay
    // declared before m_memo. The text is only viewed and must outlive the matcher.
    Matcher(std::vector<Element> pattern, std::u32string_view text)
        : m_p(std::move(pattern)), m_t(text), m_memo((m_p.size() + 1) * (m_t.size() + 1), -1)
    {
    }

    // Does the pattern from element i on match the text from character j on?
    bool at(size_t i, size_t j)
    {
        // One cell per (i, j), both ends included, with -1 for not yet known. The reference stays
        // valid across the recursion because the table is never resized. Every call advances i or
        // j, which ends the recursion.
        signed char& known = m_memo[i * (m_t.size() + 1) + j];
        if (known >= 0)
            return known != 0;
        bool r;
        if (i == m_p.size())
            r = j == m_t.size();
        else if (m_p[i].kind == Element::Kind::Star)
            r = at(i + 1, j) || (j < m_t.size() && at(i, j + 1));
        else
            r = j < m_t.size() && accepts(m_p[i], m_t[j]) && at(i + 1, j + 1);
        known = r ? 1 : 0;
        return r;
    }

private:
    std::vector<Element> m_p;
    std::u32string_view m_t;
    std::vector<signed char> m_memo;
};

}  // namespace

std::u32string decodeUtf8(std::string_view bytes)
{
    std::u32string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const LeadRule rule = leadRule(b);
        // The length check comes first, so the loop below never reads past the end.
        bool ok = rule.length > 0 && i + size_t(rule.length) <= bytes.size();
        for (int k = 1; ok && k < rule.length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + size_t(k)]);
            const unsigned char low = k == 1 ? rule.secondLow : 0x80;
            const unsigned char high = k == 1 ? rule.secondHigh : 0xBF;
            ok = c >= low && c <= high;
        }
        if (!ok) {
            out.push_back(kReplacement);
            // Only one byte is skipped, so the rest is tried afresh: E2 82 41 gives U+FFFD,
            // U+FFFD, "A".
            ++i;
            continue;
        }
        // Indexed by sequence length, it keeps the lead byte's payload bits. For E2 82 AC: 2, then
        // 2*64+2 = 130, then 130*64+44 = 0x20AC.
        static constexpr unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        char32_t cp = b & kLeadMask[rule.length];
        for (int k = 1; k < rule.length; ++k)
            cp = cp * 64 + (static_cast<unsigned char>(bytes[i + size_t(k)]) - 0x80);
        out.push_back(cp);
        i += size_t(rule.length);
    }
    return out;
}

std::u32string decodeUtf16(std::u16string_view units)
{
    std::u32string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool low = u >= 0xDC00 && u <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i passes over
            // the low half, which would otherwise be reported as unpaired.
            out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (high || low) {
            out.push_back(kReplacement);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text)
        jet::appendUtf8(out, c);
    return out;
}

bool referenceLike(std::u32string_view pattern, std::u32string_view text)
{
    Matcher m(parse(pattern), text);
    return m.at(0, 0);
}

char32_t foldCase(char32_t c)
{
    return QChar::toCaseFolded(c);
}

char32_t lowerCase(char32_t c)
{
    return QChar::toLower(c);
}

char32_t upperCase(char32_t c)
{
    return QChar::toUpper(c);
}

}  // namespace fuzzref
