#pragma once
// The reader's guide in a window of its own (Help > "&Reader's Guide", F1): the guide of the
// README, built into the program, with its pictures and the keyboard table. Links to a heading
// of the guide go there; links to the web open in the desktop's browser. The text follows the
// size of the reader's font.

#include <QWidget>

class QPushButton;
class QTextBrowser;
class QUrl;

class frmGuide : public QWidget {
    Q_OBJECT
public:
    explicit frmGuide(QWidget* parent);

    // Takes the reader's font size of the moment (the Font Size menu, the zoom, the options).
    void followFontSize();
    // Shows the heading that a link "#name" names (the name made of the heading as the README's
    // own links make it: lower case, blanks as hyphens, other marks left out). False when the
    // guide has no such heading.
    bool showHeading(const QString& name);

    QTextBrowser* txtGuide = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void followLink(const QUrl& url);
};
