// The LIKE matcher against the reference matcher, on every path a pattern takes: QString text
// (the find tool), UTF-8 bytes as SQLite hands them over, and like() inside SQL, where the
// compiled pattern is kept from one row to the next; and the finder that steps through the
// matches in a text, which must find one exactly where the test holds.
//
// Input: one flag byte, then the pattern, a line feed, and the text (the first line feed
// splits). Flag bit 0 clear: pattern and text are UTF-8 bytes, possibly malformed. Set: they are
// UTF-16 units (little endian, an odd last byte dropped), possibly with lone surrogates.

#include "fuzz_check.h"
#include "reference_like.h"

#include "core/like_pattern.h"

#include <QString>

#include <sqlite3.h>

#include <cstring>

namespace {

// Bounds the reference's memo table and recursion depth; the fuzzer's inputs stay far below.
constexpr std::size_t kMaxInput = 8192;

struct LikeStatement {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;

    LikeStatement()
    {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK || core::registerBookFunctions(db) != SQLITE_OK)
            fuzzref::fail("cannot open an in-memory database with the book functions");
        // Two rows under one pattern: the second row meets the pattern compiled for the first.
        const char* sql = "SELECT k, t LIKE ?1 FROM (SELECT 1 AS k, ?2 AS t UNION ALL SELECT 2, ?3) ORDER BY k";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            fuzzref::fail(std::string("prepare: ") + sqlite3_errmsg(db));
    }
    ~LikeStatement()
    {
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
};

std::string caseText(std::string_view pattern, std::string_view text)
{
    return "pattern \"" + fuzzref::shownBytes(pattern) + "\" text \"" + fuzzref::shownBytes(text) + "\"";
}

void expectSame(bool got, bool expected, const char* path, std::string_view pattern, std::string_view text)
{
    if (got != expected)
        fuzzref::fail(std::string(path) + " says " + (got ? "match" : "no match") + ", the reference "
                      + (expected ? "match" : "no match") + ": " + caseText(pattern, text));
}

QString fromCodePoints(const std::u32string& cps)
{
    return QString::fromUcs4(cps.data(), qsizetype(cps.size()));
}

// like() in SQL with the bytes as they are, the pattern applied to the text and then to itself.
void checkSql(std::string_view pattern, std::string_view text, bool expectedText, bool expectedSelf)
{
    static LikeStatement s;
    sqlite3_reset(s.st);
    // A null pointer would bind NULL, not the empty text.
    auto bind = [](int index, std::string_view bytes) {
        sqlite3_bind_text(s.st, index, bytes.empty() ? "" : bytes.data(), int(bytes.size()), SQLITE_STATIC);
    };
    bind(1, pattern);
    bind(2, text);
    bind(3, pattern);
    const bool expected[2] = {expectedText, expectedSelf};
    const std::string_view texts[2] = {text, pattern};
    for (int row = 0; row < 2; ++row) {
        if (sqlite3_step(s.st) != SQLITE_ROW)
            fuzzref::fail(std::string("like() in SQL: ") + sqlite3_errmsg(s.db) + ": " + caseText(pattern, text));
        if (sqlite3_column_int(s.st, 0) != row + 1 || sqlite3_column_type(s.st, 1) != SQLITE_INTEGER)
            fuzzref::fail("like() in SQL gave an unexpected row: " + caseText(pattern, text));
        expectSame(sqlite3_column_int(s.st, 1) != 0, expected[row], "like() in SQL", pattern, texts[row]);
    }
    if (sqlite3_step(s.st) != SQLITE_DONE)
        fuzzref::fail("like() in SQL gave a third row: " + caseText(pattern, text));
    sqlite3_clear_bindings(s.st);
}

// The finder that the find and Find All step through a text with finds a match, and counts one
// at least, exactly where the test "text LIKE '*' + pattern + '*'" holds. The pattern is the
// typed text, so of well-formed characters; the text is the bytes as they are.
void checkFinder(const std::u32string& p, const std::u32string& t, std::string_view pattern, std::string_view text)
{
    const bool expected = fuzzref::referenceLike(U"*" + p + U"*", t);
    const core::LikeFinder finder(fromCodePoints(p));
    expectSame(finder.find(fromCodePoints(t)).start >= 0, expected, "LikeFinder::find", pattern, text);
    expectSame(finder.findUtf8(text).start >= 0, expected, "LikeFinder::findUtf8", pattern, text);
    expectSame(finder.countUtf8(text).count > 0, expected, "LikeFinder::countUtf8", pattern, text);
}

void checkUtf8(std::string_view pattern, std::string_view text)
{
    const std::u32string p = fuzzref::decodeUtf8(pattern);
    const std::u32string t = fuzzref::decodeUtf8(text);
    const bool expected = fuzzref::referenceLike(p, t);

    expectSame(core::likeMatchUtf8(pattern, text), expected, "likeMatchUtf8", pattern, text);
    // The same characters, well formed, through both entry points.
    const std::string wellFormedPattern = fuzzref::encodeUtf8(p);
    const std::string wellFormedText = fuzzref::encodeUtf8(t);
    expectSame(core::likeMatchUtf8(wellFormedPattern, wellFormedText), expected,
               "likeMatchUtf8 on the decoded text", pattern, text);
    expectSame(core::likeMatch(fromCodePoints(p), fromCodePoints(t)), expected, "likeMatch", pattern, text);

    checkSql(pattern, text, expected, fuzzref::referenceLike(p, p));
    checkFinder(p, t, pattern, text);
}

void checkUtf16(std::string_view patternBytes, std::string_view textBytes)
{
    auto units = [](std::string_view bytes) {
        std::u16string out;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            out.push_back(char16_t(static_cast<unsigned char>(bytes[i])
                                   | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return out;
    };
    const std::u16string pu = units(patternBytes);
    const std::u16string tu = units(textBytes);
    const std::u32string p = fuzzref::decodeUtf16(pu);
    const std::u32string t = fuzzref::decodeUtf16(tu);
    const bool expected = fuzzref::referenceLike(p, t);

    const QStringView pattern(pu.data(), qsizetype(pu.size()));
    const QStringView text(tu.data(), qsizetype(tu.size()));
    expectSame(core::likeMatch(pattern, text), expected, "likeMatch on UTF-16", patternBytes, textBytes);
    expectSame(core::likeMatchUtf8(fuzzref::encodeUtf8(p), fuzzref::encodeUtf8(t)), expected,
               "likeMatchUtf8 on the UTF-16 text", patternBytes, textBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > kMaxInput)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = rest.find('\n');
    const std::string_view pattern = rest.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    if (data[0] & 1)
        checkUtf16(pattern, text);
    else
        checkUtf8(pattern, text);
    return 0;
}
