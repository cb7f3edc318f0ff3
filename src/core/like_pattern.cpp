#include "core/like_pattern.h"

#include <QChar>
#include <QList>

#include <sqlite3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

// Pattern syntax, as the book's criteria write it:
//   *        any run of characters, possibly empty
//   ?        any one character
//   #        any one digit 0-9
//   [list]   one character of the list; "a-z" inside is a range; "[!list]" one character not in it
// Every other character stands for itself, letter case ignored (simple Unicode case folding).
// Bracket details:
//   - a "]" right after "[" or "[!" is a member, so "[]]" matches "]"; "-" first or last is a
//     member too; "[*]", "[?]", "[#]", "[[]" are how a reader writes those characters literally;
//   - a "[" without a closing "]" is taken as a literal "[" (readers type texts such as "[note"
//     into the find box, and refusing the whole search would be less useful than finding it);
//   - a range written backwards ("[z-a]") is taken as the same range forwards.
// The three-argument form of like() (LIKE ... ESCAPE) is supported: the escape character makes
// the character after it literal.

namespace core {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// ASCII folding table: the common case in the book's English text avoids QChar entirely.
constexpr std::array<char32_t, 128> makeAsciiFold()
{
    std::array<char32_t, 128> t{};
    for (char32_t c = 0; c < 128; ++c)
        t[c] = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return t;
}
constexpr std::array<char32_t, 128> kAsciiFold = makeAsciiFold();

inline char32_t fold(char32_t c)
{
    return c < 128 ? kAsciiFold[c] : QChar::toCaseFolded(c);
}

// Decoders walk a text one code point at a time without copying it. Malformed input decodes to
// U+FFFD one unit at a time, so matching never reads past the end and always advances.
struct Utf8Text {
    const unsigned char* s;
    size_t n;

    size_t size() const { return n; }
    bool isAscii(size_t i) const { return s[i] < 0x80; }
    unsigned char unit(size_t i) const { return s[i]; }

    // Decodes at i, sets next to the position after the character.
    char32_t decode(size_t i, size_t& next) const
    {
        const unsigned char b = s[i];
        if (b < 0x80) {
            next = i + 1;
            return b;
        }
        int extra;
        char32_t c;
        char32_t minimum;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
            minimum = 0x10000;
        } else {
            next = i + 1;
            return kReplacement;
        }
        if (i + extra >= n) {
            next = i + 1;
            return kReplacement;
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cb = s[i + k];
            if ((cb & 0xC0) != 0x80) {
                next = i + 1;
                return kReplacement;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            next = i + 1;
            return kReplacement;
        }
        next = i + 1 + extra;
        return c;
    }
};

struct Utf16Text {
    const char16_t* s;
    size_t n;

    size_t size() const { return n; }
    bool isAscii(size_t i) const { return s[i] < 0x80; }
    char16_t unit(size_t i) const { return s[i]; }

    char32_t decode(size_t i, size_t& next) const
    {
        const char16_t u = s[i];
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            next = i + 2;
            return QChar::surrogateToUcs4(u, s[i + 1]);
        }
        next = i + 1;
        return QChar::isSurrogate(u) ? kReplacement : char32_t(u);
    }
};

enum class Kind : std::uint8_t { Literal, AnyOne, Digit, Star, Set };

struct Token {
    Kind kind;
    bool negated = false;  // Set only
    char32_t ch = 0;       // Literal: folded code point; ASCII literals also keep upper case
    char32_t chUpper = 0;  // Literal: the ASCII upper-case form (same as ch when not a letter)
    std::uint32_t first = 0;  // Set: index of the first range in CompiledPattern::ranges
    std::uint32_t count = 0;  // Set: number of ranges
    std::uint64_t ascii[2] = {0, 0};  // Set: bit c for each ASCII character c the set matches
};

struct Range {
    char32_t lo;
    char32_t hi;
};

// A pattern compiled once per statement; matching a row reads it and allocates nothing.
struct CompiledPattern {
    std::vector<Token> tokens;
    std::vector<Range> ranges;
    std::u32string source;   // the pattern's code points
    std::string utf8Source;  // the pattern as SQLite gave it, to recognise it on the next row
    char32_t escape = 0;
    bool hasEscape = false;
    // "*word*" with a word of ASCII characters (after folding), the shape of every search the
    // tools make: matched by a plain substring search (see containsAscii).
    bool containsWord = false;
    bool wordFoldsFromWide = false;  // the word holds "s" or "k", which two wide characters fold to
    bool wordHasS = false;
    bool wordHasK = false;
    std::string wordLower;
    std::string wordUpper;

    bool setMatches(const Token& t, char32_t c) const
    {
        // A range matches when any case form of the character lies in it, so "[a-z]" takes "Q"
        // and "[A-Z]" takes "q", while "[A-z]" still takes the punctuation between the cases.
        const char32_t f = fold(c);
        const char32_t l = c < 128 ? kAsciiFold[c] : QChar::toLower(c);
        const char32_t u = c < 128 ? ((c >= 'a' && c <= 'z') ? c - 32 : c) : QChar::toUpper(c);
        bool inside = false;
        for (std::uint32_t k = 0; k < t.count && !inside; ++k) {
            const Range& r = ranges[t.first + k];
            inside = (c >= r.lo && c <= r.hi) || (f >= r.lo && f <= r.hi)
                     || (l >= r.lo && l <= r.hi) || (u >= r.lo && u <= r.hi);
        }
        return inside != t.negated;
    }
};

void addSingle(CompiledPattern& p, char32_t c)
{
    // Single members are kept as ranges of one; the case forms are tried at match time.
    p.ranges.push_back({c, c});
    const char32_t f = fold(c);
    if (f != c)
        p.ranges.push_back({f, f});
}

