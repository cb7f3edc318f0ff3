// The book's LIKE patterns: the matcher itself, and the like() and booknocase that SQL sees.

#include "core/like_pattern.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

// Lets a unique_ptr own the connection. sqlite3_close refuses with SQLITE_BUSY while a prepared
// statement is still open, so a statement has to be finalized before the Db that it belongs to
// goes out of scope.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// Each call gives a separate, private database. With false the connection keeps SQLite's own LIKE,
// which the speed test uses as its baseline. A failure ends the process through qFatal, so callers
// need not check for null.
Db openMemory(bool withBookFunctions)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK)
        qFatal("cannot open an in-memory database");
    // The Db takes ownership here, and raw stays usable below as a plain borrowed handle.
    Db db(raw);
    if (withBookFunctions && core::registerBookFunctions(raw) != SQLITE_OK)
        qFatal("registerBookFunctions failed: %s", sqlite3_errmsg(raw));
    return db;
}

// QFAIL records the failure and returns from this helper, not from the test that called it, so the
// test goes on with its next statement.
void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied into a QString first because err belongs to SQLite and is freed on
        // the next line. The free has to come before QFAIL, which returns.
        const QString message = QString::fromUtf8(err ? err : "?");
        sqlite3_free(err);
        QFAIL(qPrintable(message));
    }
}

// One value of a one-row query: an int, or an invalid QVariant for NULL.
QVariant scalar(sqlite3* db, const QString& sql, const QStringList& texts = {})
{
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    // A statement that cannot be prepared gives the string "error", which equals neither an int
    // nor the invalid QVariant, so a comparison with a real expected value fails.
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK) {
        qWarning("prepare failed: %s", sqlite3_errmsg(db));
        return QStringLiteral("error");
    }
    for (int i = 0; i < texts.size(); ++i) {
        // SQL parameters count from 1, so texts[0] becomes ?1. The byte array t dies at the end of
        // each pass, and SQLITE_TRANSIENT makes SQLite take its own copy before that.
        const QByteArray t = texts[i].toUtf8();
        sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    // Starting from "error" keeps a step that yields no row, or fails while running, apart from a
    // genuine NULL. Only the first row and its first column are read, and a value that is not NULL
    // is converted to int.
    QVariant result = QStringLiteral("error");
    if (sqlite3_step(st) == SQLITE_ROW)
        result = sqlite3_column_type(st, 0) == SQLITE_NULL ? QVariant()
                                                           : QVariant(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    return result;
}

}  // namespace

// Qt Test calls the private slots in turn, and a slot named X_data fills the table whose rows X is
// then run with. The class holds no state: tests that need SQL open their own databases. Since
// Q_OBJECT stands in a .cpp file, the generated .moc has to be included at the end.
class TestLike : public QObject {
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void agreesWithPlainRecursionOnRandomPatterns();
    void patternSetAgreesWithEachPattern();
    void pathologicalPatternsFinishFast_data();
    void pathologicalPatternsFinishFast();
    void sqlLikeUsesBookSemantics_data();
    void sqlLikeUsesBookSemantics();
    void sqlLikeNullNeverMatches();
    void sqlLikeWithPatternPerRow();
    void sqlLikeEscape();
    void collationIgnoresCase();
    void scanSpeedComparableToBuiltinLike_data();
    void scanSpeedComparableToBuiltinLike();
};

