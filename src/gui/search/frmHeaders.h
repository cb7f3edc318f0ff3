#pragma once
// The headers index: the opening words of consecutive sections, one line each, from the top of
// the page shown to the end of the book (or the whole query result), from which the reader picks
// a section to read. It keeps itself in front until the reader goes to a section or closes it.

#include "core/search/header_lines.h"

#include <QDialog>
#include <QList>
#include <QVariant>

namespace core {
class ReadingSession;
}

class QGroupBox;
class QListWidget;
class QPushButton;

class frmHeaders : public QDialog {
    Q_OBJECT
public:
    // Builds the list over the session's record set (the window's load).
    frmHeaders(QWidget* parent, core::ReadingSession& session);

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
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void goToSelectedSection();

    core::ReadingSession& m_session;
    QList<qint16> m_headerIds;
    bool m_leaving = false;  // going to a section or closing: neither again, nor back to the front
};
