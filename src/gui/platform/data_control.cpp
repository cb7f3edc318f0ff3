/*
 * Sets four buttons round a caption and passes each click on as a signal of the control. No row
 * position is kept here, so First and Previous signal on the first row too, unless the owner has
 * disabled them through the button accessors.
 */
#include "gui/platform/data_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace platform {

namespace {
QToolButton* makeButton(QWidget* parent, const QString& text, const QString& name,
                        const QString& accessibleName)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    // The face is only a sign such as "|<", so the words go to screen readers and, as the tip, to
    // the mouse.
    b->setAccessibleName(accessibleName);
    b->setToolTip(accessibleName);
    b->setAutoRaise(false);
    // Tab reaches the button, but a click leaves the focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    b->setFixedWidth(18);
    return b;
}
}  // namespace

DataControl::DataControl(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_first = makeButton(this, QStringLiteral("|<"), QStringLiteral("datMain_first"), QStringLiteral("First section"));
    m_previous = makeButton(this, QStringLiteral("<"), QStringLiteral("datMain_previous"), QStringLiteral("Previous section"));
    m_next = makeButton(this, QStringLiteral(">"), QStringLiteral("datMain_next"), QStringLiteral("Next section"));
    m_last = makeButton(this, QStringLiteral(">|"), QStringLiteral("datMain_last"), QStringLiteral("Last section"));
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_first);
    layout->addWidget(m_previous);
    // The only stretch in the row: the buttons take 4 x 18 = 72 pixels and the caption gets the
    // rest.
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_last);

    connect(m_first, &QToolButton::clicked, this, &DataControl::moveFirstRequested);
    connect(m_previous, &QToolButton::clicked, this, &DataControl::movePreviousRequested);
    connect(m_next, &QToolButton::clicked, this, &DataControl::moveNextRequested);
    connect(m_last, &QToolButton::clicked, this, &DataControl::moveLastRequested);
}

void DataControl::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString DataControl::caption() const
{
    return m_caption->text();
}

}  // namespace platform