// The rows give the pattern first and the text second, with results written out by hand. Both
// entry points are run on each row, so a row with wide letters checks the UTF-16 and the UTF-8
// reading alike.
void TestLike::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // Whole-text match, star runs.
    QTest::newRow("star alone takes empty") << "*" << "" << true;
    QTest::newRow("star alone takes text") << "*" << "anything at all" << true;
    // "merciful" shares its first four letters with "mercy", so the search has to recover from a
    // near miss before it finds the real word.
    QTest::newRow("contains") << "*mercy*" << "Be thou merciful: mercy is thine" << true;
    QTest::newRow("contains misses") << "*mercy*" << "Be thou merciful" << false;
    QTest::newRow("no star is whole text") << "mercy" << "mercy seat" << false;
    QTest::newRow("prefix") << "O Son*" << "O Son of Being" << true;
    QTest::newRow("prefix misses") << "O Son*" << "Son of Being" << false;
    QTest::newRow("suffix") << "*Being" << "O Son of Being" << true;
    QTest::newRow("suffix misses in middle") << "*Son" << "O Son of Being" << false;
    // With "ab" taken at index 1, the second star first tries "abc" at index 4, where the text
    // reads "aba". It has to move on to index 6, where "abc" fits and also ends the text.
    QTest::newRow("star needs backtracking") << "*ab*abc" << "xabyababc" << true;
    QTest::newRow("repeated stars") << "a**b" << "ab" << true;
    QTest::newRow("star then end mismatch") << "*a" << "aab" << false;
    // Single characters.
    QTest::newRow("question one char") << "l?ve" << "love" << true;
    QTest::newRow("question not zero chars") << "l?ve" << "lve" << false;
    QTest::newRow("question not two chars") << "l?ve" << "loove" << false;
    // The last letter is two bytes in UTF-8, yet the question mark has to take it as one
    // character.
    QTest::newRow("question takes non-ASCII") << "caf?" << "café" << true;
    QTest::newRow("hash digit") << "page ##" << "page 42" << true;
    QTest::newRow("hash not letter") << "page ##" << "page 4x" << false;
    QTest::newRow("hash not empty") << "#" << "" << false;
    QTest::newRow("hash inside star") << "*verse #*" << "see verse 7 here" << true;
    // Lists.
    QTest::newRow("list one of") << "gr[ae]y" << "grey" << true;
    QTest::newRow("list one of other") << "gr[ae]y" << "gray" << true;
    QTest::newRow("list not in") << "gr[ae]y" << "groy" << false;
    QTest::newRow("list ignores case") << "gr[AE]y" << "grey" << true;
    QTest::newRow("range") << "[a-c]at" << "bat" << true;
    QTest::newRow("range outside") << "[a-c]at" << "rat" << false;
    QTest::newRow("range ignores case") << "[a-c]AT" << "Bat" << true;
    // A range takes a letter if either case of it lies inside, so "q" belongs to A-Z.
    QTest::newRow("upper range takes lower") << "[A-Z]" << "q" << true;
    QTest::newRow("digit range") << "[0-4]" << "5" << false;
    QTest::newRow("negated list") << "[!aeiou]at" << "bat" << true;
    QTest::newRow("negated list excludes") << "[!aeiou]at" << "oat" << false;
    // Case is folded before the negation is applied: "O" counts as "o", which is a member, so the
    // negated list refuses it.
    QTest::newRow("negated list excludes other case") << "[!aeiou]at" << "Oat" << false;
    QTest::newRow("negated range") << "[!a-z]" << "5" << true;
    QTest::newRow("list needs one char") << "[ab]" << "" << false;
    QTest::newRow("bracketed star is literal") << "a[*]b" << "a*b" << true;
    QTest::newRow("bracketed star not wildcard") << "a[*]b" << "axb" << false;
    QTest::newRow("bracketed question literal") << "why[?]" << "why?" << true;
    QTest::newRow("bracketed hash literal") << "[#]1" << "#1" << true;
    QTest::newRow("bracketed open bracket") << "[[]x" << "[x" << true;
    // A closing bracket directly after the opening one is a member and does not end the list, so
    // this pattern is a list holding just "]".
    QTest::newRow("close bracket first member") << "[]]" << "]" << true;
    QTest::newRow("dash last member") << "[a-]" << "-" << true;
    QTest::newRow("list of accented") << "[éè]t" << "Ét" << true;
    // An unterminated bracket is a literal bracket.
    QTest::newRow("unterminated bracket literal") << "*[note*" << "see [note 3]" << true;
    QTest::newRow("unterminated bracket exact") << "[abc" << "[abc" << true;
    // Read as a list, "[abc" would accept "a". Read literally it needs all four characters.
    QTest::newRow("unterminated bracket not a list") << "[abc" << "a" << false;
    // Letter case, beyond ASCII.
    QTest::newRow("ASCII case") << "*LOVE*" << "Thy love is my stronghold" << true;
    QTest::newRow("accented upper pattern") << QStringLiteral("É*") << QStringLiteral("éclat") << true;
    QTest::newRow("accented lower pattern") << QStringLiteral("é*") << QStringLiteral("Éclat") << true;
    // Letter case is folded but accents are kept, so "É" equals "é" and not "e".
    QTest::newRow("accent is not base letter") << QStringLiteral("e*") << QStringLiteral("Éclat") << false;
    QTest::newRow("greek case") << QStringLiteral("*ΛΟΓΟΣ*") << QStringLiteral("ὁ λογος") << true;
    QTest::newRow("cyrillic case") << QStringLiteral("свет") << QStringLiteral("СВЕТ") << true;
    // U+1E9E and "ß" are matched one character to one. The next row relies on the same rule: if
    // "ß" were expanded to "ss", a single question mark could not take it.
    QTest::newRow("capital sharp s") << QStringLiteral("stra\u1E9Ee") << QStringLiteral("straße") << true;
    QTest::newRow("sharp s is one char") << QStringLiteral("stra?e") << QStringLiteral("straße") << true;
    // U+212A takes three bytes in UTF-8 while "k" takes one, so a match may join characters of
    // different byte lengths.
    QTest::newRow("kelvin sign folds to k") << QStringLiteral("*k*") << QStringLiteral("5 \u212A") << true;
    // U+1D11E is a surrogate pair in a QString and four bytes in UTF-8. The question mark has to
    // take it whole in both forms.
    QTest::newRow("astral char is one char") << QStringLiteral("a?b") << QStringLiteral("a\U0001D11Eb") << true;
    // A list or a digit right after a star: the star skips to where it can match, wide characters
    // tried as characters.
    QTest::newRow("list after star") << "*[Ll]ove*" << "such lOVE as this" << true;
    // True because "glove's" contains "love"; "dove" before it is only a near miss.
    QTest::newRow("list after star misses") << "*[Ll]ove*" << "a dove and a glove's cuff" << true;
    QTest::newRow("list after star no letter") << "*[Ll]ove*" << "a dove, a cove" << false;
    // The list accepts a letter at indexes 0, 1, 2, 4, 5 and 8, but no "c" follows any of them.
    // The match comes at index 9, the second "b" of "bbc", so a failed try must resume the search
    // just after its start.
    QTest::newRow("list after star, retried") << "*[ab]c*" << "aab abd bbc" << true;
    // The one "b" is preceded by "a", which the list refuses. That "b" could itself be taken by
    // the list, but then no "b" is left to follow it.
    QTest::newRow("negated list after star") << "*[!a]b*" << "aab" << false;
    QTest::newRow("negated list after star hit") << "*[!a]b*" << "aacb" << true;
    QTest::newRow("negated list takes a wide char") << QStringLiteral("*[!a]b*") << QStringLiteral("aéb") << true;
    QTest::newRow("list after star, long s") << QStringLiteral("*[s]un*") << QStringLiteral("the ſUN") << true;
    QTest::newRow("list after star, kelvin sign") << QStringLiteral("*[j-l]in*") << QStringLiteral("Kin") << true;
    QTest::newRow("list after star, wide member") << QStringLiteral("*[é]clat*") << QStringLiteral("un Éclat") << true;
    QTest::newRow("digit after star") << "*#th*" << "on the 5th day" << true;
    QTest::newRow("digit after star misses") << "*#th*" << "on the fifth day, 5 then" << false;
    // The text ends in an Arabic-Indic digit. The hash takes 0 to 9 and no digits of other
    // scripts.
    QTest::newRow("digit after star, wide text") << QStringLiteral("*#*") << QStringLiteral("café ٣") << false;
    // The star has to step over two-byte letters and still try the very last character.
    QTest::newRow("digit after star, at the end") << QStringLiteral("*#") << QStringLiteral("éé7") << true;
    // Quotes and the reader's own texts.
    QTest::newRow("apostrophe") << "*God's*" << "for God's sake" << true;
    QTest::newRow("double quote") << "*\"light\"*" << "the \"light\" shone" << true;
    QTest::newRow("double quote missing") << "*\"light\"*" << "the light shone" << false;
    QTest::newRow("reader star keeps meaning") << "*a*z*" << "a to z" << true;
    QTest::newRow("empty pattern empty text") << "" << "" << true;
    QTest::newRow("empty pattern text") << "" << "x" << false;
    QTest::newRow("pattern empty text") << "a" << "" << false;
    QTest::newRow("star star empty") << "**" << "" << true;
}

