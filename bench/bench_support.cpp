#include "bench_support.h"

#include <QDir>
#include <QFile>
#include <cstring>

namespace bench {

QuietServices::QuietServices()
{
    platform::setServices(this);
}

QuietServices::~QuietServices()
{
    platform::setServices(nullptr);
}

platform::Answer QuietServices::message(QWidget*, const QString& text, const QString&, platform::Icon,
                                        platform::Buttons buttons)
{
    ++messages;
    lastMessage = text;
    return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
}

std::optional<QString> QuietServices::saveFileName(QWidget*, const platform::SaveDialogSettings&)
{
    return std::nullopt;
}

bool QuietServices::printDialog(QWidget*, QPrinter&)
{
    return false;
}

bool QuietServices::printPreview(QWidget*, QPrinter&, const QString&, const SheetPainter&)
{
    return false;
}

std::optional<platform::FontChoice> QuietServices::fontDialog(QWidget*, const platform::FontChoice&)
{
    return std::nullopt;
}

std::optional<qint32> QuietServices::colorDialog(QWidget*, qint32)
{
    return std::nullopt;
}

void QuietServices::beep() {}

QDate QuietServices::today()
{
    return QDate(2026, 6, 1);
}

bool BookFolder::prepare(const QString& book, QString* error)
{
    if (!m_root.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = m_root.path();
    for (const char* sub : {"config", "data", "home", "work"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    if (!QFile::copy(book, bookPath())) {
        *error = QStringLiteral("cannot copy the book %1").arg(book);
        return false;
    }
    QFile::setPermissions(bookPath(), QFile::ReadOwner | QFile::WriteOwner);
    if (!QDir::setCurrent(workDir())) {
        *error = QStringLiteral("cannot enter %1").arg(workDir());
        return false;
    }
    return true;
}

QString BookFolder::workDir() const
{
    return m_root.path() + QStringLiteral("/work");
}

QString BookFolder::bookPath() const
{
    return workDir() + QStringLiteral("/korvin.mdb");
}

QString takeBookArgument(int& argc, char** argv)
{
    QString book;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--book=", 7) == 0)
            book = QString::fromLocal8Bit(argv[i] + 7);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    return book;
}

}  // namespace bench
