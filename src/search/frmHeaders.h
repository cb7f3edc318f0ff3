#pragma once
// The headers index: the opening words of consecutive sections, one line each, from the top of
// the page shown to the end of the book (or the whole query result), from which the reader picks
// a section to read. It keeps itself in front until the reader goes to a section or closes it.

#include <QDialog>
#include <QList>
#include <QVariant>

class frmMain;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace search {

inline constexpr int kHeaderLimit = 500;

// One line of the list: " Page: ", the page, two blanks, the first 70 characters of the body
// without its surrounding blanks, and "...".
QString headerLine(const QVariant& page, const QVariant& body);

// The title of a list of count lines; empty when the list is empty (the title stays as it was).
QString headersTitle(int count, bool limitReached, bool queryActive);

}  // namespace search

class frmHeaders : public QDialog {
    Q_OBJECT
public:
    // Builds the list over the main window's record set (the window's load).
    explicit frmHeaders(frmMain* main);

    void SetupScreen();
    // The ID of the section on each line, in list order.
    const QList<qint16>& HeaderIDs() const { return m_headerIds; }

    QGroupBox* famHeaders = nullptr;
    QListWidget* lstAll = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdAll = nullptr;

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void goToSelectedSection();
    void takeBackActivation();

    frmMain* m_main;
    QList<qint16> m_headerIds;
    bool m_leaving = false;  // going to a section or closing: neither again, nor back to the front
};