void TestLike::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(core::likeMatch(pattern, text), expected);
    // The UTF-8 entry point gets the same row, so the two can't drift apart unnoticed.
    QCOMPARE(core::likeMatchUtf8(pattern.toUtf8().toStdString(), text.toUtf8().toStdString()),
             expected);
}

namespace {

// A pattern piece as the reference below understands it, with the text the matcher is given.
struct Piece {
    // The kind and members state what a piece means, and written is what the matcher has to parse.
    // The reference never reads written, so a parsing mistake in the matcher can't be repeated on
    // both sides of the comparison.
    enum Kind { Literal, Any, Digit, Star, Set } kind;
    QString written;
    QString members;  // Literal: the letter; Set: the letters it takes, both cases
    bool negated = false;
};

// Straight recursion over the pieces: exponential, but obviously right for short inputs.
bool reference(const QList<Piece>& p, int pi, const QList<uint>& t, int ti)
{
    // With no pieces left, the match holds only if the text is used up too. This is what makes a
    // pattern cover the whole text, and it makes an empty pattern match just an empty text.
    if (pi == p.size())
        return ti == t.size();
    const Piece& piece = p[pi];
    if (piece.kind == Piece::Star) {
        // The star may take nothing (k equal to ti) or all the rest (k equal to the size). The
        // upper end is inclusive because a final star has to be able to leave an empty remainder.
        for (int k = ti; k <= t.size(); ++k) {
            if (reference(p, pi + 1, t, k))
                return true;
        }
        return false;
    }
    // This check comes after the star case, because a star can still match at the end of the text
    // while the other kinds need a character.
    if (ti == t.size())
        return false;
    // The text is held as code points, so one element is one character. The string c has two units
    // for a character beyond U+FFFF.
    const QString c = QString::fromUcs4(reinterpret_cast<const char32_t*>(&t[ti]), 1);
    bool ok = false;
    switch (piece.kind) {
    case Piece::Literal:
        ok = c.compare(piece.members, Qt::CaseInsensitive) == 0;
        break;
    case Piece::Any:
        ok = true;
        break;
    case Piece::Digit:
        // isDigit also accepts digits of other scripts, and the bound of 128 narrows it to 0 to 9.
        ok = c.at(0).isDigit() && c.at(0).unicode() < 128;
        break;
    case Piece::Set:
        // contains compares case-sensitively, which is why a set lists both cases of its letters.
        // Comparing with negated flips the answer for a [!...] piece: for "[!a]" and "A", contains
        // is true and the result is false.
        ok = piece.members.contains(c) != piece.negated;
        break;
    case Piece::Star:
        break;
    }
    return ok && reference(p, pi + 1, t, ti + 1);
}

}  // namespace