void compileInto(CompiledPattern& p, const std::u32string& pat)
{
    p.tokens.clear();
    p.ranges.clear();
    const size_t n = pat.size();
    p.tokens.reserve(n);
    size_t i = 0;
    auto literal = [&p](char32_t c) {
        Token t{Kind::Literal};
        t.ch = fold(c);
        t.chUpper = (t.ch >= 'a' && t.ch <= 'z') ? t.ch - 32 : t.ch;
        p.tokens.push_back(t);
    };
    while (i < n) {
        const char32_t c = pat[i];
        if (p.hasEscape && c == p.escape) {
            // An escape at the very end stands for itself.
            literal(i + 1 < n ? pat[i + 1] : c);
            i += 2;
            continue;
        }
        switch (c) {
        case U'*':
            // Runs of stars mean the same as one.
            if (p.tokens.empty() || p.tokens.back().kind != Kind::Star)
                p.tokens.push_back(Token{Kind::Star});
            ++i;
            break;
        case U'?':
            p.tokens.push_back(Token{Kind::AnyOne});
            ++i;
            break;
        case U'#':
            p.tokens.push_back(Token{Kind::Digit});
            ++i;
            break;
        case U'[': {
            size_t j = i + 1;
            bool negated = false;
            if (j < n && pat[j] == U'!') {
                negated = true;
                ++j;
            }
            const size_t listStart = j;
            // "]" as the first member is a member, not the end.
            size_t close = (j < n && pat[j] == U']') ? j + 1 : j;
            while (close < n && pat[close] != U']')
                ++close;
            if (close >= n) {
                literal(U'[');
                ++i;
                break;
            }
            Token t{Kind::Set};
            t.negated = negated;
            t.first = std::uint32_t(p.ranges.size());
            for (size_t k = listStart; k < close;) {
                if (k + 2 < close && pat[k + 1] == U'-') {
                    char32_t lo = pat[k];
                    char32_t hi = pat[k + 2];
                    if (lo > hi)
                        std::swap(lo, hi);
                    p.ranges.push_back({lo, hi});
                    k += 3;
                } else {
                    addSingle(p, pat[k]);
                    ++k;
                }
            }
            t.count = std::uint32_t(p.ranges.size()) - t.first;
            for (char32_t a = 0; a < 128; ++a) {
                if (p.setMatches(t, a))
                    t.ascii[a >> 6] |= std::uint64_t(1) << (a & 63);
            }
            p.tokens.push_back(t);
            i = close + 1;
            break;
        }
        default:
            literal(c);
            ++i;
            break;
        }
    }

    p.containsWord = false;
    p.wordLower.clear();
    p.wordUpper.clear();
    const size_t m = p.tokens.size();
    if (m >= 3 && p.tokens.front().kind == Kind::Star && p.tokens.back().kind == Kind::Star) {
        bool ascii = true;
        for (size_t k = 1; k + 1 < m && ascii; ++k)
            ascii = p.tokens[k].kind == Kind::Literal && p.tokens[k].ch < 0x80;
        if (ascii) {
            p.containsWord = true;
            p.wordHasS = false;
            p.wordHasK = false;
            p.wordLower.reserve(m - 2);
            p.wordUpper.reserve(m - 2);
            for (size_t k = 1; k + 1 < m; ++k) {
                p.wordLower.push_back(char(p.tokens[k].ch));
                p.wordUpper.push_back(char(p.tokens[k].chUpper));
                p.wordHasS = p.wordHasS || p.tokens[k].ch == 's';
                p.wordHasK = p.wordHasK || p.tokens[k].ch == 'k';
            }
            p.wordFoldsFromWide = p.wordHasS || p.wordHasK;
        }
    }
}

inline bool tokenMatches(const CompiledPattern& p, const Token& t, char32_t c)
{
    switch (t.kind) {
    case Kind::Literal:
        return fold(c) == t.ch;
    case Kind::AnyOne:
        return true;
    case Kind::Digit:
        return c >= U'0' && c <= U'9';
    case Kind::Set:
        return p.setMatches(t, c);
    case Kind::Star:
        break;
    }
    return false;
}

// From position i, the first position whose character can match the literal token t, or
// text.size() when there is none. ASCII units are compared directly; only the rare non-ASCII
// characters are decoded and folded.
template <typename Text>
inline size_t seekLiteral(const Text& text, size_t i, const Token& t)
{
    const size_t n = text.size();
    while (i < n) {
        const auto u = text.unit(i);
        if (u == t.ch || u == t.chUpper)
            return i;
        if (u < 0x80) {
            ++i;
            continue;
        }
        size_t next;
        if (fold(text.decode(i, next)) == t.ch)
            return i;
        i = next;
    }
    return n;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

inline std::uint64_t zeroBytes(std::uint64_t x)
{
    return (x - kOnes) & ~x & kHighs;
}

// The scan that every "*word*" search spends its time in, so it looks at eight bytes at a time.
// UTF-8 bytes of non-ASCII characters never equal an ASCII byte, and only two non-ASCII
// characters fold to ASCII letters (U+017F to "s", U+212A to "k"); for every other ASCII literal
// the non-ASCII bytes can be skipped undecoded.
template <>
inline size_t seekLiteral<Utf8Text>(const Utf8Text& text, size_t i, const Token& t)
{
    const size_t n = text.size();
    const unsigned char* s = text.s;
    if (t.ch >= 0x80) {
        while (i < n) {
            if (i + 8 <= n) {
                std::uint64_t w;
                std::memcpy(&w, s + i, 8);
                if ((w & kHighs) == 0) {
                    i += 8;
                    continue;
                }
            }
            if (s[i] < 0x80) {
                ++i;
                continue;
            }
            size_t next;
            if (fold(text.decode(i, next)) == t.ch)
                return i;
            i = next;
        }
        return n;
    }
    const auto lo = static_cast<unsigned char>(t.ch);
    const auto up = static_cast<unsigned char>(t.chUpper);
    const bool foldsFromWide = lo == 's' || lo == 'k';
    const std::uint64_t wantLo = kOnes * lo;
    const std::uint64_t wantUp = kOnes * up;
#if defined(__SSE2__)
    const __m128i vLo = _mm_set1_epi8(static_cast<char>(lo));
    const __m128i vUp = _mm_set1_epi8(static_cast<char>(up));
#endif
    while (true) {
#if defined(__SSE2__)
        while (i + 16 <= n) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            int hit = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(w, vLo), _mm_cmpeq_epi8(w, vUp)));
            if (foldsFromWide)
                hit |= _mm_movemask_epi8(w);
            if (hit) {
                i += size_t(__builtin_ctz(unsigned(hit)));
                break;
            }
            i += 16;
        }
#endif
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            std::uint64_t hit = zeroBytes(w ^ wantLo) | zeroBytes(w ^ wantUp);
            if (foldsFromWide)
                hit |= w & kHighs;
            if (hit)
                break;
            i += 8;
        }
        // At most eight bytes here before going back to the wide scan, unless they are a hit.
        const size_t stop = std::min(n, i + 8);
        while (i < stop) {
            const unsigned char u = s[i];
            if (u == lo || u == up)
                return i;
            if (u < 0x80 || !foldsFromWide) {
                ++i;
                continue;
            }
            size_t next;
            if (fold(text.decode(i, next)) == lo)
                return i;
            i = next;
        }
        if (i >= n)
            return n;
    }
}

