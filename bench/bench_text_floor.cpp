// What showing text costs by itself: a process that paints a title as the splash window does,
// then a window holding nothing but one page of the book's text (the first four sections, in
// the reading font), and ends once that text has been painted, as the start-up benchmark does. The fonts are those of the program; the difference
// from the empty window is the font set-up and the drawing of the letters, which every window
// that shows text pays.

#include "first_paint.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <sqlite3.h>

namespace {

QString firstPage(const char* path)
{
    QString text;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT body FROM tblMain ORDER BY rowid LIMIT 4", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                text += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                        + QStringLiteral("\r\n\r\n");
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    application.setFont(font);

    auto* title = new QLabel(QStringLiteral("Velathra"));
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPointSizeF(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->show();
    QCoreApplication::processEvents();
    delete title;

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* page = new QPlainTextEdit;
    QFont reading(QStringLiteral("Times New Roman"));
    reading.setPointSize(12);
    page->setFont(reading);
    page->setPlainText(firstPage("korvin.mdb"));
    layout->addWidget(page);
    // As large as the program's main window.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(int(screen->geometry().width() * 0.98), int(screen->geometry().height() * 0.95));
    bench::FirstPaint painted([page](const QWidget* widget) { return widget == page->viewport(); });
    window.show();
    if (!painted.wait())
        return 1;
    painted.record(argc, argv);
    return 0;
}
