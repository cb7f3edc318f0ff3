#include "core/reading/note_merge.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace core {

namespace {

const QString kBreak = QStringLiteral("\r\n");

// The empty-note rule's blank holds no line of the reader's.
bool holdsNothing(const QString& text)
{
    return text.isEmpty() || text == QLatin1String(" ");
}

QStringList linesOf(const QString& text)
{
    QStringList lines;
    if (holdsNothing(text))
        return lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(from, i - from));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    lines.append(text.mid(from));
    return lines;
}

// Base lines [start, end) replaced by lines.
struct Hunk {
    qsizetype start = 0;
    qsizetype end = 0;
    QStringList lines;
    bool mine = false;
};

// The middle of two texts whose lines have more pairs than this is taken as one change rather
// than compared line by line: the comparison costs a cell per pair.
constexpr qsizetype kMostCells = 4000000;

// The changes that turn base into other, in increasing order, separated by unchanged lines.
QList<Hunk> differences(const QStringList& base, const QStringList& other, bool mine)
{
    const qsizetype nb = base.size();
    const qsizetype no = other.size();
    qsizetype head = 0;
    while (head < nb && head < no && base[head] == other[head])
        ++head;
    qsizetype tail = 0;
    while (tail < nb - head && tail < no - head && base[nb - 1 - tail] == other[no - 1 - tail])
        ++tail;
    const qsizetype rows = nb - head - tail;
    const qsizetype cols = no - head - tail;
    QList<Hunk> hunks;
    if (rows == 0 && cols == 0)
        return hunks;
    if (rows == 0 || cols == 0 || rows * cols > kMostCells) {
        hunks.append({head, head + rows, other.mid(head, cols), mine});
        return hunks;
    }
    // Lines as numbers, so that each pair is compared once.
    QHash<QString, int> ids;
    std::vector<int> a(static_cast<size_t>(rows));
    std::vector<int> b(static_cast<size_t>(cols));
    for (qsizetype i = 0; i < rows; ++i) {
        auto known = ids.constFind(base[head + i]);
        if (known == ids.constEnd())
            known = ids.insert(base[head + i], int(ids.size()));
        a[size_t(i)] = known.value();
    }
    for (qsizetype j = 0; j < cols; ++j) {
        const auto found = ids.constFind(other[head + j]);
        b[size_t(j)] = found == ids.constEnd() ? -1 : found.value();
    }
    // The longest common subsequence of the suffixes; at most min(rows, cols) <= 2000 lines.
    const size_t width = size_t(cols) + 1;
    std::vector<quint16> common((size_t(rows) + 1) * width, 0);
    for (qsizetype i = rows - 1; i >= 0; --i) {
        for (qsizetype j = cols - 1; j >= 0; --j) {
            const size_t at = size_t(i) * width + size_t(j);
            common[at] = a[size_t(i)] == b[size_t(j)] ? quint16(common[at + width + 1] + 1)
                                                      : std::max(common[at + width], common[at + 1]);
        }
    }
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype fromI = -1;
    qsizetype fromJ = -1;
    const auto close = [&] {
        if (fromI < 0)
            return;
        hunks.append({head + fromI, head + i, other.mid(head + fromJ, j - fromJ), mine});
        fromI = -1;
    };
    while (i < rows || j < cols) {
        if (i < rows && j < cols && a[size_t(i)] == b[size_t(j)]) {
            close();
            ++i;
            ++j;
            continue;
        }
        if (fromI < 0) {
            fromI = i;
            fromJ = j;
        }
        if (j == cols || (i < rows && common[size_t(i + 1) * width + size_t(j)] >= common[size_t(i) * width + size_t(j + 1)]))
            ++i;
        else
            ++j;
    }
    close();
    return hunks;
}

// Base lines [start, end) with the hunks of one side among them applied.
QStringList version(const QStringList& base, qsizetype start, qsizetype end, const QList<Hunk>& hunks, bool mine)
{
    QStringList lines;
    qsizetype at = start;
    for (const Hunk& h : hunks) {
        if (h.mine != mine)
            continue;
        lines += base.mid(at, h.start - at);
        lines += h.lines;
        at = h.end;
    }
    lines += base.mid(at, end - at);
    return lines;
}

}  // namespace

const QString& noteMergeSeparator()
{
    static const QString line = QStringLiteral(
        "---------- the note above was saved elsewhere while the text below was typed ----------");
    return line;
}

