#include "core/platform/settings_store.h"

#include "core/platform/save_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace core::platform {

namespace {

// How long a store waits for another copy of the program that is writing the file. A lock left
// by a copy that was killed is taken over as soon as its process is found gone.
constexpr int kLockWaitMs = 3000;

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A key as QSettings writes it in an INI file: '/' of a subgroup as '\', other signs in %XX.
void escapedKey(const QString& key, QByteArray& out)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
                   || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hex[c / 16];
            out += hex[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        }
    }
}

// A text as QSettings writes it: control characters, quotes and backslashes escaped, quoted when
// it holds a sign that would end or split the value or has blanks at either end.
void escapedText(const QString& text, QByteArray& out)
{
    // The texts of @ByteArray and @Variant hold bytes, one a character.
    const bool bytes = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("));
    const qsizetype start = out.size();
    bool quotes = false;
    bool escapeNextIfHex = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u';' || c == u',' || c == u'=')
            quotes = true;
        if (escapeNextIfHex && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(uint(c), 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case u'\0': out += "\\0"; escapeNextIfHex = true; break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && bytes)) {
                out += "\\x" + QByteArray::number(uint(c), 16);
                escapeNextIfHex = true;
            } else if (c >= 0x7F) {
                // A pair of surrogates is one character of UTF-8.
                if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                    out += text.mid(i, 2).toUtf8();
                    ++i;
                } else {
                    out += QString(QChar(c)).toUtf8();
                }
            } else {
                out += char(c);
            }
        }
    }
    if (quotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value as the text QSettings gives it in an INI file.
QString valueText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(v.toByteArray()) + QLatin1Char(')');
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = v.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + QLatin1Char(')');
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = v.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    default: {
        QByteArray data;
        {
            QDataStream stream(&data, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_4_0);
            stream << v;
        }
        return QStringLiteral("@Variant(") + QString::fromLatin1(data) + QLatin1Char(')');
    }
    }
}

void escapedValue(const QVariant& v, QByteArray& out)
{
    QStringList list;
    bool isList = false;
    if (v.metaType().id() == QMetaType::QStringList) {
        list = v.toStringList();
        isList = true;
    } else if (v.metaType().id() == QMetaType::QVariantList && v.toList().size() != 1) {
        for (const QVariant& item : v.toList())
            list << valueText(item);
        isList = true;
    }
    if (!isList) {
        escapedText(valueText(v), out);
        return;
    }
    // An empty list reads back from @Invalid(); a list of one empty text from "".
    if (list.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i != 0)
            out += ", ";
        escapedText(list.at(i), out);
    }
}

}  // namespace

QByteArray iniFileText(const QMap<QString, QVariant>& values)
{
    // Keys grouped by their section (the part before the first '/'; none for [General]), the
    // sections in the order of their first key.
    QStringList sections;
    QMap<QString, QList<QPair<QString, QVariant>>> bySection;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        if (!bySection.contains(section))
            sections << section;
        bySection[section].append({key, it.value()});
    }
    QByteArray out;
    for (const QString& section : sections) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray name;
        escapedKey(section, name);
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%General]";
        else
            out += '[' + name + ']';
        out += '\n';
        for (const auto& [key, value] : bySection[section]) {
            escapedKey(key, out);
            out += '=';
            escapedValue(value, out);
            out += '\n';
        }
    }
    return out;
}

QString SettingsStore::filePath(const QString& application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
           + application + QLatin1Char('/') + application + QStringLiteral(".ini");
}

