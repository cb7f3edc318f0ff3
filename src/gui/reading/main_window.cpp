#include "gui/reading/main_window.h"

#include "core/book_database.h"
#include "core/book_location.h"
#include "core/notice.h"
#include "core/own_book_place.h"
#include "core/reader_settings.h"
#include "core/text.h"
#include "core/settings.h"
#include "gui/app/end_of_session.h"
#include "gui/commands/frmGuide.h"
#include "gui/platform/busy_pointer.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/data_control.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"
#include "gui/plan/plan_keeper.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

using core::readerSettings;

namespace {
frmMain* g_main = nullptr;
std::function<void()> g_endProgramHook;
}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), m_session(new core::ReadingSession(this))
{
    g_main = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(core::kBookTitle);
    createControls();
    buildMenuBar();
    connectSession();
    setupLayout();
    setupNotePane();
    setupFindTool();
    setupQueryTool();
    setupNavigation();
    setupMenuCommands();
    setupBookmarkMenu();
    setupAddedCommands();
    setupDesktopManners();
    m_planKeeper = new PlanKeeper(*this);
    setupFindAllCommands();
    setupImportCommand();
}

frmMain::~frmMain()
{
    // The controls die after this window's own members; a signal they send while they go (the
    // note pane losing the focus, say) must not reach handlers of a window that is gone.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // The tools' windows work on the session, and the session reaches into this window's note
    // pane: they go first, before the controls.
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
    delete m_session;
    m_session = nullptr;
    if (g_main == this)
        g_main = nullptr;
}

frmMain* frmMain::instance()
{
    return g_main;
}

void frmMain::setEndProgramHook(std::function<void()> hook)
{
    g_endProgramHook = std::move(hook);
}

void frmMain::endProgram(int exitCode)
{
    if (g_endProgramHook) {
        g_endProgramHook();
        return;
    }
    QCoreApplication::exit(exitCode);
}

frmMain::Twips frmMain::twips(QWidget* control) const
{
    return m_twips.value(control);
}

void frmMain::setTwips(QWidget* control, const Twips& t)
{
    m_twips[control] = t;
    control->setGeometry(platform::twipsToPixels(t.left), platform::twipsToPixels(t.top),
                         platform::twipsToPixels(t.width), platform::twipsToPixels(t.height));
}

