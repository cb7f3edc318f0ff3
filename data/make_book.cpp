// Writes the sample book database from the word and sentence stock kept beside this file.
//
//   make_book <stock folder> <output file> [--scale N]
//
// The book is made, not shipped: its prose is drawn from our own stock with a fixed seed, so
// every build writes the same book and the repository holds no binary database. The layout
// (which printed pages hold sections, which stay empty) is fixed by the constants below, and
// the program checks the result before it replaces the output file.
//
// --scale N writes a book N times larger of the same shape, for benchmarks: every section of
// the ordinary book becomes N consecutive rows on the same printed page, each of them as long
// as a section of the ordinary book in that place, so the book is N times larger in text as
// well as in rows. Only the first row of each group carries the section number, the others
// have a null roman, so the numbered sections still run "1" to "237" once, in order, and a
// jump to a section number lands where it does in the ordinary book. The IDs keep counting
// rows, so they outgrow 16 bits from a scale of about 140.

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 320;
constexpr int kSections = 237;
// Printed pages on which at least one section begins; the remaining sections share them.
constexpr int kOccupiedPages = 180;
constexpr std::uint64_t kSeed = 0x56454c4154485241ULL;
constexpr int kMaxScale = 1000;
constexpr const char* kRareWord = "zephyrine";

// A heading row stands before each of these sections and begins on the same page.
constexpr std::array kHeadingBefore = {31, 68, 105, 149, 188, 226};
// Pages that must begin a section: the first and last printed pages with text, the page after
// an empty pair, and the two ends of the long empty stretch.
constexpr std::array kPagesWithSection = {2, 59, 220, 234, 320};
// A pair of empty pages before page 59 and a long stretch of a long section's pages, so that
// a page jump has to look ahead, and sometimes finds nothing within its reach.
constexpr int kEmptyPairFirst = 57;
constexpr int kEmptyPairLast = 58;
constexpr int kEmptyStretchFirst = 221;
constexpr int kEmptyStretchLast = 233;

// SplitMix64. Its output is fixed by its definition, unlike the standard distributions, so
// the book is the same with every compiler and library.
class Prng {
public:
    explicit Prng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // The small bias of the remainder does not matter for picking words.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

std::vector<std::string> readStockFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        lines.push_back(line);
    }
    if (lines.empty())
        throw std::runtime_error(file.string() + " holds no lines");
    return lines;
}

struct Stock {
    std::vector<std::string> sentences;
    std::vector<std::string> templates;
    std::vector<std::string> openings;
    std::vector<std::string> headings;
    std::string preface;
    std::string closing;
    std::map<std::string, std::vector<std::string>> slots;  // filled into the templates
};

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : " ") + l;
    return text;
}

Stock readStock(const std::filesystem::path& folder)
{
    Stock s;
    s.sentences = readStockFile(folder / "sentences.txt");
    s.templates = readStockFile(folder / "templates.txt");
    s.openings = readStockFile(folder / "openings.txt");
    s.headings = readStockFile(folder / "headings.txt");
    s.preface = joined(readStockFile(folder / "preface.txt"));
    s.closing = joined(readStockFile(folder / "closing.txt"));
    s.slots["virtue"] = readStockFile(folder / "virtues.txt");
    s.slots["image"] = readStockFile(folder / "images.txt");
    s.slots["seeker"] = readStockFile(folder / "seekers.txt");
    s.slots["deed"] = readStockFile(folder / "deeds.txt");
    s.slots["place"] = readStockFile(folder / "places.txt");
    s.slots["quality"] = readStockFile(folder / "qualities.txt");
    if (s.headings.size() < kHeadingBefore.size())
        throw std::runtime_error("headings.txt needs " + std::to_string(kHeadingBefore.size())
                                 + " headings");
    if (s.closing.find(kRareWord) == std::string::npos)
        throw std::runtime_error(std::string("closing.txt must hold the word ") + kRareWord);
    return s;
}

class Writer {
public:
    Writer(const Stock& stock, std::uint64_t seed) : m_stock(stock), m_rng(seed) {}

    template <typename T>
    const T& pick(const std::vector<T>& list) { return list[m_rng.below(list.size())]; }

