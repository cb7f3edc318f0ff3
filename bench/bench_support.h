#pragma once
// What the benchmarks share: a stand-in for the message boxes and dialogs that answers at once,
// and a private copy of a book in a working folder of its own, where the search list finds it.

#include "gui/platform/services.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QWidget;
class frmMain;

namespace bench {

// Answers every message with OK (Yes to a question, so that a search goes on with fewer
// sections than asked for) and cancels every dialog. Counts the messages it was shown.
class QuietServices : public platform::Services {
public:
    QuietServices();
    ~QuietServices() override;

    int messages = 0;
    QString lastMessage;

    platform::Answer message(QWidget* parent, const QString& text, const QString& title, platform::Icon icon,
                             platform::Buttons buttons) override;
    std::optional<QString> saveFileName(QWidget* parent, const platform::SaveDialogSettings& settings) override;
    std::optional<QString> openFileName(QWidget* parent, const platform::SaveDialogSettings& settings) override;
    bool printDialog(QWidget* parent, QPrinter& printer) override;
    bool printPreview(QWidget* parent, QPrinter& printer, const QString& title, const SheetPainter& paint) override;
    std::optional<platform::FontChoice> fontDialog(QWidget* parent, const platform::FontChoice& preset) override;
    std::optional<qint32> colorDialog(QWidget* parent, qint32 preset) override;
    void beep() override;
    QDate today() override;
};

// A folder of its own for the run: settings and data folders (so that no book of the reader's
// is found first and no setting of theirs is read or written) and a working folder holding a
// copy of the book as korvin.mdb. Must be made before the QApplication.
class BookFolder {
public:
    // Copies book into the working folder and makes it the current folder. False on failure.
    bool prepare(const QString& book, QString* error);
    QString bookPath() const;  // the copy
    QString workDir() const;

private:
    QTemporaryDir m_root;
};

// Counts the paint events that reach the widgets it is told to watch, anywhere in the
// application, so that a benchmark can wait for a window that does not exist yet (the headers
// index) as well as for one it holds. Installed on the application for its lifetime; every paint
// benchmark, floors included, runs with one, so that all pay the same for it.
class PaintWatch : public QObject {
public:
    using Match = std::function<bool(const QWidget*)>;
    explicit PaintWatch(Match match);
    // Watches the viewport of a text box or list, or any other one widget.
    explicit PaintWatch(const QWidget* widget);
    ~PaintWatch() override;

    int count() const { return m_count; }
    // Processes events until the watched widgets have been painted since `before` (a count()
    // taken before the click), and the window holding them has been flushed with the paint.
    // False when nothing was painted within the time limit.
    bool waitSince(int before, int timeoutMs = 2000) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Match m_match;
    int m_count = 0;
};

// Whether widget is the viewport of the text box or list with this object name (the page text
// is painted in the viewport of txtMain, the headers index in that of lstAll).
bool isViewportOf(const QWidget* widget, const char* boxName);

// What follows the first paint, run to its end: the check of the whole file (in a thread of its
// own) and then the rest of the row list, so that none of it falls into a timed repetition later.
// False when the rows did not complete within ten seconds (the book refused, say).
bool completeOpening(frmMain& window);

// The main window as the tests make it: the reader's settings afresh, the settings loaded, the
// window loaded and shown, the record set open on the first page, and that page painted; then
// what follows the first paint (completeOpening), unless rest is false, so that it does not fall
// into a timed repetition later. Null when any of it fails.
std::unique_ptr<frmMain> openMainWindow(int sectionsPerPage = 4, bool rest = true);

// Reads --book=PATH out of the arguments (removing it); empty when absent.
QString takeBookArgument(int& argc, char** argv);

}  // namespace bench
