/*
 * Walks a live window into nested JSON and builds plain Qt widgets back from such JSON. On the way
 * out, describeWindow takes the actions, the shortcuts and the content, and describeControl goes
 * down through the children that kindOf lets it enter. On the way back, buildWindow lets
 * makeControl choose the class, applyCommon set the shared properties and buildChildren go down
 * again. The two halves are tied only by key names, kind names and array positions, so a change to
 * what one side writes needs the same change where it is read.
 */
#include "window_description.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>

namespace bench {

namespace {

// The palette roles a control of the program may set (the page's and the note's colours).
const QPalette::ColorRole kRoles[] = {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                      QPalette::Button, QPalette::ButtonText, QPalette::Highlight,
                                      QPalette::HighlightedText};

// The order x, y, width, height is what rectFrom reads back by position.
QJsonArray rectOf(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// A value that is not an array of four, a key that is absent included, gives a null rectangle of
// size 0 by 0.
QRect rectFrom(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

// The portable form does not depend on the language or platform, so "Ctrl+S" is read back by
// keysFrom as the same keys.
QJsonArray keysOf(const QList<QKeySequence>& keys)
{
    QJsonArray out;
    for (const QKeySequence& key : keys)
        out.append(key.toString(QKeySequence::PortableText));
    return out;
}

// Keeps the order of the keys, since an action's first shortcut is its primary one. A value that
// is no array gives an empty list.
QList<QKeySequence> keysFrom(const QJsonValue& v)
{
    QList<QKeySequence> keys;
    for (const QJsonValue& key : v.toArray())
        keys.append(QKeySequence(key.toString(), QKeySequence::PortableText));
    return keys;
}

// Declared ahead because the two functions call each other: an action with a submenu holds a list
// of actions again.
QJsonObject describeAction(const QAction* action);

QJsonArray describeActions(const QList<QAction*>& actions)
{
    QJsonArray out;
    for (const QAction* action : actions)
        out.append(describeAction(action));
    return out;
}

QJsonObject describeAction(const QAction* action)
{
    QJsonObject a;
    // A separator is written with this one key and nothing else, which is why buildAction tests
    // for it before it reads any other.
    if (action->isSeparator()) {
        a[QLatin1String("separator")] = true;
        return a;
    }
    a[QLatin1String("name")] = action->objectName();
    a[QLatin1String("text")] = action->text();
    // From here on a key is written only where the action differs from a newly made one;
    // buildAction leaves the default in place when the key is absent.
    if (!action->shortcuts().isEmpty())
        a[QLatin1String("keys")] = keysOf(action->shortcuts());
    if (action->shortcutContext() != Qt::WindowShortcut)
        a[QLatin1String("context")] = int(action->shortcutContext());
    // The key's presence says that the action is checkable and its value whether it is checked, so
    // an unchecked but checkable action still writes false.
    if (action->isCheckable())
        a[QLatin1String("checked")] = action->isChecked();
    if (!action->isEnabled())
        a[QLatin1String("disabled")] = true;
    if (!action->isVisible())
        a[QLatin1String("hidden")] = true;
    // Goes down into a submenu as it is filled at this moment, and stops at menus whose items have
    // no menu of their own.
    if (const QMenu* menu = action->menu())
        a[QLatin1String("menu")] = describeActions(menu->actions());
    return a;
}

void buildActions(QWidget* owner, const QJsonArray& actions);

// Makes one action and adds it to the owner through QWidget::addAction. Menus and menu bars take
// up their items from the event this sends, so the same code serves a menu bar, a menu and a plain
// window.
QAction* buildAction(QWidget* owner, const QJsonObject& a)
{
    if (a.value(QLatin1String("separator")).toBool()) {
        auto* separator = new QAction(owner);
        separator->setSeparator(true);
        owner->addAction(separator);
        return separator;
    }
    QAction* action = nullptr;
    if (a.contains(QLatin1String("menu"))) {
        // A submenu is represented in its owner by its menuAction, which takes its text from the
        // menu's title. The name and state set further down therefore go to that action, as they
        // were read from it.
        auto* menu = new QMenu(a.value(QLatin1String("text")).toString(), owner);
        buildActions(menu, a.value(QLatin1String("menu")).toArray());
        action = menu->menuAction();
        owner->addAction(action);
    } else {
        action = new QAction(a.value(QLatin1String("text")).toString(), owner);
        owner->addAction(action);
    }
    action->setObjectName(a.value(QLatin1String("name")).toString());
    if (a.contains(QLatin1String("keys")))
        action->setShortcuts(keysFrom(a.value(QLatin1String("keys"))));
    if (a.contains(QLatin1String("context")))
        action->setShortcutContext(Qt::ShortcutContext(a.value(QLatin1String("context")).toInt()));
    if (a.contains(QLatin1String("checked"))) {
        // Makes the action checkable on the key's presence alone, so that one written as false is
        // built as checkable and unchecked.
        action->setCheckable(true);
        action->setChecked(a.value(QLatin1String("checked")).toBool());
    }
    if (a.value(QLatin1String("disabled")).toBool())
        action->setEnabled(false);
    if (a.value(QLatin1String("hidden")).toBool())
        action->setVisible(false);
    return action;
}

void buildActions(QWidget* owner, const QJsonArray& actions)
{
    for (const QJsonValue& a : actions)
        buildAction(owner, a.toObject());
}

// The kind of a control: the plain Qt class the floor makes for it. Controls that make their
// own inner widgets (text boxes, combo boxes, line edits) are not looked into.
QString kindOf(const QWidget* w, bool* inner)
{
    *inner = false;
    // The order of these tests matters, because qobject_cast also accepts subclasses. A text box
    // is a scroll area and a scroll area is a frame, so testing for QFrame first would turn both
    // into "frame".
    if (qobject_cast<const QPlainTextEdit*>(w))
        return QStringLiteral("plaintext");
    // Any other scroll area, a QTextEdit for example, is reduced to an empty one: its viewport and
    // what lies in it are not described.
    if (qobject_cast<const QAbstractScrollArea*>(w))
        return QStringLiteral("scrollarea");
    if (qobject_cast<const QLineEdit*>(w))
        return QStringLiteral("lineedit");
    if (qobject_cast<const QComboBox*>(w))
        return QStringLiteral("combo");
    if (qobject_cast<const QScrollBar*>(w))
        return QStringLiteral("scrollbar");
    if (qobject_cast<const QRadioButton*>(w))
        return QStringLiteral("radio");
    if (qobject_cast<const QCheckBox*>(w))
        return QStringLiteral("check");
    if (qobject_cast<const QPushButton*>(w))
        return QStringLiteral("push");
    if (qobject_cast<const QToolButton*>(w))
        return QStringLiteral("tool");
    // An empty kind makes describeControl pass over the child. Menus are described through their
    // actions instead.
    if (qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMenu*>(w))
        return QString();
    *inner = true;
    if (qobject_cast<const QGroupBox*>(w))
        return QStringLiteral("group");
    if (qobject_cast<const QLabel*>(w))
        return QStringLiteral("label");
    // Comes after the label, which is itself a QFrame and would lose its text here.
    if (qobject_cast<const QFrame*>(w))
        return QStringLiteral("frame");
    return QStringLiteral("widget");
}

QJsonObject describeControl(const QWidget* w, const QString& kind, bool inner)
{
    QJsonObject c;
    c[QLatin1String("kind")] = kind;
    c[QLatin1String("name")] = w->objectName();
    c[QLatin1String("rect")] = rectOf(w->geometry());
    // Asks whether the control would show if its parent did, so a control inside a hidden parent
    // is not itself marked hidden.
    if (!w->isVisibleTo(w->parentWidget()))
        c[QLatin1String("hidden")] = true;
    // A control inside a disabled parent counts as disabled too, so the key is repeated on such
    // children.
    if (!w->isEnabled())
        c[QLatin1String("disabled")] = true;
    // Only a font set on the control itself is written; an inherited one is left out and comes
    // from the parent again in the built window.
    if (w->testAttribute(Qt::WA_SetFont))
        c[QLatin1String("font")] = w->font().toString();
    if (w->testAttribute(Qt::WA_SetPalette)) {
        QJsonArray colours;
        // Writes one colour for each entry of kRoles, in that order and without names. An opaque
        // colour does not fit a signed int (opaque black is 0xff000000, or 4278190080), but a
        // double holds it exactly.
        for (const QPalette::ColorRole role : kRoles)
            colours.append(double(w->palette().color(role).rgba()));
        c[QLatin1String("palette")] = colours;
    }
    if (!w->styleSheet().isEmpty())
        c[QLatin1String("style")] = w->styleSheet();
    if (!w->accessibleName().isEmpty())
        c[QLatin1String("accessible")] = w->accessibleName();
    c[QLatin1String("focus")] = int(w->focusPolicy());

    // At most one branch of this chain runs. The one for QAbstractButton covers radio, check, push
    // and tool buttons together, and adds what only the last two have.
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(w)) {
        c[QLatin1String("text")] = box->toPlainText();
        c[QLatin1String("readonly")] = box->isReadOnly();
        c[QLatin1String("wrap")] = int(box->lineWrapMode());
        c[QLatin1String("wordwrap")] = int(box->wordWrapMode());
        c[QLatin1String("hbar")] = int(box->horizontalScrollBarPolicy());
        c[QLatin1String("vbar")] = int(box->verticalScrollBarPolicy());
    } else if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
        c[QLatin1String("text")] = line->text();
        c[QLatin1String("readonly")] = line->isReadOnly();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        c[QLatin1String("items")] = items;
        c[QLatin1String("current")] = combo->currentIndex();
        c[QLatin1String("editable")] = combo->isEditable();
    } else if (const auto* bar = qobject_cast<const QScrollBar*>(w)) {
        c[QLatin1String("range")] = QJsonArray{bar->minimum(), bar->maximum(), bar->value(), bar->pageStep()};
        c[QLatin1String("orientation")] = int(bar->orientation());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        c[QLatin1String("text")] = button->text();
        if (button->isCheckable())
            c[QLatin1String("checked")] = button->isChecked();
        if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            c[QLatin1String("flat")] = push->isFlat();
            c[QLatin1String("default")] = push->isDefault();
        }
        if (const auto* tool = qobject_cast<const QToolButton*>(w))
            c[QLatin1String("autoraise")] = tool->autoRaise();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        c[QLatin1String("text")] = group->title();
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
        c[QLatin1String("text")] = label->text();
        c[QLatin1String("align")] = int(label->alignment());
        c[QLatin1String("wordwrap")] = label->wordWrap();
        // Only the size of the picture is kept, not its pixels; makeControl paints a substitute of
        // that size.
        const QPixmap picture = label->pixmap();
        if (!picture.isNull())
            c[QLatin1String("picture")] = QJsonArray{picture.width(), picture.height()};
    }
    // Stands outside the chain because labels and text boxes, handled above, are frames as well.
    if (const auto* frame = qobject_cast<const QFrame*>(w))
        c[QLatin1String("frame")] = QJsonArray{int(frame->frameShape()), int(frame->frameShadow()), frame->lineWidth()};

