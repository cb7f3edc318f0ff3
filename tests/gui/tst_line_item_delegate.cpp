// The one-line item painting of the headers index and the all-notes list: an item looks exactly,
// pixel for pixel, as the style's own item delegate paints it, selected or not, focused or not,
// cut with "..." or whole, in a list and in the columns of a tree, in the dialog font and in
// other sizes, with characters drawn by stand-in fonts; and an item that is not one
// line of plain text is left to the style.

#include "gui/platform/line_item_delegate.h"
#include "gui/platform/window_fonts.h"
#include "test_support.h"

#include <QImage>
#include <QSet>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Greek, Japanese and an emoji, whose glyphs come from other fonts than the Latin ones.
const QString kWide = QString::fromUtf8("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC "
                                        "\xF0\x9F\x98\x80 wide");

QStringList linesOf(const QString& kind)
{
    const QString longLine = QStringLiteral(" Page: 12  ")
                             + QStringLiteral("And it came to pass in those days, that there went out a decree ")
                                   .repeated(3)
                             + QStringLiteral("...");
    if (kind == QLatin1String("long"))
        return {longLine, longLine + QStringLiteral(" more"), QStringLiteral(" Page: 3  Short..."), longLine};
    if (kind == QLatin1String("wide"))
        return {kWide, QStringLiteral("x"), kWide + QStringLiteral(" ") + longLine, QStringLiteral(" ")};
    if (kind == QLatin1String("several lines"))
        return {QStringLiteral("one\ntwo"), QStringLiteral("tab\there"), QString(), QStringLiteral("plain")};
    return {QStringLiteral(" Page: 1  In the beginning..."), QStringLiteral(" Page: 2  Then..."),
            QStringLiteral(" Page: 2  And..."), QStringLiteral(" Page: 9  At last...")};
}

}  // namespace

class TestLineItemDelegate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::useProgramStyle(*qApp); }

    void paintsAsTheStyleDoes_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<int>("pointSize");  // 0: the dialog font's
        for (const bool tree : {false, true}) {
            const char* view = tree ? "tree" : "list";
            for (const char* kind : {"short", "long", "wide", "several lines"}) {
                QTest::addRow("%s, %s, first current, focused", view, kind) << tree << kind << 0 << true << false << 0;
                QTest::addRow("%s, %s, third current, not focused", view, kind)
                    << tree << kind << 2 << false << false << 0;
            }
            QTest::addRow("%s, none current", view) << tree << "long" << -1 << true << false << 0;
            QTest::addRow("%s, disabled", view) << tree << "long" << 1 << false << true << 0;
            // Other sizes put the line at other fractions of a pixel in its row.
            for (const int size : {7, 11, 14}) {
                for (const char* kind : {"wide", "several lines"})
                    QTest::addRow("%s, %s, %d pt", view, kind, size) << tree << kind << 0 << true << false << size;
            }
        }
    }
    void paintsAsTheStyleDoes()
    {
        QFETCH(bool, tree);
        QFETCH(QString, kind);
        QFETCH(int, current);
        QFETCH(bool, focused);
        QFETCH(bool, disabled);
        QFETCH(int, pointSize);
        QWidget window;
        platform::useDialogFont(&window);
        if (pointSize > 0) {
            QFont font = window.font();
            font.setPointSize(pointSize);
            window.setFont(font);
        }
        window.resize(420, 200);
        QAbstractItemView* view = nullptr;
        const QStringList lines = linesOf(kind);
        if (tree) {
            auto* t = new QTreeWidget(&window);
            t->setColumnCount(3);
            t->setHeaderLabels({QStringLiteral("Section"), QStringLiteral("Page"), QStringLiteral("Note")});
            t->setRootIsDecorated(false);
            t->setAllColumnsShowFocus(true);
            t->setUniformRowHeights(true);
            t->setColumnWidth(0, 60);
            t->setColumnWidth(1, 50);
            for (int i = 0; i < lines.size(); ++i)
                t->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i + 1), lines[(i + 1) % lines.size()],
                                                                   lines[i]}));
            if (current >= 0)
                t->setCurrentItem(t->topLevelItem(current));
            view = t;
        } else {
            auto* l = new QListWidget(&window);
            l->setUniformItemSizes(true);
            l->addItems(lines);
            if (current >= 0)
                l->setCurrentRow(current);
            view = l;
        }
        view->setGeometry(5, 5, 410, 190);
        view->setEnabled(!disabled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (focused) {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            view->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(view->hasFocus());
        }
        const QImage byStyle = view->grab().toImage();
        auto* lineDelegate = new platform::LineItemDelegate(view);
        view->setItemDelegate(lineDelegate);
        const QImage byLines = view->grab().toImage();
        QCOMPARE(byLines.size(), byStyle.size());
        if (byLines != byStyle) {
            // Where they differ, for the reader of the failure.
            const QString dir = testing::TestEnvironment::instance().root();
            byStyle.save(dir + QStringLiteral("/style.png"));
            byLines.save(dir + QStringLiteral("/lines.png"));
            QFAIL(qPrintable(QStringLiteral("the items differ from the style's; see ") + dir));
        }
        // Text was painted at all (its smoothed edges are of many shades): blank views on both
        // sides would prove nothing.
        QSet<QRgb> shades;
        for (int y = 0; y < byStyle.height(); ++y) {
            for (int x = 0; x < byStyle.width(); ++x)
                shades.insert(byStyle.pixel(x, y));
        }
        QVERIFY2(shades.size() > 8, qPrintable(QString::number(shades.size())));
    }
};

VELATHRA_TEST_MAIN(TestLineItemDelegate)
#include "tst_line_item_delegate.moc"
