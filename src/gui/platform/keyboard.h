#pragma once
// Keyboard habits shared by the windows: the order in which Tab visits the controls, and
// multi-line text boxes that pass Tab on instead of typing it.

#include <QList>

#include <initializer_list>

class QAbstractButton;
class QPlainTextEdit;
class QScrollBar;
class QWidget;

namespace platform {

// Makes Tab visit the controls in this order (and Shift+Tab in the reverse one). Controls that
// are hidden or disabled at the moment are skipped by Tab as usual.
void setTabChain(const QList<QWidget*>& controls);
void setTabChain(std::initializer_list<QWidget*> controls);

// The option buttons of one group are one stop for Tab, and it is the selected button; the arrow
// keys move among them and select, as on every desktop. Without this the stop would be the
// first button of the chain until one of them had the focus, selected or not.
void tabToSelectedOption(std::initializer_list<QAbstractButton*> buttons);

// The keys move a horizontal scroll bar the way it is drawn: Right, Down and Page Down toward
// its right end, Left, Up and Page Up toward its left end, Home and End to the ends. (Qt's own
// horizontal scroll bar turns Left and Right round, and Page Up and Page Down with them.)
void keysFollowScrollBar(QScrollBar* bar);

// Tab and Shift+Tab leave the box for the next or previous control; Ctrl+Tab types a tab
// character where the box is editable, so a tab can still be put into a note.
void tabMovesFocus(QPlainTextEdit* box);

}  // namespace platform