void TestLike::agreesWithPlainRecursionOnRandomPatterns()
{
    // The star is entered twice, so it is drawn about twice in twelve and patterns with several
    // stars come up often.
    const QList<Piece> choices = {
        {Piece::Literal, "a", "a"},
        {Piece::Literal, "B", "b"},
        {Piece::Literal, QStringLiteral("É"), QStringLiteral("é")},
        {Piece::Literal, "1", "1"},
        {Piece::Any, "?", ""},
        {Piece::Digit, "#", ""},
        {Piece::Star, "*", ""},
        {Piece::Star, "*", ""},
        {Piece::Set, "[ab]", "abAB"},
        {Piece::Set, "[!a]", "aA", true},
        {Piece::Set, "[a-b]", "abAB"},
        {Piece::Set, QStringLiteral("[é1]"), QStringLiteral("éÉ1")},
    };
    const QString alphabet = QStringLiteral("abAB1éÉ");
    // The fixed seed gives the same patterns and texts on each run, so a failure can be repeated.
    // Adding, removing or reordering calls of next() changes all the cases after that point.
    quint32 seed = 2024;
    auto next = [&seed](int bound) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so the lowest eight are
        // dropped. The result runs from 0 to bound - 1, and bound must be above zero.
        return int((seed >> 8) % quint32(bound));
    };
    int matched = 0;
    for (int round = 0; round < 20000; ++round) {
        QList<Piece> pieces;
        QString pattern;
        // Patterns have 0 to 6 pieces and texts 0 to 7 characters. That covers the empty cases and
        // keeps the exponential reference quick.
        const int plen = next(7);
        for (int i = 0; i < plen; ++i) {
            pieces << choices[next(int(choices.size()))];
            pattern += pieces.back().written;
        }
        QString text;
        const int tlen = next(8);
        for (int i = 0; i < tlen; ++i)
            text += alphabet.at(next(int(alphabet.size())));
        const bool expected = reference(pieces, 0, text.toUcs4(), 0);
        matched += expected ? 1 : 0;
        QVERIFY2(core::likeMatch(pattern, text) == expected, qPrintable(pattern + " / " + text));
        QVERIFY2(core::likeMatchUtf8(pattern.toStdString(), text.toStdString()) == expected,
                 qPrintable(pattern + " / " + text));
    }
    // Both outcomes must be well represented, or the comparison proves little.
    QVERIFY2(matched > 1000 && matched < 19000, qPrintable(QString::number(matched)));
}