// From position i, the first position whose character can match the one-character token t after
// a star (a literal, a list, a digit), or text.size() when there is none: a star never needs to
// stop anywhere else. ASCII units are looked up directly; only wide characters are decoded (and
// never for a digit, which is ASCII: the bytes of a wide character are all above it).
template <typename Text>
inline size_t seekToken(const CompiledPattern& p, const Text& text, size_t i, const Token& t)
{
    if (t.kind == Kind::Literal)
        return seekLiteral(text, i, t);
    const size_t n = text.size();
    if (t.kind == Kind::Digit) {
        while (i < n && !(text.unit(i) >= '0' && text.unit(i) <= '9'))
            ++i;
        return i;
    }
    if (t.kind != Kind::Set)
        return i;
    while (i < n) {
        const auto u = text.unit(i);
        if (u < 0x80) {
            if ((t.ascii[u >> 6] >> (u & 63)) & 1)
                return i;
            ++i;
            continue;
        }
        size_t next;
        if (p.setMatches(t, text.decode(i, next)))
            return i;
        i = next;
    }
    return n;
}

// The classic wildcard walk: on a mismatch, go back to just after the last star and let that
// star swallow one more character. Every token but the star consumes exactly one character, so
// only the last star ever needs revisiting, and the time is bounded by pattern x text length.
template <typename Text>
bool matchCompiled(const CompiledPattern& p, const Text& text)
{
    const std::vector<Token>& tokens = p.tokens;
    const size_t m = tokens.size();
    const size_t n = text.size();
    size_t pi = 0;
    size_t ti = 0;
    size_t starP = SIZE_MAX;  // token index just after the last star
    size_t starT = 0;         // text position at which that star's swallowing ends

    while (ti < n) {
        if (pi < m && tokens[pi].kind == Kind::Star) {
            starP = ++pi;
            if (pi == m)
                return true;  // a trailing star takes the rest
            ti = seekToken(p, text, ti, tokens[pi]);
            if (ti >= n)
                return false;
            starT = ti;
            continue;
        }
        size_t next;
        const char32_t c = text.decode(ti, next);
        if (pi < m && tokenMatches(p, tokens[pi], c)) {
            ++pi;
            ti = next;
            continue;
        }
        if (starP == SIZE_MAX)
            return false;
        // Let the star take one more character and try the rest again.
        text.decode(starT, next);
        ti = next;
        ti = seekToken(p, text, ti, tokens[starP]);
        if (ti >= n)
            return false;
        starT = ti;
        pi = starP;
    }
    while (pi < m && tokens[pi].kind == Kind::Star)
        ++pi;
    return pi == m;
}

// Whether the bytes hold the word at some position, letter case ignored, for a word of ASCII
// characters. Candidates are the positions where both the first and the last character of the
// word stand at the right distance, many positions at a time; only those are compared in full.
// A letter is compared with its lower case after setting the 0x20 bit of the byte, which lets a
// few other bytes through as candidates too; the full comparison sorts them out.
struct WordScan {
    const unsigned char* lo;
    const unsigned char* up;
    size_t k;
    unsigned char firstKey;  // what the first character's byte becomes with firstBit set
    unsigned char firstBit;  // 0x20 for a letter, else 0
    unsigned char lastKey;
    unsigned char lastBit;

    explicit WordScan(const CompiledPattern& p)
        : lo(reinterpret_cast<const unsigned char*>(p.wordLower.data())),
          up(reinterpret_cast<const unsigned char*>(p.wordUpper.data())), k(p.wordLower.size())
    {
        firstBit = lo[0] != up[0] ? 0x20 : 0;
        firstKey = lo[0];
        lastBit = lo[k - 1] != up[k - 1] ? 0x20 : 0;
        lastKey = lo[k - 1];
    }
    bool wordAt(const unsigned char* s) const
    {
        for (size_t j = 0; j < k; ++j) {
            if (s[j] != lo[j] && s[j] != up[j])
                return false;
        }
        return true;
    }
    bool candidate(const unsigned char* s) const
    {
        return (s[0] | firstBit) == firstKey && (s[k - 1] | lastBit) == lastKey;
    }
};

// Calls hit(i) for each position i from from on where the bytes hold the word, letter case
// ignored, in order, until it returns false.
template <typename Hit>
void scanAscii(const CompiledPattern& p, const unsigned char* s, size_t n, size_t from, Hit hit)
{
    const WordScan w(p);
    if (w.k > n)
        return;
    size_t i = from;
    const size_t lastStart = n - w.k;  // the last position at which the word can begin
#if defined(__SSE2__)
    const __m128i firstBit = _mm_set1_epi8(static_cast<char>(w.firstBit));
    const __m128i firstKey = _mm_set1_epi8(static_cast<char>(w.firstKey));
    const __m128i lastBit = _mm_set1_epi8(static_cast<char>(w.lastBit));
    const __m128i lastKey = _mm_set1_epi8(static_cast<char>(w.lastKey));
    // A third character, the middle one, for words of three or more: common words then give few
    // candidates that are not matches.
    const size_t mid = w.k / 2;
    const __m128i midBit = _mm_set1_epi8(static_cast<char>(w.lo[mid] != w.up[mid] ? 0x20 : 0));
    const __m128i midKey = _mm_set1_epi8(static_cast<char>(w.lo[mid]));
    while (i + 16 <= lastStart + 1) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + w.k - 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + mid));
        const __m128i found = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstBit), firstKey),
                          _mm_cmpeq_epi8(_mm_or_si128(b, lastBit), lastKey)),
            _mm_cmpeq_epi8(_mm_or_si128(c, midBit), midKey));
        unsigned mask = unsigned(_mm_movemask_epi8(found));
        while (mask) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            if (w.wordAt(s + at) && !hit(at))
                return;
            mask &= mask - 1;
        }
        i += 16;
    }
    if (i <= lastStart && lastStart + 1 >= 16) {
        const size_t base = lastStart + 1 - 16;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base + w.k - 1));
        const __m128i found = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstBit), firstKey),
                                            _mm_cmpeq_epi8(_mm_or_si128(b, lastBit), lastKey));
        unsigned mask = unsigned(_mm_movemask_epi8(found));
        mask &= ~0u << (i - base);
        while (mask) {
            const size_t at = base + size_t(__builtin_ctz(mask));
            if (w.wordAt(s + at) && !hit(at))
                return;
            mask &= mask - 1;
        }
        i = lastStart + 1;
    }
