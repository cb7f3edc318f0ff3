#pragma once
// The options dialog: sections per page and the display font and colours, edited on a private
// copy of the settings and put into effect as a whole by "&Ok" only.

#include "core/reader_settings.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace reading {
class ReadingView;
}

namespace commands {

// The font size the program keeps for a size chosen in the font dialog: whole points, a half
// going to the even number as the settings' other conversions do.
qint16 wholePoints(double pointSize);

}  // namespace commands

class frmoptions : public QDialog {
    Q_OBJECT
public:
    frmoptions(QWidget* parent, reading::ReadingView& view);

    core::DisplaySettings WorkingSettings;

    void SetControls();
    void FormatSample();
    void cboParagraphsPerPage_Click();
    void cmdChangeFont_Click();
    void cmdColor_Click();
    void cmdBackColor_Click();
    // Index 0 "&Ok", 1 "&Cancel".
    void cmdOptions_Click(int index);

    QGroupBox* famGeneral = nullptr;
    QLabel* lblParagraphsPerPage = nullptr;
    QComboBox* cboParagraphsPerPage = nullptr;
    QGroupBox* famFont = nullptr;
    QLineEdit* txtSample = nullptr;
    QPushButton* cmdChangeFont = nullptr;
    QPushButton* cmdColor = nullptr;
    QPushButton* cmdBackColor = nullptr;
    QPushButton* cmdOptions[2] = {};

protected:
    void reject() override;

private:
    reading::ReadingView& m_view;
    bool m_inCommonDialog = false;  // a font or colour dialog of ours is up
};
