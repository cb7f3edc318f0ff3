/*
 * Shows a Markdown guide in a window and handles the links in it itself. The constructor loads the
 * text, connects the links and the ways to close, then sets font size, window size and position. A
 * clicked link goes to followLink, which hands web and mail addresses to the desktop and passes a
 * fragment to showHeading; that walks the document for a heading whose anchorName equals the
 * fragment.
 */
#include "gui/commands/frmGuide.h"

#include "core/reader_settings.h"
#include "gui/app/desktop_identity.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The name a link gives a heading: "Using the keyboard" is "using-the-keyboard".
QString anchorName(const QString& heading)
{
    QString name;
    // Trimming first keeps outer blanks from becoming hyphens. Each inner blank gives its own
    // hyphen, so "Copy & paste" becomes "copy--paste": the mark goes, both blanks stay.
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
        else if (c.isSpace())
            name += QLatin1Char('-');
    }
    return name;
}

}  // namespace

frmGuide::frmGuide(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmGuide"));
    setWindowTitle(QStringLiteral("Reader's Guide"));
    // Closing deletes the window, so a plain pointer kept to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    txtGuide = new QTextBrowser(this);
    txtGuide->setObjectName(QStringLiteral("txtGuide"));
    txtGuide->setAccessibleName(QStringLiteral("Reader's guide"));
    // Otherwise the browser would follow links itself; anchorClicked is still emitted.
    txtGuide->setOpenLinks(false);
    app::useDesktopResources();
    txtGuide->setSource(QUrl(QStringLiteral("qrc:/guide/guide.md")), QTextDocument::MarkdownResource);
    connect(txtGuide, &QTextBrowser::anchorClicked, this, &frmGuide::followLink);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtGuide);
    layout->addLayout(buttons);

    followFontSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 6 / 10, area.height() * 8 / 10);
        move(area.center() - rect().center());
    }
    txtGuide->setFocus();
}

void frmGuide::followFontSize()
{
    QFont font = txtGuide->font();
    // Qt accepts only point sizes above zero.
    font.setPointSize(qMax<int>(1, core::readerSettings().display().FontSize));
    txtGuide->setFont(font);
    // The document keeps the font it was laid out in; it takes the new one as its default.
    txtGuide->document()->setDefaultFont(font);
}

bool frmGuide::showHeading(const QString& name)
{
    // Level 0 is ordinary text. If two headings give the same name, the first one wins.
    for (QTextBlock block = txtGuide->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || anchorName(block.text()) != name)
            continue;
        // Setting the cursor scrolls just far enough to show it, so the scroll bar must be set
        // afterwards.
        QTextCursor cursor(block);
        txtGuide->setTextCursor(cursor);
        // The heading at the top of the window, not just somewhere in it.
        const QRectF place = txtGuide->document()->documentLayout()->blockBoundingRect(block);
        txtGuide->verticalScrollBar()->setValue(int(place.top()));
        return true;
    }
    return false;
}

void frmGuide::followLink(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Anything else without a fragment is ignored, and an unknown heading leaves the view where it
    // is.
    if (url.hasFragment())
        showHeading(url.fragment());
}