#endif
    for (; i <= lastStart; ++i) {
        if (w.candidate(s + i) && w.wordAt(s + i) && !hit(i))
            return;
    }
}

// Where the bytes hold the word first, from position from on, letter case ignored; SIZE_MAX when
// they do not.
size_t findAscii(const CompiledPattern& p, const unsigned char* s, size_t n, size_t from)
{
    size_t first = SIZE_MAX;
    scanAscii(p, s, n, from, [&](size_t at) {
        first = at;
        return false;
    });
    return first;
}

#if defined(__SSE2__)
// Whether the word can stand again less than a step (its length less one) after itself, as "aaa"
// does in "aaaa": then of two such places only the first is a match as the find steps.
bool overlapsWithinStep(const WordScan& w)
{
    const size_t step = std::max<size_t>(1, w.k - 1);
    for (size_t d = 1; d < step; ++d) {
        bool same = true;
        for (size_t j = 0; j + d < w.k && same; ++j)
            same = w.lo[j + d] == w.lo[j];
        if (same)
            return true;
    }
    return false;
}

// The longest word whose places are counted with every character compared, many positions at a
// time.
constexpr size_t kCountedWhole = 8;

// The places of a word of K characters, sixteen positions a block, each character compared at
// its distance (a letter as WordScan compares it: only its two cases pass). Up to the first
// place the blocks are looked at one by one; from there on their matches are summed as bytes,
// which a block adds at most one to per position, and those sums are added up before any can
// pass 255, so that no branch depends on the text, however often the word stands in it. first
// gets the first place, SIZE_MAX when there is none.
template <size_t K>
size_t countWhole(const WordScan& w, const unsigned char* s, size_t n, size_t* first)
{
    __m128i bit[K];
    __m128i key[K];
    for (size_t j = 0; j < K; ++j) {
        bit[j] = _mm_set1_epi8(static_cast<char>(w.lo[j] != w.up[j] ? 0x20 : 0));
        key[j] = _mm_set1_epi8(static_cast<char>(w.lo[j]));
    }
    auto block = [&](size_t at) {
        __m128i m = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)), bit[0]), key[0]);
        for (size_t j = 1; j < K; ++j)
            m = _mm_and_si128(m, _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + j)),
                                                             bit[j]),
                                                key[j]));
        return m;
    };
    const size_t positions = n - K + 1;  // the places the word can begin at
    size_t i = 0;
    *first = SIZE_MAX;
    // Up to the first place, as scanAscii looks: the first, middle and last characters give the
    // candidates, which are compared in full.
    constexpr size_t mid = K / 2;
    while (i + 16 <= positions) {
        const __m128i candidates = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), bit[0]), key[0]),
                          _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + mid)), bit[mid]),
                                         key[mid])),
            _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + K - 1)), bit[K - 1]),
                           key[K - 1]));
        for (unsigned mask = unsigned(_mm_movemask_epi8(candidates)); mask; mask &= mask - 1) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            if (w.wordAt(s + at)) {
                *first = at;
                break;
            }
        }
        // The block of the first place is summed with the rest, the first among its matches.
        if (*first != SIZE_MAX)
            break;
        i += 16;
    }
    size_t count = 0;
    const __m128i zero = _mm_setzero_si128();
    while (*first != SIZE_MAX && i + 16 <= positions) {
        __m128i sums = zero;
        const size_t blocks = std::min<size_t>(255, (positions - i) / 16);
        for (size_t b = 0; b < blocks; ++b, i += 16)
            sums = _mm_sub_epi8(sums, block(i));  // a match is -1
        const __m128i total = _mm_sad_epu8(sums, zero);
        count += size_t(_mm_cvtsi128_si32(total)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
    }
    for (; i < positions; ++i) {
        if (w.wordAt(s + i)) {
            *first = std::min(*first, i);
            ++count;
        }
    }
    return count;
}

size_t countWholeOf(const WordScan& w, const unsigned char* s, size_t n, size_t* first)
{
    switch (w.k) {
    case 1: return countWhole<1>(w, s, n, first);
    case 2: return countWhole<2>(w, s, n, first);
    case 3: return countWhole<3>(w, s, n, first);
    case 4: return countWhole<4>(w, s, n, first);
    case 5: return countWhole<5>(w, s, n, first);
    case 6: return countWhole<6>(w, s, n, first);
    case 7: return countWhole<7>(w, s, n, first);
    default: return countWhole<kCountedWhole>(w, s, n, first);
    }
}
#endif

// The matches of the word one after the other, each next one looked for from the last character
// of the one before (as LikeFinder::nextFromUtf8 steps), counted in one pass; first gets the
// first, SIZE_MAX when there is none. Where no two places of the word can lie closer than that
// step, every place is a match, and a short word's places are counted many at a time.
size_t countAscii(const CompiledPattern& p, const unsigned char* s, size_t n, size_t* first)
{
    const WordScan w(p);
#if defined(__SSE2__)
    if (w.k <= kCountedWhole && w.k <= n && !overlapsWithinStep(w))
        return countWholeOf(w, s, n, first);
#endif
    const size_t step = std::max<size_t>(1, w.k - 1);
    size_t count = 0;
    size_t next = 0;
    *first = SIZE_MAX;
    scanAscii(p, s, n, 0, [&](size_t at) {
        if (at >= next) {
            if (count == 0)
                *first = at;
            ++count;
            next = at + step;
        }
        return true;
    });
    return count;
}

bool containsAscii(const CompiledPattern& p, const unsigned char* s, size_t n)
{
    return findAscii(p, s, n, 0) != SIZE_MAX;
}

// Whether the text holds the bytes of sequence, looked for by its last byte: the last bytes of
// the characters below are rare in text (the lead byte E2 begins every typographic quote and dash).
bool holdsSequence(const unsigned char* s, size_t n, std::string_view sequence)
{
    if (n == 0)
        return false;  // an empty text may come without any bytes at all
    const auto last = static_cast<unsigned char>(sequence.back());
    const size_t before = sequence.size() - 1;
    const unsigned char* end = s + n;
    for (const auto* p = static_cast<const unsigned char*>(std::memchr(s, last, n)); p;
         p = static_cast<const unsigned char*>(std::memchr(p + 1, last, size_t(end - p - 1)))) {
        if (size_t(p - s) >= before && std::memcmp(p - before, sequence.data(), before) == 0)
            return true;
    }
    return false;
}

