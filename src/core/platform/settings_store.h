#pragma once
// The per-user settings store: one INI file per application, holding sections of keys with text
// values. Keys are matched without regard to letter case, because the program reads some
// settings under one spelling and writes them under another.
//
// Several copies of the program may share the file, so a store never writes what it merely
// read: sync() takes the file as it is at that moment, puts in the values set through this
// store, and writes the whole file through the program's own save path (whole or not at all).
// QSettings only reads it: its own writing (Qt 6.4) goes through a buffered QSaveFile, and on a
// disk that fills up halfway it reports success and leaves an empty settings file.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QLockFile;

namespace core::platform {

class SettingsStore {
public:
    // Where the store of an application lives: <config folder>/<application>/<application>.ini.
    // Worked out afresh on every call, so a changed XDG_CONFIG_HOME takes effect at once.
    static QString filePath(const QString& application);

    // Update holds the file's lock from the moment the file is read until the store is gone, so
    // that what the caller decides from the file's values is still true when sync() writes.
    enum class Access { Read, Update };
    explicit SettingsStore(const QString& application, Access access = Access::Read);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The text stored under the key in any letter case, or defaultValue when there is none.
    // Section and key must not contain '/' or '\'.
    QString value(const QString& section, const QString& key, const QString& defaultValue) const;
    // True when the store holds the key in some letter case.
    bool contains(const QString& section, const QString& key) const;
    // Stores the text under exactly this spelling of the key; other spellings of it are dropped.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes the values set so far over the file as it is now. False when the file could not be
    // written; what the file held before is then left as it was, and errorString() says why.
    bool sync();
    QString errorString() const { return m_error; }

private:
    using Values = QMap<QString, QVariant>;  // "Section/Key" as spelled in the file -> value
    // The values of the file; unreadable tells of a file that is there but cannot be read.
    static Values readFile(const QString& path, bool* unreadable = nullptr);
    // The spelling of the key in the values read, exact match first; empty when there is none.
    static QString storedKey(const Values& values, const QString& section, const QString& key);
    void lock();

    struct Change {
        QString section;
        QString key;
        QString value;
    };
    // The latest value set here for the key in any letter case, or none.
    const Change* pendingChange(const QString& section, const QString& key) const;

    QString m_path;
    Values m_read;
    // The file was there but could not be read, when m_read was read.
    bool m_unreadable = false;
    // m_read was read under the lock still held: no other writer can have changed the file since.
    bool m_readLocked = false;
    std::vector<Change> m_changes;
    std::unique_ptr<QLockFile> m_lock;
    QString m_error;
};

// The text of an INI file holding these values ("Section/Key" -> value), in the form QSettings
// reads back to the same values.
QByteArray iniFileText(const QMap<QString, QVariant>& values);

}  // namespace core::platform
