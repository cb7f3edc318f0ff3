#pragma once
// What a window of the program looks like, written down so that the window floor process can
// build the same window from Qt's plain widgets: every control of the same kind (button, label,
// text box, scroll bar...) at its place and size, with its font, caption and text, and the menu
// bar with every item and its keys; none of the program's own code, no book. bench_startup
// writes it at the first page (one entry for each window shown on the way, the splash first);
// bench_window_floor reads it and shows the windows as the start-up shows them.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class QWidget;

namespace bench {

// One top-level window, its controls, its menu bar and the control that has the focus.
QJsonObject describeWindow(const QWidget* window);

// Builds a window from its description: shown by the caller. The window owns everything made.
QWidget* buildWindow(const QJsonObject& description);

// The object name of the control that had the focus in that window ("" for none).
QString focusName(const QJsonObject& description);

// Reads and writes a list of window descriptions.
bool writeDescriptions(const QString& path, const QJsonArray& windows);
QJsonArray readDescriptions(const QString& path);

}  // namespace bench