// The two wide characters that fold to ASCII letters: U+017F folds to "s", U+212A to "k".
// Malformed bytes decode to U+FFFD, so nothing else in a text can stand for an ASCII letter.
bool hasLongS(const unsigned char* s, size_t n)
{
    return holdsSequence(s, n, "\xC5\xBF");
}

bool hasKelvinSign(const unsigned char* s, size_t n)
{
    return holdsSequence(s, n, "\xE2\x84\xAA");
}

// Whether a wide character of the text may stand for a letter of the word.
bool hasWideFoldingInto(const CompiledPattern& p, const unsigned char* s, size_t n)
{
    return (p.wordHasS && hasLongS(s, n)) || (p.wordHasK && hasKelvinSign(s, n));
}

// UTF-8 bytes of wide characters never equal an ASCII byte, so for a word of ASCII characters
// the substring search decides alone, except when the word holds "s" or "k" and the text holds
// U+017F or U+212A: then the full walk decides.
bool matchUtf8(const CompiledPattern& p, const Utf8Text& text)
{
    if (p.containsWord) {
        if (containsAscii(p, text.s, text.n))
            return true;
        if (!p.wordFoldsFromWide || !hasWideFoldingInto(p, text.s, text.n))
            return false;
    }
    return matchCompiled(p, text);
}

// ---- several words in one pass ------------------------------------------------------------
//
// A condition of several "*word*" tests (the query of seven texts) would otherwise scan a text
// once per word. Up to eight words of three or more characters are looked for together: every
// byte of the text is classified by its two halves (four bits each) through small tables, one
// table pair for each of the first three characters of the words, giving for each position the
// set of words (one bit each) whose first three characters stand there. A letter and its other
// case differ only in the upper half, so the classification is exact; only the rest of a word is
// compared at the positions it gives. This needs a byte shuffle (AVX2), chosen at run time; without
// it each word is scanned on its own.

struct WordGroup {
    static constexpr size_t kWidth = 8;
    static constexpr size_t kPrefix = 3;
    alignas(16) unsigned char low[kPrefix][16] = {};
    alignas(16) unsigned char high[kPrefix][16] = {};
    size_t count = 0;
    const CompiledPattern* words[kWidth] = {};
    int index[kWidth] = {};  // the pattern's place in its set

    void add(const CompiledPattern& p, int at)
    {
        const unsigned bit = 1u << count;
        for (size_t j = 0; j < kPrefix; ++j) {
            for (const unsigned char c : {static_cast<unsigned char>(p.wordLower[j]),
                                          static_cast<unsigned char>(p.wordUpper[j])}) {
                low[j][c & 15] |= static_cast<unsigned char>(bit);
                high[j][c >> 4] |= static_cast<unsigned char>(bit);
            }
        }
        words[count] = &p;
        index[count] = at;
        ++count;
    }
    // Word b at position at of the text, its first three characters already known to match.
    bool wordAt(unsigned b, const unsigned char* s, size_t n, size_t at) const
    {
        const CompiledPattern& p = *words[b];
        const size_t k = p.wordLower.size();
        if (at + k > n)
            return false;
        for (size_t j = kPrefix; j < k; ++j) {
            if (s[at + j] != static_cast<unsigned char>(p.wordLower[j])
                && s[at + j] != static_cast<unsigned char>(p.wordUpper[j]))
                return false;
        }
        return true;
    }
};

#if defined(__GNUC__) && defined(__x86_64__)
#define VELATHRA_WORD_GROUPS 1

// The candidates of the block at at; bytes gathers every byte the block reads (by OR), so that
// the scan also tells whether the text holds any wide character.
__attribute__((target("avx2"))) inline __m256i groupBlock(const __m256i* low, const __m256i* high,
                                                           const unsigned char* at, __m256i wanted, __m256i& bytes)
{
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    __m256i m = wanted;
    for (size_t j = 0; j < WordGroup::kPrefix; ++j) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + j));
        if (j != 1)
            bytes = _mm256_or_si256(bytes, x);
        const __m256i l = _mm256_shuffle_epi8(low[j], _mm256_and_si256(x, nibble));
        const __m256i h = _mm256_shuffle_epi8(high[j], _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
        m = _mm256_and_si256(m, _mm256_and_si256(l, h));
    }
    return m;
}

__attribute__((target("avx2"))) inline unsigned candidateLanes(__m256i m)
{
    return ~unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(m, _mm256_setzero_si256())));
}

// The words of m's lanes (those in lanes) compared in full; found gathers the words seen.
__attribute__((target("avx2"))) void groupVerify(const WordGroup& g, __m256i m, unsigned lanes,
                                                 const unsigned char* s, size_t n, size_t base, unsigned& found)
{
    alignas(32) unsigned char bytes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), m);
    while (lanes) {
        const unsigned t = unsigned(__builtin_ctz(lanes));
        lanes &= lanes - 1;
        unsigned bits = bytes[t] & ~found;
        while (bits) {
            const unsigned b = unsigned(__builtin_ctz(bits));
            bits &= bits - 1;
            if (g.wordAt(b, s, n, base + t))
                found |= 1u << b;
        }
    }
}

