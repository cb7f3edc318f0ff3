#include "access/access_book.h"

#include "access/code_page_tables.h"
#include "access/utf8.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace jet {

namespace {

constexpr const char* kFieldNames[5] = {"ID", "roman", "page", "body", "note"};
enum Field { kId, kRoman, kPage, kBody, kNote };
constexpr bool kNumberField[5] = {true, false, true, false, false};

// libmdb's limit on the columns of a table; a table definition claiming more is damaged.
constexpr unsigned kMaxColumns = MDB_MAX_COLS;

std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

class Sqlite {
public:
    ~Sqlite()
    {
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
};

struct MdbCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableCloser {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// One value of the current row, as SQLite will hold it.
struct Value {
    enum Kind { Null, Integer, Text } kind = Null;
    long long integer = 0;
    std::string text;
};

class Reader {
public:
    explicit Reader(MdbHandle* mdb) : m_mdb(mdb)
    {
        m_pageSize = int(mdb->fmt->pg_size);
        m_jet3 = IS_JET3(mdb);
        m_codePage = mdb->f->code_page ? mdb->f->code_page : 1252;
    }

    // The value of a cracked field of the current row (whose page is in the page buffer).
    bool value(const MdbColumn* col, const MdbField& field, Value& out, std::string& why)
    {
        out = Value();
        if (field.is_null)
            return true;
        if (field.siz < 0 || field.start < 0 || field.start + field.siz > m_pageSize) {
            why = "a row of tblMain lies outside its page";
            return false;
        }
        const unsigned char* p = m_mdb->pg_buf + field.start;
        switch (col->col_type) {
        case MDB_BYTE:
            if (field.siz < 1)
                return damagedNumber(why);
            out.kind = Value::Integer;
            out.integer = p[0];
            return true;
        case MDB_INT:
            if (field.siz < 2)
                return damagedNumber(why);
            out.kind = Value::Integer;
            out.integer = std::int16_t(std::uint16_t(p[0] | p[1] << 8));
            return true;
        case MDB_LONGINT:
            if (field.siz < 4)
                return damagedNumber(why);
            out.kind = Value::Integer;
            out.integer = std::int32_t(le32(p));
            return true;
        case MDB_TEXT:
            out.kind = Value::Text;
            out.text = decode(std::string_view(reinterpret_cast<const char*>(p), size_t(field.siz)));
            return true;
        case MDB_MEMO: {
            std::string raw;
            if (!longValue(p, field.siz, raw, why))
                return false;
            out.kind = Value::Text;
            out.text = decode(raw);
            return true;
        }
        default:
            why = std::string("the field ") + col->name + " of tblMain is of a type the book cannot hold";
            return false;
        }
    }

private:
    static bool damagedNumber(std::string& why)
    {
        why = "a number of tblMain is cut short";
        return false;
    }

    std::string decode(std::string_view raw) const
    {
        return m_jet3 ? codePageTextToUtf8(raw, m_codePage) : jet4TextToUtf8(raw);
    }

    // A memo value: 12 bytes in the row (its length with flags, where it lies, 4 more), the
    // text itself in the row, in one row of a long-value page, or in a chain of such rows.
    bool longValue(const unsigned char* p, int size, std::string& raw, std::string& why)
    {
        raw.clear();
        if (size == 0)
            return true;
        if (size < MDB_MEMO_OVERHEAD) {
            why = "a long text of tblMain is damaged (its header is cut short)";
            return false;
        }
        const std::uint32_t head = le32(p);
        std::uint32_t where = le32(p + 4);
        const std::uint32_t length = head & 0x3FFFFFFFu;
        if (head & 0x80000000u) {
            const size_t inRow = size_t(size - MDB_MEMO_OVERHEAD);
            if (length > inRow) {
                why = "a long text of tblMain is shorter than its length";
                return false;
            }
            raw.assign(reinterpret_cast<const char*>(p + MDB_MEMO_OVERHEAD), length);
            return true;
        }
        if (head & 0x40000000u) {
            const unsigned char* data = nullptr;
            size_t len = 0;
            if (!longValueRow(where, data, len, why))
                return false;
            if (length > len) {
                why = "a long text of tblMain is shorter than its length";
                return false;
            }
            raw.assign(reinterpret_cast<const char*>(data), length);
            return true;
        }
        if (head & 0xFF000000u) {
            why = "a long text of tblMain is damaged (unknown kind)";
            return false;
        }
        // A chain: each row starts with where the next one is. Every row is read at most once
        // in the whole file, so a damaged chain that loops or is shared ends here rather than
        // spinning or multiplying the book.
        raw.reserve(length);
        while (raw.size() < length) {
            if (where == 0) {
                why = "a long text of tblMain is shorter than its length";
                return false;
            }
            const unsigned char* data = nullptr;
            size_t len = 0;
            if (!longValueRow(where, data, len, why))
                return false;
            if (len < 4) {
                why = "a long text of tblMain is damaged (a piece without its link)";
                return false;
            }
            where = le32(data);
            const size_t piece = std::min(len - 4, size_t(length) - raw.size());
            raw.append(reinterpret_cast<const char*>(data + 4), piece);
        }
        return true;
    }

