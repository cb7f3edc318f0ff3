#pragma once
// Loading and saving the reader's settings, and the conversions between stored texts and the
// values the program holds. The store is application "korvin", section "Settings".

#include <QString>
#include <optional>

namespace core {

inline const QString kSettingsApplication = QStringLiteral("korvin");
inline const QString kSettingsSection = QStringLiteral("Settings");

// A stored text read as a whole number: decimal, optional sign, blanks around it allowed; a
// fraction is rounded to the nearest whole number, a half to the even one. Nothing when the
// text is not a number or the result does not fit.
std::optional<qint16> textToInt16(const QString& text);
std::optional<qint32> textToInt32(const QString& text);
// "True" or "False" in any letter case, or a number (true when it is not 0). Nothing otherwise.
std::optional<bool> textToBool(const QString& text);

// The stored forms: "12", "-1"; "True", "False".
QString intToText(qint64 value);
QString boolToText(bool value);

// Fills the reader's settings (readerSettings()): the display settings, the community name and the
// ten bookmark slots, from the store. A value that
// is missing or cannot be read gives that key's default.
void LoadSettings();
// The program has given some settings values of its own at its start (the note pane's height):
// for a key the store did not hold at LoadSettings, the value now counts as the one loaded, so
// that a first run, like every later one, writes only what the reader changed. (Otherwise two
// copies started without a settings file would each write their start values over the other's
// changes.)
void SettingsSetAtStart();
// Writes the settings this run changed since LoadSettings over what the store holds at this
// moment (another copy of the program may have written since), and every key the store does not
// hold yet; before any LoadSettings, every setting. Bookmarks are merged one by one: one added
// goes to a slot free in the store, one removed or edited is removed or edited there. Then lets
// pending window events run once. False when the store could not be written (error says why);
// the file is then left as it was.
bool SaveSettings(QString* error = nullptr);
// Stores the community name at once (the Feast wizard does this when its step is left).
bool SaveCommunityName(const QString& name, QString* error = nullptr);

}  // namespace core
