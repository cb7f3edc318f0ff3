#pragma once
// The program's plain-text conventions: the line break it writes and the blanks it trims.

#include <QString>
#include <QStringView>

namespace core {

inline const QString kCrLf = QStringLiteral("\r\n");

// The text without the blanks at its ends; only blanks count (a tab or a line break is part of
// the text).
QString trimBlanks(const QString& text);
QStringView trimBlanks(QStringView text);

}  // namespace core
