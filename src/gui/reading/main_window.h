#pragma once
// frmMain, the reading window: the page text, the note pane, the find, move, query and go-to
// frames, and the menu bar. Its closing ends the program. It is a view of the reading session
// (core/reading/reading_session.h), which owns the book, the record set and the shared flags.
//
// The window's procedures are defined in this folder, one file for each part of the window, all
// named main_window_*: the layout and splitter in _layout, the note pane in _note, find in _find,
// query in _query, section and page jumps in _navigation, the menu commands in _menus, the
// Bookmark menu in _bookmarks, the tools' windows in _tools, and the items appended to the menus
// (all notes, Back and Forward, the print preview) with the mouse's back and forward buttons in
// _appended_items.

#include "core/record_set.h"
#include "core/reading/note_binding.h"
#include "core/reading/reading_session.h"
#include "gui/reading/reading_view.h"

#include <QGroupBox>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class PlanKeeper;

namespace platform {
class DataControl;
class TextBox;
class CommonDialog;
}  // namespace platform

class frmMain : public QMainWindow, public reading::ReadingView {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The one main window of the run (null before it is made and after it is gone).
    static frmMain* instance();

    // --- start-up -------------------------------------------------------------------------
    // The load steps; false when the program must end (no book, or a book that cannot be
    // opened; the message has been shown).
    bool Form_Load();
    bool LoadDataBase();
    // After the load: opens the record set on tblMain and composes the first page. What the page
    // does not wait for (the check of the whole book file, the rest of the row list) follows once
    // the page has been painted, or at the first note write, or at the end, whichever comes first.
    bool openRecordSet();
    // Runs that rest now, if it has not run yet.
    void completeOpening();

    // --- the reading session: the book, its record set and the shared flags ----------------
    core::ReadingSession& session() { return *m_session; }
    core::RecordSet& records() { return m_session->records(); }
    bool hasRecords() const { return m_session->hasRecords(); }
    QString databaseName() const { return m_session->databaseName(); }
    // Runs a record-set operation as a tool does; a failure is shown with its description in a
    // box titled with the application title. False when it failed.
    bool runRecordOperation(const std::function<void()>& operation);

    // --- page and caption -----------------------------------------------------------------
    // Composes and shows the page that starts with the current section.
    void WriteTextToScreen();
    // The page text as shown in txtMain (CR LF line breaks).
    QString pageText() const;

    // --- layout ---------------------------------------------------------------------------
    void Form_Resize();
    void MainFormResize();

    // --- note pane ------------------------------------------------------------------------
    // Writes a changed note into its record. False when the write failed (the reader has been
    // told; the note stays in the pane).
    bool writePendingNote();
    bool noteChanged() const;

    // --- the tools' windows and commands ----------------------------------------------------
    // A window that is open is only brought to the front (main_window_tools.cpp).
    bool SearchCurrentTxtBox(const QString& t);  // main_window_find.cpp
    // Selects the first occurrence of the text on the page, letter case ignored, and gives the
    // page the focus; one at the very start of the page is left unselected.
    void selectFirstOccurrence(const QString& text);
    void showQueryDialog();
    void showHeadersIndex() override;
    void showNoteSearch();
    void showGotoPage();
    void showAddBookmark();
    void showEditBookmarks();
    void showFeastWizard();
    void showOptions();
    void showAbout();
    void showTempWindow();
    void printPage();                            // main_window_menus.cpp
    void showPrintPreview();                     // main_window_appended_items.cpp
    void showAllNotes();                         // main_window_appended_items.cpp
    void showFindAll();                          // main_window_find_all.cpp
    // The reader's place and the reading plan (gui/plan/plan_keeper.h).
    PlanKeeper& planKeeper() const { return *m_planKeeper; }
    // The file dialog, then the notes of the chosen file merged into the book.
    void importNotes();                          // main_window_import.cpp
    // The text "&Print" prints: the page, an empty line and the citation line; nothing when the
    // section's page cannot be read.
    std::optional<QString> printText();
    void ExportText();                           // main_window_menus.cpp
    // Puts the display settings on the page and note boxes (styleTextBoxes) and recomposes the
    // page.
    void ApplyFontSettings();
    // Puts the display settings' font and colours on the page and note boxes, without
    // recomposing.
    void styleTextBoxes();

    // --- what the tools' windows ask of this window (reading::ReadingView) -----------------
    void bringToFront() override;
    void selectInNote(const QString& text) override;
    void applyFontSettingsAndCheckPageSize() override;
    void CreateMenu() override;