// A set of patterns answers for each of them what the pattern alone answers. The words are looked
// for together when there are several of three characters or more, so the sets mix those with
// short words, wildcards and words with "s" and "k" (which U+017F and U+212A fold to), over texts
// long and short enough to end inside and between the blocks the scan reads.
void TestLike::patternSetAgreesWithEachPattern()
{
    // "a" and "ab" are below three characters, and "g?rden" and "[mt]ruth" hold wildcards. "abab"
    // overlaps itself, which the text piece "ababa" exercises.
    const QStringList words = {QStringLiteral("mercy"), QStringLiteral("justice"), QStringLiteral("Kin"),
                               QStringLiteral("sun"),   QStringLiteral("ab"),      QStringLiteral("a"),
                               QStringLiteral("café"),  QStringLiteral("n\tl"),    QStringLiteral("1 2"),
                               QStringLiteral("ess"),   QStringLiteral("g?rden"),  QStringLiteral("[mt]ruth"),
                               QStringLiteral("night"), QStringLiteral("abab")};
    // What texts are made of: the words themselves in other letter cases and with the wide
    // letters, words that differ late, and filler.
    const QStringList pieces = {QStringLiteral("MERCY"),       QStringLiteral("mer cy"),  QStringLiteral("JuStIcE"),
                                QStringLiteral("ju\u017Ftice"), QStringLiteral("\u212Ain"), QStringLiteral("\u017FUN"),
                                QStringLiteral("CAFÉ"),        QStringLiteral("n\tL"),    QStringLiteral("1 2"),
                                QStringLiteral("e\u017F\u017F"),  QStringLiteral("garden"),  QStringLiteral("truth"),
                                QStringLiteral("nigh"),        QStringLiteral("ababa"),   QStringLiteral(" "),
                                QStringLiteral("the "),        QStringLiteral("\u2019"),  QStringLiteral("x"),
                                // near misses after the first three characters
                                QStringLiteral("merxy"),       QStringLiteral("JUSTIxE"), QStringLiteral("nigxt"),
                                QStringLiteral("abax")};
    quint32 seed = 77;
    auto next = [&seed](int bound) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(bound));
    };
    int matched = 0;
    int checked = 0;
    int together = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> patterns;
        // A set has 1 to 12 patterns. The same word can be drawn twice, and each copy must then
        // get its own correct bit.
        const int count = 1 + next(12);
        for (int i = 0; i < count; ++i) {
            const QString& w = words.at(next(int(words.size())));
            // About one pattern in eight has no leading star, so its word must stand at the start
            // of the text. The others may find theirs anywhere.
            patterns.push_back((next(8) == 0 ? w + QLatin1Char('*') : QLatin1Char('*') + w + QLatin1Char('*')).toStdString());
        }
        // The views point into the strings of patterns, which therefore must not be changed or
        // grown from here on while the views are in use.
        const std::vector<std::string_view> views(patterns.begin(), patterns.end());
        const core::LikePatternSet set(views);
        QCOMPARE(set.size(), patterns.size());
        together += set.scannedTogether() != 0 ? 1 : 0;
        for (int t = 0; t < 8; ++t) {
            QString text;
            const int length = next(30);
            for (int i = 0; i < length; ++i)
                text += pieces.at(next(int(pieces.size())));
            const std::string utf8 = text.toStdString();
            // Bit i stands for pattern i. In about a third of the cases a random subset is asked
            // for: with count 3 the mask runs from 0 to 7, and 5 means patterns 0 and 2. Otherwise
            // all 64 bits are set, including those beyond the last pattern.
            const std::uint64_t wanted = next(3) == 0 ? std::uint64_t(next(1 << count)) : ~std::uint64_t(0);
            const std::uint64_t got = set.matches(utf8, wanted);
            for (int i = 0; i < count; ++i) {
                const std::uint64_t bit = std::uint64_t(1) << i;
                // A pattern that was not asked for must come back with a clear bit even if it
                // matches the text.
                const bool expected = (wanted & bit) && core::likeMatchUtf8(patterns[size_t(i)], utf8);
                QVERIFY2(((got & bit) != 0) == expected,
                         qPrintable(QString::fromStdString(patterns[size_t(i)]) + QStringLiteral(" / ") + text));
                matched += expected ? 1 : 0;
                ++checked;
            }
        }
    }
    // Matches must make up between a tenth and nine tenths of the checks, so that neither a set
    // that always answers yes nor one that always answers no could pass unnoticed.
    QVERIFY2(matched > checked / 10 && matched < checked * 9 / 10, qPrintable(QString::number(matched)));
