/*
 * Merges the notes of another book, or of an exported notes file, into the book at bookPath. The
 * other file is first read whole into an OtherFile, by a reader chosen from its first bytes, and
 * each note gets a text key. The book's sections are then looked up under the same kind of key,
 * the notes merged in memory, the unmatched ones saved beside the book and the changed rows
 * written. The reading of the book and the writes share one transaction, so a database failure
 * leaves the book as it was.
 */
#include "core/commands/note_import.h"

#include "core/book_database.h"
#include "core/notice.h"
#include "core/text.h"
#include "core/platform/save_file.h"
#include "core/reading/note_merge.h"
#include "core/search/all_notes.h"
#include "core/search/notes_markdown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace core::commands {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The note as the rule compares it: LF for CR LF, no blanks or tabs at the ends of its lines, no
// empty lines at its end.
QString comparable(const QString& note)
{
    const QString text = search::lfLineEnds(note);
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    // The bound is inclusive so that the text after the last line end, even when empty, gets its
    // own pass. "a \n\nb\t\n" becomes "a\n\nb\n" here, and the loop below removes the final line
    // end; the empty line in the middle stays.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        qsizetype last = end;
        while (last > start && (text[last - 1] == QLatin1Char(' ') || text[last - 1] == QLatin1Char('\t')))
            --last;
        out += QStringView(text).mid(start, last - start);
        if (end < text.size())
            out += QLatin1Char('\n');
        start = end + 1;
    }
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

// Whether the text holds the part, in time linear in their lengths however they are made
// (Knuth, Morris and Pratt): the library's search may compare the whole part at nearly every
// place of the text, which for a part of thousands of characters and a text of millions (a
// hostile file's) would not end in any time the reader waits.
bool holds(const QString& text, const QString& part)
{
    if (part.size() > text.size())
        return false;
    // A short part bounds the library's work at fewer than 64 comparisons for each place in the
    // text, so the table below is built only for longer parts.
    if (part.size() < 64 || text.startsWith(part) || text.endsWith(part))
        return text.contains(part);
    // border[i] is the length of the longest beginning of part, shorter than i + 1, that also ends
    // at i. For "abab" the values are 0, 0, 1, 2.
    std::vector<qsizetype> border(size_t(part.size()), 0);
    for (qsizetype i = 1, k = 0; i < part.size(); ++i) {
        while (k > 0 && part[i] != part[k])
            k = border[size_t(k - 1)];
        if (part[i] == part[k])
            ++k;
        border[size_t(i)] = k;
    }
    // k is how many characters of part match just before i. On a mismatch only k falls back,
    // through border, and i never does, which keeps the time linear. Looking for "abab" in
    // "abaabab", k reaches 3, falls to 1 and then 0 at the second "a" in a row, and the match
    // completes at the end.
    for (qsizetype i = 0, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != part[k])
            k = border[size_t(k - 1)];
        if (text[i] == part[k] && ++k == part.size())
            return true;
    }
    return false;
}

// A note of the other file and the key of the section it belongs to.
struct OtherNote {
    // Compared as text with the keys built from the book's sections, so both sides must come from
    // the same function, idKey or placeKey. An empty key matches no section.
    QString key;
    std::optional<qint64> id;  // a book's note: its section's ID when it is a whole number
    QString section;  // for the file of notes not matched
    QString page;
    QString note;  // as it is to be stored
};

QString idKey(const QVariant& id)
{
    const QString text = core::trimBlanks(search::numberText(id));
    return text.isEmpty() ? QString() : QStringLiteral("id:") + text;
}

// The number must print back as exactly the same text. "007" converts to 7 but is refused, because
// its key differs from that of "7" and a lookup by number would find a section that the comparison
// of keys would not.
std::optional<qint64> wholeNumber(const QVariant& id)
{
    bool ok = false;
    const QString text = search::numberText(id);
    const qint64 n = text.toLongLong(&ok);
    if (!ok || QString::number(n) != text)
        return std::nullopt;
    return n;
}

QString placeKey(const QString& section, const QString& page)
{
    // The control character between the two parts keeps pairs apart: section "1", page "12" and
    // section "11", page "2" would otherwise both read "112".
    return QStringLiteral("at:") + section + QChar(0x1F) + page;
}

