/*
 * Turns the text fields of bookmark slots into decisions and back, keeping no state between calls.
 * A slot counts as used exactly when its BookMarkText is not empty: the menu test, the search for
 * a free slot and the packing of rows all go by that. Listing a slot for editing goes by the
 * number in its BookMarkID instead, and jumping by a stricter reading of the same text.
 */
#include "core/bookmarks/bookmark_slots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core::bookmarks {

namespace {

bool isSkipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
           || c == QLatin1Char('\r');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

double leadingNumber(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!isSkipped(c))
            compact.append(c);
    }

    // The longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
    qsizetype i = 0;
    const qsizetype n = compact.size();
    QString number;
    if (i < n && (compact[i] == QLatin1Char('+') || compact[i] == QLatin1Char('-')))
        number.append(compact[i++]);
    qsizetype digits = 0;
    while (i < n && isDigit(compact[i])) {
        number.append(compact[i++]);
        ++digits;
    }
    if (i < n && compact[i] == QLatin1Char('.')) {
        number.append(compact[i++]);
        while (i < n && isDigit(compact[i])) {
            number.append(compact[i++]);
            ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers, while
    // "-" or "." alone give 0.
    if (digits == 0)
        return 0;
    if (i < n && QStringLiteral("eEdD").contains(compact[i])) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (compact[j] == QLatin1Char('+') || compact[j] == QLatin1Char('-')))
            exponent.append(compact[j++]);
        qsizetype expDigits = 0;
        while (j < n && isDigit(compact[j])) {
            exponent.append(compact[j++]);
            ++expDigits;
        }
        if (expDigits > 0)
            number.append(exponent);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // A number too large for a double, such as "1e999", gives 0.
    return ok && std::isfinite(value) ? value : 0;
}

QString numberText(double value)
{
    // Below 9.0e15, under 2^53, a whole double is exact and fits qint64. Larger and fractional
    // values are written with up to 15 significant digits.
    if (value == std::trunc(value) && std::abs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

bool isInMenu(const core::BookmarkSlot& slot)
{
    return !slot.BookMarkText.isEmpty();
}

QString menuCaption(const core::BookmarkSlot& slot)
{
    return slot.BookMarkSection + QLatin1Char(' ') + slot.BookMarkText;
}

std::optional<int> lowestFreeSlot(const Slots& table)
{
    for (int s = 0; s < kReaderSlots; ++s) {
        if (table[s].BookMarkText.isEmpty())
            return s;
    }
    return std::nullopt;
}

QString sectionLabel(const QVariant& roman)
{
    if (roman.isNull())
        return QStringLiteral(" ");
    return roman.toString().trimmed();
}

// The identifier and page are stored as their text, untrimmed. A description of blanks alone
// becomes empty, and the slot then counts as free.
core::BookmarkSlot filledSlot(const QString& description, const QVariant& id, const QVariant& roman,
                             const QVariant& page)
{
    core::BookmarkSlot slot;
    slot.BookMarkText = description.trimmed();
    slot.BookMarkPage = page.toString();
    slot.BookMarkSection = sectionLabel(roman);
    slot.BookMarkID = id.toString();
    return slot;
}

QString addDialogCaption(const QVariant& roman, const QVariant& page)
{
    const auto part = [](const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); };
    return QStringLiteral("Add BookMark to Section: ") + part(roman) + QStringLiteral(", page ")
           + part(page);
}

bool isListed(const core::BookmarkSlot& slot)
{
    return leadingNumber(slot.BookMarkID) > 0;
}

void packRows(Slots& table, const EditRows& rows)
{
    // n never passes r, so a kept row lands in its own slot or one already emptied; the rows
    // still hold the data, so nothing is lost before it is copied.
    int n = 0;
    for (int r = 0; r < kReaderSlots; ++r) {
        // Each slot is cleared before its row is looked at, so the slots behind the last kept row
        // end up empty. With descriptions in rows 0 and 2 only, they land in slots 0 and 1, and
        // slot 2 stays cleared.
        table[r] = core::BookmarkSlot{QString(), QString(), QString(), QStringLiteral("-1")};
        const EditRow& row = rows[r];
        if (row.description.isEmpty())
            continue;
        core::BookmarkSlot& slot = table[n];
        slot.BookMarkText = row.description;
        slot.BookMarkPage = row.page;
        slot.BookMarkSection = row.section;
        // The identifier is rewritten in its plain form: "12abc" is stored as "12", an empty one
        // as "0".
        slot.BookMarkID = numberText(leadingNumber(row.id));
        ++n;
    }
}

std::optional<qint64> jumpTarget(const QString& bookMarkID)
{
    // A sign at most, then one to eighteen digits and nothing else. Checked by hand: the start
    // of the program asks it, and a regular expression would load its engine for this alone.
    const QString trimmed = bookMarkID.trimmed();
    const bool signed_ = trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-'));
    const QStringView digits = QStringView(trimmed).mid(signed_ ? 1 : 0);
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    // Eighteen digits stay below the limit of qint64, about 9.2e18. Texts that leadingNumber would
    // read in part, such as "12abc" or "12.0", are refused here.
    if (digits.isEmpty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    bool ok = false;
    const qint64 id = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

QString jumpCriterion(qint64 id)
{
    return QStringLiteral("ID = ") + QString::number(id);
}

}  // namespace core::bookmarks
