// A frame's menu as a real menu bar: action-bar items, submenus, separators,
// mnemonics and key texts from the window layer's menu, and the user's choices
// and F1 requests handed back to it.
#pragma once

#include <QMenuBar>

#include <vector>

#include "platform/win/WinBackend.h"
#include "platform/win/WindowView.h"

class QtMenuBar : public QMenuBar {
public:
    QtMenuBar(HWND menu, QWidget* parent);

    // Brings texts and attributes up to date, building anew when items came or went.
    void Show(const std::vector<MenuItemView>& items);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(QWidget* into, const std::vector<MenuItemView>& items);
    bool Update(const QList<QAction*>& actions, const std::vector<MenuItemView>& items);

    HWND hwnd;
};

// "~File" becomes "&File"; a literal & is doubled so that Qt shows it.
QString MenuText(const std::string& text);
