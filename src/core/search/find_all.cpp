#include "core/search/find_all.h"

#include "core/book_database.h"
#include "core/record_set.h"
#include "core/text.h"
#include "core/search/all_notes.h"

#include <QChar>
#include <array>
#include <cmath>
#include <exception>

namespace core::search {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

bool isSpace(QChar c)
{
    return c.isSpace();
}

// The match without the blanks at its ends (Whole Word puts one on either side), unless it is
// nothing but blanks.
core::LikeFinder::Match withoutBlanks(QStringView text, core::LikeFinder::Match m)
{
    qsizetype start = m.start;
    qsizetype end = m.start + m.length;
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    if (start == end)
        return m;
    return {start, end - start};
}

// A cut never falls between the two halves of a surrogate pair.
qsizetype onCharacter(QStringView text, qsizetype at)
{
    if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return at - 1;
    return at;
}

bool holdsMoreThanSpace(QStringView text)
{
    for (const QChar c : text) {
        if (!isSpace(c))
            return true;
    }
    return false;
}

}  // namespace

QString findText(const QString& typed, bool wholeWord)
{
    const QString trimmed = core::trimBlanks(typed);
    if (trimmed.isEmpty())
        return {};
    return wholeWord ? QLatin1Char(' ') + trimmed + QLatin1Char(' ') : trimmed;
}

Snippet cutSnippet(QStringView text, qsizetype start, qsizetype length, int width, bool textBefore, bool textAfter)
{
    const qsizetype n = text.size();
    start = std::clamp<qsizetype>(start, 0, n);
    length = std::clamp<qsizetype>(length, 0, n - start);
    // A match longer than the line is shown as far as the line goes.
    const qsizetype shown = std::min<qsizetype>(length, width);
    const qsizetype room = width - shown;
    // A third of the room before the match, the rest after it; what one side does not use goes to
    // the other.
    qsizetype from = start - std::min<qsizetype>(start, room / 3);
    qsizetype to = std::min<qsizetype>(n, start + shown + (room - (start - from)));
    from = std::max<qsizetype>(0, std::min(from, to - width));
    // At word boundaries: a word cut in two at either end is left out, unless it is the match's.
    if (from > 0 && !isSpace(text[from - 1])) {
        qsizetype k = from;
        while (k < start && !isSpace(text[k]))
            ++k;
        if (k < start)
            from = k;
    }
    const qsizetype matchEnd = start + shown;
    if (to < n && !isSpace(text[to])) {
        qsizetype k = to;
        while (k > matchEnd && !isSpace(text[k - 1]))
            --k;
        if (k > matchEnd)
            to = k;
    }
    from = onCharacter(text, from);
    to = onCharacter(text, to);

    Snippet s;
    s.text.reserve(to - from + 2);
    qsizetype boldStart = -1;
    qsizetype boldEnd = -1;
    for (qsizetype k = from; k < to; ++k) {
        if (k == start)
            boldStart = s.text.size();
        if (k == matchEnd)
            boldEnd = s.text.size();
        const QChar c = text[k];
        if (isSpace(c)) {
            if (!s.text.isEmpty() && s.text.back() != QLatin1Char(' '))
                s.text.append(QLatin1Char(' '));
        } else {
            s.text.append(c);
        }
    }
    if (boldStart < 0)
        boldStart = s.text.size();
    if (boldEnd < 0)
        boldEnd = s.text.size();
    if (s.text.endsWith(QLatin1Char(' ')))
        s.text.chop(1);
    boldEnd = std::min(boldEnd, s.text.size());
    boldStart = std::min(boldStart, boldEnd);
    s.boldStart = boldStart;
    s.boldLength = boldEnd - boldStart;
    if (textBefore || holdsMoreThanSpace(text.first(from))) {
        s.text.prepend(kEllipsis);
        s.boldStart += kEllipsis.size();
    }
    if (textAfter || holdsMoreThanSpace(text.sliced(to)))
        s.text.append(kEllipsis);
    return s;
}

namespace {

bool bytesHoldMoreThanSpace(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v';
    });
}

bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The matches of a text one after the other, as the find steps through a page.
template <typename Find, typename Next>
TextMatches countMatches(Find find, Next next)
{
    TextMatches found;
    core::LikeFinder::Match m = find(0);
    found.first = m;
    while (m.start >= 0) {
        ++found.count;
        // A pattern of stars alone matches once, at the start.
        if (m.length == 0)
            break;
        m = find(next(m));
    }
    return found;
}

}  // namespace

