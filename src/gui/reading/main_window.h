#pragma once
// frmMain, the reading window: the page text, the note pane, the find, move, query and go-to
// frames, and the menu bar. Its closing ends the program. It is a view of the reading session
// (core/reading_session.h), which owns the book, the record set and the shared flags.
//
// The window's procedures are defined in this folder, one file for each part of the window: layout
// and splitter in main_layout.cpp, the note pane in note_pane.cpp, find in find_tool.cpp, query in
// query_tool.cpp, section and page jumps in navigation.cpp, the menu commands in
// menu_commands.cpp, the Bookmark menu in bookmark_menu.cpp, the tools' windows in
// tool_windows.cpp, and the items appended to the menus (all notes, Back and Forward, the print
// preview) with the mouse's back and forward buttons in added_commands.cpp.

#include "core/book_database.h"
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
    app::ReadingSession& session() { return *m_session; }
    app::RecordSet& records() { return m_session->records(); }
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

    // --- bookmarks ------------------------------------------------------------------------
    void CreateMenu();

    // --- the tools' windows and commands ----------------------------------------------------
    // A window that is open is only brought to the front (tool_windows.cpp).
    bool SearchCurrentTxtBox(const QString& t);  // find_tool.cpp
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
    void printPage();                            // menu_commands.cpp
    void showPrintPreview();                     // added_commands.cpp
    void showAllNotes();                         // added_commands.cpp
    // The reader's place and the reading plan (gui/plan/plan_keeper.h).
    PlanKeeper& planKeeper() const { return *m_planKeeper; }
    // The text "&Print" prints: the page, an empty line and the citation line; nothing when the
    // section's page cannot be read.
    std::optional<QString> printText();
    void ExportText();                           // menu_commands.cpp
    void ApplyFontSettings();
    // Applies the display settings to the page and note boxes without recomposing.
    void applyFontToTextBoxes();

    // --- what the tools' windows ask of this window (reading::ReadingView) -----------------
    void bringToFront() override;
    void selectInNote(const QString& text) override;
    void applyDisplaySettings() override;
    void rebuildBookmarkMenu() override;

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
    void createMenus();
    void connectSession();
    void showPage(const app::PageView& page);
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
    void setupDesktopManners();  // main_window_desktop.cpp

    // txtNote as the session's note pane.
    class NoteBox : public app::NotePane {
    public:
        platform::TextBox* box = nullptr;
        QString text() const override;
        void setText(const QString& text) override;
        bool isEmpty() const override;
        void setReadOnly(bool readOnly) override;
        int caret() const override;
        void setCaret(int position) override;
    };

    app::ReadingSession* m_session;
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
