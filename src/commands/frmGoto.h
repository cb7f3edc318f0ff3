#pragma once
// The page dialog: the reader types or picks a printed page and the book jumps to the first
// section on it, or on the nearest following page that has one.

#include <QDialog>
#include <QPointer>
#include <optional>

class QComboBox;
class QPushButton;
class frmMain;

namespace commands {

// The numeric value at the start of a text, read as a leading-number conversion does: leading
// blanks skipped, then the longest prefix that reads as a number (sign, digits, a fraction, an
// exponent); 0 when the text has no such prefix.
double leadingNumber(const QString& text);

// The page a typed text asks for: nothing when its leading number lies outside 1 to 320, else
// the whole part of that number (12.5 asks for page 12).
std::optional<int> pageFromText(const QString& text);

// The criterion that finds the first section beginning on a page.
QString pageCriterion(int page);

}  // namespace commands

class frmGoto : public QDialog {
    Q_OBJECT
public:
    explicit frmGoto(frmMain* main);

    // Index 0 "&Go!", 1 "&Cancel".
    void cmdGoto_Click(int index);

    QComboBox* cmbPage = nullptr;
    QPushButton* cmdGoto[2] = {};

protected:
    bool event(QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Deactivate();
    void takeActivationBack();
    void showRangeMessage();

    QPointer<frmMain> m_main;
    bool m_showingMessage = false;
};