struct OtherFile {
    // When this is set the notes are not used, though some may already have been read; importNotes
    // stops on it before it opens the book.
    QString error;
    bool byId = true;  // a book's notes are matched by ID, an export's by section and page
    std::vector<OtherNote> notes;
};

void readBook(const QString& path, OtherFile& file)
{
    QString error;
    // The other book is opened for reading only. It is closed when this function returns, and the
    // notes outlive it because they are held in file.
    const auto book = core::BookDatabase::open(path, &error, core::BookDatabase::Mode::ReadOnly);
    if (!book) {
        file.error = QStringLiteral("it cannot be read as a book (") + error + QStringLiteral(")");
        return;
    }
    try {
        for (search::NoteEntry& e : search::loadAllNotes(*book))
            file.notes.push_back({idKey(e.id), wholeNumber(e.id), e.section, e.page, std::move(e.note)});
    } catch (const std::exception& e) {
        file.error = QStringLiteral("its notes cannot be read (") + QString::fromUtf8(e.what()) + QStringLiteral(")");
    }
}

void readAccessBook(const QString& path, const core::ConversionLimits& limits, OtherFile& file)
{
    QTemporaryFile converted(QDir::tempPath() + QStringLiteral("/velathra-import-XXXXXX.mdb"));
    if (!converted.open()) {
        file.error = QStringLiteral("no temporary file can be made for its conversion (") + converted.errorString() +
                     QStringLiteral(")");
        return;
    }
    // Closing keeps the file and its name, so the converter can write into it by path. The file is
    // removed when converted goes out of scope, after readBook has taken the notes out and closed
    // the book.
    converted.close();
    const core::ConversionOutcome outcome = core::runConverter(path, converted.fileName(), limits);
    if (!outcome.ok) {
        file.error = QStringLiteral("the book in the Access format cannot be read (") + outcome.reason +
                     QStringLiteral(")");
        return;
    }
    readBook(converted.fileName(), file);
}

void readNotesFile(const QString& path, OtherFile& file)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        file.error = QStringLiteral("it cannot be read (") + f.errorString() + QStringLiteral(")");
        return;
    }
    // Checked before readAll, so an oversized file is never brought into memory.
    if (f.size() > kNotesFileLimit) {
        file.error = QStringLiteral("it is larger than any notes file exported by All Notes");
        return;
    }
    const search::NotesFile notes = search::readNotesMarkdown(f.readAll());
    if (!notes.ok) {
        file.error = notes.error;
        return;
    }
    // Set only once the file has been read successfully. From here on the keys are those of
    // section and page, and importNotes must build the same kind for the book.
    file.byId = false;
    for (const search::MarkdownNote& n : notes.notes)
        file.notes.push_back({placeKey(n.section, n.page), std::nullopt, n.section, n.page, search::crLfLineEnds(n.note)});
}

OtherFile readOther(const QString& path, const core::ConversionLimits& limits)
{
    OtherFile file;
    const QFileInfo info(path);
    if (!info.isFile()) {
        file.error = info.exists() ? QStringLiteral("it is not a file") : QStringLiteral("there is no such file");
        return file;
    }
    QByteArray start;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            file.error = QStringLiteral("it cannot be read (") + f.errorString() + QStringLiteral(")");
            return file;
        }
        // The start is enough to recognise an SQLite book or a notes file; the chosen reader opens
        // the file again by itself.
        start = f.read(4096);
    }
    // The signature is sixteen bytes with its closing zero, hence the explicit length: without it
    // the QByteArray would end before the zero.
    if (start.startsWith(QByteArray("SQLite format 3\0", 16)))
        readBook(path, file);
    else if (core::isAccessFile(path))
        readAccessBook(path, limits, file);
    else if (search::looksLikeNotesMarkdown(start))
        readNotesFile(path, file);
    else
        file.error = QStringLiteral("it is neither a book nor a notes file exported by All Notes");
    return file;
}

