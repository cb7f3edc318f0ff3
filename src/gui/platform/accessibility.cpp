#include "gui/platform/accessibility.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace platform {

namespace {

void nameBoxAndList(QComboBox* box, const QString& name)
{
    box->setAccessibleName(name);
    // The open list is a control of its own to a screen reader; without a name it would be
    // announced as an unnamed list.
    if (QAbstractItemView* list = box->view())
        list->setAccessibleName(name);
    // So is the typing field of a box the reader may type into.
    if (QLineEdit* field = box->lineEdit())
        field->setAccessibleName(name);
}

}  // namespace

QLabel* nameListBox(QComboBox* box, const QString& name)
{
    // Qt looks for a combo box's label among the box's siblings only, so the label shares its
    // parent.
    auto* label = new QLabel(name, box->parentWidget());
    label->setObjectName(box->objectName() + QStringLiteral("_label"));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(box);
    label->hide();
    nameBoxAndList(box, name);
    return label;
}

void nameListBoxBy(QComboBox* box, QLabel* label)
{
    label->setBuddy(box);
    QString name = label->text();
    name.remove(QLatin1Char('&'));
    nameBoxAndList(box, name);
}

}  // namespace platform
