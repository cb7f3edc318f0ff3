#include "platform/settings_store.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace platform {

QString SettingsStore::filePath(const QString& application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
           + application + QLatin1Char('/') + application + QStringLiteral(".ini");
}

SettingsStore::SettingsStore(const QString& application)
    : m_settings(std::make_unique<QSettings>(filePath(application), QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

// The spelling under which the key is stored, or an empty text. An exact match wins over other
// spellings, so a file edited by hand with two spellings still reads predictably.
QStringList& SettingsStore::sectionKeys(const QString& section) const
{
    auto it = m_keys.find(section);
    if (it == m_keys.end()) {
        m_settings->beginGroup(section);
        it = m_keys.insert(section, m_settings->childKeys());
        m_settings->endGroup();
    }
    return *it;
}

QString SettingsStore::storedKey(const QString& section, const QString& key) const
{
    const QStringList& keys = sectionKeys(section);
    if (keys.contains(key))
        return key;
    for (const QString& k : keys) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    }
    return {};
}

QString SettingsStore::value(const QString& section, const QString& key,
                             const QString& defaultValue) const
{
    const QString stored = storedKey(section, key);
    if (stored.isEmpty())
        return defaultValue;
    const QVariant v = m_settings->value(section + QLatin1Char('/') + stored);
    // An unquoted value with commas, typed into the file by hand, comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    if (!v.isValid() || !v.canConvert<QString>())
        return defaultValue;
    return v.toString();
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    QStringList& keys = sectionKeys(section);
    m_settings->beginGroup(section);
    for (auto k = keys.begin(); k != keys.end();) {
        if (*k != key && k->compare(key, Qt::CaseInsensitive) == 0) {
            m_settings->remove(*k);
            k = keys.erase(k);
        } else {
            ++k;
        }
    }
    m_settings->setValue(key, value);
    m_settings->endGroup();
    if (!keys.contains(key))
        keys.append(key);
}

bool SettingsStore::sync()
{
    // QSettings keeps the first problem it met: after a malformed file was read, a failed write
    // would not show in status(). Asking first whether the file can be written covers that case.
    const QSettings::Status before = m_settings->status();
    const bool writable = m_settings->isWritable();
    m_settings->sync();
    if (!writable)
        return false;
    return before != QSettings::NoError || m_settings->status() == QSettings::NoError;
}

}  // namespace platform