    if (inner) {
        QJsonArray children;
        for (const QObject* child : w->children()) {
            const auto* cw = qobject_cast<const QWidget*>(child);
            // Skips layouts and other objects that are no widgets, and dialogs or popups that have
            // this control as parent but are windows of their own. Layouts are not needed, since
            // the controls are placed by their rectangles.
            if (!cw || cw->isWindow())
                continue;
            bool childInner = false;
            const QString childKind = kindOf(cw, &childInner);
            if (!childKind.isEmpty())
                children.append(describeControl(cw, childKind, childInner));
        }
        if (!children.isEmpty())
            c[QLatin1String("children")] = children;
    }
    return c;
}

// Makes the control and sets what belongs to its class; the properties shared by all classes
// follow in applyCommon. The parent owns the result.
QWidget* makeControl(const QString& kind, const QJsonObject& c, QWidget* parent)
{
    const QString text = c.value(QLatin1String("text")).toString();
    if (kind == QLatin1String("plaintext")) {
        auto* box = new QPlainTextEdit(parent);
        box->setReadOnly(c.value(QLatin1String("readonly")).toBool());
        box->setLineWrapMode(QPlainTextEdit::LineWrapMode(c.value(QLatin1String("wrap")).toInt()));
        box->setWordWrapMode(QTextOption::WrapMode(c.value(QLatin1String("wordwrap")).toInt()));
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarPolicy(c.value(QLatin1String("hbar")).toInt()));
        box->setVerticalScrollBarPolicy(Qt::ScrollBarPolicy(c.value(QLatin1String("vbar")).toInt()));
        return box;
    }
    if (kind == QLatin1String("scrollarea"))
        return new QAbstractScrollArea(parent);
    if (kind == QLatin1String("lineedit")) {
        auto* line = new QLineEdit(text, parent);
        line->setReadOnly(c.value(QLatin1String("readonly")).toBool());
        return line;
    }
    if (kind == QLatin1String("combo")) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(c.value(QLatin1String("editable")).toBool());
        for (const QJsonValue& item : c.value(QLatin1String("items")).toArray())
            combo->addItem(item.toString());
        // Set after the items are in, since adding the first item to an empty combo box selects
        // it. A written -1 then restores the state with nothing selected.
        combo->setCurrentIndex(c.value(QLatin1String("current")).toInt());
        return combo;
    }
    if (kind == QLatin1String("scrollbar")) {
        auto* bar = new QScrollBar(Qt::Orientation(c.value(QLatin1String("orientation")).toInt()), parent);
        const QJsonArray r = c.value(QLatin1String("range")).toArray();
        // The range goes before the value because a scroll bar holds its value within its range: a
        // new bar runs from 0 to 99, so a value of 250 set first would become 99.
        bar->setRange(r[0].toInt(), r[1].toInt());
        bar->setValue(r[2].toInt());
        bar->setPageStep(r[3].toInt());
        return bar;
    }
    QAbstractButton* button = nullptr;
    if (kind == QLatin1String("radio"))
        button = new QRadioButton(text, parent);
    else if (kind == QLatin1String("check"))
        button = new QCheckBox(text, parent);
    else if (kind == QLatin1String("push")) {
        auto* push = new QPushButton(text, parent);
        push->setFlat(c.value(QLatin1String("flat")).toBool());
        push->setDefault(c.value(QLatin1String("default")).toBool());
        button = push;
    } else if (kind == QLatin1String("tool")) {
        auto* tool = new QToolButton(parent);
        tool->setText(text);
        tool->setAutoRaise(c.value(QLatin1String("autoraise")).toBool());
        button = tool;
    }
    if (button) {
        if (c.contains(QLatin1String("checked"))) {
            // A push or tool button ignores setChecked until it is checkable, so this has to come
            // first.
            button->setCheckable(true);
            button->setChecked(c.value(QLatin1String("checked")).toBool());
        }
        return button;
    }
    if (kind == QLatin1String("group"))
        return new QGroupBox(text, parent);
    if (kind == QLatin1String("label")) {
        auto* label = new QLabel(parent);
        label->setAlignment(Qt::Alignment(c.value(QLatin1String("align")).toInt()));
        label->setWordWrap(c.value(QLatin1String("wordwrap")).toBool());
        if (c.contains(QLatin1String("picture"))) {
            // A picture of the same size, drawn as the splash draws its own.
            const QJsonArray size = c.value(QLatin1String("picture")).toArray();
            QPixmap picture(size[0].toInt(), size[1].toInt());
            QPainter painter(&picture);
            QLinearGradient sky(0, 0, 0, picture.height());
            sky.setColorAt(0, QColor(20, 40, 110));
            sky.setColorAt(1, QColor(240, 170, 90));
            // Covers the whole pixmap, whose content is undefined until it is painted.
            painter.fillRect(picture.rect(), sky);
            // Ends the painting before the label takes the pixmap, so that it is not copied while
            // a painter is still active on it.
            painter.end();
            label->setPixmap(picture);
        } else {
            // A label shows either text or a picture, and setting one clears the other, so the
            // text is set only when there is no picture.
            label->setText(text);
        }
        return label;
    }
    if (kind == QLatin1String("frame"))
        return new QFrame(parent);
    // Serves the kind "widget" and also an unknown or empty kind, such as that of an empty
    // description.
    return new QWidget(parent);
}