// The words among wanted that the text holds (bit b for word b of the group). wide tells whether
// the text holds a byte of a wide character; it is only known when not every wanted word was
// found.
__attribute__((target("avx2"))) unsigned scanGroupAvx2(const WordGroup& g, const unsigned char* s, size_t n,
                                                       unsigned wanted, bool& wide)
{
    constexpr size_t kBlock = 32;
    constexpr size_t kReach = kBlock + WordGroup::kPrefix - 1;  // bytes one block reads
    __m256i bytes = _mm256_setzero_si256();
    wide = true;
    if (n < WordGroup::kPrefix)
        return 0;
    __m256i low[WordGroup::kPrefix];
    __m256i high[WordGroup::kPrefix];
    for (size_t j = 0; j < WordGroup::kPrefix; ++j) {
        low[j] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(g.low[j])));
        high[j] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(g.high[j])));
    }
    unsigned found = 0;
    __m256i left = _mm256_set1_epi8(static_cast<char>(wanted));  // the words not yet found
    size_t i = 0;
    // Two blocks at a time, tested together: most pairs hold no candidate at all.
    for (; i + kBlock + kReach <= n; i += 2 * kBlock) {
        const __m256i a = groupBlock(low, high, s + i, left, bytes);
        const __m256i b = groupBlock(low, high, s + i + kBlock, left, bytes);
        if (!candidateLanes(_mm256_or_si256(a, b)))
            continue;
        const unsigned before = found;
        if (const unsigned lanes = candidateLanes(a))
            groupVerify(g, a, lanes, s, n, i, found);
        if (const unsigned lanes = candidateLanes(b))
            groupVerify(g, b, lanes, s, n, i + kBlock, found);
        if (found != before) {
            if (found == wanted)
                return found;
            left = _mm256_set1_epi8(static_cast<char>(wanted & ~found));
        }
    }
    if (i + kReach <= n) {
        const __m256i a = groupBlock(low, high, s + i, left, bytes);
        if (const unsigned lanes = candidateLanes(a))
            groupVerify(g, a, lanes, s, n, i, found);
        if (found == wanted)
            return found;
        left = _mm256_set1_epi8(static_cast<char>(wanted & ~found));
        i += kBlock;
    }
    // Positions i to n - 3 are left: a last block that ends at the end of the text, its lanes
    // before i already seen; or, for a short text, the text copied into a block of zeros (the
    // comparison in full never looks past the real end).
    if (i + WordGroup::kPrefix <= n) {
        if (n >= kReach) {
            const size_t at = n - kReach;
            const __m256i a = groupBlock(low, high, s + at, left, bytes);
            if (const unsigned lanes = candidateLanes(a) & (~0u << (i - at)))
                groupVerify(g, a, lanes, s, n, at, found);
        } else {
            alignas(32) unsigned char padded[2 * kBlock] = {};
            std::memcpy(padded, s, n);
            const __m256i a = groupBlock(low, high, padded, left, bytes);
            if (const unsigned lanes = candidateLanes(a))
                groupVerify(g, a, lanes, s, n, 0, found);
        }
    }
    // Every byte was read by some block (a block reads its 32 positions and the two after).
    wide = _mm256_movemask_epi8(bytes) != 0;
    return found;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#else
#define VELATHRA_WORD_GROUPS 0
#endif

void appendUtf8Decoded(std::u32string& out, std::string_view s)
{
    const Utf8Text t{reinterpret_cast<const unsigned char*>(s.data()), s.size()};
    out.clear();
    out.reserve(s.size());
    size_t i = 0;
    while (i < t.size()) {
        size_t next;
        out.push_back(t.decode(i, next));
        i = next;
    }
}

bool sameSource(const CompiledPattern& p, std::string_view pattern, bool hasEscape, char32_t escape)
{
    return p.hasEscape == hasEscape && (!hasEscape || p.escape == escape)
           && p.utf8Source == pattern;
}

void destroyCompiled(void* p)
{
    delete static_cast<CompiledPattern*>(p);
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // NULL on either side gives NULL, as SQL does: a row without a note never matches, and
    // NOT LIKE does not select it either.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    bool hasEscape = false;
    char32_t escape = 0;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL)
            return;
        const auto* e = sqlite3_value_text(argv[2]);
        const int elen = sqlite3_value_bytes(argv[2]);
        std::u32string decoded;
        appendUtf8Decoded(decoded, std::string_view(reinterpret_cast<const char*>(e), size_t(elen)));
        if (decoded.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEscape = true;
        escape = decoded[0];
    }

    const auto* pz = sqlite3_value_text(argv[0]);
    const int plen = sqlite3_value_bytes(argv[0]);
    const auto* tz = sqlite3_value_text(argv[1]);
    const int tlen = sqlite3_value_bytes(argv[1]);
    if (!pz || !tz) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const std::string_view pattern(reinterpret_cast<const char*>(pz), size_t(plen));
    const Utf8Text text{tz, size_t(tlen)};

    auto* cached = static_cast<CompiledPattern*>(sqlite3_get_auxdata(ctx, 0));
    if (cached && sameSource(*cached, pattern, hasEscape, escape)) {
        sqlite3_result_int(ctx, matchUtf8(*cached, text) ? 1 : 0);
        return;
    }

    auto* compiled = new (std::nothrow) CompiledPattern;
    if (!compiled) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    compiled->hasEscape = hasEscape;
    compiled->escape = escape;
    compiled->utf8Source.assign(pattern);
    appendUtf8Decoded(compiled->source, pattern);
    compileInto(*compiled, compiled->source);
    sqlite3_result_int(ctx, matchUtf8(*compiled, text) ? 1 : 0);
    // Last: SQLite may destroy the pattern inside this call.
    sqlite3_set_auxdata(ctx, 0, compiled, &destroyCompiled);
}