void frmMain::createControls()
{
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // The controls below the menu bar keep the design's font; the menus follow the desktop.
    platform::useDialogFont(client);

    auto place = [this](QWidget* w, const char* name, double l, double t, double wd, double h) {
        w->setObjectName(QString::fromLatin1(name));
        setTwips(w, {l, t, wd, h});
    };

    famHidden = new QGroupBox(client);
    place(famHidden, "famHidden", 210, 315, 3165, 1680);

    txtMain = new platform::TextBox(famHidden);
    place(txtMain, "txtMain", 210, 240, 2850, 645);
    txtMain->setAccessibleName(QStringLiteral("Page text"));
    platform::tabMovesFocus(txtMain);

    cmdBar = new QPushButton(QStringLiteral("Enter note here"), famHidden);
    place(cmdBar, "cmdBar", 210, 1050, 2850, 195);
    cmdBar->setFocusPolicy(Qt::NoFocus);

    txtNote = new platform::TextBox(famHidden);
    place(txtNote, "txtNote", 210, 945, 2850, 645);
    txtNote->setAccessibleName(QStringLiteral("Note"));
    platform::tabMovesFocus(txtNote);
    txtNote->setText(QStringLiteral("Enter Your Note Here") + core::kCrLf);

    famTextToLookFor = new QGroupBox(QStringLiteral("Text to look for"), client);
    place(famTextToLookFor, "famTextToLookFor", 0, 2205, 3510, 1095);
    txtFind = new QLineEdit(famTextToLookFor);
    place(txtFind, "txtFind", 120, 240, 2175, 285);
    txtFind->setAccessibleName(QStringLiteral("Text to look for"));
    optFind[0] = new QRadioButton(QStringLiteral("Whole Word"), famTextToLookFor);
    place(optFind[0], "optFind_0", 2280, 160, 1200, 195);
    optFind[1] = new QRadioButton(QStringLiteral("Any Part"), famTextToLookFor);
    place(optFind[1], "optFind_1", 2280, 360, 1200, 195);
    optFind[1]->setChecked(true);
    platform::tabToSelectedOption({optFind[0], optFind[1]});
    const char* findCaptions[4] = {"&Next", "&Previous", "&First", "&Last"};
    const double findLefts[4] = {960, 120, 1800, 2640};
    for (int i = 0; i < 4; ++i) {
        cmdFind[i] = new QPushButton(QString::fromLatin1(findCaptions[i]), famTextToLookFor);
        cmdFind[i]->setAutoDefault(false);
        place(cmdFind[i], qPrintable(QStringLiteral("cmdFind_%1").arg(i)), findLefts[i], 600, 800, 375);
    }

    famMove = new QGroupBox(QStringLiteral("Moving between pages"), client);
    place(famMove, "famMove", 3570, 2205, 3045, 1095);
    datMain = new platform::DataControl(famMove);
    place(datMain, "datMain", 120, 250, 2790, 300);
    datMain->setCaption(QStringLiteral("Click to move around"));
    hsbMain = new QScrollBar(Qt::Horizontal, famMove);
    place(hsbMain, "hsbMain", 120, 735, 2790, 255);
    hsbMain->setAccessibleName(QStringLiteral("Page"));
    // Reached with Tab and moved with the arrow keys; a click on it leaves the focus where it is.
    hsbMain->setFocusPolicy(Qt::TabFocus);
    platform::keysFollowScrollBar(hsbMain);
    // Its thumb moves with every jump; filling its own background spares the frame beneath it
    // a repaint of that strip (see platform::TextBox).
    hsbMain->setAutoFillBackground(true);
    hsbMain->setSingleStep(1);
    hsbMain->setPageStep(5);
    // Change is the value after a click, a key or the release of the thumb; while the thumb is
    // dragged only Scroll is reported.
    hsbMain->setTracking(false);

    famQuery = new QGroupBox(QStringLiteral("Query"), client);
    place(famQuery, "famQuery", 6720, 2205, 1110, 1095);
    cmdQuery[0] = new QPushButton(QStringLiteral("&Query"), famQuery);
    place(cmdQuery[0], "cmdQuery_0", 130, 255, 855, 330);
    cmdQuery[1] = new QPushButton(QStringLiteral("&UnQuery"), famQuery);
    place(cmdQuery[1], "cmdQuery_1", 135, 660, 855, 330);

    famGoTo = new QGroupBox(QStringLiteral("To Section..."), client);
    place(famGoTo, "famGoTo", 7920, 2205, 1215, 1095);
    cmbGoto = new QComboBox(famGoTo);
    place(cmbGoto, "cmbGoto", 120, 255, 990, 315);
    platform::nameListBox(cmbGoto, QStringLiteral("To Section"));
    cmdGoTo = new QPushButton(QStringLiteral("&Headers"), famGoTo);
    place(cmdGoTo, "cmdGoTo", 90, 645, 975, 330);

    cmdLocate = new QPushButton(QStringLiteral("LOCATE"), client);
    place(cmdLocate, "cmdLocate", 5460, 1680, 1380, 330);
    cmdLocate->setFocusPolicy(Qt::NoFocus);
    cmdLocate->hide();

    cdlPrint = new platform::CommonDialog(this);
    cdlPrint->setObjectName(QStringLiteral("cdlPrint"));

    // Tab follows the window as it is read: the page, the note, then the frames along the bottom
    // from left to right, each from its top left; the find buttons in their order on the screen.
    // Of the two option buttons Tab stops at the selected one.
    platform::setTabChain({txtMain, txtNote, txtFind, optFind[0], optFind[1], cmdFind[1], cmdFind[0], cmdFind[2],
                           cmdFind[3], datMain->firstButton(), datMain->previousButton(), datMain->nextButton(),
                           datMain->lastButton(), hsbMain, cmdQuery[0], cmdQuery[1], cmbGoto, cmdGoTo});

    // The data control moves by one section or to either end; it never leaves the record set.
    using Step = core::ReadingSession::DataStep;
    connect(datMain, &platform::DataControl::moveFirstRequested, this,
            [this] { m_session->stepDataControl(Step::First); });
    connect(datMain, &platform::DataControl::moveLastRequested, this,
            [this] { m_session->stepDataControl(Step::Last); });
    connect(datMain, &platform::DataControl::moveNextRequested, this,
            [this] { m_session->stepDataControl(Step::Next); });
    connect(datMain, &platform::DataControl::movePreviousRequested, this,
            [this] { m_session->stepDataControl(Step::Previous); });

    connect(hsbMain, &QScrollBar::valueChanged, this, [this](int) { hsbMain_Change(); });
    connect(hsbMain, &QScrollBar::sliderMoved, this, &frmMain::hsbMain_Scroll);
}

