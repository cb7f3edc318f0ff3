#pragma once
// The modal dialog in which the reader picks the writings for the Feast from the sections the
// wizard found. It gives the wizard back the writings it produced.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <optional>

class QGroupBox;
class QListWidget;
class QPushButton;
class frmFeast;

class frmFeastSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmFeastSelect(frmFeast* wizard);

    // Fills the list from the wizard's record set, at most 500 entries.
    void SetupFeastSelect();
    // Index 0 "&Cancel", 1 "&Ok".
    void cmdFeastSelect_Click(int index);

    QGroupBox* famFeast = nullptr;
    QListWidget* lstFeast = nullptr;
    QPushButton* cmdFeastSelect[2] = {};
    // The ID of the section shown by each list entry.
    QList<QVariant> FeastSelectIDs;

    // What the dialog produced for the wizard: nothing until Ok or Cancel is pressed; then the
    // writings of the chosen entries in list order (none after Cancel, and none while Ok found
    // nothing selected). Closed by its close button, it leaves the wizard's earlier choice.
    const std::optional<QStringList>& chosenWritings() const { return m_chosen; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<frmFeast> m_wizard;
    std::optional<QStringList> m_chosen;
};