int compareFolded(void*, int len1, const void* s1, int len2, const void* s2)
{
    const Utf8Text a{static_cast<const unsigned char*>(s1), size_t(std::max(len1, 0))};
    const Utf8Text b{static_cast<const unsigned char*>(s2), size_t(std::max(len2, 0))};
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca;
        char32_t cb;
        if (a.isAscii(i) && b.isAscii(j)) {
            ca = kAsciiFold[a.unit(i++)];
            cb = kAsciiFold[b.unit(j++)];
        } else {
            size_t ni;
            size_t nj;
            ca = fold(a.decode(i, ni));
            cb = fold(b.decode(j, nj));
            i = ni;
            j = nj;
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

}  // namespace

bool likeMatch(QStringView pattern, QStringView text)
{
    CompiledPattern p;
    const QList<uint> ucs4 = pattern.toUcs4();
    p.source.assign(ucs4.begin(), ucs4.end());
    compileInto(p, p.source);
    const Utf16Text t{reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
    return matchCompiled(p, t);
}

bool likeMatchUtf8(std::string_view pattern, std::string_view text)
{
    CompiledPattern p;
    appendUtf8Decoded(p.source, pattern);
    compileInto(p, p.source);
    const Utf8Text t{reinterpret_cast<const unsigned char*>(text.data()), text.size()};
    return matchUtf8(p, t);
}

struct LikeMatcher::Compiled {
    CompiledPattern pattern;
};

LikeMatcher::LikeMatcher(std::string_view utf8Pattern) : m_compiled(std::make_unique<Compiled>())
{
    appendUtf8Decoded(m_compiled->pattern.source, utf8Pattern);
    compileInto(m_compiled->pattern, m_compiled->pattern.source);
}

LikeMatcher::~LikeMatcher() = default;
LikeMatcher::LikeMatcher(LikeMatcher&&) noexcept = default;
LikeMatcher& LikeMatcher::operator=(LikeMatcher&&) noexcept = default;

bool LikeMatcher::matches(std::string_view utf8Text) const
{
    const Utf8Text t{reinterpret_cast<const unsigned char*>(utf8Text.data()), utf8Text.size()};
    return matchUtf8(m_compiled->pattern, t);
}

struct LikePatternSet::Compiled {
    std::vector<CompiledPattern> patterns;
    std::vector<WordGroup> groups;
    std::vector<std::uint64_t> groupMembers;  // the set's bits of each group
    std::uint64_t all = 0;                     // a bit for every pattern
    std::uint64_t grouped = 0;                 // the patterns some group looks for
    std::uint64_t withS = 0;                   // grouped words holding "s", which U+017F folds to
    std::uint64_t withK = 0;                   // grouped words holding "k", which U+212A folds to
};

LikePatternSet::LikePatternSet(const std::vector<std::string_view>& utf8Patterns)
    : m_compiled(std::make_unique<Compiled>())
{
    Compiled& c = *m_compiled;
    c.patterns.resize(std::min(utf8Patterns.size(), kMaxPatterns));
    c.all = c.patterns.size() >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << c.patterns.size()) - 1;
    std::vector<int> words;
    for (size_t i = 0; i < c.patterns.size(); ++i) {
        CompiledPattern& p = c.patterns[i];
        appendUtf8Decoded(p.source, utf8Patterns[i]);
        compileInto(p, p.source);
        if (p.containsWord && p.wordLower.size() >= WordGroup::kPrefix)
            words.push_back(int(i));
    }
#if VELATHRA_WORD_GROUPS
    // A single word is scanned quicker on its own.
    if (haveAvx2() && words.size() >= 2) {
        for (size_t first = 0; first < words.size(); first += WordGroup::kWidth) {
            WordGroup g;
            std::uint64_t members = 0;
            for (size_t k = first; k < std::min(words.size(), first + WordGroup::kWidth); ++k) {
                const int i = words[k];
                g.add(c.patterns[size_t(i)], i);
                members |= std::uint64_t(1) << i;
            }
            if (g.count < 2 && !c.groups.empty())
                continue;  // the last one alone: scanned on its own as well
            for (size_t b = 0; b < g.count; ++b) {
                if (g.words[b]->wordHasS)
                    c.withS |= std::uint64_t(1) << g.index[b];
                if (g.words[b]->wordHasK)
                    c.withK |= std::uint64_t(1) << g.index[b];
            }
            c.groups.push_back(g);
            c.groupMembers.push_back(members);
            c.grouped |= members;
        }
    }
#else
    (void)words;
#endif
}

LikePatternSet::~LikePatternSet() = default;
LikePatternSet::LikePatternSet(LikePatternSet&&) noexcept = default;
LikePatternSet& LikePatternSet::operator=(LikePatternSet&&) noexcept = default;

size_t LikePatternSet::size() const
{
    return m_compiled->patterns.size();
}

std::uint64_t LikePatternSet::scannedTogether() const
{
    return m_compiled->grouped;
}

std::uint64_t LikePatternSet::matches(std::string_view utf8Text, std::uint64_t wanted) const
{
    const Compiled& c = *m_compiled;
    const Utf8Text t{reinterpret_cast<const unsigned char*>(utf8Text.data()), utf8Text.size()};
    wanted &= c.all;
    std::uint64_t result = 0;
#if VELATHRA_WORD_GROUPS
    bool sawWide = true;  // false once a scan has read the whole text and found no wide byte
    for (size_t g = 0; g < c.groups.size(); ++g) {
        if (!(c.groupMembers[g] & wanted))
            continue;
        const WordGroup& group = c.groups[g];
        const int first = group.index[0];
        const bool consecutive = group.index[group.count - 1] - first == int(group.count) - 1;
        unsigned lanes = 0;
        if (consecutive) {
            lanes = unsigned(wanted >> first) & ((1u << group.count) - 1);
        } else {
            for (size_t b = 0; b < group.count; ++b) {
                if (wanted & (std::uint64_t(1) << group.index[b]))
                    lanes |= 1u << b;
            }
        }
        bool groupSawWide = true;
        const unsigned found = scanGroupAvx2(group, t.s, t.n, lanes, groupSawWide);
        sawWide = sawWide && groupSawWide;
        if (consecutive) {
            result |= std::uint64_t(found) << first;
        } else {
            for (size_t b = 0; b < group.count; ++b) {
                if (found & (1u << b))
                    result |= std::uint64_t(1) << group.index[b];
            }
        }
    }
    // As matchUtf8 does for one word: a word with "s" or "k" not found in ASCII may still be
    // there through a wide character that folds to it.
    const std::uint64_t missing = wanted & c.grouped & ~result;
    std::uint64_t wide = 0;
    if (sawWide && (missing & c.withS) && hasLongS(t.s, t.n))
        wide |= missing & c.withS;
    if (sawWide && (missing & c.withK) && hasKelvinSign(t.s, t.n))
        wide |= missing & c.withK;
    if (wide) {
        while (wide) {
            const int i = __builtin_ctzll(wide);
            wide &= wide - 1;
            if (matchCompiled(c.patterns[size_t(i)], t))
                result |= std::uint64_t(1) << i;
        }
    }
#endif
    std::uint64_t alone = wanted & ~c.grouped;
    while (alone) {
        const int i = __builtin_ctzll(alone);
        alone &= alone - 1;
        if (matchUtf8(c.patterns[size_t(i)], t))
            result |= std::uint64_t(1) << i;
    }
    return result;
}

// The finder runs the pattern's tokens as a set of states over the text, state k meaning that k
// tokens have been matched, each holding the latest start from which it is reached (so the match
// that ends first is also the shortest). A star keeps its state on every character and passes it
// on to the next state too. One pass over the text, every state looked at once a character.
struct LikeFinder::Compiled {
    CompiledPattern pattern;
    std::vector<Token> tokens;  // the pattern's tokens between the outer stars of the test
    bool plain = false;         // literal characters only
    // Whether the text findUtf8 was last given holds a wide character that folds into a letter of
    // the word.
    mutable const char* wideText = nullptr;
    mutable size_t wideSize = 0;
    mutable bool wide = false;
    mutable std::vector<qsizetype> reach;
    mutable std::vector<qsizetype> next;
};

LikeFinder::LikeFinder(QStringView pattern) : m_compiled(std::make_unique<Compiled>())
{
    // Compiled as the test writes it, so that brackets and stars read exactly as they do there.
    CompiledPattern& p = m_compiled->pattern;
    p.source.push_back(U'*');
    const QList<uint> ucs4 = pattern.toUcs4();
    p.source.append(ucs4.begin(), ucs4.end());
    p.source.push_back(U'*');
    compileInto(p, p.source);
    std::vector<Token> tokens = p.tokens;
    if (!tokens.empty() && tokens.front().kind == Kind::Star)
        tokens.erase(tokens.begin());
    if (!tokens.empty() && tokens.back().kind == Kind::Star)
        tokens.pop_back();
    // Stars merge, so with its outer stars gone the pattern is either empty or begins and ends
    // with characters.
    m_compiled->plain = std::all_of(tokens.begin(), tokens.end(), [](const Token& k) { return k.kind == Kind::Literal; });
    m_compiled->tokens = std::move(tokens);
    m_compiled->reach.resize(m_compiled->tokens.size() + 1);
    m_compiled->next.resize(m_compiled->tokens.size() + 1);
}

LikeFinder::~LikeFinder() = default;
LikeFinder::LikeFinder(LikeFinder&&) noexcept = default;
LikeFinder& LikeFinder::operator=(LikeFinder&&) noexcept = default;

namespace {

template <typename Text>
LikeFinder::Match findIn(const CompiledPattern& pattern, const std::vector<Token>& tokens, bool plain,
                         std::vector<qsizetype>& reach, std::vector<qsizetype>& next, const Text& t, qsizetype from)
{
    const size_t m = tokens.size();
    const size_t n = t.size();
    if (from < 0)
        from = 0;
    if (size_t(from) > n)
        return {-1, 0};
    if (m == 0)
        return {from, 0};
    // A plain text, the usual search: every match has its length, so the first that begins is the
    // first that ends; each place where its first character stands is compared in full.
    if (plain) {
        size_t i = size_t(from);
        while (true) {
            i = seekLiteral(t, i, tokens[0]);
            if (i >= n)
                return {-1, 0};
            size_t j = i;
            size_t k = 0;
            for (; k < m && j < n; ++k) {
                size_t after;
                if (fold(t.decode(j, after)) != tokens[k].ch)
                    break;
                j = after;
            }
            if (k == m)
                return {qsizetype(i), qsizetype(j - i)};
            size_t after;
            t.decode(i, after);
            i = after;
        }
    }
    std::fill(reach.begin(), reach.end(), qsizetype(-1));
    size_t i = size_t(from);
    size_t live = 0;  // states beyond the first that hold a start
    while (i < n) {
        // Nothing under way: the next match can only begin where the first token can match.
        if (live == 0 && tokens[0].kind == Kind::Literal) {
            i = seekLiteral(t, i, tokens[0]);
            if (i >= n)
                break;
        }
        reach[0] = qsizetype(i);
        for (size_t k = 0; k < m; ++k) {
            if (tokens[k].kind == Kind::Star && reach[k] > reach[k + 1])
                reach[k + 1] = reach[k];
        }
        size_t after;
        const char32_t ch = t.decode(i, after);
        std::fill(next.begin(), next.end(), qsizetype(-1));
        live = 0;
        for (size_t k = 0; k < m; ++k) {
            if (reach[k] < 0)
                continue;
            if (tokens[k].kind == Kind::Star) {
                next[k] = std::max(next[k], reach[k]);
            } else if (tokenMatches(pattern, tokens[k], ch)) {
                next[k + 1] = std::max(next[k + 1], reach[k]);
            }
        }
        for (size_t k = 0; k < m; ++k) {
            if (tokens[k].kind == Kind::Star && next[k] > next[k + 1])
                next[k + 1] = next[k];
        }
        if (next[m] >= 0)
            return {next[m], qsizetype(after) - next[m]};
        for (size_t k = 1; k < m; ++k)
            live += next[k] >= 0 ? 1 : 0;
        reach.swap(next);
        i = after;
    }
    return {-1, 0};
}

}  // namespace

LikeFinder::Match LikeFinder::find(QStringView text, qsizetype from) const
{
    const Compiled& c = *m_compiled;
    const Utf16Text t{reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
    return findIn(c.pattern, c.tokens, c.plain, c.reach, c.next, t, from);
}

LikeFinder::Match LikeFinder::findUtf8(std::string_view text, qsizetype from) const
{
    const Compiled& c = *m_compiled;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const CompiledPattern& p = c.pattern;
    // A word of ASCII characters is looked for many bytes at a time, as the search itself does,
    // unless a wide character of the text may stand for one of its letters (asked at the start of
    // each text).
    if (p.containsWord && from >= 0) {
        if (from == 0 || c.wideText != text.data() || c.wideSize != text.size()) {
            c.wideText = text.data();
            c.wideSize = text.size();
            c.wide = p.wordFoldsFromWide && hasWideFoldingInto(p, bytes, text.size());
        }
        if (!c.wide) {
            const size_t at = size_t(from) <= text.size() ? findAscii(p, bytes, text.size(), size_t(from)) : SIZE_MAX;
            if (at == SIZE_MAX)
                return {-1, 0};
            return {qsizetype(at), qsizetype(p.wordLower.size())};
        }
    }
    const Utf8Text t{bytes, text.size()};
    return findIn(p, c.tokens, c.plain, c.reach, c.next, t, from);
}

LikeFinder::Count LikeFinder::countUtf8(std::string_view text) const
{
    const Compiled& c = *m_compiled;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const CompiledPattern& p = c.pattern;
    if (p.containsWord && !(p.wordFoldsFromWide && hasWideFoldingInto(p, bytes, text.size()))) {
        size_t first = SIZE_MAX;
        Count counted;
        counted.count = qsizetype(countAscii(p, bytes, text.size(), &first));
        if (first != SIZE_MAX)
            counted.first = {qsizetype(first), qsizetype(p.wordLower.size())};
        return counted;
    }
    Count counted;
    Match m = findUtf8(text, 0);
    counted.first = m;
    while (m.start >= 0) {
        ++counted.count;
        // A pattern of stars alone matches once, at the start.
        if (m.length == 0)
            break;
        m = findUtf8(text, nextFromUtf8(text, m));
    }
    return counted;
}

qsizetype LikeFinder::nextFromUtf8(std::string_view text, const Match& m)
{
    qsizetype last = m.start + m.length - 1;
    while (last > m.start && (static_cast<unsigned char>(text[size_t(last)]) & 0xC0) == 0x80)
        --last;
    return std::max(m.start + 1, last);
}

int registerBookFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, &likeFunction, nullptr,
                                        nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, &likeFunction, nullptr,
                                    nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_create_collation_v2(db, "booknocase", SQLITE_UTF8, nullptr, &compareFolded,
                                       nullptr);
}

}  // namespace core