void applyCommon(QWidget* w, const QJsonObject& c)
{
    w->setObjectName(c.value(QLatin1String("name")).toString());
    if (c.contains(QLatin1String("font"))) {
        QFont font;
        font.fromString(c.value(QLatin1String("font")).toString());
        w->setFont(font);
    }
    if (c.contains(QLatin1String("palette"))) {
        // Starts from the palette the widget has, so roles outside kRoles keep their colours.
        QPalette palette = w->palette();
        const QJsonArray colours = c.value(QLatin1String("palette")).toArray();
        // Pairs the colours with kRoles by position and stops at the shorter of the two.
        // Reordering kRoles would give the colours of a description already written to the wrong
        // roles.
        for (int i = 0; i < colours.size() && i < int(std::size(kRoles)); ++i)
            palette.setColor(kRoles[i], QColor::fromRgba(QRgb(colours[i].toDouble())));
        w->setPalette(palette);
    }
    if (c.contains(QLatin1String("style")))
        w->setStyleSheet(c.value(QLatin1String("style")).toString());
    if (c.contains(QLatin1String("accessible")))
        w->setAccessibleName(c.value(QLatin1String("accessible")).toString());
    // Read without a test for the key, as describeControl writes it for every control; an absent
    // key would give 0, which is Qt::NoFocus.
    w->setFocusPolicy(Qt::FocusPolicy(c.value(QLatin1String("focus")).toInt()));
    if (c.contains(QLatin1String("frame"))) {
        // The key can be present on a widget that is no frame: buildWindow makes a plain QWidget
        // even where the window described was a QFrame.
        if (auto* frame = qobject_cast<QFrame*>(w)) {
            const QJsonArray f = c.value(QLatin1String("frame")).toArray();
            frame->setFrameShape(QFrame::Shape(f[0].toInt()));
            frame->setFrameShadow(QFrame::Shadow(f[1].toInt()));
            frame->setLineWidth(f[2].toInt());
        }
    }
}

