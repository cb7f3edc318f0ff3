#pragma once
// The book's LIKE semantics: "*" any run of characters, "?" any one character, "#" any one
// digit, "[list]" one character of the list ("[a-z]" ranges, "[!list]" negation); letter case is
// ignored for every letter, not only ASCII. Matching runs in time bounded by
// pattern length x text length.

#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct sqlite3;

namespace core {

// True when the whole text matches the pattern.
bool likeMatch(QStringView pattern, QStringView text);
// The same on UTF-8 bytes, as SQLite hands them over.
bool likeMatchUtf8(std::string_view pattern, std::string_view text);

// A pattern compiled once and matched against many UTF-8 texts, as like() does row by row.
class LikeMatcher {
public:
    explicit LikeMatcher(std::string_view utf8Pattern);
    ~LikeMatcher();
    LikeMatcher(LikeMatcher&&) noexcept;
    LikeMatcher& operator=(LikeMatcher&&) noexcept;

    bool matches(std::string_view utf8Text) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

// Several patterns matched against the same texts, as a condition of several LIKE tests on one
// field needs them. The patterns of the form "*word*" (a word of ASCII characters, three or more)
// are looked for together, in one pass over a text; the others one by one.
class LikePatternSet {
public:
    static constexpr size_t kMaxPatterns = 64;

    // At most kMaxPatterns; any further ones are left out.
    explicit LikePatternSet(const std::vector<std::string_view>& utf8Patterns);
    ~LikePatternSet();
    LikePatternSet(LikePatternSet&&) noexcept;
    LikePatternSet& operator=(LikePatternSet&&) noexcept;

    size_t size() const;
    // Bit i is set when pattern i is among wanted (bit i) and matches the whole text.
    std::uint64_t matches(std::string_view utf8Text, std::uint64_t wanted) const;
    // The patterns that one pass looks for together: asking for one of them costs no less than
    // asking for all of them.
    std::uint64_t scannedTogether() const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

// The places in a text that the test "text LIKE '*' + pattern + '*'" finds the pattern at, for
// showing them: the first match to end, the shortest of those, then each next one from the last
// character of the one before on (as the find steps through a page, so that " word " is found
// again right after " word "). Positions and lengths are in UTF-16 units of the text. A text
// matches the test exactly when find gives a match in it; a pattern of nothing but "*" matches
// at the start, with length 0. Each call runs in time bounded by pattern length x text length.
class LikeFinder {
public:
    explicit LikeFinder(QStringView pattern);
    ~LikeFinder();
    LikeFinder(LikeFinder&&) noexcept;
    LikeFinder& operator=(LikeFinder&&) noexcept;

    struct Match {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    // The first match that begins at from or after it; start -1 when there is none.
    Match find(QStringView text, qsizetype from = 0) const;
    // The same on UTF-8 bytes, positions and lengths in bytes. The search of a text starts at 0:
    // what is learnt of the text then serves the calls for its later matches.
    Match findUtf8(std::string_view text, qsizetype from = 0) const;
    // The start of the search for the match after this one: its last character.
    static qsizetype nextFrom(const Match& m) { return std::max(m.start + 1, m.start + m.length - 1); }
    static qsizetype nextFromUtf8(std::string_view text, const Match& m);

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

// Registers on a connection: like(pattern, text) with the semantics above (so "x LIKE p" in SQL
// uses it), and the collation "booknocase" that compares texts ignoring letter case.
// Returns an SQLite result code.
int registerBookFunctions(sqlite3* db);

}  // namespace core