// Rolls back on destruction whatever has been begun and not committed, so a return or an exception
// inside the block leaves the book unchanged. Declared before the queries, it is destroyed after
// them, when their statements are already finalized.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db) {}
    ~Transaction()
    {
        // Autocommit is on again after a COMMIT, and also when SQLite has itself rolled back after
        // an error such as a full disk; there is then nothing left to undo. A COMMIT that fails
        // and leaves the transaction open is still rolled back here.
        if (m_open && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw core::DbError(sqlite3_errmsg(m_db), sqlite3_extended_errcode(m_db));
        m_open = true;
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

// Owns one prepared statement and turns each SQLite failure into a DbError. Copying is forbidden
// because two owners would finalize the same statement. A statement used again must be reset
// before its parameters are bound.
class Query {
public:
    Query(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK)
            throw core::DbError(sqlite3_errmsg(db), sqlite3_extended_errcode(db));
    }
    ~Query() { sqlite3_finalize(m_st); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw core::DbError(sqlite3_errmsg(m_db), sqlite3_extended_errcode(m_db));
        return false;
    }
    QVariant value(int i) const
    {
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_NULL: return QVariant();
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_st, i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_st, i));
        default: return text(i);
        }
    }
    QString text(int i) const
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
        // The text is fetched before its length: fetching may convert the value to UTF-8, and the
        // byte count then refers to the converted text. A NULL gives a null pointer and length 0,
        // hence an empty string.
        return QString::fromUtf8(t, sqlite3_column_bytes(m_st, i));
    }
    sqlite3_stmt* get() const { return m_st; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// Whether the book has an index whose first field is ID, so that a section is found by its ID
// without a scan of the book.
bool hasIdIndex(sqlite3* db)
{
    // A partial index is left out because it does not hold every row and so cannot serve a search
    // for any ID. Column names in SQL ignore case, so the comparison does too.
    Query q(db,
            "SELECT 1 FROM pragma_index_list('tblMain') AS l, pragma_index_info(l.name) AS i "
            "WHERE i.seqno = 0 AND i.name = 'ID' COLLATE NOCASE AND l.partial = 0");
    return q.step();
}

QString failureReason(const core::DbError& e)
{
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5,
    // SQLITE_BUSY.
    switch (e.code() & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program holds the book locked (") + QString::fromUtf8(e.what()) +
               QStringLiteral(")");
    case SQLITE_FULL: return QStringLiteral("the disk is full (") + QString::fromUtf8(e.what()) + QStringLiteral(")");
    case SQLITE_READONLY:
        return QStringLiteral("the book cannot be written (") + QString::fromUtf8(e.what()) + QStringLiteral(")");
    default: return QStringLiteral("the book refused the notes (") + QString::fromUtf8(e.what()) + QStringLiteral(")");
    }
}

// The file beside the book for the notes not matched: the first of "Notes not matched from
// <name>.md", "... (2).md" ... that does not exist or holds the same bytes already.
QString notMatchedPath(const QString& bookPath, const QString& otherPath, const QByteArray& bytes, bool* same)
{
    const QDir folder = QFileInfo(bookPath).absoluteDir();
    const QString base = QStringLiteral("Notes not matched from ") + QFileInfo(otherPath).completeBaseName();
    for (int n = 1;; ++n) {
        const QString path =
            folder.filePath(base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".md"));
        const QFileInfo info(path);
        if (!info.exists()) {
            *same = false;
            return path;
        }
        // The sizes are compared first, so only a file that could be equal is read. Importing the
        // same file again with the same result reuses the earlier file, and one with other
        // contents is passed over, not overwritten.
        if (info.isFile() && info.size() == bytes.size()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && f.readAll() == bytes) {
                *same = true;
                return path;
            }
        }
    }
}

}  // namespace

// The comparable forms serve only to decide; what is stored is built from the notes as they were
// given. A blank other note is dealt with first, so it is not taken for an addition when the note
// here is blank too.
MergedNote mergeNote(const QString& here, const QString& other)
{
    const QString o = comparable(other);
    if (o.trimmed().isEmpty())
        return {};
    const QString h = comparable(here);
    if (h.trimmed().isEmpty())
        return {ImportMerge::Added, other};
    // Containment makes a repeated import harmless: after "b" has been joined to "a", the note
    // here holds "b" and the next import finds it already present instead of joining it again.
    if (h == o || holds(h, o))
        return {ImportMerge::AlreadyHere, {}};
    return {ImportMerge::Joined, here + kCrLf + core::noteMergeSeparator() + kCrLf + other};
}