void buildChildren(QWidget* parent, const QJsonArray& children);

// Builds a control and everything below it, depth first. It sets the geometry itself, since no
// layout is made that would place the children.
QWidget* buildControl(const QJsonObject& c, QWidget* parent)
{
    QWidget* w = makeControl(c.value(QLatin1String("kind")).toString(), c, parent);
    applyCommon(w, c);
    buildChildren(w, c.value(QLatin1String("children")).toArray());
    // The page and note text after the font, as the program sets them.
    if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        box->setPlainText(c.value(QLatin1String("text")).toString());
    w->setGeometry(rectFrom(c.value(QLatin1String("rect"))));
    if (c.value(QLatin1String("disabled")).toBool())
        w->setEnabled(false);
    // An explicit hide keeps the control hidden when its window is shown; the others have not been
    // hidden and appear along with the window.
    if (c.value(QLatin1String("hidden")).toBool())
        w->hide();
    return w;
}

void buildChildren(QWidget* parent, const QJsonArray& children)
{
    for (const QJsonValue& child : children)
        buildControl(child.toObject(), parent);
}

}  // namespace

QJsonObject describeWindow(const QWidget* window)
{
    QJsonObject d;
    d[QLatin1String("name")] = window->objectName();
    d[QLatin1String("title")] = window->windowTitle();
    // The flags pass through int on both sides, so a word with the top bit set becomes a negative
    // number and is read back as the same bits.
    d[QLatin1String("flags")] = double(int(window->windowFlags()));
    d[QLatin1String("rect")] = rectOf(window->geometry());
    if (window->testAttribute(Qt::WA_SetFont))
        d[QLatin1String("font")] = window->font().toString();
    d[QLatin1String("actions")] = describeActions(window->actions());
    QJsonArray shortcuts;
    // Searches the window at every depth, so shortcuts that belong to inner controls are listed
    // too. Each becomes a pair of its keys and its context.
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        shortcuts.append(QJsonArray{keysOf(shortcut->keys()), int(shortcut->context())});
    d[QLatin1String("shortcuts")] = shortcuts;
    const QWidget* content = window;
    if (const auto* main = qobject_cast<const QMainWindow*>(window)) {
        d[QLatin1String("main")] = true;
        // Asks for menuWidget first because menuBar() creates an empty menu bar when the window
        // has none, which would alter the window being described.
        if (main->menuWidget())
            d[QLatin1String("menus")] = describeActions(main->menuBar()->actions());
        // Null when no central widget is set; the content key is then left out.
        content = main->centralWidget();
    }
    if (content) {
        bool inner = false;
        const QString kind = kindOf(content, &inner);
        QJsonObject c = describeControl(content, kind, inner);
        if (content == window) {
            // The window's own geometry is the window's; its controls are what is built.
            c.remove(QLatin1String("rect"));
        }
        d[QLatin1String("content")] = c;
    }
    // The control that has the focus within this window, known even while another window is
    // active. It is recorded by object name, so a control without a name reads like no focus.
    const QWidget* focus = window->focusWidget();
    d[QLatin1String("focusName")] = focus ? focus->objectName() : QString();
    return d;
}

