#pragma once
// The texts the export and print commands make of the page shown: composed here, apart from the
// windows and files, so that their exact content is plain to check.

#include <QString>
#include <QVariant>

namespace core::commands {

// The exported file's content: the caption, an empty line, the page text and its line break;
// the note under "Your Note:" only when it is longer than one character; a final CR LF.
QString composeExportText(const QString& caption, const QString& pageText, const QString& note);

// The printed text: the page text, an empty line and the last line naming the book and the
// printed page of the current section ("Velathra p.12").
QString composePrintText(const QString& pageText, const QVariant& page);

}  // namespace core::commands
