#include "gui/platform/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>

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

// Qt asks the factories for each class of an object from the most derived one up, and its own
// factory, installed with the application, first: a class of its own (QMenu, QDialog...) keeps
// Qt's interface, and this one answers only for the window's own class, which Qt does not know.
QAccessibleInterface* windowAsFrame(const QString& className, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || w->windowType() != Qt::Window || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (qobject_cast<QDialog*>(w) || qobject_cast<QMainWindow*>(w))
        return nullptr;
    // A window's name is its title (QAccessibleWidget takes it when no accessible name is set).
    return new QAccessibleWidget(w, QAccessible::Window);
}

}  // namespace

void announceWindowsAsFrames()
{
    // Installing a factory twice keeps one.
    QAccessible::installFactory(&windowAsFrame);
}

void registerOnAccessibilityBus()
{
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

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