NoteMerge mergeNotes(const QString& base, const QString& mine, const QString& theirs)
{
    const QStringList baseLines = linesOf(base);
    const QStringList mineLines = linesOf(mine);
    QList<Hunk> hunks = differences(baseLines, mineLines, true);
    const QList<Hunk> theirHunks = differences(baseLines, linesOf(theirs), false);
    NoteMerge merge;
    merge.fromBoth = !hunks.isEmpty() && !theirHunks.isEmpty();
    hunks += theirHunks;
    // In the order of the base; an insertion before a change at the same place.
    std::stable_sort(hunks.begin(), hunks.end(), [](const Hunk& x, const Hunk& y) {
        return x.start != y.start ? x.start < y.start : x.end < y.end;
    });

    QStringList out;
    // Lines of mine replaced: [first, first + count) by lines.
    struct LineEdit {
        qsizetype first;
        qsizetype count;
        QStringList lines;
    };
    QList<LineEdit> lineEdits;
    qsizetype at = 0;      // in the base
    qsizetype atMine = 0;  // in mine
    for (qsizetype k = 0; k < hunks.size();) {
        // The hunks that touch one another: overlapping, or two insertions at one place.
        const qsizetype first = k;
        const qsizetype start = hunks[k].start;
        qsizetype end = hunks[k].end;
        bool insertionAtEnd = hunks[k].start == hunks[k].end;
        bool ofMine = hunks[k].mine;
        bool ofTheirs = !hunks[k].mine;
        for (++k; k < hunks.size(); ++k) {
            const Hunk& h = hunks[k];
            const bool insertion = h.start == h.end;
            if (!(h.start < end || (insertion && insertionAtEnd && h.start == end)))
                break;
            end = std::max(end, h.end);
            insertionAtEnd = insertion && h.start == end;
            ofMine = ofMine || h.mine;
            ofTheirs = ofTheirs || !h.mine;
        }
        const QList<Hunk> group = hunks.mid(first, k - first);
        const qsizetype same = start - at;
        out += baseLines.mid(at, same);
        atMine += same;
        const QStringList mineVersion = version(baseLines, start, end, group, true);
        const QStringList theirsVersion = version(baseLines, start, end, group, false);
        QStringList taken;
        if (!ofTheirs) {
            taken = mineVersion;
        } else if (!ofMine) {
            taken = theirsVersion;
        } else if (mineVersion == theirsVersion) {
            taken = mineVersion;
        } else if (theirsVersion.isEmpty() || mineVersion.isEmpty()) {
            // One side deleted the lines, the other changed some of them: what the other typed
            // stays, and the lines it left as they were stay deleted.
            for (const Hunk& h : group) {
                if (h.mine == theirsVersion.isEmpty())
                    taken += h.lines;
            }
        } else {
            taken = theirsVersion;
            taken.append(noteMergeSeparator());
            taken += mineVersion;
            ++merge.conflicts;
        }
        if (taken != mineVersion)
            lineEdits.append({atMine, mineVersion.size(), taken});
        out += taken;
        atMine += mineVersion.size();
        at = end;
    }
    out += baseLines.mid(at);
    merge.text = out.join(kBreak);

    if (mineLines.isEmpty()) {
        // Nothing of mine to keep in place: the whole pane is replaced.
        if (merge.text != mine)
            merge.edits.append({0, mine.size(), merge.text});
        return merge;
    }
    // Where each line of mine starts in mine with CR LF line breaks.
    std::vector<qsizetype> lineStart(size_t(mineLines.size()) + 1);
    for (qsizetype i = 0; i < mineLines.size(); ++i)
        lineStart[size_t(i) + 1] = lineStart[size_t(i)] + mineLines[i].size() + kBreak.size();
    const qsizetype lines = mineLines.size();
    const qsizetype total = lineStart[size_t(lines)] - kBreak.size();
    for (const LineEdit& e : lineEdits) {
        const qsizetype from = lineStart[size_t(e.first)];
        const qsizetype to = lineStart[size_t(e.first + e.count)];
        if (e.count > 0 && !e.lines.isEmpty())
            merge.edits.append({from, to - kBreak.size() - from, e.lines.join(kBreak)});
        else if (e.count == 0 && e.first < lines)
            merge.edits.append({from, 0, e.lines.join(kBreak) + kBreak});
        else if (e.count == 0)
            merge.edits.append({total, 0, kBreak + e.lines.join(kBreak)});
        else if (e.first + e.count < lines)
            merge.edits.append({from, to - from, QString()});
        else if (e.first > 0)
            merge.edits.append({from - kBreak.size(), total - from + kBreak.size(), QString()});
        else
            merge.edits.append({0, total, QString()});
    }
    return merge;
}

QString applyTextEdits(const QString& text, const QList<TextEdit>& edits)
{
    QString result = text;
    for (auto it = edits.crbegin(); it != edits.crend(); ++it)
        result.replace(it->position, it->removed, it->inserted);
    return result;
}

}  // namespace core
