#pragma once
// What the benchmarks share: a stand-in for the message boxes and dialogs that answers at once,
// and a private copy of a book in a working folder of its own, where the search list finds it.

#include "platform/services.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace bench {

// Answers every message with OK (Yes to a question, so that a search goes on with fewer
// sections than asked for) and cancels every dialog. Counts the messages it was shown.
class QuietServices : public platform::Services {
public:
    QuietServices();
    ~QuietServices() override;

    int messages = 0;
    QString lastMessage;

    platform::Answer message(QWidget* parent, const QString& text, const QString& title, platform::Icon icon,
                             platform::Buttons buttons) override;
    std::optional<QString> saveFileName(QWidget* parent, const platform::SaveDialogSettings& settings) override;
    bool printDialog(QWidget* parent, QPrinter& printer) override;
    bool printPreview(QWidget* parent, QPrinter& printer, const QString& title, const SheetPainter& paint) override;
    std::optional<platform::FontChoice> fontDialog(QWidget* parent, const platform::FontChoice& preset) override;
    std::optional<qint32> colorDialog(QWidget* parent, qint32 preset) override;
    void beep() override;
    QDate today() override;
};

// A folder of its own for the run: settings and data folders (so that no book of the reader's
// is found first and no setting of theirs is read or written) and a working folder holding a
// copy of the book as korvin.mdb. Must be made before the QApplication.
class BookFolder {
public:
    // Copies book into the working folder and makes it the current folder. False on failure.
    bool prepare(const QString& book, QString* error);
    QString bookPath() const;  // the copy
    QString workDir() const;

private:
    QTemporaryDir m_root;
};

// Reads --book=PATH out of the arguments (removing it); empty when absent.
QString takeBookArgument(int& argc, char** argv);

}  // namespace bench