Snippet cutSnippetUtf8(std::string_view text, core::LikeFinder::Match match, int width)
{
    // Enough bytes either side for a line of the widest characters, whole characters only.
    const size_t context = size_t(4 * width);
    const size_t n = text.size();
    const size_t start = std::min(size_t(match.start), n);
    const size_t end = std::min(n, start + std::min(size_t(match.length), context));
    size_t from = start > context ? start - context : 0;
    while (from > 0 && continuationByte(text[from]))
        --from;
    size_t to = std::min(n, end + context);
    while (to < n && continuationByte(text[to]))
        ++to;
    const QString part = QString::fromUtf8(text.substr(from, to - from));
    const qsizetype at = QString::fromUtf8(text.substr(from, start - from)).size();
    const qsizetype length = QString::fromUtf8(text.substr(start, end - start)).size();
    const core::LikeFinder::Match bold = withoutBlanks(part, {at, length});
    return cutSnippet(part, bold.start, bold.length, width, from > 0 && bytesHoldMoreThanSpace(text.substr(0, from)),
                      to < n && bytesHoldMoreThanSpace(text.substr(to)));
}

TextMatches matchesIn(const core::LikeFinder& finder, QStringView text)
{
    return countMatches([&](qsizetype from) { return finder.find(text, from); },
                        [](const core::LikeFinder::Match& m) { return core::LikeFinder::nextFrom(m); });
}

TextMatches matchesInUtf8(const core::LikeFinder& finder, std::string_view text)
{
    const core::LikeFinder::Count counted = finder.countUtf8(text);
    return {int(counted.count), counted.first};
}

ListLine listLine(const QString& section, const QString& page, const FoundSection& found, const Snippet& words)
{
    ListLine line;
    line.text = section + QStringLiteral("  Page ") + page + QStringLiteral(":  ");
    if (found.inNote)
        line.text += QStringLiteral("Note: ");
    line.boldStart = line.text.size() + words.boldStart;
    line.boldLength = words.boldLength;
    line.text += words.text;
    if (found.matches > 1)
        line.text += QStringLiteral("  (%1 matches)").arg(found.matches);
    return line;
}

// ---------------------------------------------------------------------------------------------

FindAll::FindAll(const FindAllRequest& request)
    : m_request(request), m_text(findText(request.typed, request.wholeWord)),
      m_finder(m_text)
{
    m_state = m_text.isEmpty() || (!request.inBody && !request.inNotes) ? State::NothingToFind : State::Running;
}

bool FindAll::step(core::RecordSet& records, int rows)
{
    if (m_state != State::Running)
        return false;
    m_database = &records.database();
    const bool inBody = m_request.inBody;
    const bool inNotes = m_request.inNotes;
    try {
        const int end = m_next + rows;
        records.forEachRow(m_next, end, [&](const core::RecordSet::RowTexts& row) {
            // A null field holds no match, not even of a pattern of stars (as the criterion
            // holds only for a text).
            const std::string_view note = inNotes && row.texts[1] ? *row.texts[1] : std::string_view();
            const TextMatches inText = inBody && row.texts[0] ? matchesInUtf8(m_finder, *row.texts[0]) : TextMatches();
            const TextMatches inNote = inNotes && row.texts[1] ? matchesInUtf8(m_finder, note) : TextMatches();
            if (inText.count + inNote.count == 0)
                return;
            FoundSection found;
            found.rowId = row.rowid;
            found.matches = inText.count + inNote.count;
            found.inNote = inText.first.start < 0 && inNote.first.start >= 0;
            // The few notes now; the number, page and words of the text when the line is shown.
            if (found.inNote)
                m_noteWords.insert(int(m_sections.size()), cutSnippetUtf8(note, inNote.first));
            m_matches += found.matches;
            m_sections.append(found);
        });
        m_next = end;
        if (m_next >= records.RecordCount())
            m_state = State::Done;
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        m_state = State::Failed;
    }
    return m_state == State::Running;
}

