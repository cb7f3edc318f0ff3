// Stands before Qt's own headers on the include path of the core library: every header of Qt Gui,
// Qt Widgets and Qt Print Support includes this one first.
#error "The core library uses Qt Core only: no header of Qt Gui or Qt Widgets belongs here."
