/*
 * Turns a broken link found on the way to the first candidate database path into a ready sentence
 * for the reader, or returns nothing when no such link stands there.
 */
#include "core/own_book_place.h"

#include "core/book_location.h"
#include "core/platform/regular_file.h"

#include <QDir>

namespace core {

std::optional<OwnPlaceRefusal> ownPlaceRefusal()
{
    // An empty candidate list gives an empty string here.
    const QString own = databaseCandidates().value(0);
    const std::optional<platform::BrokenLink> link = platform::brokenLinkTo(own);
    if (!link)
        return std::nullopt;
    const QString target = QDir::toNativeSeparators(link->target);
    const QString why = QDir::toNativeSeparators(link->link) + QStringLiteral(" is a link to ") + target +
                        (link->loop ? QStringLiteral(", which leads back to itself through links")
                                    : QStringLiteral(", which is not there"));
    return OwnPlaceRefusal{own, why};
}

}  // namespace core
