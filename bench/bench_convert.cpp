// The conversion of a book in the Access format, against the floor of Debian's own reader doing
// the same reading in the same run:
//
//   bench_convert --book=<Access file> [--runs=N]
//
// Three processes are timed alternately, each started the same way (QProcess), N runs of each:
// - the floor: `mdb-export <book> tblMain` with its output thrown away, which reads every row
//   and field of tblMain through libmdb and prints it;
// - the converter alone: velathra-convert writing the SQLite book into a new file;
// - the conversion as the program makes it at start-up (core::placeBook): the converter started
//   with its limits, the converted book made durable, checked as every book is at opening, and
//   put in place in the reader's data folder.
// Prints the medians in ms and the median per-run ratio of each against the floor, one
// "name value" a line.

#include "core/book_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a program to its end; its time in ms, or a negative value when it failed.
double timeProcess(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    QString book;
    int runs = 30;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--book="))
            book = QString::fromLocal8Bit(a.mid(7));
        else if (a.startsWith("--runs="))
            runs = std::max(1, a.mid(7).toInt());
    }
    QTemporaryDir root;
    if (book.isEmpty() || !QFile::exists(book) || !root.isValid()) {
        std::fputs("usage: bench_convert --book=<Access file> [--runs=N]\n", stderr);
        return 2;
    }
    // The reader's data folder of this run, where the program puts the converted book.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/data")));
    QCoreApplication application(argc, argv);
    const QString converter = core::converterPath();
    if (converter.isEmpty()) {
        std::fputs("velathra-convert is not beside bench_convert\n", stderr);
        return 1;
    }
    const QString access = QDir(root.path()).filePath(QStringLiteral("korvin.mdb"));
    QFile::copy(book, access);
    const QString target = root.path() + QStringLiteral("/converted.mdb");
    const QString placed = root.path() + QStringLiteral("/data/korvin/korvin.mdb");

    std::vector<double> floor, alone, program, ratioAlone, ratioProgram;
    for (int run = -1; run < runs; ++run) {  // run -1 warms the file caches, unmeasured
        const double f = timeProcess(QStringLiteral("mdb-export"), {access, QStringLiteral("tblMain")});
        QFile::remove(target);
        const double c = timeProcess(converter, {access, target});
        QFile::remove(placed);
        QElapsedTimer clock;
        clock.start();
        const core::BookPlace place = core::placeBook({access, core::databaseCandidates()});
        const double p = clock.nsecsElapsed() / 1e6;
        if (f < 0 || c < 0 || !place.ok) {
            std::fprintf(stderr, "a run failed: mdb-export %s, velathra-convert %s, the program's conversion %s\n",
                         f < 0 ? "failed" : "ok", c < 0 ? "failed" : "ok", qPrintable(place.error));
            return 1;
        }
        if (run < 0)
            continue;
        floor.push_back(f);
        alone.push_back(c);
        program.push_back(p);
        ratioAlone.push_back(c / f);
        ratioProgram.push_back(p / f);
    }
    std::printf("floor_ms %.3f\n", median(floor));
    std::printf("converter_ms %.3f\n", median(alone));
    std::printf("conversion_ms %.3f\n", median(program));
    std::printf("converter_ratio %.3f\n", median(ratioAlone));
    std::printf("conversion_ratio %.3f\n", median(ratioProgram));
    return 0;
}