QWidget* buildWindow(const QJsonObject& d)
{
    QWidget* window = nullptr;
    const QJsonObject content = d.value(QLatin1String("content")).toObject();
    if (d.value(QLatin1String("main")).toBool()) {
        auto* main = new QMainWindow;
        if (d.contains(QLatin1String("menus"))) {
            auto* bar = new QMenuBar(main);
            buildActions(bar, d.value(QLatin1String("menus")).toArray());
            main->setMenuBar(bar);
        }
        // The main window takes ownership of the central widget and lays it out itself, so the
        // rectangle set in buildControl does not decide its final place. Without a content key
        // this is a plain empty widget.
        main->setCentralWidget(buildControl(content, main));
        window = main;
    } else {
        // Here the content describes the window itself, so its properties go straight onto the
        // window and its children directly into it. Its kind is not read.
        window = new QWidget;
        applyCommon(window, content);
        buildChildren(window, content.value(QLatin1String("children")).toArray());
    }
    window->setObjectName(d.value(QLatin1String("name")).toString());
    window->setWindowTitle(d.value(QLatin1String("title")).toString());
    // Changing the flags hides a window that is already shown, so this is done before the caller
    // shows it.
    window->setWindowFlags(Qt::WindowFlags(int(d.value(QLatin1String("flags")).toDouble())));
    if (d.contains(QLatin1String("font"))) {
        QFont font;
        font.fromString(d.value(QLatin1String("font")).toString());
        // Set after the controls are built; it still reaches those without a font of their own,
        // because Qt passes a window's font down to its children.
        window->setFont(font);
    }
    buildActions(window, d.value(QLatin1String("actions")).toArray());
    for (const QJsonValue& s : d.value(QLatin1String("shortcuts")).toArray()) {
        const QJsonArray shortcut = s.toArray();
        // All shortcuts are attached to the window, including those found on inner controls.
        auto* made = new QShortcut(window);
        made->setKeys(keysFrom(shortcut[0]));
        made->setContext(Qt::ShortcutContext(shortcut[1].toInt()));
    }
    window->setGeometry(rectFrom(d.value(QLatin1String("rect"))));
    return window;
}

QString focusName(const QJsonObject& description)
{
    return description.value(QLatin1String("focusName")).toString();
}

// False when the file cannot be opened or nothing is written. An empty list still succeeds, since
// it is written as the two characters "[]".
bool writeDescriptions(const QString& path, const QJsonArray& windows)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(windows).toJson(QJsonDocument::Compact)) > 0;
}

// A file that cannot be opened, invalid JSON and JSON that is no array all give an empty list,
// which the caller cannot tell from a list written empty.
QJsonArray readDescriptions(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

}  // namespace bench
