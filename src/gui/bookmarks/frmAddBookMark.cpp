/*
 * Lets the reader describe the section in view and stores it in the lowest free bookmark slot. The
 * constructor builds the controls and ends with Form_Load, which centres the dialog and puts the
 * section into the caption. Both buttons lead to cmdAddBookMark_Click, where Ok runs addBookmark
 * and, if that succeeds, has the reading view make its menu anew and closes. Caption and bookmark
 * each read the session afresh through currentSection, so they can name different sections if the
 * reader turns pages meanwhile.
 */
#include "gui/bookmarks/frmAddBookMark.h"

#include "core/reader_settings.h"
#include "core/notice.h"
#include "gui/app/startup.h"
#include "core/bookmarks/bookmark_slots.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/services.h"
#include "gui/platform/units.h"
#include "core/record_set.h"
#include "core/reading/reading_session.h"
#include "gui/platform/window_fonts.h"
#include "gui/reading/reading_view.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Positions are in twips, 1440 to the inch, and relative to the parent widget, so the text field's
// 120, 360 counts from the frame's corner and not the dialog's.
void place(QWidget* w, const QString& name, double left, double top, double width, double height)
{
    w->setObjectName(name);
    w->setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top),
                   platform::twipsToPixels(width), platform::twipsToPixels(height));
}

void tell(QWidget* parent, const QString& text)
{
    platform::showMessage(parent, text, core::kBookTitle, platform::Icon::Information);
}

// The fields of the section at which the page in view begins.
struct CurrentSection {
    bool present = false;
    QVariant id, roman, page;
};

// Returns a section with present false when no book is open or the record set has no current
// record. Inside the run, present is set last, so it is true only after all three fields were
// read; each of them may still be null.
CurrentSection currentSection(core::ReadingSession& session)
{
    CurrentSection section;
    if (!session.hasRecords() || !session.records().hasCurrent())
        return section;
    session.run([&] {
        const core::RecordSet& records = session.records();
        section.id = records.field(QStringLiteral("ID"));
        section.roman = records.field(QStringLiteral("roman"));
        section.page = records.field(QStringLiteral("page"));
        section.present = true;
    });
    return section;
}

}  // namespace

frmAddBookMark::frmAddBookMark(QWidget* parent, core::ReadingSession& session, reading::ReadingView& view)
    : QDialog(parent), m_session(session), m_view(view)
{
    setObjectName(QStringLiteral("frmAddBookMark"));
    setModal(false);
    platform::useDialogFont(this);
    setFixedSize(platform::twipsToPixels(5055), platform::twipsToPixels(1755));

    famAddBookMark = new QGroupBox(QStringLiteral("Describe your bookmark"), this);
    place(famAddBookMark, QStringLiteral("famAddBookMark"), 120, 60, 4815, 975);

    txtAddBookMark = new QLineEdit(famAddBookMark);
    place(txtAddBookMark, QStringLiteral("txtAddBookMark"), 120, 360, 4575, 375);
    txtAddBookMark->setAccessibleName(QStringLiteral("Describe your bookmark"));

    // The position in these arrays is the index handed to cmdAddBookMark_Click: 0 is Ok and 1 is
    // Cancel, the reverse of frmBookMark.
    const char* captions[2] = {"&Ok", "&Cancel"};
    const double lefts[2] = {2520, 3720};
    for (int i = 0; i < 2; ++i) {
        cmdAddBookMark[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        place(cmdAddBookMark[i], QStringLiteral("cmdAddBookMark_%1").arg(i), lefts[i], 1200, 1095, 375);
        connect(cmdAddBookMark[i], &QPushButton::clicked, this, [this, i] { cmdAddBookMark_Click(i); });
    }
    // Enter in the description field presses Ok.
    cmdAddBookMark[0]->setDefault(true);
    platform::setTabChain({txtAddBookMark, cmdAddBookMark[0], cmdAddBookMark[1]});

    // Comes last because centring needs the fixed size set above.
    Form_Load();
}

void frmAddBookMark::Form_Load()
{
    app::CenterForm(this);
    // The caption names the section in view now; Ok bookmarks the one in view when it is pressed.
    const CurrentSection section = currentSection(m_session);
    setWindowTitle(core::bookmarks::addDialogCaption(section.roman, section.page));
}

void frmAddBookMark::cmdAddBookMark_Click(int index)
{
    if (index == 1) {
        close();
        return;
    }
    // When addBookmark refuses, the dialog stays open with the typed text, so the reader can
    // correct it and try again. The menu is remade only after the slot has been written.
    if (index == 0 && addBookmark()) {
        m_view.CreateMenu();
        close();
    }
}

// Checks the description, a free slot, the section and its page in that order, and tells the
// reader about the first that fails. The slot is written only after all four have passed, so a
// refusal leaves the table as it was.
bool frmAddBookMark::addBookmark()
{
    // Blanks count as a description here; they are trimmed away only when the slot is filled.
    const QString description = txtAddBookMark->text();
    if (description.isEmpty()) {
        tell(this, QStringLiteral("Please enter a description for this section's bookmark."));
        return false;
    }
    core::ReaderSettings& settings = core::readerSettings();
    const std::optional<int> slot = core::bookmarks::lowestFreeSlot(settings.bookmarkSlots());
    if (!slot) {
        tell(this, QStringLiteral("There are no more free spaces for your bookmarks. Use the BOOKMARK menu to delete one."));
        return false;
    }
    // A slot without a section or a page could not be shown again; refuse it instead.
    const CurrentSection section = currentSection(m_session);
    // A section can be present and still have a null ID, so both are tested.
    if (!section.present || section.id.isNull()) {
        tell(this, QStringLiteral("There is no section in view to bookmark."));
        return false;
    }
    if (section.page.isNull()) {
        tell(this, QStringLiteral("This section has no page number, so it cannot be bookmarked."));
        return false;
    }
    settings.setBookmarkSlot(*slot, core::bookmarks::filledSlot(description, section.id, section.roman, section.page));
    return true;
}