SettingsStore::SettingsStore(const QString& application, Access access) : m_path(filePath(application))
{
    if (access == Access::Update)
        lock();
    m_read = readFile(m_path, &m_unreadable);
    m_readLocked = m_lock != nullptr;
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::lock()
{
    if (m_lock)
        return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The name QSettings locks the file under, so that a writer of either kind waits for the
    // other. A lock that cannot be had (a folder that cannot be written) is gone without: the
    // write that follows fails in that folder all the same.
    auto lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    if (lock->tryLock(kLockWaitMs))
        m_lock = std::move(lock);
}

SettingsStore::Values SettingsStore::readFile(const QString& path, bool* unreadable)
{
    Values values;
    QFile file(path);
    if (unreadable)
        *unreadable = false;
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that is there but cannot be read must not be replaced by one without its keys.
        if (unreadable)
            *unreadable = QFileInfo::exists(path);
        return values;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // QSettings reads the file, but from a copy under a name of its own: it keeps what it read
    // of a file for the whole process and reads it again only when its size or time changed,
    // which another copy's write within the same millisecond would not show.
    QTemporaryDir scratch;
    QString source = path;
    if (scratch.isValid()) {
        QFile copy(scratch.filePath(QStringLiteral("settings.ini")));
        if (copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size() && copy.flush())
            source = copy.fileName();
    }
    const QSettings settings(source, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

QString SettingsStore::storedKey(const Values& values, const QString& section, const QString& key)
{
    const QString prefix = section + QLatin1Char('/');
    const QString exact = prefix + key;
    if (values.contains(exact))
        return exact;
    for (auto it = values.lowerBound(prefix); it != values.cend() && it.key().startsWith(prefix); ++it) {
        const QString stored = it.key().mid(prefix.size());
        if (!stored.contains(QLatin1Char('/')) && stored.compare(key, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return {};
}

const SettingsStore::Change* SettingsStore::pendingChange(const QString& section, const QString& key) const
{
    for (auto it = m_changes.crbegin(); it != m_changes.crend(); ++it) {
        if (it->section == section && it->key.compare(key, Qt::CaseInsensitive) == 0)
            return &*it;
    }
    return nullptr;
}

QString SettingsStore::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Change* change = pendingChange(section, key))
        return change->value;
    const QString stored = storedKey(m_read, section, key);
    if (stored.isEmpty())
        return defaultValue;
    const QVariant v = m_read.value(stored);
    // An unquoted value with commas, typed into the file by hand, comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    if (!v.isValid() || !v.canConvert<QString>())
        return defaultValue;
    return v.toString();
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return pendingChange(section, key) || !storedKey(m_read, section, key).isEmpty();
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    m_changes.push_back({section, key, value});
}

bool SettingsStore::sync()
{
    m_error.clear();
    if (m_changes.empty())
        return true;
    const bool ownLock = !m_lock;
    lock();
    // What the file holds now, the values set here put over it: read again, unless it was read
    // under the lock held since.
    bool unreadable = m_unreadable;
    Values values = m_readLocked ? m_read : readFile(m_path, &unreadable);
    if (unreadable) {
        m_error = QStringLiteral("The settings file cannot be read, so it is not replaced.");
        if (ownLock)
            m_lock.reset();
        return false;
    }
    for (const Change& c : m_changes) {
        const QString prefix = c.section + QLatin1Char('/');
        const QString exact = prefix + c.key;
        for (auto it = values.lowerBound(prefix); it != values.end() && it.key().startsWith(prefix);) {
            const QString stored = it.key().mid(prefix.size());
            if (it.key() != exact && !stored.contains(QLatin1Char('/'))
                && stored.compare(c.key, Qt::CaseInsensitive) == 0)
                it = values.erase(it);
            else
                ++it;
        }
        values.insert(exact, c.value);
    }
    const bool saved = QDir().mkpath(QFileInfo(m_path).absolutePath())
                           ? saveFileWhole(m_path, iniFileText(values), &m_error, NewFileAccess::OwnerOnly)
                           : false;
    if (!saved && m_error.isEmpty())
        m_error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
    if (saved) {
        m_read = std::move(values);
        m_changes.clear();
    }
    if (ownLock)
        m_lock.reset();
    return saved;
}

}  // namespace core::platform