void frmMain::buildMenuBar()
{
    QMenuBar* bar = menuBar();
    const char* top[6] = {"&File", "&Edit", "&View", "&Tools", "&BookMark", "&Help"};
    for (int i = 0; i < 6; ++i) {
        mnuMain[i] = bar->addMenu(QString::fromLatin1(top[i]));
        mnuMain[i]->setObjectName(QStringLiteral("mnuMain_%1").arg(i));
    }
    auto item = [](QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        return a;
    };

    mnuFile[0] = item(mnuMain[0], "mnuFile_0", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFile[1] = item(mnuMain[0], "mnuFile_1", "-");
    mnuFile[2] = item(mnuMain[0], "mnuFile_2", "&Export to Text File", QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuFile[3] = item(mnuMain[0], "mnuFile_3", "-");
    mnuFile[4] = item(mnuMain[0], "mnuFile_4", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X));

    mnuEdit[0] = item(mnuMain[1], "mnuEdit_0", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));

    mnuView[0] = item(mnuMain[2], "mnuView_0", "&This text in new window...", QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuView[1] = item(mnuMain[2], "mnuView_1", "&Headers Index...", QKeySequence(Qt::CTRL | Qt::Key_H));
    mnuView[2] = item(mnuMain[2], "mnuView_2", "&Note Window");
    mnuView[2]->setCheckable(true);
    mnuView[3] = item(mnuMain[2], "mnuView_3", "-");
    mnuParaMenu = mnuMain[2]->addMenu(QStringLiteral("&Sections per page"));
    mnuParaMenu->setObjectName(QStringLiteral("mnuParaMenu"));
    mnuView[4] = mnuParaMenu->menuAction();
    mnuView[4]->setObjectName(QStringLiteral("mnuView_4"));
    for (int n = 1; n <= 10; ++n) {
        const QKeySequence key = n <= 9 ? QKeySequence(Qt::SHIFT | Qt::Key(Qt::Key_F1 + n - 1))
                                        : QKeySequence(Qt::SHIFT | Qt::Key_F11);
        mnuPara[n] = item(mnuParaMenu, QStringLiteral("mnuPara_%1").arg(n), QString::number(n), key);
        mnuPara[n]->setCheckable(true);
    }
    mnuFontMenu = mnuMain[2]->addMenu(QStringLiteral("&Font Size"));
    mnuFontMenu->setObjectName(QStringLiteral("mnuFontMenu"));
    mnuView[5] = mnuFontMenu->menuAction();
    mnuView[5]->setObjectName(QStringLiteral("mnuView_5"));
    const char* fonts[5] = {"&Small", "&Medium", "&Large", "&Extra Large", "&Really too large"};
    for (int i = 0; i < 5; ++i) {
        mnuFont[i] = item(mnuFontMenu, QStringLiteral("mnuFont_%1").arg(i), QString::fromLatin1(fonts[i]));
        mnuFont[i]->setCheckable(true);
    }

    mnuTools[1] = item(mnuMain[3], "mnuTools_1", "&Options...", QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuTools[2] = item(mnuMain[3], "mnuTools_2", "-");
    mnuTools[3] = item(mnuMain[3], "mnuTools_3", "&Find Your Note...", QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuTools[4] = item(mnuMain[3], "mnuTools_4", "&Goto Page...", QKeySequence(Qt::Key_F5));
    mnuTools[5] = item(mnuMain[3], "mnuTools_5", "-");
    mnuTools[6] = item(mnuMain[3], "mnuTools_6", "&Feast Preparation Wizard...");

    mnuBookMark[0] = item(mnuMain[4], "mnuBookMark_0", "&Add Bookmark", QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuBookMark[1] = item(mnuMain[4], "mnuBookMark_1", "&Edit/Remove BookMarks");
    mnuBookMark[2] = item(mnuMain[4], "mnuBookMark_2", "-");
    for (int i = 3; i <= 11; ++i) {
        mnuBookMark[i] = mnuMain[4]->addAction(QString());
        mnuBookMark[i]->setObjectName(QStringLiteral("mnuBookMark_%1").arg(i));
        mnuBookMark[i]->setVisible(false);
    }

    mnuHelp = item(mnuMain[5], "mnuHelp", "&About...");
}

// ---------------------------------------------------------------------------------------------
// Start-up

bool frmMain::Form_Load()
{
    core::ReaderSettings& settings = core::readerSettings();
    core::SessionFlags& flags = m_session->flags();
    flags.ListsUpdating = false;
    flags.PageJumpActive = false;
    if (!LoadDataBase())
        return false;
    // CenterForm on the main window; step 11 replaces the place it gives.
    cmbGoto->clear();
    for (int i = 1; i <= core::kSectionCount; ++i)
        cmbGoto->addItem(QString::number(i));
    flags.ListsUpdating = true;
    cmbGoto->setCurrentIndex(0);
    flags.ListsUpdating = false;
    settings.editDisplay([](core::DisplaySettings& d) { d.NoteHeight = 700; });
    core::SettingsSetAtStart();
    mnuView[2]->setChecked(settings.display().ViewNote);
    CreateMenu();
    {
        const QSignalBlocker block(hsbMain);
        hsbMain->setRange(1, core::kPageCount);
        hsbMain->setValue(1);
    }
    for (int n = 1; n <= 10; ++n)
        mnuPara[n]->setChecked(n == settings.display().ParagraphsPerPage);

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The part of the screen that panels and docks leave free.
        const QRect area = screen->availableGeometry();
        const QSize outer(int(area.width() * 0.98), int(area.height() * 0.95));
        const QSize frame = frameGeometry().size() - geometry().size();
        resize(outer - frame);
        move(area.topLeft());
    }
    styleTextBoxes();
    return true;
}

bool frmMain::LoadDataBase()
{
    const auto refuse = [this](const QString& file, const QString& why) {
        platform::showMessage(this,
                              QStringLiteral("Unable to open the book database: ") + file + core::kCrLf + core::kCrLf + why,
                              core::kBookTitle, platform::Icon::Critical);
        return false;
    };
    // A book named on the command line replaces the search list.
    const QString given = core::givenBook();
    // The reader's own book behind a link that leads nowhere: no other book is opened instead.
    if (given.isEmpty()) {
        if (const std::optional<core::OwnPlaceRefusal> own = core::ownPlaceRefusal())
            return refuse(own->place, own->why);
    }
    // The search list checks each of its places; a book named is checked here.
    const std::optional<core::FoundBook> found =
        given.isEmpty() ? core::findDatabase()
                        : (core::FileExists(given) ? std::optional<core::FoundBook>({given, core::databaseCandidates()})
                                                   : std::nullopt);
    if (!found) {
        platform::showMessage(this,
                              QStringLiteral("Unable to find: ") + (given.isEmpty() ? core::kDatabaseName : given) +
                                  core::kCrLf + core::kCrLf +
                                  QStringLiteral("Please make sure it is in the same directory as this program."),
                              core::kBookTitle, platform::Icon::Critical);
        return false;
    }
    // A book in the Access format is converted, the installed one copied for this reader.
    const core::BookOpening opening = m_session->openFoundBook(*found);
    if (!opening.ok)
        return refuse(opening.failedFile, opening.error);
    if (opening.notice)
        platform::showMessage(this, opening.notice->text, opening.notice->title, platform::iconOf(opening.notice->icon));
    return true;
}

bool frmMain::openRecordSet()
{
    if (!m_session->database())
        return false;
    QString error;
    if (!m_session->openRecordSet(&error)) {
        platform::showMessage(this,
                              QStringLiteral("Unable to open the book database: ") + databaseName() + core::kCrLf +
                                  core::kCrLf + error,
                              core::kBookTitle, platform::Icon::Critical);
        return false;
    }
    // The rest is queued once the page text has been painted (eventFilter), so that it runs after
    // the page has gone to the screen; a window that is not painted (minimised at its start, say)
    // gets it a second later.
    m_openingPending = true;
    txtMain->viewport()->installEventFilter(this);
    QTimer::singleShot(1000, this, &frmMain::completeOpening);
    return true;
}

void frmMain::completeOpening()
{
    if (!m_openingPending)
        return;
    m_openingPending = false;
    txtMain->viewport()->removeEventFilter(this);
    m_session->completeOpening();
}

void frmMain::refuseBook(const QString& file, const QString& reason)
{
    m_openingPending = false;
    platform::showMessage(this,
                          QStringLiteral("Unable to open the book database: ") + file + core::kCrLf + core::kCrLf +
                              reason,
                          core::kBookTitle, platform::Icon::Critical);
    for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
        if (window)
            window->hide();
    }
    hide();
    endProgram(1);
}

bool frmMain::runRecordOperation(const std::function<void()>& operation)
{
    return m_session->run(operation);
}

void frmMain::connectSession()
{
    connect(m_session, &core::ReadingSession::notice, this, [this](const core::Notice& notice) {
        platform::showMessage(this, notice.text, notice.title, platform::iconOf(notice.icon));
    });
    connect(m_session, &core::ReadingSession::busyChanged, this, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(platform::busyCursor());
        else
            QApplication::restoreOverrideCursor();
    });
    // A page that cannot be composed leaves the box empty rather than showing the last one. The
    // box is emptied then and not before every page: each text given to it is laid out and
    // painted, and a page move would pay for two.
    connect(m_session, &core::ReadingSession::pageFailed, this, [this] { txtMain->setText(QString()); });
    connect(m_session, &core::ReadingSession::pageComposed, this, &frmMain::showPage);
    connect(m_session, &core::ReadingSession::findTextSet, this, [this](const QString& text) { txtFind->setText(text); });
    connect(m_session, &core::ReadingSession::bookRefused, this, &frmMain::refuseBook);
    connect(m_session, &core::ReadingSession::showWanted, this, [this] {
        show();
        repaint();
    });
}

// ---------------------------------------------------------------------------------------------
// The page

QString frmMain::pageText() const
{
    return txtMain->text();
}

void frmMain::WriteTextToScreen()
{
    m_session->composePage();
}

void frmMain::showPage(const core::PageView& page)
{
    txtMain->setText(page.text);
    setWindowTitle(page.caption);

    const QString find = txtFind->text();
    if (find.size() > 1)
        selectFirstOccurrence(find);
}

void frmMain::selectFirstOccurrence(const QString& text)
{
    // One at the very start of the page is not selected.
    const int p = int(txtMain->text().indexOf(text, 0, Qt::CaseInsensitive));
    if (p > 0) {
        txtMain->setFocus();
        txtMain->select(p, int(text.size()));
    }
}

// ---------------------------------------------------------------------------------------------
// The page scroll bar

void frmMain::hsbMain_Change()
{
    cmdLocate->hide();
    m_session->jumpToScrollPage(hsbMain->value());
}

void frmMain::hsbMain_Scroll(int value)
{
    if (cmdLocate->isHidden())
        cmdLocate->show();
    const Twips move = twips(famMove);
    const Twips bar = twips(hsbMain);
    Twips locate = twips(cmdLocate);
    locate.left = move.left + locate.width * 1.15 * value / hsbMain->maximum();
    locate.top = move.top + bar.top - locate.height + 20;
    setTwips(cmdLocate, locate);
    cmdLocate->raise();
    cmdLocate->setText(QStringLiteral("Page  ") + QString::number(value));
}

// ---------------------------------------------------------------------------------------------
// Fonts

void frmMain::styleTextBoxes()
{
    const core::DisplaySettings& s = readerSettings().display();
    for (platform::TextBox* box : {txtMain, txtNote}) {
        box->setFont(platform::displayFont(box->font(), s));
        QPalette p = box->palette();
        p.setColor(QPalette::Text, platform::colorFromPacked(s.ForeColor));
        p.setColor(QPalette::Base, platform::colorFromPacked(s.BackColor));
        box->setPalette(p);
    }
}

void frmMain::ApplyFontSettings()
{
    styleTextBoxes();
    // The reader's guide follows the reader's font size.
    if (auto* guide = qobject_cast<frmGuide*>(openWindow(QStringLiteral("frmGuide"))))
        guide->followFontSize();
    runRecordOperation([this] { WriteTextToScreen(); });
}

void frmMain::applyFontSettingsAndCheckPageSize()
{
    ApplyFontSettings();
    for (int n = 1; n <= 10; ++n)
        mnuPara[n]->setChecked(false);
    const int chosen = readerSettings().display().ParagraphsPerPage;
    if (chosen >= 1 && chosen <= 10)
        mnuPara[chosen]->setChecked(true);
}

// ---------------------------------------------------------------------------------------------
// What the tools' windows ask of this window

void frmMain::bringToFront()
{
    show();
    activateWindow();
    setFocus();
}

void frmMain::selectInNote(const QString& text)
{
    // The record set ignored letter case; the selection does not, so a note holding the text
    // only in another case gets its first characters selected.
    activateWindow();
    txtNote->setFocus();
    const qsizetype found = txtNote->text().indexOf(text, 0, Qt::CaseSensitive);
    txtNote->select(found < 0 ? 0 : int(found), int(text.size()));
}

// ---------------------------------------------------------------------------------------------
// Windows

QWidget* frmMain::openWindow(const QString& name) const
{
    // A window that has been closed waits hidden for its deletion: it is not open any more.
    const QPointer<QWidget> w = m_windows.value(name);
    return w && w->isVisible() ? w.data() : nullptr;
}

QWidget* frmMain::showWindow(const QString& name, const std::function<QWidget*()>& create)
{
    if (QWidget* open = openWindow(name)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    QWidget* w = create();
    if (!w)
        return nullptr;
    w->setAttribute(Qt::WA_DeleteOnClose);
    m_windows.insert(name, w);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // An end asked by the system has written what it could already (see end_of_session.h).
    if (app::endingUnattended(*this)) {
        event->accept();
        app::finishEndOfSession(*this);
        return;
    }
    // A book refused by the check of the whole file gets nothing written, not even the settings;
    // a check still to come runs now, before anything is written.
    if (!m_session->ensureBookChecked()) {
        event->accept();
        return;
    }
    // A note typed since the last movement is written before the program ends.
    writePendingNote();
    // The page shown may count as read (that goes into the book).
    m_planKeeper->finishReading();
    QString error;
    if (!core::SaveSettings(&error)) {
        // The program ends all the same; the reader learns what was not kept.
        platform::showMessage(this, app::settingsNotSavedText(error), core::kBookTitle, platform::Icon::Exclamation);
    } else if (QString placeError; !m_planKeeper->keepPlace(&placeError)) {
        // The place goes into the same file, after the settings: a file that could not take the
        // settings is left as it was.
        platform::showMessage(this, app::placeNotKeptText(placeError), core::kBookTitle, platform::Icon::Exclamation);
    }
    // The system asked the program to end while a box was up: it has ended already.
    if (app::endingUnattended(*this)) {
        event->accept();
        return;
    }
    event->accept();
    endProgram();
}
