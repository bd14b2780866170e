// The menu bar: built from the layer's menu, greyed where items are disabled
// (a disabled submenu greys its action-bar entry), choices and F1 handed back.
#include "platform/qt/QtMenu.h"

#include <QKeyEvent>
#include <QMenu>

// The layer marks the mnemonic with a tilde and Qt with an ampersand, so a real ampersand has to
// be doubled to be shown. "Save & ~Exit" becomes "Save && &Exit".
QString MenuText(const std::string& text)
{
    QString out;
    for (QChar c : QString::fromUtf8(text)) {
        if (c == '&')
            out += "&&";
        else if (c == '~')
            out += '&';
        else
            out += c;
    }
    return out;
}

namespace {

constexpr const char* ItemIdProperty = "kinscrollItem";

// An action becomes checkable the first time it is checked and stays so afterwards, so an item
// that never had a check mark remains a plain one.
void ApplyAttributes(QAction* action, const MenuItemView& item)
{
    action->setEnabled((item.attribute & MIA_DISABLED) == 0);
    if (item.attribute & MIA_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    } else if (action->isCheckable()) {
        action->setChecked(false);
    }
}

} // namespace

QtMenuBar::QtMenuBar(HWND menu, QWidget* parent)
    : QMenuBar(parent)
    , hwnd(menu)
{
    // The bar stays inside its frame even on desktops that would move it into a menu bar of their
    // own.
    setNativeMenuBar(false);
    installEventFilter(this);
}

void QtMenuBar::Show(const std::vector<MenuItemView>& items)
{
    // Existing actions are changed in place where the structure still matches, so an open menu
    // stays open. Update may stop halfway with some items already changed; that does no harm, as
    // the rebuild replaces them all.
    if (Update(actions(), items))
        return;
    clear();
    Build(this, items);
}

void QtMenuBar::Build(QWidget* into, const std::vector<MenuItemView>& items)
{
    for (const MenuItemView& item : items) {
        QAction* action = nullptr;
        if (item.style & MIS_SEPARATOR) {
            action = new QAction(into);
            action->setSeparator(true);
        } else if (item.style & MIS_SUBMENU) {
            auto* submenu = new QMenu(MenuText(item.text), into);
            // Key events go to the open menu and not to the bar, so every submenu needs the filter
            // for F1 to work in it.
            submenu->installEventFilter(this);
            Build(submenu, item.submenu);
            action = submenu->menuAction();
        } else {
            action = new QAction(MenuText(item.text), into);
            // The handler outlives this loop and the item list, so it takes copies of the id and
            // the handle.
            USHORT id = item.id;
            HWND menu = hwnd;
            QObject::connect(action, &QAction::triggered, [menu, id] { WinInputMenu(menu, id); });
        }
        // Update compares this id to recognise an item, and the F1 filter reads it to name the one
        // highlighted.
        action->setProperty(ItemIdProperty, int(item.id));
        ApplyAttributes(action, item);
        into->addAction(action);
    }
}

// Items are matched by position: the count, the kind and the id must agree at every level. One
// item inserted or moved therefore returns false and leads to a rebuild, while new text, check
// marks or greying do not.
bool QtMenuBar::Update(const QList<QAction*>& actions, const std::vector<MenuItemView>& items)
{
    if (actions.size() != qsizetype(items.size()))
        return false;
    for (size_t i = 0; i < items.size(); ++i) {
        QAction* action = actions[qsizetype(i)];
        const MenuItemView& item = items[i];
        bool separator = (item.style & MIS_SEPARATOR) != 0;
        bool submenu = (item.style & MIS_SUBMENU) != 0;
        if (action->isSeparator() != separator || (action->menu() != nullptr) != submenu
            || action->property(ItemIdProperty).toInt() != item.id)
            return false;
        if (separator)
            continue;
        if (submenu && !Update(action->menu()->actions(), item.submenu))
            return false;
        QString text = MenuText(item.text);
        if (action->text() != text)
            action->setText(text);
        ApplyAttributes(action, item);
    }
    return true;
}

bool QtMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
        return false;
    // F1 on a highlighted item asks for that item's help.
    QAction* highlighted = nullptr;
    if (auto* menu = qobject_cast<QMenu*>(watched))
        highlighted = menu->activeAction();
    else if (watched == this)
        highlighted = activeAction();
    if (!highlighted || highlighted->isSeparator())
        return false;
    USHORT id = USHORT(highlighted->property(ItemIdProperty).toInt());
    WinInputMenuHelp(hwnd, id);
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        // The menu closes, as the help window takes its place.
        for (QWidget* open = menu; open; open = qobject_cast<QMenu*>(open->parentWidget()))
            open->close();
    }
    return true;
}