QString NoteImport::message(const QString& otherPath) const
{
    const QString file = QDir::toNativeSeparators(otherPath);
    // The error is a clause without a full stop that completes this sentence, such as "it is this
    // book itself". New error texts must keep that form.
    if (!ok)
        return QStringLiteral("The notes of ") + file + QStringLiteral(" were not imported: ") + error +
               QStringLiteral(".") + kCrLf + kCrLf + QStringLiteral("Nothing in the book has been changed.");
    QString text = QStringLiteral("The notes of ") + file + QStringLiteral(" have been imported.") + kCrLf + kCrLf +
                   QStringLiteral("Added (no note here before): %1").arg(added) + kCrLf +
                   QStringLiteral("Joined with the note here: %1").arg(joined) + kCrLf +
                   QStringLiteral("Already here: %1").arg(alreadyHere) + kCrLf +
                   QStringLiteral("Not matched by any section of this book: %1").arg(notMatched);
    if (!notMatchedFile.isEmpty())
        text += kCrLf + kCrLf + QStringLiteral("The notes not matched are kept in ") +
                QDir::toNativeSeparators(notMatchedFile) + QStringLiteral(", a notes file you can open or import.");
    if (joined > 0)
        text += kCrLf + kCrLf + QStringLiteral("A joined note holds the note that was here, the line \"") +
                core::noteMergeSeparator() +
                QStringLiteral("\", then the note brought in. All Notes lists the notes holding that line.");
    return text;
}

