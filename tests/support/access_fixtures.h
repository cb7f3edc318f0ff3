#pragma once
// The Access (Jet) books of tests/data/access and what their JSON files say they hold; a check of
// a converted SQLite book against them, field by field; and the places the program puts books.

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <sqlite3.h>

namespace testing {

inline QString accessFixture(const QString& name)
{
    return qEnvironmentVariable("VELATHRA_ACCESS_FIXTURES") + QLatin1Char('/') + name;
}

// The rows of a JSON file: arrays [ID, roman, page, body, note], null for a null field.
inline QJsonArray accessRows(const QString& jsonName)
{
    QFile f(accessFixture(jsonName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

// The reader's data folder and the book in it, the first place of the search list.
inline QString readerFolder()
{
    return TestEnvironment::instance().dataHome() + QStringLiteral("/korvin");
}
inline QString readerBook()
{
    return readerFolder() + QStringLiteral("/korvin.mdb");
}

// Empties the reader's data folder and the working folder.
inline void clearBookPlaces()
{
    for (const QString& folder : {readerFolder(), TestEnvironment::instance().workDir()}) {
        QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir.filePath(name));
    }
}

// Every file of a folder, hidden ones too, sorted.
inline QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return names;
}

// Compares every field of every row of tblMain of the SQLite book, in rowid order, with the JSON
// rows: ID and page integers, texts exactly (a zero-length text is not null), nulls null. Returns
// an empty text when they agree, else what differs first.
inline QString compareWithRows(const QString& book, const QJsonArray& rows)
{
    if (rows.isEmpty())
        return QStringLiteral("no rows to compare with");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open ") + book;
    }
    sqlite3_stmt* st = nullptr;
    QString problem;
    if (sqlite3_prepare_v2(db, "SELECT ID, roman, page, body, note FROM tblMain ORDER BY rowid", -1, &st, nullptr) !=
        SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(db));
    }
    static const char* names[5] = {"ID", "roman", "page", "body", "note"};
    qsizetype n = 0;
    while (problem.isEmpty() && st && sqlite3_step(st) == SQLITE_ROW) {
        if (n >= rows.size()) {
            problem = QStringLiteral("more rows than %1").arg(rows.size());
            break;
        }
        const QJsonArray expected = rows[n].toArray();
        for (int f = 0; f < 5 && problem.isEmpty(); ++f) {
            const QJsonValue want = expected[f];
            const int type = sqlite3_column_type(st, f);
            const QString where = QStringLiteral("row %1 field %2: ").arg(n + 1).arg(QLatin1String(names[f]));
            if (want.isNull()) {
                if (type != SQLITE_NULL)
                    problem = where + QStringLiteral("not null");
            } else if (want.isDouble()) {
                if (type != SQLITE_INTEGER || sqlite3_column_int64(st, f) != qint64(want.toDouble()))
                    problem = where + QStringLiteral("not the integer %1").arg(want.toDouble());
            } else {
                const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, f)),
                                                       sqlite3_column_bytes(st, f));
                if (type != SQLITE_TEXT)
                    problem = where + QStringLiteral("not a text (type %1)").arg(type);
                else if (text != want.toString())
                    problem = where + QStringLiteral("%1 characters, expected %2; first difference at %3")
                                          .arg(text.size())
                                          .arg(want.toString().size())
                                          .arg(std::mismatch(text.begin(), text.end(), want.toString().begin(),
                                                             want.toString().end())
                                                   .first -
                                               text.begin());
            }
        }
        ++n;
    }
    if (problem.isEmpty() && n != rows.size())
        problem = QStringLiteral("%1 rows, expected %2").arg(n).arg(rows.size());
    sqlite3_finalize(st);
    sqlite3_close(db);
    return problem;
}

}  // namespace testing
