#pragma once
// What every test executable shares: its own temporary settings, data and working folders, and
// small fixture books built by the test.

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>
#include <functional>
#include <memory>

namespace core {
class RecordSet;
}

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define VELATHRA_TEST_APPLICATION QApplication
#else
#define VELATHRA_TEST_APPLICATION QCoreApplication
#endif

namespace testing {

// Made once per test executable by VELATHRA_TEST_MAIN: XDG_CONFIG_HOME, XDG_DATA_HOME and HOME
// point into a fresh temporary folder, and the working folder is a fresh folder there too.
class TestEnvironment {
public:
    TestEnvironment();
    static TestEnvironment& instance();

    QString root() const { return m_dir.path(); }
    QString configHome() const;   // $XDG_CONFIG_HOME
    QString dataHome() const;     // $XDG_DATA_HOME
    QString home() const;         // $HOME
    QString workDir() const;      // the working folder
    QString settingsFile() const; // where the settings store keeps its file

    // Removes the settings file (a first run).
    void clearSettings() const;

private:
    QTemporaryDir m_dir;
};

struct FixtureRow {
    QVariant id;     // null: the row number
    QVariant roman;  // null for unnumbered rows
    QVariant page;
    QVariant body;
    QVariant note;   // null: no note
};

// Writes a book database with tblMain holding the rows in reading order. Replaces the file.
void makeFixtureBook(const QString& path, const QList<FixtureRow>& rows);

// n numbered sections: ID i, roman "i", page (i+1)/2 (two sections a page), body "Section i
// body text." and no note.
QList<FixtureRow> simpleRows(int n);

// Copies the bundled sample book (built by the build into build/korvin.mdb) to path.
void copySampleBook(const QString& path);

// The book in the working folder, where the search list finds it.
QString workBookPath();
// A file of that name in the working folder.
QString workFile(const QString& name);

// Renames a table of the book in the working folder, or of another book (to make the book fail
// under a tool).
void renameTable(const char* from, const char* to);
void renameTable(const QString& path, const char* from, const char* to);

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// Replaces the file's content with the bytes (the test fails when they cannot be written).
void writeFile(const QString& path, const QByteArray& bytes);

// The pages of a PDF file that Qt printed: its page objects (the page tree itself is
// "/Type /Pages"). -1 when the file cannot be read.
int pdfPageCount(const QString& path);

// Reads one value of tblMain straight from the file: SELECT <field> FROM tblMain WHERE ID = id.
QVariant readField(const QString& path, int id, const QString& field);

// Writes a note into the row, whatever it holds, through the record set's own write: the note
// the file holds now is the one expected. Throws DbError on failure as the write does.
void storeNote(core::RecordSet& records, qint64 rowid, const QString& note);

// The first column of every row a statement gives, as text, read straight from the file; empty
// when the statement fails (a table that is not there, say).
QStringList readColumn(const QString& path, const char* sql);

}  // namespace testing

// main() for a test executable: offscreen platform, the temporary folders, a QApplication (a
// QCoreApplication for a test of the core alone).
#define VELATHRA_TEST_MAIN(TestClass)                                   \
    int main(int argc, char** argv)                                     \
    {                                                                   \
        qputenv("QT_QPA_PLATFORM", "offscreen");                        \
        testing::TestEnvironment::instance();                           \
        VELATHRA_TEST_APPLICATION app(argc, argv);                      \
        TestClass tc;                                                   \
        return QTest::qExec(&tc, argc, argv);                           \
    }
