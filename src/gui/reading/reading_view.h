#pragma once
// What the tools' windows may ask of the reading window itself. Everything about the book, the
// reading position and the shared flags they ask of the reading session instead.

class QString;

namespace reading {

class ReadingView {
public:
    // The headers index over the session's record set, opened or brought to the front.
    virtual void showHeadersIndex() = 0;
    // The reading window shown and active, with the keyboard focus.
    virtual void bringToFront() = 0;
    // The note pane active with the first occurrence of the text selected, letter case counting;
    // a note that holds it only in another case gets its first characters selected.
    virtual void selectInNote(const QString& text) = 0;
    // The display settings put on the page and the note pane, the page composed again, and the
    // item of the "&Sections per page" menu checked that matches them.
    virtual void applyFontSettingsAndCheckPageSize() = 0;
    // The bookmark items of the Bookmark menu made again from the bookmark slots.
    virtual void CreateMenu() = 0;

protected:
    ~ReadingView() = default;
};

}  // namespace reading