    bool longValueRow(std::uint32_t where, const unsigned char*& data, size_t& len, std::string& why)
    {
        if (!m_seen.insert(where).second) {
            why = "a long text of tblMain is damaged (a piece is used twice)";
            return false;
        }
        void* buf = nullptr;
        int offset = 0;
        if (mdb_find_pg_row(m_mdb, int(where), &buf, &offset, &len) != 0 || !buf || offset < 0 ||
            size_t(offset) + len > size_t(m_pageSize)) {
            why = "a long text of tblMain is damaged (a piece cannot be found)";
            return false;
        }
        data = static_cast<const unsigned char*>(buf) + offset;
        return true;
    }

    MdbHandle* m_mdb;
    int m_pageSize = 0;
    bool m_jet3 = false;
    unsigned m_codePage = 1252;
    std::unordered_set<std::uint32_t> m_seen;
};

}  // namespace

std::string jet4TextToUtf8(std::string_view raw)
{
    std::u16string units;
    units.reserve(raw.size());
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    size_t n = raw.size();
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        // Compressed: one byte a character (its high byte zero) until a zero byte switches to
        // two bytes a character, and the next zero byte back.
        bool compressed = true;
        for (size_t i = 2; i < n;) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units += char16_t(p[i]);
                ++i;
            } else if (i + 1 < n) {
                units += char16_t(p[i] | p[i + 1] << 8);
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (size_t i = 0; i + 1 < n; i += 2)
            units += char16_t(p[i] | p[i + 1] << 8);
    }
    std::string out;
    out.reserve(units.size() + units.size() / 2);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::string codePageTextToUtf8(std::string_view raw, unsigned codePage)
{
    std::string out;
    // The code pages of one byte a character, read through their tables: a byte is a character,
    // and none is held back for a mark that may follow (iconv's CP1255 and CP1258 join a letter
    // with its marks into one character, unlike Windows, and wait for a mark after the last).
    for (const CodePageTable& table : kCodePageTables) {
        if (table.codePage != codePage)
            continue;
        out.reserve(raw.size() + raw.size() / 2);
        for (const char ch : raw) {
            const auto b = static_cast<unsigned char>(ch);
            appendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(table.high[b - 0x80]));
        }
        return out;
    }
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == iconv_t(-1))
        return codePageTextToUtf8(raw, 1252);
    std::vector<char> buffer(raw.size() * 4 + 16);
    char* in = const_cast<char*>(raw.data());
    size_t inLeft = raw.size();
    while (inLeft > 0) {
        char* o = buffer.data();
        size_t outLeft = buffer.size();
        const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buffer.data(), size_t(o - buffer.data()));
        if (rc == size_t(-1) && errno != E2BIG) {
            // A byte the code page does not define (or a lead byte without its pair): keep it.
            appendUtf8(out, static_cast<unsigned char>(*in));
            ++in;
            --inLeft;
        }
    }
    // What the decoder still holds (a character it keeps back in case a mark follows) comes out
    // at the end of the text.
    char* o = buffer.data();
    size_t outLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    out.append(buffer.data(), size_t(o - buffer.data()));
    iconv_close(cd);
    return out;
}

