// The texts of an Access book as its two formats store them, in UTF-8: JET4's UCS-2, plain and
// compressed (one byte a character, a zero byte switching to two bytes a character and back),
// with characters beyond the basic plane; JET3's Windows code pages, with the bytes a code page
// leaves undefined. The fixtures' books are JET4 only, so JET3's decoding is checked here.

#include "access/access_book.h"
#include "test_support.h"

#include <QFile>
#include <QSet>
#include <QtTest>
#include <string>

class TestAccessText : public QObject {
    Q_OBJECT

private slots:
    void jet4_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("plain UCS-2") << QByteArray("C\0a\0f\0\xe9\0", 8) << QStringLiteral("Caf\u00e9");
        QTest::newRow("plain, beyond Latin-1") << QByteArray("\x14\x20\xac\x20", 4) << QStringLiteral("\u2014\u20ac");
        QTest::newRow("compressed") << QByteArray("\xff\xfe" "Caf\xe9", 6) << QStringLiteral("Caf\u00e9");
        // "a", then two bytes a character for the dash and the euro sign, then back for "b".
        QTest::newRow("compressed, switching twice")
            << QByteArray("\xff\xfe" "a\0\x14\x20\xac\x20\0b", 10) << QStringLiteral("a\u2014\u20acb");
        QTest::newRow("compressed, ending in two bytes a character")
            << QByteArray("\xff\xfe" "x\0\x53\x01", 6) << QStringLiteral("x\u0153");
        QTest::newRow("surrogate pair") << QByteArray("\x3d\xd8\x00\xde", 4) << QStringLiteral("\U0001F600");
        QTest::newRow("lone surrogate") << QByteArray("a\0\x3d\xd8", 4) << QStringLiteral("a\ufffd");
        QTest::newRow("odd last byte dropped") << QByteArray("a\0b", 3) << QStringLiteral("a");
        QTest::newRow("CR LF kept") << QByteArray("a\0\r\0\n\0b\0", 8) << QStringLiteral("a\r\nb");
    }
    void jet4()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        const std::string out = jet::jet4TextToUtf8(std::string_view(stored.constData(), size_t(stored.size())));
        QCOMPARE(QString::fromStdString(out), text);
    }

    void codePage_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("text");
        QTest::newRow("1252 letters") << QByteArray("Caf\xe9 na\xefve \xdf\xbd") << 1252
                                      << QStringLiteral("Caf\u00e9 na\u00efve \u00df\u00bd");
        QTest::newRow("1252 from 0x80 to 0x9f")
            << QByteArray("\x80\x85\x8c\x93\x94\x96\x97\x9f") << 1252
            << QStringLiteral("\u20ac\u2026\u0152\u201c\u201d\u2013\u2014\u0178");
        QTest::newRow("1252 undefined bytes kept") << QByteArray("\x81\x8d\x8f\x90\x9d") << 1252
                                                   << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
        QTest::newRow("1250 through iconv") << QByteArray("\xb9\x9a\xe8") << 1250 << QStringLiteral("\u0105\u0161\u010d");
        QTest::newRow("1251 through iconv") << QByteArray("\xcf\xf0\xe8") << 1251 << QStringLiteral("\u041f\u0440\u0438");
        QTest::newRow("unknown code page read as 1252") << QByteArray("\x80") << 65000 << QStringLiteral("\u20ac");
    }
    void codePage()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, codePage);
        QFETCH(QString, text);
        const std::string out =
            jet::codePageTextToUtf8(std::string_view(stored.constData(), size_t(stored.size())), unsigned(codePage));
        QCOMPARE(QString::fromStdString(out), text);
    }

    // Every code page a book in the Access 97 format is written in, against a table that
    // Python's codecs made (tests/data/access/make_code_page_texts.py): texts ending in a letter
    // with its marks, or in a character of the upper half, and every byte a page defines.
    void codePagesAsPythonReadsThem_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QFile table(QString::fromLocal8Bit(qgetenv("VELATHRA_ACCESS_FIXTURES")) +
                    QStringLiteral("/code_page_texts.txt"));
        QVERIFY2(table.open(QIODevice::ReadOnly), qPrintable(table.fileName()));
        QSet<int> pages;
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> field = line.split('\t');
            if (field.size() != 4)
                continue;
            const int page = field[0].toInt();
            pages.insert(page);
            QTest::addRow("%d %s", page, field[1].constData())
                << page << QByteArray::fromHex(field[2]) << QString::fromUtf8(QByteArray::fromHex(field[3]));
        }
        for (int page : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258})
            QVERIFY2(pages.contains(page), qPrintable(QStringLiteral("no text of code page %1").arg(page)));
    }
    void codePagesAsPythonReadsThem()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        const std::string out =
            jet::codePageTextToUtf8(std::string_view(stored.constData(), size_t(stored.size())), unsigned(codePage));
        QCOMPARE(QString::fromStdString(out), text);
    }
};

VELATHRA_TEST_MAIN(TestAccessText)
#include "tst_access_text.moc"