#if defined(__GNUC__) && defined(__x86_64__)
    // Where the processor offers the byte shuffle, most sets are scanned together.
    if (__builtin_cpu_supports("avx2"))
        QVERIFY2(together > 1000, qPrintable(QString::number(together)));
#endif
    // Where the block above is compiled out nothing reads the counter, and this keeps the compiler
    // from warning about it.
    Q_UNUSED(together);
}

void TestLike::pathologicalPatternsFinishFast_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // Each star can stop at any of ten thousand equal letters. The rows expecting false fail at
    // their last piece, so a matcher that went back to every star would try all combinations of
    // stops before giving up.
    const QString as(10000, QLatin1Char('a'));
    QTest::newRow("stars before missing b") << "*a*a*a*a*a*a*a*a*b" << as << false;
    QTest::newRow("stars before final b") << "*a*a*a*a*a*a*a*a*b" << as + QLatin1Char('b') << true;
    QTest::newRow("questions and stars") << "*?a?*?a?*?a?*?a?*c" << as << false;
    QTest::newRow("lists and stars") << "*[a]*[a]*[a]*[a]*[a]*[!a]" << as << false;
}

void TestLike::pathologicalPatternsFinishFast()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // The UTF-8 copies are made before the timer starts, so conversion is not counted in the
    // measured time.
    const std::string p8 = pattern.toStdString();
    const std::string t8 = text.toStdString();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(core::likeMatch(pattern, text), expected);
        QCOMPARE(core::likeMatchUtf8(p8, t8), expected);
    }
    // Backtracking over every star would take astronomically long; the bound is only generous.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
}

// The columns are in the order of the SQL expression, text before pattern, which is the reverse of
// matches_data.
void TestLike::sqlLikeUsesBookSemantics_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("expected");
    QTest::newRow("accent case") << QStringLiteral("Éclat") << QStringLiteral("é*") << 1;
    QTest::newRow("star not percent") << "100% sure" << "*%*" << 1;
    // SQLite's own LIKE would return 1 for this row and the next, so a 0 shows that the book's
    // function has replaced it.
    QTest::newRow("percent is literal") << "abc" << "a%" << 0;
    QTest::newRow("underscore is literal") << "abc" << "a_c" << 0;
    QTest::newRow("question") << "abc" << "a?c" << 1;
    QTest::newRow("hash") << "Page 7" << "page #" << 1;
    QTest::newRow("list") << "bat" << "[!c]at" << 1;
    QTest::newRow("apostrophe") << "the Lord's will" << "*LORD'S*" << 1;
    QTest::newRow("whole text") << "xabcx" << "abc" << 0;
}

void TestLike::sqlLikeUsesBookSemantics()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, expected);
    Db db = openMemory(true);
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT ?1 LIKE ?2"), {text, pattern}), QVariant(expected));
    // Neither operand is NULL here, so NOT LIKE has to be the exact complement.
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT ?1 NOT LIKE ?2"), {text, pattern}),
             QVariant(1 - expected));
}

