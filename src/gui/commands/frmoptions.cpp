#include "gui/commands/frmoptions.h"

#include "gui/app/startup.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/keep_in_front.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/services.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"
#include "gui/reading/reading_view.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

using core::readerSettings;

namespace {
constexpr double kOuterWidth = 5475;
constexpr double kOuterHeight = 2310;

void place(QWidget* w, const char* name, double left, double top, double width, double height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top), platform::twipsToPixels(width),
                   platform::twipsToPixels(height));
}

// Keeps a flag set for the length of a scope.
struct FlagScope {
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    bool& m_flag;
};
}  // namespace

namespace commands {

qint16 wholePoints(double pointSize)
{
    return qint16(std::nearbyint(pointSize));
}

}  // namespace commands

frmoptions::frmoptions(QWidget* parent, reading::ReadingView& view) : QDialog(parent), m_view(view)
{
    setObjectName(QStringLiteral("frmoptions"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(false);
    platform::useDialogFont(this);
    resize(platform::twipsToPixels(kOuterWidth), platform::twipsToPixels(kOuterHeight));
    platform::fitOuterSizeWhenShown(this, kOuterWidth, kOuterHeight);

    famGeneral = new QGroupBox(QStringLiteral("General settings"), this);
    place(famGeneral, "famGeneral", 120, 60, 2535, 1380);
    lblParagraphsPerPage = new QLabel(QStringLiteral("# of sections to display per page"), famGeneral);
    place(lblParagraphsPerPage, "lblParagraphsPerPage", 120, 300, 2295, 435);
    lblParagraphsPerPage->setWordWrap(true);
    cboParagraphsPerPage = new QComboBox(famGeneral);
    place(cboParagraphsPerPage, "cboParagraphsPerPage", 120, 840, 2295, 315);
    cboParagraphsPerPage->setEditable(false);
    for (int i = 1; i <= 10; ++i)
        cboParagraphsPerPage->addItem(QString::number(i));
    platform::nameListBoxBy(cboParagraphsPerPage, lblParagraphsPerPage);

    famFont = new QGroupBox(QStringLiteral("Display font"), this);
    place(famFont, "famFont", 2760, 60, 2535, 1380);
    txtSample = new QLineEdit(QStringLiteral("Sample"), famFont);
    place(txtSample, "txtSample", 120, 300, 1215, 960);
    txtSample->setAccessibleName(QStringLiteral("Sample"));
    txtSample->setAlignment(Qt::AlignCenter);
    txtSample->setReadOnly(true);
    cmdChangeFont = new QPushButton(QStringLiteral("&Font"), famFont);
    place(cmdChangeFont, "cmdChangeFont", 1395, 300, 1020, 300);
    cmdColor = new QPushButton(QStringLiteral("Text C&olor"), famFont);
    place(cmdColor, "cmdColor", 1395, 630, 1020, 300);
    cmdBackColor = new QPushButton(QStringLiteral("Back C&olor"), famFont);
    place(cmdBackColor, "cmdBackColor", 1395, 960, 1020, 300);

    cmdOptions[0] = new QPushButton(QStringLiteral("&Ok"), this);
    place(cmdOptions[0], "cmdOptions_0", 2760, 1530, 1215, 330);
    cmdOptions[1] = new QPushButton(QStringLiteral("&Cancel"), this);
    place(cmdOptions[1], "cmdOptions_1", 4080, 1530, 1215, 330);
    cmdOptions[0]->setDefault(true);

    platform::setTabChain({cboParagraphsPerPage, cmdChangeFont, cmdColor, cmdBackColor, cmdOptions[0], cmdOptions[1],
                           txtSample});

    connect(cboParagraphsPerPage, &QComboBox::currentIndexChanged, this, [this] { cboParagraphsPerPage_Click(); });
    connect(cmdChangeFont, &QPushButton::clicked, this, [this] { cmdChangeFont_Click(); });
    connect(cmdColor, &QPushButton::clicked, this, [this] { cmdColor_Click(); });
    connect(cmdBackColor, &QPushButton::clicked, this, [this] { cmdBackColor_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(cmdOptions[i], &QPushButton::clicked, this, [this, i] { cmdOptions_Click(i); });

    // Only another window of this program closes the dialog, not a list of its own that opens, a
    // font or colour dialog of ours, or another program taking the activation.
    new platform::KeepInFront(this, {/*modalWindows=*/true, /*popups=*/true, /*otherKeepers=*/false},
                              [this] { return m_inCommonDialog; }, [this] { cmdOptions_Click(1); });

    // Load
    app::CenterForm(this);
    SetControls();
    cboParagraphsPerPage->setFocus();
}

void frmoptions::SetControls()
{
    WorkingSettings = readerSettings().display();
    const int entry = qBound(1, int(WorkingSettings.ParagraphsPerPage), 10) - 1;
    if (cboParagraphsPerPage->currentIndex() == entry)
        cboParagraphsPerPage_Click();
    else
        cboParagraphsPerPage->setCurrentIndex(entry);
    FormatSample();
}

void frmoptions::FormatSample()
{
    txtSample->setFont(platform::displayFont(txtSample->font(), WorkingSettings));
    QPalette p = txtSample->palette();
    p.setColor(QPalette::Text, platform::colorFromPacked(WorkingSettings.ForeColor));
    p.setColor(QPalette::Base, platform::colorFromPacked(WorkingSettings.BackColor));
    txtSample->setPalette(p);
}

void frmoptions::cboParagraphsPerPage_Click()
{
    WorkingSettings.ParagraphsPerPage = qint16(cboParagraphsPerPage->currentIndex() + 1);
}

void frmoptions::cmdChangeFont_Click()
{
    // A name no installed family carries ("Times New Roman" on many systems) is drawn with a
    // stand-in, and the chooser can only open on a family it lists: it opens on the family the
    // page really shows. Only what the reader changed there is stored, so that keeping the
    // family keeps the name the reader had, and keeping the style keeps the flags as they were.
    // The sample is a text box of the same kind as the page's, so it resolves names as the page does.
    const QFont pageFont = txtSample->font();
    const auto shownFamily = [&](const QString& name) {
        core::DisplaySettings s = WorkingSettings;
        s.FontName = name;
        return QFontInfo(platform::displayFont(pageFont, s)).family();
    };
    const platform::FontChoice preset{shownFamily(WorkingSettings.FontName),
                                      double(qMax<int>(1, WorkingSettings.FontSize)),
                                      WorkingSettings.FontBold != 0, WorkingSettings.FontItalic != 0};
    std::optional<platform::FontChoice> chosen;
    {
        const FlagScope open(m_inCommonDialog);
        chosen = platform::services().fontDialog(this, preset);
    }
    if (!chosen)
        return;
    // The family is compared as drawn: a family of several foundries comes back with the
    // foundry in its name.
    if (shownFamily(chosen->name) != preset.name)
        WorkingSettings.FontName = chosen->name;
    if (chosen->pointSize != preset.pointSize)
        WorkingSettings.FontSize = commands::wholePoints(chosen->pointSize);
    if (chosen->bold != preset.bold)
        WorkingSettings.FontBold = chosen->bold ? -1 : 0;
    if (chosen->italic != preset.italic)
        WorkingSettings.FontItalic = chosen->italic ? -1 : 0;
    FormatSample();
}

void frmoptions::cmdColor_Click()
{
    std::optional<qint32> chosen;
    {
        const FlagScope open(m_inCommonDialog);
        chosen = platform::services().colorDialog(this, WorkingSettings.ForeColor);
    }
    if (!chosen)
        return;
    WorkingSettings.ForeColor = *chosen;
    FormatSample();
}

void frmoptions::cmdBackColor_Click()
{
    std::optional<qint32> chosen;
    {
        const FlagScope open(m_inCommonDialog);
        chosen = platform::services().colorDialog(this, WorkingSettings.BackColor);
    }
    if (!chosen)
        return;
    WorkingSettings.BackColor = *chosen;
    FormatSample();
}

void frmoptions::cmdOptions_Click(int index)
{
    if (index == 0) {
        readerSettings().setDisplay(WorkingSettings);
        m_view.applyFontSettingsAndCheckPageSize();
    }
    // done() rather than close(): closing a dialog runs its reject, which comes back here.
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void frmoptions::reject()
{
    cmdOptions_Click(1);
}

