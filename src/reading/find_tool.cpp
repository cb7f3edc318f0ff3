// The find tool of the main window: the four buttons and the Enter key of the find box look for
// the text first inside the page shown, then through the record set in effect (the whole book or
// a query result).

#include "reading/main_window.h"

#include "core/criteria.h"
#include "core/globals.h"
#include "platform/services.h"
#include "platform/text_box.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

enum FindButton { FindNextButton = 0, FindPreviousButton = 1, FindFirstButton = 2, FindLastButton = 3 };

// Only blanks count: a tab or a line break typed into the box is part of the text looked for.
QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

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
        platform::showMessage(w, QStringLiteral("Please enter some text to first look for."), app::kBookTitle,
                              platform::Icon::Information);
        return;
    }
    if (!w->hasRecords())
        return;
    app::RecordSet& records = w->records();

    const QVariant saved = records.hasCurrent() ? records.Bookmark() : QVariant();
    w->txtMain->setFocus();

    const QString criteria = app::containsCriterion(QStringLiteral("body"), find);
    bool foundOnPage = false;
    bool noMatch = false;
    const bool searched = w->runRecordOperation([&] {
        if (index == FindNextButton) {
            foundOnPage = w->SearchCurrentTxtBox(find);
            if (foundOnPage)
                return;
        }
        // The record-movement handler composes the page inside the search.
        switch (index) {
        case FindNextButton:
            records.FindNext(criteria);
            break;
        case FindPreviousButton:
            records.FindPrevious(criteria);
            break;
        case FindFirstButton:
            records.FindFirst(criteria);
            break;
        case FindLastButton:
            records.FindLast(criteria);
            break;
        }
        noMatch = records.NoMatch();
    });
    if (!searched || foundOnPage)
        return;

    if (noMatch) {
        // Back to where the reader was before the click; the page is composed from there again.
        if (saved.isValid())
            w->runRecordOperation([&] { records.setBookmark(saved); });
        platform::showMessage(w, QStringLiteral("There were no more paragraphs found containing your search text."),
                              app::kAppTitle, platform::Icon::Information);
        return;
    }
    const int p = int(w->txtMain->text().indexOf(find, 0, Qt::CaseInsensitive));
    if (p > 0) {
        w->txtMain->setFocus();
        w->txtMain->select(p, int(find.size()));
    }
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
