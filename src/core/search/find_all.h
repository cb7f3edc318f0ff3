#pragma once
// Every section that holds the find text, at a glance: the list of the Find All window, composed
// without the window.
//
// The sections are those the find steps through with Next, in the same order: each section of
// the record set in use (the whole book or a query result) is searched for the find's own
// pattern, compiled as the find's criterion compiles it, by the finder that marks the matches on
// a page, which finds one exactly where that criterion holds; so "*", "?", "#" and brackets keep
// their pattern meanings and Whole Word means the text between two blanks, as there. A section is
// listed when it holds a match, and the matches it holds are counted in the same pass. Each
// section comes with that count and the words around the first match, cut to about a line.

#include "core/book_database.h"
#include "core/like_pattern.h"

#include <QHash>
#include <QList>
#include <QString>
#include <string_view>

namespace core {
class RecordSet;
}

namespace core::search {

// What the reader asks of the list.
struct FindAllRequest {
    QString typed;  // the text of the "Find:" box, as typed
    bool wholeWord = false;
    bool inBody = true;   // the book's text
    bool inNotes = false; // the reader's notes
};

// The text the find looks for, made as the find tool makes it: the blanks at its ends removed
// and, for Whole Word, one blank put before it and one after. Empty when nothing but blanks was
// typed.
QString findText(const QString& typed, bool wholeWord);

// The words around a match: about width characters of the text, cut at word boundaries, with "…"
// where text was left out before or after, runs of white space (line breaks too) made one blank.
// boldStart and boldLength give the match inside it. textBefore and textAfter tell that the text
// given is a part of a longer one, with more than white space before or after it.
struct Snippet {
    QString text;
    qsizetype boldStart = 0;
    qsizetype boldLength = 0;
};
inline constexpr int kSnippetChars = 90;
Snippet cutSnippet(QStringView text, qsizetype start, qsizetype length, int width = kSnippetChars,
                   bool textBefore = false, bool textAfter = false);
// The same for a match in UTF-8 bytes (start and length in bytes), its blanks at either end left
// out of the bold part; only the bytes around the match are read.
Snippet cutSnippetUtf8(std::string_view text, core::LikeFinder::Match match, int width = kSnippetChars);

// The matches in one text: how many, and the first (start -1 for none).
struct TextMatches {
    int count = 0;
    core::LikeFinder::Match first{-1, 0};
};
TextMatches matchesIn(const core::LikeFinder& finder, QStringView text);
// The same on UTF-8 bytes, the first match in bytes.
TextMatches matchesInUtf8(const core::LikeFinder& finder, std::string_view text);

// A section the search found: what the search keeps of each, however many it finds.
struct FoundSection {
    qint64 rowId = -1;
    int matches = 0;      // in the fields searched
    bool inNote = false;  // the first match shown is in the note (none in the text searched)
};

// A line as shown and as a screen reader hears it, with the place of the bold match in it:
// "12  Page 57:  …the words around the match…  (3 matches)"; a match in the note says "Note: "
// before its words. section and page are as listedNumber writes them.
struct ListLine {
    QString text;
    qsizetype boldStart = 0;
    qsizetype boldLength = 0;
};
ListLine listLine(const QString& section, const QString& page, const FoundSection& found, const Snippet& words);

// One search of the list. It runs a slice of the record set at a time, so that the window goes on
// answering the reader between slices; a new text is a new search.
class FindAll {
public:
    enum class State {
        NothingToFind,  // no text (or only blanks), or no field chosen
        Running,
        Done,
        Failed,         // the record set's search failed: error() says why
    };

    explicit FindAll(const FindAllRequest& request);

    State state() const { return m_state; }
    const FindAllRequest& request() const { return m_request; }
    // The find text, Whole Word's blanks included: what the page marks and selects.
    const QString& text() const { return m_text; }
    const core::LikeFinder& finder() const { return m_finder; }

    // Searches the next `rows` sections of the record set; false once the search has ended (done,
    // failed, or nothing to find).
    bool step(core::RecordSet& records, int rows);
    // The whole search at once.
    void run(core::RecordSet& records);

    const QList<FoundSection>& sections() const { return m_sections; }
    // The line of the section at row of the list. Its number, page and words are read from the
    // book the first time it is asked for, together with those of the lines after it, which a
    // view shows with it; so a list of every section reads no more than the lines shown. A line
    // is composed (its words cut from the text) when it is asked for.
    ListLine line(int row) const;
    // Whether the line at row has been read.
    bool lineRead(int row) const { return m_lines.contains(row) || m_read.contains(row); }
    static constexpr int kLinesRead = 64;
    qint64 matchCount() const { return m_matches; }
    const QString& error() const { return m_error; }

    // The count line: "47 sections, 52 matches", "No section holds this text.", what to do when
    // there is nothing to look for, that the search is under way, or why it failed; during a query
    // it says that the sections are the query's.
    QString countLine(bool queryActive) const;

    static constexpr int kSliceRows = 4096;

private:
    FindAllRequest m_request;
    QString m_text;
    core::LikeFinder m_finder;
    State m_state = State::NothingToFind;
    int m_next = 0;  // the position in the record set the next slice starts at
    QList<FoundSection> m_sections;
    // The words of the first match of each section found by its note alone, cut as it is found
    // (notes are few); the lines composed so far, by row.
    QHash<int, Snippet> m_noteWords;
    mutable QHash<int, ListLine> m_lines;
    // The texts of the last rows read whose lines have not been asked for yet.
    mutable QHash<int, core::BookDatabase::ListedRow> m_read;
    const core::BookDatabase* m_database = nullptr;
    qint64 m_matches = 0;
    QString m_error;
};

// A colour for marking the matches on the page that reads on the reader's colours: the text
// colour stays legible on it and it stands apart from the background. Colours packed 0x00BBGGRR.
qint32 markColour(qint32 foreColor, qint32 backColor);

}  // namespace core::search
