// What every part of the desktop backend shares: the record of the widgets
// that show a window, the mark that leads from a widget back to its window,
// the scope in which the backend's own changes are not the user's input, and
// the turn from the layer's bottom-left origin to Qt's top-left one.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <string>

#include "platform/win/WinBackend.h"
#include "platform/win/WindowView.h"

class QtListRows;

// The program's own icon, which its About box shows too.
constexpr USHORT ProgramIconId = 1;

struct QtShown {
    WinKind kind = WinKind::Client;
    QPointer<QWidget> widget; // what shows the window
    QPointer<QWidget> body; // where its children go
    QtListRows* rows = nullptr;
};

// Widgets' own signals while the backend changes them are not the user's doing.
struct ApplyingScope {
    ApplyingScope();
    ~ApplyingScope();
    ApplyingScope(const ApplyingScope&) = delete;
    ApplyingScope& operator=(const ApplyingScope&) = delete;
};

void MarkWidget(QWidget* widget, HWND hwnd);
// The window a widget stands for: its own, or the nearest one above it in
// the same desktop window. A box or dialog of Qt's own that an owner holds
// stands for none.
HWND HandleOf(const QWidget* widget);

// The height of the window's parent in pixels: the desktop's for a top-level window.
LONG ParentHeight(const WindowView& window);
// A point of a window in Qt's pixels, as the layer counts it.
POINTL LayerPoint(const QPoint& at, int height);

QPixmap IconPixmap(USHORT id);
QString ButtonText(const std::string& text);
