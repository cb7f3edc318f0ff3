#pragma once
// The modal dialog in which the reader picks the writings for the Feast from the sections the
// wizard found.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariant>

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

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<frmFeast> m_wizard;
};
