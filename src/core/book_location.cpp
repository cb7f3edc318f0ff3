#include "core/book_location.h"

#include "core/book_database.h"
#include "core/platform/regular_file.h"
#include "core/text.h"
#include "core/platform/save_file.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// AddressSanitizer, as g++ and clang tell it.
#if defined(__SANITIZE_ADDRESS__)
#define VELATHRA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELATHRA_ADDRESS_SANITIZER 1
#endif
#endif

namespace core {

namespace {

// AddressSanitizer reserves terabytes of address space for itself and cannot start under a limit
// on it; a sanitized build of the program goes without one.
#if defined(VELATHRA_ADDRESS_SANITIZER)
constexpr bool kLimitConverterMemory = false;
#else
constexpr bool kLimitConverterMemory = true;
#endif

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A temporary file in the destination folder, locked while this program writes it, so that a
// later start can tell a leftover of a killed run from the file of a program still at work.
class PartFile {
public:
    explicit PartFile(const QString& folder)
    {
        QByteArray name = native(folder) + '/' + kPartPrefix + "XXXXXX" + kPartSuffix;
        m_fd = ::mkostemps(name.data(), int(std::strlen(kPartSuffix)), O_CLOEXEC);
        if (m_fd < 0) {
            m_error = platform::systemErrorText(errno);
            return;
        }
        m_path = QFile::decodeName(name);
        ::flock(m_fd, LOCK_EX);
    }
    ~PartFile()
    {
        if (!m_placed && !m_path.isEmpty())
            ::unlink(native(m_path).constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QString& path() const { return m_path; }
    const QString& error() const { return m_error; }
    // The file has a name of its own now (the temporary one is gone or is to stay).
    void placed() { m_placed = true; }

    bool sync()
    {
        if (::fsync(m_fd) != 0) {
            m_error = platform::systemErrorText(errno);
            return false;
        }
        return true;
    }

private:
    int m_fd = -1;
    QString m_path;
    QString m_error;
    bool m_placed = false;
};

// Gives the complete file at from the name to, unless to exists (EEXIST then). The temporary
// name is gone afterwards either way when the file was placed.
int placeWithoutReplacing(const QString& from, const QString& to)
{
    if (::link(native(from).constData(), native(to).constData()) == 0) {
        ::unlink(native(from).constData());
        return 0;
    }
    const int error = errno;
    if (error == EEXIST)
        return EEXIST;
    // A file system without hard links.
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno == EINVAL || errno == ENOSYS ? error : errno;
}

bool copyInto(const QString& source, int fd, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            *error = in.errorString();
            return false;
        }
        if (n == 0)
            return true;
        int code = 0;
        if (!platform::writeAll(fd, buffer, n, &code)) {
            *error = platform::systemErrorText(code);
            return false;
        }
    }
}

// Keeps the original Access file under a new name beside it: korvin-access.mdb, or
// korvin-access-2.mdb ... when that is taken by another file. A name that already holds this very
// file (an earlier run stopped before the converted book took its place) is used again. Nothing
// is ever overwritten: link() fails rather than replace.
QString keepOriginal(const QString& original, QString* error)
{
    const QFileInfo info(original);
    const QString folder = info.absolutePath();
    for (int n = 1; n < 1000; ++n) {
        const QString kept = folder + QStringLiteral("/korvin-access") +
                             (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".mdb");
        if (sameFile(kept, original))
            return kept;
        if (::link(native(original).constData(), native(kept).constData()) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) {
            *error = platform::systemErrorText(errno);
            return {};
        }
        // A file system without hard links: a copy, made durable, put in place without replacing.
        PartFile part(folder);
        if (!part.ok()) {
            *error = part.error();
            return {};
        }
        if (!copyInto(original, part.fd(), error) || !part.sync()) {
            if (error->isEmpty())
                *error = part.error();
            return {};
        }
        const int rc = placeWithoutReplacing(part.path(), kept);
        if (rc == 0) {
            part.placed();
            return kept;
        }
        if (rc != EEXIST) {
            *error = platform::systemErrorText(rc);
            return {};
        }
    }
    *error = QStringLiteral("no free name for the original file beside it");
    return {};
}

QString refusalReason(const QString& what, const QString& why)
{
    return why.isEmpty() ? what : what + QStringLiteral(": ") + why;
}

BookPlace refused(const QString& file, const QString& why)
{
    BookPlace place;
    place.failedFile = file;
    place.error = why;
    return place;
}

BookPlace opened(const QString& path, const QString& notice = QString())
{
    BookPlace place;
    place.ok = true;
    place.path = path;
    place.notice = notice;
    return place;
}

// The book is good enough to open, and whole (the checks of every start, with the check of the
// whole file that the reader's start leaves for after the first page): nothing damaged is ever
// put in the place of a book.
bool checkBook(const QString& path, QString* error)
{
    const std::unique_ptr<BookDatabase> book = BookDatabase::open(path, error);
    return book && book->checkWhole(error);
}

BookPlace convertAccess(const QString& found, const QString& own, bool foundIsOwn, const ConversionLimits& limits,
                        const ConversionWatch& watch)
{
    const QString folder = QFileInfo(own).absolutePath();
    if (!QDir().mkpath(folder))
        return refused(found, QStringLiteral("the folder for the converted book cannot be made: ") + folder);
    PartFile part(folder);
    if (!part.ok())
        return refused(found, refusalReason(QStringLiteral("the converted book cannot be written in ") + folder,
                                            part.error()));
    const ConversionOutcome outcome = runConverter(found, part.path(), limits, watch);
    if (!outcome.ok)
        return refused(found, outcome.reason);
    if (!part.sync())
        return refused(found, refusalReason(QStringLiteral("the converted book cannot be written"), part.error()));
    QString error;
    if (!checkBook(part.path(), &error))
        return refused(found, refusalReason(QStringLiteral("the converted book is not sound"), error));

    const QString original = QDir::cleanPath(QFileInfo(found).absoluteFilePath());
    QString notice = QStringLiteral("The book ") + original +
                     QStringLiteral(" was in the Access format of earlier versions and has been converted.") +
                     kCrLf + kCrLf + QStringLiteral("Your notes are kept from now on in ") + own +
                     QStringLiteral(".") + kCrLf + kCrLf;
    if (foundIsOwn) {
        const QString kept = keepOriginal(found, &error);
        if (kept.isEmpty())
            return refused(found, refusalReason(QStringLiteral("the original file cannot be kept beside it"), error));
        platform::syncFolder(folder);
        if (::rename(native(part.path()).constData(), native(own).constData()) != 0)
            return refused(found, refusalReason(QStringLiteral("the converted book cannot take its place"),
                                                platform::systemErrorText(errno)));
        part.placed();
        platform::syncFolder(folder);
        notice += QStringLiteral("The original file is kept unchanged as ") + kept + QStringLiteral(".");
        return opened(own, notice);
    }
    const int rc = placeWithoutReplacing(part.path(), own);
    if (rc == EEXIST) {
        // Another copy of the program placed a book there meanwhile: that one is opened.
        return opened(own);
    }
    if (rc != 0)
        return refused(found, refusalReason(QStringLiteral("the converted book cannot take its place"), platform::systemErrorText(rc)));
    part.placed();
    platform::syncFolder(folder);
    notice += QStringLiteral("The original file is left unchanged.");
    return opened(own, notice);
}

// The installed book copied into the reader's data folder. When no copy can be made there, the
// installed book is opened as it is and the reader told why.
BookPlace copyInstalled(const QString& installed, const QString& own)
{
    const QString folder = QFileInfo(own).absolutePath();
    QString error;
    auto fallBack = [&](const QString& why) {
        return opened(installed, QStringLiteral("A copy of the book of your own cannot be made in ") + folder +
                                     QStringLiteral(": ") + why + kCrLf + kCrLf +
                                     QStringLiteral("The installed book is opened; your notes may not be kept."));
    };
    if (!QDir().mkpath(folder))
        return fallBack(QStringLiteral("the folder cannot be made"));
    PartFile part(folder);
    if (!part.ok())
        return fallBack(part.error());
    if (!copyInto(installed, part.fd(), &error))
        return fallBack(error);
    if (!part.sync())
        return fallBack(part.error());
    // A damaged installed book is refused as it stands, under its own name.
    if (!checkBook(part.path(), &error))
        return opened(installed);
    const int rc = placeWithoutReplacing(part.path(), own);
    if (rc != 0 && rc != EEXIST)
        return fallBack(platform::systemErrorText(rc));
    if (rc == 0)
        part.placed();
    platform::syncFolder(folder);
    return opened(own);
}

// Seconds of processor time between the soft limit (SIGXCPU) and the hard one (SIGKILL).
constexpr rlim_t kCpuGraceSeconds = 2;

QString tooLargeToConvert(qint64 size, qint64 largest)
{
    const QLocale english(QLocale::English);
    return QStringLiteral("the Access file is too large to convert: it has %1 bytes (%2), and the converter takes files "
                          "of up to %3 bytes (%4)")
        .arg(english.toString(size), english.formattedDataSize(size, 1, QLocale::DataSizeIecFormat),
             english.toString(largest), english.formattedDataSize(largest, 0, QLocale::DataSizeIecFormat));
}

enum class Waited { Finished, TimedOut, Cancelled };

// Runs the caller's events until the converter ends, the time is up, or the reader cancels.
Waited waitForConverter(QProcess& process, int timeoutMs, const ConversionWatch& watch)
{
    if (process.state() == QProcess::NotRunning)
        return Waited::Finished;
    QEventLoop loop;
    Waited waited = Waited::Finished;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        waited = Waited::TimedOut;
        loop.quit();
    });
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (watch.cancelled && watch.cancelled()) {
            waited = Waited::Cancelled;
            loop.quit();
        }
    });
    deadline.start(timeoutMs);
    poll.start();
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (waited == Waited::Finished && process.state() != QProcess::NotRunning)
        waited = Waited::TimedOut;
    return waited;
}