ListLine FindAll::line(int row) const
{
    if (row < 0 || row >= m_sections.size())
        return {};
    if (const auto known = m_lines.constFind(row); known != m_lines.cend())
        return *known;
    if (!m_read.contains(row)) {
        // The rows from this one on are read together, as a view shows them together; the
        // rows read before and not shown since are let go (one batch of texts is kept at most).
        std::vector<qint64> rowids;
        std::vector<int> rows;
        for (int r = row; r < m_sections.size() && int(rows.size()) < kLinesRead; ++r) {
            if (!m_lines.contains(r)) {
                rowids.push_back(m_sections[r].rowId);
                rows.push_back(r);
            }
        }
        std::vector<core::BookDatabase::ListedRow> read;
        try {
            if (m_database)
                read = m_database->listedRows(rowids);
        } catch (const std::exception&) {
            // The lines say nothing but "-" and their counts: the book cannot be read now.
        }
        m_read.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            m_read.insert(rows[i], i < read.size() ? std::move(read[i]) : core::BookDatabase::ListedRow());
    }
    // Only the line asked for is composed: a view asks for those it shows.
    const core::BookDatabase::ListedRow listed = m_read.take(row);
    const FoundSection& found = m_sections[row];
    Snippet words;
    if (found.inNote) {
        words = m_noteWords.value(row);
    } else {
        const core::LikeFinder::Match first = m_finder.find(listed.body, 0);
        const core::LikeFinder::Match bold =
            first.start >= 0 ? withoutBlanks(listed.body, first) : core::LikeFinder::Match{0, 0};
        words = cutSnippet(listed.body, bold.start, bold.length);
    }
    return *m_lines.insert(row, listLine(listedNumber(listed.roman), listedNumber(listed.page), found, words));
}

void FindAll::run(core::RecordSet& records)
{
    while (step(records, kSliceRows)) {
    }
}

QString FindAll::countLine(bool queryActive) const
{
    switch (m_state) {
    case State::NothingToFind:
        if (!m_request.inBody && !m_request.inNotes)
            return QStringLiteral("Choose where to search: the book's text, your notes, or both.");
        return QStringLiteral("Type the text to look for: every section that holds it is listed here.");
    case State::Running:
        return QStringLiteral("Searching...");
    case State::Failed:
        return m_error;
    case State::Done:
        break;
    }
    if (m_sections.isEmpty())
        return queryActive ? QStringLiteral("No section of your query holds this text.")
                           : QStringLiteral("No section holds this text.");
    const qsizetype n = m_sections.size();
    QString line = n == 1 ? QStringLiteral("1 section") : QStringLiteral("%1 sections").arg(n);
    if (queryActive)
        line += QStringLiteral(" of your query");
    line += m_matches == 1 ? QStringLiteral(", 1 match") : QStringLiteral(", %1 matches").arg(m_matches);
    return line;
}

// ---------------------------------------------------------------------------------------------

namespace {

struct Rgb {
    int r, g, b;
};

Rgb unpack(qint32 packed)
{
    return {packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF};
}

qint32 pack(const Rgb& c)
{
    return qint32(c.r | (c.g << 8) | (c.b << 16));
}

double luminance(const Rgb& c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(const Rgb& a, const Rgb& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double distance(const Rgb& a, const Rgb& b)
{
    const double dr = a.r - b.r;
    const double dg = a.g - b.g;
    const double db = a.b - b.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

}  // namespace

qint32 markColour(qint32 foreColor, qint32 backColor)
{
    // Marker colours, light ones for dark text and dark ones for light text.
    static constexpr std::array<Rgb, 10> kMarkers{{{255, 235, 59},
                                                   {255, 183, 77},
                                                   {129, 212, 250},
                                                   {165, 214, 167},
                                                   {244, 143, 177},
                                                   {130, 90, 0},
                                                   {0, 105, 92},
                                                   {106, 27, 154},
                                                   {150, 20, 20},
                                                   {40, 40, 40}}};
    const Rgb fore = unpack(foreColor);
    const Rgb back = unpack(backColor);
    // The most legible marker that stands well apart from the background; failing that, the most
    // legible of all.
    const Rgb* best = nullptr;
    const Rgb* mostLegible = &kMarkers[0];
    for (const Rgb& m : kMarkers) {
        if (contrast(fore, m) > contrast(fore, *mostLegible))
            mostLegible = &m;
        if (distance(m, back) < 120.0)
            continue;
        if (!best || contrast(fore, m) > contrast(fore, *best))
            best = &m;
    }
    return pack(best ? *best : *mostLegible);
}

}  // namespace core::search