    std::string fillTemplate(const std::string& pattern)
    {
        std::string out;
        std::size_t i = 0;
        while (i < pattern.size()) {
            const std::size_t open = pattern.find('{', i);
            if (open == std::string::npos) {
                out += pattern.substr(i);
                break;
            }
            const std::size_t close = pattern.find('}', open);
            if (close == std::string::npos)
                throw std::runtime_error("unclosed brace in template: " + pattern);
            out += pattern.substr(i, open - i);
            std::string key = pattern.substr(open + 1, close - open - 1);
            const bool capital = !key.empty() && std::isupper(static_cast<unsigned char>(key[0]));
            if (capital)
                key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
            const auto list = m_stock.slots.find(key);
            if (list == m_stock.slots.end())
                throw std::runtime_error("unknown word list {" + key + "} in template: " + pattern);
            std::string word = pick(list->second);
            if (capital)
                word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
            out += word;
            i = close + 1;
        }
        return out;
    }

    std::string sentence()
    {
        // Whole sentences read better; patterns give the variety a long book needs.
        if (m_rng.chance(55))
            return pick(m_stock.sentences);
        return fillTemplate(pick(m_stock.templates));
    }

    std::string body(int sentenceCount)
    {
        std::string text;
        if (m_rng.chance(12))
            text = pick(m_stock.openings);
        std::string previous;
        for (int n = 0; n < sentenceCount; ++n) {
            std::string s = sentence();
            while (s == previous)
                s = sentence();
            text += (text.empty() ? "" : " ") + s;
            previous = s;
        }
        return text;
    }

    // How many sentences a section gets: a section followed by empty pages fills them.
    int sentencesFor(int pagesToNext)
    {
        switch (pagesToNext) {
        case 0: return 1 + static_cast<int>(m_rng.below(3));
        case 1: return 2 + static_cast<int>(m_rng.below(4));
        case 2: return 4 + static_cast<int>(m_rng.below(4));
        default: return 4 * pagesToNext + static_cast<int>(m_rng.below(4));
        }
    }

    Prng& rng() { return m_rng; }

private:
    const Stock& m_stock;
    Prng m_rng;
};

bool mustStayEmpty(int page)
{
    return (page >= kEmptyPairFirst && page <= kEmptyPairLast)
           || (page >= kEmptyStretchFirst && page <= kEmptyStretchLast);
}

// The printed page on which each of the 237 sections begins, in reading order.
std::vector<int> sectionPages(Prng& rng)
{
    std::set<int> required(kPagesWithSection.begin(), kPagesWithSection.end());
    std::vector<int> candidates;
    for (int p = 2; p <= kPages; ++p)
        if (!mustStayEmpty(p) && !required.count(p))
            candidates.push_back(p);
    for (std::size_t i = candidates.size() - 1; i > 0; --i)
        std::swap(candidates[i], candidates[rng.below(i + 1)]);

    std::vector<int> occupied(required.begin(), required.end());
    occupied.insert(occupied.end(), candidates.begin(),
                    candidates.begin() + (kOccupiedPages - static_cast<int>(required.size())));
    std::sort(occupied.begin(), occupied.end());

    std::vector<int> perPage(occupied.size(), 1);
    for (int extra = kSections - kOccupiedPages; extra > 0; --extra)
        ++perPage[rng.below(perPage.size())];

    std::vector<int> pages;
    for (std::size_t i = 0; i < occupied.size(); ++i)
        pages.insert(pages.end(), static_cast<std::size_t>(perPage[i]), occupied[i]);
    return pages;
}

struct Row {
    std::optional<std::string> roman;
    int page = 0;
    std::string body;
};

std::vector<Row> composeBook(const Stock& stock, int scale)
{
    Writer writer(stock, kSeed);
    const std::vector<int> pages = sectionPages(writer.rng());

    std::vector<Row> rows;
    rows.push_back({std::nullopt, 1, stock.preface});
    std::size_t heading = 0;
    for (int section = 1; section <= kSections; ++section) {
        const int page = pages[static_cast<std::size_t>(section - 1)];
        if (heading < kHeadingBefore.size() && kHeadingBefore[heading] == section)
            rows.push_back({std::nullopt, page, stock.headings[heading++]});
        const int pagesToNext = section < kSections ? pages[static_cast<std::size_t>(section)] - page : 1;
        for (int copy = 0; copy < scale; ++copy) {
            Row row;
            if (copy == 0)
                row.roman = std::to_string(section);
            row.page = page;
            row.body = writer.body(writer.sentencesFor(pagesToNext));
            rows.push_back(std::move(row));
        }
    }
    rows.back().body += " " + stock.closing;
    return rows;
}