NoteImport importNotes(const QString& bookPath, const QString& otherPath, const core::ConversionLimits& limits)
{
    NoteImport result;
    const QString canonicalBook = QFileInfo(bookPath).canonicalFilePath();
    // Canonical paths follow links, so a link to the book is recognised as the book. The path of a
    // missing file is empty, and the first test keeps two missing files from counting as the same
    // one.
    if (!canonicalBook.isEmpty() && canonicalBook == QFileInfo(otherPath).canonicalFilePath()) {
        result.error = QStringLiteral("it is this book itself");
        return result;
    }
    // Done before the transaction begins, so that a conversion, which may take as long as the
    // limits allow, does not keep the book locked for other programs.
    OtherFile other = readOther(otherPath, limits);
    if (!other.error.isEmpty()) {
        result.error = other.error;
        return result;
    }

    QString error;
    const auto book = core::BookDatabase::open(bookPath, &error);
    if (!book) {
        result.error = QStringLiteral("the book cannot be opened (") + error + QStringLiteral(")");
        return result;
    }
    sqlite3* db = book->handle();
    // Set only when this run wrote the file, so the handler below never deletes an equal file that
    // was there before. It is declared outside the block so that the handler can see it.
    QString writtenFile;
    try {
        Transaction transaction(db);
        // The write lock first: no other program writes a note between its reading here and
        // the merge's write.
        transaction.exec("BEGIN IMMEDIATE");
        // The sections the other file's notes belong to: through the book's index of IDs where
        // it has one and the IDs are whole numbers, otherwise from the keys of every section,
        // read without their texts.
        QHash<QString, std::vector<qint64>> sections;
        const bool indexed = other.byId && hasIdIndex(db) &&
                             std::all_of(other.notes.begin(), other.notes.end(),
                                         [](const OtherNote& n) { return n.id.has_value(); });
        if (indexed) {
            Query find(db, "SELECT rowid FROM tblMain WHERE ID = ?1 ORDER BY rowid");
            for (const OtherNote& n : other.notes) {
                if (sections.contains(n.key))
                    continue;
                // The entry is made before the search, so an ID without a section leaves an empty
                // list and is not searched for again.
                std::vector<qint64>& rowids = sections[n.key];
                sqlite3_reset(find.get());
                sqlite3_bind_int64(find.get(), 1, *n.id);
                while (find.step())
                    rowids.push_back(sqlite3_column_int64(find.get(), 0));
            }
        } else {
            Query read(db, other.byId ? "SELECT rowid, ID FROM tblMain ORDER BY rowid"
                                      : "SELECT rowid, roman, page FROM tblMain ORDER BY rowid");
            while (read.step()) {
                // Section and page go through listedNumber so that they can be compared as text
                // with those of a notes file.
                const QString key = other.byId ? idKey(read.value(1))
                                               : placeKey(search::listedNumber(read.value(1)), search::listedNumber(read.value(2)));
                if (!key.isEmpty())
                    sections[key].push_back(sqlite3_column_int64(read.get(), 0));
            }
        }
        Query readNote(db, "SELECT note FROM tblMain WHERE rowid = ?1");
        QHash<qint64, QString> notes;  // of the sections found so far, as merged so far
        std::vector<qint64> changed;

        QHash<QString, size_t> taken;  // of each key, how many notes have found their section
        QList<search::NoteEntry> notMatched;
        for (OtherNote& n : other.notes) {
            const auto found = sections.constFind(n.key);
            // Notes sharing a key are dealt out in order, the k-th to the k-th section by rowid.
            // If rows 4 and 9 share a key, the first note goes to 4, the second to 9, and a third
            // counts as not matched.
            const size_t k = taken[n.key]++;
            if (n.key.isEmpty() || found == sections.cend() || k >= found->size()) {
                // A blank note is dropped here without being counted, so it does not cause a file
                // of unmatched notes.
                if (comparable(n.note).trimmed().isEmpty())
                    continue;
                search::NoteEntry entry;
                entry.section = n.section;
                entry.page = n.page;
                entry.note = std::move(n.note);
                notMatched.append(std::move(entry));
                continue;
            }
            const qint64 rowid = (*found)[k];
            auto note = notes.find(rowid);
            // A row is read once; later merges into it would start from the text merged so far.
            if (note == notes.end()) {
                sqlite3_reset(readNote.get());
                sqlite3_bind_int64(readNote.get(), 1, rowid);
                note = notes.insert(rowid, readNote.step() ? readNote.text(0) : QString());
            }
            MergedNote merged = mergeNote(*note, n.note);
            switch (merged.merge) {
            case ImportMerge::Nothing: break;
            case ImportMerge::AlreadyHere: ++result.alreadyHere; break;
            case ImportMerge::Added: ++result.added; break;
            case ImportMerge::Joined:
                ++result.joined;
                result.joinedRows.push_back(rowid);
                break;
            }
            if (merged.merge == ImportMerge::Added || merged.merge == ImportMerge::Joined) {
                *note = std::move(merged.note);
                changed.push_back(rowid);
            }
        }
        // The last read may have stopped on its row; resetting ends it before the rows are
        // rewritten.
        sqlite3_reset(readNote.get());
        result.notMatched = int(notMatched.size());

        if (!notMatched.isEmpty()) {
            const QByteArray bytes = search::notesMarkdown(
                search::unmatchedTitle(core::kBookTitle, QFileInfo(otherPath).fileName()), notMatched);
            bool same = false;
            result.notMatchedFile = notMatchedPath(bookPath, otherPath, bytes, &same);
            if (!same) {
                QString why;
                // The file is written before the COMMIT, so the book is not changed while the
                // unmatched notes are still unsaved. If it cannot be written, the return ends the
                // transaction with a rollback.
                if (!platform::saveFileWhole(result.notMatchedFile, bytes, &why)) {
                    result.error = QStringLiteral("the notes not matched cannot be written beside the book, in ") +
                                   QDir::toNativeSeparators(result.notMatchedFile) + QStringLiteral(" (") + why +
                                   QStringLiteral(")");
                    // A fresh result carries only the error, because the counts and rows gathered
                    // so far describe merges that are being undone.
                    NoteImport failed;
                    failed.error = result.error;
                    return failed;
                }
                writtenFile = result.notMatchedFile;
            }
        }

        Query write(db, "UPDATE tblMain SET \"note\" = ?1 WHERE rowid = ?2");
        // Sorted and without repeats, the list gives each changed row one UPDATE holding its final
        // text, in rowid order.
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        for (const qint64 rowid : changed) {
            const QByteArray note = notes.value(rowid).toUtf8();
            sqlite3_reset(write.get());
            // SQLITE_TRANSIENT makes SQLite take its own copy, as the bytes end with this pass of
            // the loop while the binding lasts until the next one.
            sqlite3_bind_text(write.get(), 1, note.constData(), int(note.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(write.get(), 2, rowid);
            write.step();
        }
        transaction.exec("COMMIT");
    } catch (const core::DbError& e) {
        // By now the block has been left and its transaction rolled back, so the file would list
        // notes of an import that did not happen.
        if (!writtenFile.isEmpty())
            QFile::remove(writtenFile);
        NoteImport failed;
        failed.error = failureReason(e);
        return failed;
    }
    // Reached only after the COMMIT has succeeded.
    result.ok = true;
    return result;
}

}  // namespace core::commands
