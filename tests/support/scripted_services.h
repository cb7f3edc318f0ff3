#pragma once
// A scripted stand-in for the platform seam: records every message and dialog it was asked for
// and answers from queues, so a test never waits for a person.

#include "gui/platform/services.h"

#include <QImage>
#include <QList>
#include <QQueue>

namespace testing {

struct ShownMessage {
    QString text;
    QString title;
    platform::Icon icon = platform::Icon::None;
    platform::Buttons buttons = platform::Buttons::Ok;
};

struct PrintAnswer {
    bool accept = true;
    int copies = 1;
    QString pdfFile;  // the printer prints into this PDF file
};

class ScriptedServices : public platform::Services {
public:
    ScriptedServices();
    ~ScriptedServices() override;  // uninstalls itself

    // --- script ---
    QQueue<platform::Answer> answers;                       // for message(); empty: Ok, or No for Yes/No
    QQueue<std::optional<QString>> saveNames;               // empty: cancelled
    QQueue<std::optional<QString>> openNames;               // empty: cancelled
    QQueue<PrintAnswer> printAnswers;                       // empty: cancelled
    QQueue<std::optional<platform::FontChoice>> fontAnswers;  // empty: cancelled
    QQueue<std::optional<qint32>> colorAnswers;             // empty: cancelled
    QDate todayValue = QDate(2026, 6, 1);
    // The print preview draws its pages into previewPages (whole sheets at this resolution)
    // instead of showing a window; when printFromPreview is set it then presses the print button,
    // whose print dialog is answered from printAnswers.
    int previewDpi = 100;
    bool printFromPreview = false;

    // Called inside message() after recording, before answering (e.g. to act while a box is up).
    std::function<void(const ShownMessage&)> onMessage;

    // --- record ---
    QList<ShownMessage> messages;
    QList<platform::SaveDialogSettings> saveDialogs;
    QList<platform::SaveDialogSettings> openDialogs;
    QList<platform::FontChoice> fontPresets;
    QList<qint32> colorPresets;
    int printDialogs = 0;
    int beeps = 0;
    QStringList previewTitles;
    QList<QImage> previewPages;  // of the last preview

    QStringList messageTexts() const;
    void clear();

    // --- platform::Services ---
    platform::Answer message(QWidget* parent, const QString& text, const QString& title,
                             platform::Icon icon, platform::Buttons buttons) override;
    std::optional<QString> saveFileName(QWidget* parent,
                                        const platform::SaveDialogSettings& settings) override;
    std::optional<QString> openFileName(QWidget* parent,
                                        const platform::SaveDialogSettings& settings) override;
    bool printDialog(QWidget* parent, QPrinter& printer) override;
    bool printPreview(QWidget* parent, QPrinter& printer, const QString& title,
                      const SheetPainter& paint) override;
    std::optional<platform::FontChoice> fontDialog(QWidget* parent,
                                                   const platform::FontChoice& preset) override;
    std::optional<qint32> colorDialog(QWidget* parent, qint32 preset) override;
    void beep() override;
    QDate today() override;
};

}  // namespace testing
