#pragma once
// The per-user settings store: one INI file per application, holding sections of keys with text
// values. Keys are matched without regard to letter case, because the program reads some
// settings under one spelling and writes them under another.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace platform {

class SettingsStore {
public:
    // Where the store of an application lives: <config folder>/<application>/<application>.ini.
    // Worked out afresh on every call, so a changed XDG_CONFIG_HOME takes effect at once.
    static QString filePath(const QString& application);

    explicit SettingsStore(const QString& application);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The text stored under the key in any letter case, or defaultValue when there is none.
    // Section and key must not contain '/' or '\'.
    QString value(const QString& section, const QString& key, const QString& defaultValue) const;
    // Stores the text under exactly this spelling of the key; other spellings of it are dropped.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes pending changes to the file. False when the file could not be written; what the
    // file held before is then left as it was.
    bool sync();

private:
    QString storedKey(const QString& section, const QString& key) const;
    // The keys of the section as they are spelled in the store, read once per section.
    QStringList& sectionKeys(const QString& section) const;

    std::unique_ptr<QSettings> m_settings;
    mutable QHash<QString, QStringList> m_keys;
};

}  // namespace platform