    // Shows the window of this name when it is open (to the front), or makes it with create,
    // shows it not modal and remembers it until it is destroyed.
    QWidget* showWindow(const QString& name, const std::function<QWidget*()>& create);
    QWidget* openWindow(const QString& name) const;

    // Ends the program (tests replace it so that the test run goes on).
    static void setEndProgramHook(std::function<void()> hook);
    static void endProgram(int exitCode = 0);

    // --- controls (objectName = the design name) ------------------------------------------
    QWidget* client = nullptr;  // the inner area below the menu bar
    QGroupBox* famHidden = nullptr;
    platform::TextBox* txtMain = nullptr;
    QPushButton* cmdBar = nullptr;
    platform::TextBox* txtNote = nullptr;
    // The note pane's status, on the bar above it: a note joined with another copy's changes.
    QLabel* lblNoteStatus = nullptr;
    QGroupBox* famTextToLookFor = nullptr;
    QLineEdit* txtFind = nullptr;
    QRadioButton* optFind[2] = {};
    QPushButton* cmdFind[4] = {};
    QGroupBox* famMove = nullptr;
    platform::DataControl* datMain = nullptr;
    QScrollBar* hsbMain = nullptr;
    QGroupBox* famQuery = nullptr;
    QPushButton* cmdQuery[2] = {};
    QGroupBox* famGoTo = nullptr;
    QComboBox* cmbGoto = nullptr;
    QPushButton* cmdGoTo = nullptr;
    QPushButton* cmdLocate = nullptr;
    platform::CommonDialog* cdlPrint = nullptr;

    QMenu* mnuMain[6] = {};
    QAction* mnuFile[5] = {};
    QAction* mnuEdit[1] = {};
    QAction* mnuView[6] = {};
    QMenu* mnuParaMenu = nullptr;
    QAction* mnuPara[11] = {};  // 1..10
    QMenu* mnuFontMenu = nullptr;
    QAction* mnuFont[5] = {};
    // The sizes of the "&Font Size" items, in points.
    static constexpr qint16 kFontSizes[5] = {10, 14, 17, 24, 30};
    QAction* mnuTools[7] = {};  // 1..6
    QAction* mnuBookMark[12] = {};
    QAction* mnuHelp = nullptr;
    // Appended to their menus, in none of the arrays above.
    QAction* mnuPrintPreview = nullptr;
    QAction* mnuBack = nullptr;
    QAction* mnuForward = nullptr;
    QAction* mnuAllNotes = nullptr;
    QAction* mnuFindAll = nullptr;
    QAction* mnuFocusFind = nullptr;  // Ctrl+F, in no menu
    QAction* mnuFindNext = nullptr;   // F3, in no menu
    QAction* mnuImportNotes = nullptr;

    // Design geometry in twips of a control, for the layout.
    struct Twips {
        double left = 0, top = 0, width = 0, height = 0;
    };
    Twips twips(QWidget* control) const;
    void setTwips(QWidget* control, const Twips& t);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void buildMenuBar();
    void connectSession();
    void showPage(const core::PageView& page);
    // The check of the whole file refused the book: the reader is told, and the program ends
    // without writing the note or the settings.
    void refuseBook(const QString& file, const QString& reason);
    void hsbMain_Change();
    void hsbMain_Scroll(int value);

    // Each subsystem connects its controls here.
    void setupLayout();
    void setupNotePane();
    void setupFindTool();
    void setupQueryTool();
    void setupNavigation();
    void setupMenuCommands();
    void setupBookmarkMenu();
    void setupAddedCommands();
    void setupFindAllCommands();
    void setupDesktopManners();  // main_window_desktop.cpp
    void setupImportCommand();   // main_window_import.cpp

    // txtNote as the session's note pane.
    class NoteBox : public core::NotePane {
    public:
        platform::TextBox* box = nullptr;
        QString text() const override;
        void setText(const QString& text) override;
        bool isEmpty() const override;
        void setReadOnly(bool readOnly) override;
        int caret() const override;
        void setCaret(int position) override;
        void applyEdits(const QList<core::TextEdit>& edits) override;
    };

    core::ReadingSession* m_session;
    PlanKeeper* m_planKeeper = nullptr;
    NoteBox m_noteBox;
    QHash<QString, QPointer<QWidget>> m_windows;
    QHash<QWidget*, Twips> m_twips;

    // splitter
    bool m_barDragging = false;

    bool m_openingPending = false;  // the rest of the opening waits for the first paint

public:
    // The part of frmMain that the layout code keeps between events.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