QString g_givenBook;

// A book given by name: the reader's own book and the installed one are placed as the search list
// would place them; any other book of this program opens in place, and an Access book is
// converted once into a book of its own in the reader's data folder (an earlier conversion of the
// same file is opened again, and nothing is ever written over an existing file).
BookPlace placeGiven(const QString& given, const ConversionLimits& limits, const ConversionWatch& watch)
{
    if (!isAccessFile(given))
        return opened(given);
    const QString target = givenBookTarget(given);
    const QString folder = QFileInfo(target).absolutePath();
    QDir().mkpath(folder);
    const int lock = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0)
        ::flock(lock, LOCK_EX);
    const BookPlace place = FileExists(target) ? opened(target) : convertAccess(given, target, false, limits, watch);
    if (lock >= 0)
        ::close(lock);
    return place;
}

}  // namespace

void setGivenBook(const QString& path)
{
    g_givenBook = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString givenBook()
{
    return g_givenBook;
}

QString givenBookTarget(const QString& path)
{
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString base = QFileInfo(full).completeBaseName();
    for (QChar& c : base) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    if (base.isEmpty())
        base = QStringLiteral("book");
    const QByteArray mark = QCryptographicHash::hash(QFile::encodeName(full), QCryptographicHash::Sha1).toHex().left(8);
    return QFileInfo(databaseCandidates().value(0)).absolutePath() + QLatin1Char('/') + base + QLatin1Char('-') +
           QString::fromLatin1(mark) + QStringLiteral(".mdb");
}

bool isAccessFile(const QString& path)
{
    // Only a regular file is read: a FIFO would hold the start for good.
    const int fd = platform::openRegularFile(path);
    if (fd < 0)
        return false;
    QByteArray head(20, '\0');
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    ::close(fd);
    return n == head.size() && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (head.mid(4) == QByteArray("Standard Jet DB\0", 16) || head.mid(4) == QByteArray("Standard ACE DB\0", 16));
}

QString converterPath()
{
    const QString beside = QCoreApplication::applicationDirPath();
    QStringList places = {beside + QStringLiteral("/velathra-convert"),
                          beside + QStringLiteral("/../" VELATHRA_LIBEXECDIR "/velathra/velathra-convert")};
#ifdef VELATHRA_INSTALL_LIBEXECDIR
    places << QStringLiteral(VELATHRA_INSTALL_LIBEXECDIR "/velathra/velathra-convert");
#endif
    for (const QString& p : places) {
        const QFileInfo info(p);
        if (info.isFile() && info.isExecutable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

bool converterMemoryLimited()
{
    return kLimitConverterMemory;
}

ConversionOutcome runConverter(const QString& accessPath, const QString& target, const ConversionLimits& limits,
                               const ConversionWatch& watch)
{
    ConversionOutcome outcome;
    const QString program = limits.program.isEmpty() ? converterPath() : limits.program;
    if (program.isEmpty()) {
        outcome.reason = QStringLiteral("the converter velathra-convert is not installed beside the program");
        return outcome;
    }
    const qint64 inputSize = QFileInfo(accessPath).size();
    // The converter reads the whole file into its memory: a file larger than it may take is
    // refused here, before a byte of it is read.
    if (inputSize > limits.largestFile) {
        outcome.reason = tooLargeToConvert(inputSize, limits.largestFile);
        return outcome;
    }
    const rlim_t output = rlim_t(std::max<qint64>(qint64(64) << 20, inputSize * limits.outputFactor));
    const rlim_t cpu = rlim_t(limits.cpuSeconds);
    const rlim_t memory = rlim_t(limits.memoryBytes);
    const pid_t parent = ::getpid();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The converter reads the texts' encodings from the file itself; libmdb's own settings for
    // them and its debugging output stay out.
    for (const char* name : {"MDBICONV", "MDB_JET3_CHARSET", "MDBOPTS"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([=] {
        // In the child, before it becomes the converter: only async-signal-safe calls.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        // Past the soft limit the kernel sends SIGXCPU, which tells a time limit; the hard one,
        // a little above it, kills a converter that ignored that.
        struct rlimit l {};
        l.rlim_cur = cpu;
        l.rlim_max = cpu + kCpuGraceSeconds;
        ::setrlimit(RLIMIT_CPU, &l);
        l.rlim_cur = l.rlim_max = 0;
        ::setrlimit(RLIMIT_CORE, &l);
        struct rlimit current {};
        if (::getrlimit(RLIMIT_FSIZE, &current) == 0 && (current.rlim_cur == RLIM_INFINITY || current.rlim_cur > output)) {
            l.rlim_cur = l.rlim_max = output;
            ::setrlimit(RLIMIT_FSIZE, &l);
        }
        if (kLimitConverterMemory) {
            l.rlim_cur = l.rlim_max = memory;
            ::setrlimit(RLIMIT_AS, &l);
        }
    });
    process.start(program, {accessPath, target});
    if (!process.waitForStarted(10000)) {
        outcome.reason = QStringLiteral("the converter cannot be started: ") + process.errorString();
        return outcome;
    }
    process.closeWriteChannel();
    if (watch.started)
        watch.started(accessPath);
    const Waited waited = waitForConverter(process, limits.timeoutMs, watch);
    if (watch.ended)
        watch.ended();
    if (waited != Waited::Finished) {
        process.kill();
        process.waitForFinished(5000);
        if (waited == Waited::Cancelled) {
            outcome.cancelled = true;
            outcome.reason = QStringLiteral("the conversion was cancelled; the Access file is left as it was");
            return outcome;
        }
        const int seconds = (limits.timeoutMs + 999) / 1000;
        outcome.reason = seconds == 1 ? QStringLiteral("reading the Access file took longer than a second")
                                      : QStringLiteral("reading the Access file took longer than %1 seconds").arg(seconds);
        return outcome;
    }
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    const QString last = QString::fromUtf8(lines.value(lines.size() - 1)).trimmed();
    if (process.exitStatus() == QProcess::CrashExit) {
        const int sig = process.exitCode();
        if (sig == SIGXCPU)
            outcome.reason = limits.cpuSeconds == 1
                                 ? QStringLiteral("reading the Access file took longer than its limit of a second of "
                                                  "processor time")
                                 : QStringLiteral("reading the Access file took longer than its limit of %1 seconds "
                                                  "of processor time")
                                       .arg(limits.cpuSeconds);
        else if (sig == SIGKILL)
            outcome.reason = QStringLiteral("the converter was stopped");
        else
            outcome.reason = QStringLiteral("the Access file is damaged: the converter failed (signal %1)").arg(sig);
        return outcome;
    }
    if (process.exitCode() == 0 && last.startsWith(QLatin1String("ok"))) {
        outcome.ok = true;
        return outcome;
    }
    outcome.reason = last.isEmpty() ? QStringLiteral("the converter failed (status %1)").arg(process.exitCode()) : last;
    return outcome;
}

void removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QStringList parts = dir.entryList({QString::fromLatin1(kPartPrefix) + QLatin1Char('*') +
                                             QString::fromLatin1(kPartSuffix)},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : parts) {
        const QByteArray path = native(dir.filePath(name));
        // A FIFO or a device of that name is nobody's leftover, and is never opened.
        const int fd = platform::openRegularFile(dir.filePath(name), true);
        if (fd < 0)
            continue;
        // A file no program holds is the leftover of one that was stopped.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

// Where "c:\" and "d:\" of the search list stand on a platform without drive letters: the
// reader's data folder and the install's data folder.
QString userDataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString installDataRoot()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velathra");
    if (QFileInfo(beside).isDir())
        return QDir::cleanPath(beside);
#ifdef VELATHRA_INSTALL_DATADIR
    return QStringLiteral(VELATHRA_INSTALL_DATADIR);
#else
    return QDir::cleanPath(beside);
#endif
}

}  // namespace

QStringList databaseCandidates()
{
    const QString name = kDatabaseName;
    const QString folder = QStringLiteral("korvin");
#ifdef Q_OS_WIN
    const QString c = QStringLiteral("c:\\");
    const QString d = QStringLiteral("d:\\");
    const QString sep = QStringLiteral("\\");
#else
    const QString c = userDataRoot() + QLatin1Char('/');
    const QString d = installDataRoot() + QLatin1Char('/');
    const QString sep = QStringLiteral("/");
#endif
    const QString here = QDir::currentPath().trimmed();
    // The program's own folder takes the sixth place, so that the advice of the "Unable to find"
    // message (the same folder as the program) holds wherever the program is started from. That
    // place was the install's data folder + tolvar, where no install puts a book.
    const QString programFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    return {
        c + folder + sep + name,
        d + folder + sep + name,
        name,
        here + sep + name,
        c + QStringLiteral("tolvar") + sep + folder + sep + name,
        programFolder + sep + name,
        c + QStringLiteral("merisk") + sep + folder + sep + name,
        d + QStringLiteral("merisk") + sep + folder + sep + name,
        c + QStringLiteral("sorvane") + sep + folder + sep + name,
        d + QStringLiteral("sorvane") + sep + folder + sep + name,
    };
}

std::optional<FoundBook> findDatabase()
{
    QStringList candidates = databaseCandidates();
    for (const QString& candidate : std::as_const(candidates)) {
        if (FileExists(candidate))
            return FoundBook{candidate, std::move(candidates)};
    }
    return std::nullopt;
}

bool FileExists(const QString& path)
{
    // Only a regular file is a book, readable or not (locked, shared, or denied to us: it is
    // there). Nothing is opened to find out: a FIFO or a device may never answer.
    return platform::isRegularFile(path);
}

BookPlace placeBook(const FoundBook& book, const ConversionLimits& limits, const ConversionWatch& watch)
{
    const QString& found = book.path;
    const QString own = book.candidates.value(0);
    const QString installed = book.candidates.value(1);
    removeLeftovers(QFileInfo(own).absolutePath());

    const bool foundIsOwn = found == own || sameFile(found, own);
    const bool access = isAccessFile(found);
    const bool isInstalled = !foundIsOwn && (found == installed || sameFile(found, installed));
    if (!foundIsOwn && !isInstalled && !g_givenBook.isEmpty() && found == g_givenBook)
        return placeGiven(found, limits, watch);
    if (!access && !isInstalled)
        return opened(found);
    // Two copies of the program started at once place one book: the second waits here, then
    // finds the first one's book in place and opens it.
    const QString folder = QFileInfo(own).absolutePath();
    QDir().mkpath(folder);
    const int lock = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0)
        ::flock(lock, LOCK_EX);
    BookPlace place;
    if (!foundIsOwn && FileExists(own))
        place = opened(own);
    else if (foundIsOwn && !isAccessFile(own))
        place = opened(own);
    else if (access)
        place = convertAccess(found, own, foundIsOwn, limits, watch);
    else
        place = copyInstalled(found, own);
    if (lock >= 0)
        ::close(lock);
    return place;
}

}  // namespace core
