#include "scripted_services.h"

#include <QPrinter>

namespace testing {

ScriptedServices::ScriptedServices()
{
    platform::setServices(this);
}

ScriptedServices::~ScriptedServices()
{
    platform::setServices(nullptr);
}

QStringList ScriptedServices::messageTexts() const
{
    QStringList texts;
    for (const ShownMessage& m : messages)
        texts << m.text;
    return texts;
}

void ScriptedServices::clear()
{
    messages.clear();
    saveDialogs.clear();
    fontPresets.clear();
    colorPresets.clear();
    printDialogs = 0;
    beeps = 0;
}

platform::Answer ScriptedServices::message(QWidget*, const QString& text, const QString& title,
                                           platform::Icon icon, platform::Buttons buttons)
{
    messages.append({text, title, icon, buttons});
    if (onMessage)
        onMessage(messages.last());
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons == platform::Buttons::YesNo ? platform::Answer::No : platform::Answer::Ok;
}

std::optional<QString> ScriptedServices::saveFileName(QWidget*,
                                                      const platform::SaveDialogSettings& settings)
{
    saveDialogs.append(settings);
    if (saveNames.isEmpty())
        return std::nullopt;
    return saveNames.dequeue();
}

bool ScriptedServices::printDialog(QWidget*, QPrinter& printer)
{
    ++printDialogs;
    if (printAnswers.isEmpty())
        return false;
    const PrintAnswer a = printAnswers.dequeue();
    if (!a.accept)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(a.pdfFile);
    printer.setCopyCount(a.copies);
    return true;
}

std::optional<platform::FontChoice> ScriptedServices::fontDialog(QWidget*,
                                                                 const platform::FontChoice& preset)
{
    fontPresets.append(preset);
    if (fontAnswers.isEmpty())
        return std::nullopt;
    return fontAnswers.dequeue();
}

std::optional<qint32> ScriptedServices::colorDialog(QWidget*, qint32 preset)
{
    colorPresets.append(preset);
    if (colorAnswers.isEmpty())
        return std::nullopt;
    return colorAnswers.dequeue();
}

void ScriptedServices::beep()
{
    ++beeps;
}

QDate ScriptedServices::today()
{
    return todayValue;
}

}  // namespace testing
