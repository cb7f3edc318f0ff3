#pragma once
// Text pasted or dropped into the note pane is held to the same limits as a note loaded into it
// (NoteBinding::kPaneNoteLimit and kPaneLineLimit): a line of a million characters would make
// every later keystroke take seconds, since a text box lays out a line in time that grows with
// the square of its length. Such a text is refused whole, and the reader told why and how much
// would fit; nothing of it is inserted, so the note stays as the reader had it.

#include <QString>
#include <QStringView>

namespace core {

// The message that refuses inserting the text between before and after (the pane's text on either
// side of the selection it replaces), or an empty text when the note stays within the limits.
// Line breaks may be CR LF, LF or CR in each; the note counts each as CR LF.
QString refusedInsertion(QStringView before, QStringView after, QStringView inserted, bool dropped);

}  // namespace core