void TestLike::sqlLikeNullNeverMatches()
{
    Db db = openMemory(true);
    exec(db.get(), "CREATE TABLE t (id INTEGER, note TEXT);"
                   "INSERT INTO t VALUES (1, NULL), (2, 'kept'), (3, '');");
    // The invalid QVariant stands for NULL: with a NULL on either side the result is neither 1 nor
    // 0.
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT NULL LIKE '*'")), QVariant());
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'x' LIKE NULL")), QVariant());
    // A lone star matches the empty note and "kept" but not the NULL note, hence 2 of the 3 rows.
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT count(*) FROM t WHERE note LIKE '*'")), QVariant(2));
    // Negating NULL gives NULL again, and WHERE drops such a row. "kept" contains an "e", so the
    // empty note is the one row counted.
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT count(*) FROM t WHERE note NOT LIKE '*e*'")),
             QVariant(1));
}

void TestLike::sqlLikeWithPatternPerRow()
{
    // A pattern that changes from row to row must never be answered from the previous row's
    // compiled pattern.
    Db db = openMemory(true);
    exec(db.get(), "CREATE TABLE t (pat TEXT, txt TEXT);"
                   "INSERT INTO t VALUES ('a*', 'abc'), ('b*', 'abc'), ('*c', 'abc'), "
                   "('*c', 'abd'), ('[!a]*', 'abc'), ('é', 'É'), ('e', 'É');");
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.get(), "SELECT pat, txt, txt LIKE pat FROM t", -1, &st, nullptr),
             SQLITE_OK);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        // SQLite's text pointer is valid only until the next step, so the value is copied into a
        // QString at once.
        const QString pat = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString txt = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const bool viaSql = sqlite3_column_int(st, 2) != 0;
        QVERIFY2(viaSql == core::likeMatch(pat, txt), qPrintable(pat + QLatin1Char(' ') + txt));
    }
    sqlite3_finalize(st);
    // A step that failed early would end the loop just as the last row does. The count shows that
    // all seven rows were really compared.
    QCOMPARE(rows, 7);
    // The matching rows are "a*" and "*c" against "abc", and "é" against "É".
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT count(*) FROM t WHERE txt LIKE pat")), QVariant(3));
}

void TestLike::sqlLikeEscape()
{
    Db db = openMemory(true);
    // The escape character makes the star after it literal, so "a!*b" takes "a*b" and, in the next
    // query, refuses "axb". A star without the escape stays a wildcard even when ESCAPE is given.
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'a*b' LIKE 'a!*b' ESCAPE '!'")), QVariant(1));
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'axb' LIKE 'a!*b' ESCAPE '!'")), QVariant(0));
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'axb' LIKE 'a*b' ESCAPE '!'")), QVariant(1));
    // The escape must be a single character. Two make the query fail, which scalar reports as
    // "error".
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'ab' LIKE 'a*' ESCAPE 'xy'")),
             QVariant(QStringLiteral("error")));
}

void TestLike::collationIgnoresCase()
{
    Db db = openMemory(true);
    // COLLATE written on one operand governs the whole comparison, so the left side needs none.
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'ÉCLAT' = 'éclat' COLLATE booknocase")), QVariant(1));
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'Roman' = 'ROMAN' COLLATE booknocase")), QVariant(1));
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'roman' = 'romans' COLLATE booknocase")), QVariant(0));
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'é' = 'e' COLLATE booknocase")), QVariant(0));
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'b' < 'A' COLLATE booknocase")), QVariant(0));
    // In plain byte order "a" sorts after "A" and this would be 0. The next query also shows that
    // a text sorts before a longer one that begins with it.
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'abc' < 'ABD' COLLATE booknocase")), QVariant(1));
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT 'ab' < 'ABC' COLLATE booknocase")), QVariant(1));
    // Used by an ordering, the collation must give a consistent order.
    exec(db.get(), "CREATE TABLE w (t TEXT); INSERT INTO w VALUES ('beta'), ('Alpha'), ('ÉTÉ'), "
                   "('alpha'), ('Beta'), ('été');");
    // The six words fold to three: beta, alpha and été.
    QCOMPARE(scalar(db.get(),
                    QStringLiteral("SELECT count(DISTINCT t COLLATE booknocase) FROM w")),
             QVariant(3));
}