// The properties the program and its tests rely on; a stock edit must not break them quietly.
void checkBook(const std::vector<Row>& rows)
{
    std::set<int> used;
    int numbered = 0;
    int previousPage = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.page < previousPage || r.page > kPages)
            throw std::logic_error("pages out of order at row " + std::to_string(i + 1));
        previousPage = r.page;
        used.insert(r.page);
        if (r.roman && *r.roman != std::to_string(++numbered))
            throw std::logic_error("section numbers out of order at row " + std::to_string(i + 1));
        if ((r.body.find(kRareWord) != std::string::npos) != (i + 1 == rows.size()))
            throw std::logic_error(std::string("the word ") + kRareWord
                                   + " must be found in the last section only (row "
                                   + std::to_string(i + 1) + ")");
    }
    if (numbered != kSections)
        throw std::logic_error("the book must number " + std::to_string(kSections) + " sections");
    for (int p = 1; p <= kPages; ++p)
        if (mustStayEmpty(p) && used.count(p))
            throw std::logic_error("page " + std::to_string(p) + " must begin no section");
}

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

void writeDatabase(const std::filesystem::path& file, const std::vector<Row>& rows)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    try {
        check(sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              db, "open");
        // A rollback journal would only protect a file that is thrown away on failure anyway.
        check(sqlite3_exec(db,
                           "PRAGMA journal_mode=OFF;"
                           "CREATE TABLE tblMain (ID INTEGER UNIQUE, roman TEXT, page INTEGER, "
                           "body TEXT, note TEXT);"
                           "BEGIN;",
                           nullptr, nullptr, nullptr),
              db, "create table");
        check(sqlite3_prepare_v2(db, "INSERT INTO tblMain (ID, roman, page, body, note) VALUES (?, ?, ?, ?, NULL)",
                                 -1, &insert, nullptr),
              db, "prepare");
        sqlite3_int64 id = 0;
        for (const Row& r : rows) {
            sqlite3_bind_int64(insert, 1, ++id);
            if (r.roman)
                sqlite3_bind_text(insert, 2, r.roman->c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(insert, 2);
            sqlite3_bind_int(insert, 3, r.page);
            sqlite3_bind_text(insert, 4, r.body.c_str(), static_cast<int>(r.body.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(insert), db, "insert");
            sqlite3_reset(insert);
        }
        check(sqlite3_finalize(insert), db, "finalize");
        insert = nullptr;
        check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
        const int rc = sqlite3_close(db);
        db = nullptr;
        check(rc, nullptr, "close");
    } catch (...) {
        sqlite3_finalize(insert);
        sqlite3_close(db);
        throw;
    }
}

int usage()
{
    std::fprintf(stderr, "usage: make_book <stock folder> <output file> [--scale N]  (N from 1 to %d)\n",
                 kMaxScale);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5)
        return usage();
    int scale = 1;
    if (argc == 5) {
        if (std::string(argv[3]) != "--scale")
            return usage();
        try {
            std::size_t used = 0;
            scale = std::stoi(argv[4], &used);
            if (used != std::string(argv[4]).size())
                return usage();
        } catch (const std::exception&) {
            return usage();
        }
        if (scale < 1 || scale > kMaxScale)
            return usage();
    }

    const std::filesystem::path output(argv[2]);
    // Written beside the output and renamed over it at the end, so that an interrupted or
    // failed run leaves the previous book, never half of a new one.
    std::filesystem::path partial = output;
    partial += ".part";
    try {
        const Stock stock = readStock(argv[1]);
        const std::vector<Row> rows = composeBook(stock, scale);
        checkBook(rows);
        std::filesystem::remove(partial);
        writeDatabase(partial, rows);
        std::filesystem::rename(partial, output);
    } catch (const std::exception& e) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        std::fprintf(stderr, "make_book: %s\n", e.what());
        return 1;
    }
    return 0;
}
