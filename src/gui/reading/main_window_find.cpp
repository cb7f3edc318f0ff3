// The find tool of the main window: the four buttons and the Enter key of the find box look for
// the text first inside the page shown, then, through the session, in the record set in effect
// (the whole book or a query result).

#include "gui/reading/main_window.h"

#include "core/text.h"
#include "core/notice.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

enum FindButton { FindNextButton = 0, FindPreviousButton = 1, FindFirstButton = 2, FindLastButton = 3 };

// Only blanks count: a tab or a line break typed into the box is part of the text looked for.
using core::trimBlanks;

void cmdFind_Click(frmMain* w, int index)
{
    // Trimmed first, so that a second Whole Word click does not pile up blanks.
    QString find = trimBlanks(w->txtFind->text());
    w->txtFind->setText(find);
    if (w->optFind[0]->isChecked()) {
        find = QLatin1Char(' ') + find + QLatin1Char(' ');
        w->txtFind->setText(find);
    }
    if (trimBlanks(find).isEmpty()) {
        platform::showMessage(w, QStringLiteral("Please enter some text to first look for."), core::kBookTitle,
                              platform::Icon::Information);
        return;
    }
    if (!w->hasRecords())
        return;

    w->txtMain->setFocus();
    // Next walks the occurrences on the page first.
    if (index == FindNextButton && w->SearchCurrentTxtBox(find))
        return;
    static constexpr core::FindDirection kDirections[4] = {core::FindDirection::Next, core::FindDirection::Previous,
                                                          core::FindDirection::First, core::FindDirection::Last};
    if (w->session().findInBody(kDirections[index], find) != core::FindResult::Found)
        return;
    // The page the search composed has selected a find text of more than one character already.
    if (find.size() <= 1)
        w->selectFirstOccurrence(find);
}

}  // namespace

void frmMain::setupFindTool()
{
    for (int i = 0; i < 4; ++i)
        connect(cmdFind[i], &QPushButton::clicked, this, [this, i] { cmdFind_Click(this, i); });
    // Enter in the find box is "&Next", but leaves the caret at the start of what it found
    // instead of a selection, so that typing on does not replace the page text.
    connect(txtFind, &QLineEdit::returnPressed, this, [this] {
        cmdFind_Click(this, FindNextButton);
        txtMain->setSelLength(0);
    });
}

bool frmMain::SearchCurrentTxtBox(const QString& t)
{
    const int start = txtMain->selStart();
    if (start < 1)
        return false;  // a selection at the very start of the page is no occurrence of its own
    // From the last character of the current selection on (0-based start + length - 1), so an
    // occurrence may overlap the end of the one before it.
    const qsizetype from = qsizetype(start) + t.size() - 1;
    const QString page = txtMain->text();
    if (from > page.size())
        return false;
    const qsizetype q = page.indexOf(t, from, Qt::CaseInsensitive);
    if (q <= 0)
        return false;
    txtMain->select(int(q), int(t.size()));
    txtMain->setFocus();
    return true;
}