// An expected value of -1 means that the exact count is not fixed, and the test then asks for more
// than 1000 rows.
void TestLike::scanSpeedComparableToBuiltinLike_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("expected");
    // The word is added to each row whose ID is a multiple of 997. The last one up to 25000 is
    // 24925, which is 25 times 997, so 25 rows hold it.
    QTest::newRow("rare word") << "unsearchable" << 25;
    QTest::newRow("word in most rows") << "mercy" << -1;
    QTest::newRow("non-ASCII word") << QStringLiteral("éternel") << -1;
    QTest::newRow("word nowhere") << "zyzzyva" << 0;
}

void TestLike::scanSpeedComparableToBuiltinLike()
{
    QFETCH(QString, word);
    QFETCH(int, expected);
    // About the size of the book, with words that a reader searches for scattered through it.
    Db builtin = openMemory(false);
    Db ours = openMemory(true);
    const char* words[] = {"mercy", "justice", "light", "the", "of", "and", "servant", "Lord",
                           "glory", "spirit", "éternel", "heaven", "earth", "soul", "path"};
    for (sqlite3* db : {builtin.get(), ours.get()}) {
        exec(db, "CREATE TABLE tblMain (ID INTEGER, body TEXT); BEGIN;");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tblMain VALUES (?, ?)", -1, &st, nullptr);
        // The seed is set again for each database, so both get identical rows and their counts and
        // times can be compared.
        quint32 seed = 12345;
        for (int id = 1; id <= 25000; ++id) {
            QByteArray body;
            // A body has 60 to 119 words. The word is picked from the upper bits of the seed, and
            // bit 8 decides whether a comma follows.
            const int count = 60 + int(seed % 60);
            for (int w = 0; w < count; ++w) {
                seed = seed * 1103515245u + 12345u;
                body += words[(seed >> 16) % (sizeof words / sizeof *words)];
                body += (seed & 0x100) ? ", " : " ";
            }
            if (id % 997 == 0)
                body += "Unsearchable";
            sqlite3_bind_int(st, 1, id);
            sqlite3_bind_text(st, 2, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            // The statement must be reset before it can take new values for the next row.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec(db, "COMMIT;");
    }
    // Runs the query five times and keeps the fastest time, which is the one least disturbed by
    // other work on the machine. Preparing the statement is part of the time measured. The count
    // comes from the last run.
    auto best = [](sqlite3* db, const QString& sql, QVariant* count) {
        qint64 fastest = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            *count = scalar(db, sql);
            fastest = std::min(fastest, t.nsecsElapsed());
        }
        return fastest;
    };
    QVariant builtinCount;
    QVariant ourCount;
    // In '%%1%' only the %1 is replaced, so "mercy" gives '%mercy%', the built-in counterpart of
    // '*mercy*'.
    const qint64 builtinNs = best(builtin.get(),
                                  QStringLiteral("SELECT count(*) FROM tblMain WHERE body LIKE "
                                                 "'%%1%'").arg(word),
                                  &builtinCount);
    const qint64 ourNs = best(ours.get(),
                              QStringLiteral("SELECT count(*) FROM tblMain WHERE body LIKE "
                                             "'*%1*'").arg(word),
                              &ourCount);
    // The words are written in one letter case, so the ASCII-only built-in counts the same rows.
    QCOMPARE(ourCount, builtinCount);
    if (expected >= 0)
        QCOMPARE(ourCount, QVariant(expected));
    else
        QVERIFY(ourCount.toInt() > 1000);
    // The lower bound of 1 ns keeps the division defined if the clock reports zero.
    const double ratio = double(ourNs) / double(std::max<qint64>(builtinNs, 1));
    qInfo("book LIKE %.1f ms, built-in LIKE %.1f ms, ratio %.2f", ourNs / 1e6, builtinNs / 1e6, ratio);
    // An optimised build stays within 1.5 times the built-in scan; an unoptimised one is given
    // room, since the built-in code is always compiled with optimisation.
#ifdef NDEBUG
    QVERIFY2(ratio < 1.5, qPrintable(QString::number(ratio)));
#else
    QVERIFY2(ratio < 6.0, qPrintable(QString::number(ratio)));
#endif
}

VELATHRA_TEST_MAIN(TestLike)

#include "tst_like.moc"
