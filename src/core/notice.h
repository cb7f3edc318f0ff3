#pragma once
// What the core asks the reader to be told: the text, title and icon of a message box. The core
// never shows anything itself; the window that receives a notice shows it through the platform
// seam.

#include <QString>

namespace core {

// The titles message boxes carry: the book's, and the application's for a box given no title.
inline const QString kBookTitle = QStringLiteral("Velathra");
inline const QString kAppTitle = QStringLiteral("Pellucan");

enum class NoticeIcon { None, Information, Exclamation, Critical };

struct Notice {
    QString text;
    QString title;
    NoticeIcon icon = NoticeIcon::Information;

    bool operator==(const Notice&) const = default;
};

}  // namespace core