AccessConversion convertAccessFile(const char* accessPath, const char* targetPath)
{
    AccessConversion result;
    auto fail = [&](std::string why) {
        result.ok = false;
        result.reason = std::move(why);
        return result;
    };

    // The whole file is read at once, and libmdb reads its pages from memory: the file is open
    // for reading only, for a moment, and the pages cost no system call each.
    std::vector<char> file;
    {
        const int fd = ::open(accessPath, O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            const std::string why = std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return fail("the Access file cannot be read: " + why);
        }
        file.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < file.size()) {
            const ssize_t n = ::read(fd, file.data() + done, file.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(fd);
        if (done != file.size())
            return fail("the Access file cannot be read");
    }
    if (file.empty())
        return fail("the file is not an Access database, or it is damaged");
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open_buffer(file.data(), file.size(), MDB_NOFLAGS));
    if (!mdb)
        return fail("the file is not an Access database, or it is damaged");
    // The engine writes whole pages; a file that ends within one was cut short, whatever libmdb
    // manages to read of it.
    if (file.size() % size_t(mdb->fmt->pg_size) != 0)
        return fail("the Access file is cut short (it ends within a page)");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return fail("the list of tables of the Access database cannot be read");

    MdbCatalogEntry* entry = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && g_ascii_strcasecmp(e->object_name, "tblMain") == 0) {
            entry = e;
            break;
        }
    }
    if (!entry)
        return fail("no such table: tblMain");
    std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
    if (!table || table->num_cols > kMaxColumns || !mdb_read_columns(table.get()))
        return fail("the table tblMain cannot be read");

    int index[5];
    for (int f = 0; f < 5; ++f) {
        index[f] = -1;
        for (unsigned c = 0; c < table->num_cols; ++c) {
            const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            if (g_ascii_strcasecmp(col->name, kFieldNames[f]) == 0) {
                index[f] = int(c);
                break;
            }
        }
        if (index[f] < 0)
            return fail(std::string("the table tblMain has no field ") + kFieldNames[f]);
        const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index[f]));
        const bool number = col->col_type == MDB_BYTE || col->col_type == MDB_INT || col->col_type == MDB_LONGINT;
        const bool text = col->col_type == MDB_TEXT || col->col_type == MDB_MEMO;
        if (kNumberField[f] ? !number : !text)
            return fail(std::string("the field ") + kFieldNames[f] + " of tblMain is of a type the book cannot hold");
    }

    Sqlite out;
    if (sqlite3_open_v2(targetPath, &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(out.error());
    // A half-written file is thrown away whole, so it needs no journal; it is made durable once
    // it is complete, by the program that places it.
    if (sqlite3_exec(out.db,
                     "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                     "CREATE TABLE tblMain (ID INTEGER UNIQUE, roman TEXT, page INTEGER, body TEXT, note TEXT); "
                     "BEGIN;",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(out.db, "INSERT INTO tblMain (ID, roman, page, body, note) VALUES (?1, ?2, ?3, ?4, ?5)",
                           -1, &out.insert, nullptr) != SQLITE_OK)
        return fail(out.error());

    Reader reader(mdb.get());
    std::vector<MdbField> fields(table->num_cols);
    Value values[5];
    std::string why;
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        // libmdb has cracked the row to bind it; it keeps no note of which fields were null, so
        // the row is cracked once more here (a zero-length text is not null).
        int start = 0;
        size_t size = 0;
        if (table->cur_row == 0 || mdb_find_row(mdb.get(), int(table->cur_row - 1), &start, &size) != 0)
            return fail("a row of tblMain cannot be found in its page");
        start &= 0x1FFF;
        if (mdb_crack_row(table.get(), start, size, fields.data()) <= 0)
            return fail("a row of tblMain is damaged");
        for (int f = 0; f < 5; ++f) {
            const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index[f]));
            if (!reader.value(col, fields[size_t(index[f])], values[f], why))
                return fail(why);
        }
        for (int f = 0; f < 5; ++f) {
            const Value& v = values[f];
            int rc = SQLITE_OK;
            switch (v.kind) {
            case Value::Null: rc = sqlite3_bind_null(out.insert, f + 1); break;
            case Value::Integer: rc = sqlite3_bind_int64(out.insert, f + 1, v.integer); break;
            case Value::Text:
                rc = sqlite3_bind_text(out.insert, f + 1, v.text.data(), int(v.text.size()), SQLITE_STATIC);
                break;
            }
            if (rc != SQLITE_OK)
                return fail(out.error());
        }
        if (sqlite3_step(out.insert) != SQLITE_DONE)
            return fail(out.error());
        sqlite3_reset(out.insert);
        ++result.rows;
    }
    // libmdb passes over a row it cannot crack; the table's own count tells whether one was.
    if (result.rows != long(table->num_rows))
        return fail("tblMain is damaged: it holds " + std::to_string(table->num_rows) + " rows, " +
                    std::to_string(result.rows) + " of them could be read");
    if (sqlite3_exec(out.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(out.error());
    sqlite3_finalize(out.insert);
    out.insert = nullptr;
    if (sqlite3_close(out.db) != SQLITE_OK)
        return fail(out.error());
    out.db = nullptr;
    result.ok = true;
    return result;
}

}  // namespace jet
