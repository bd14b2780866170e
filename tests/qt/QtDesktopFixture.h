// A small program on the offscreen desktop for the tests of the Qt mapping: a
// main frame with a client, a find box and a selection list from templates,
// and a loop that runs until the desktop shows everything done so far.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtBackend.h"
#include "platform/win/Win.h"
#include "tests/qt/QtTestApp.h"

namespace desk {

constexpr ULONG UM_SETTLED = WM_USER + 50;
constexpr ULONG UM_RUN = WM_USER + 51; // runs Got.run
constexpr USHORT FindBox = 300;
constexpr USHORT FindEntry = 301;
constexpr USHORT FindButton = 1;
constexpr USHORT CancelButton = 2;
constexpr USHORT ListBox = 302;
constexpr USHORT ListRows = 901;

// What the windows received, and what the tests set up for them.
struct Record {
    std::vector<USHORT> commands;
    std::vector<std::string> rows; // the selection list's rows
    LONG chosenRow = LIT_NONE;
    HWND openDialog = 0;
    bool paintText = true; // the client's paint draws its line of text
    std::function<void(HWND)> duringPaint; // runs inside the client's paint
    std::function<void()> run; // runs when UM_RUN reaches a client
    HWND postRunOnCommand = 0; // a dialog's command posts UM_RUN here
    bool settled = false;
};
inline Record Got;

inline MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        RECTL rect;
        HPS hps = WinBeginPaint(hwnd, 0, &rect);
        GpiErase(hps);
        RECTL line { 5, rect.yTop - 20, rect.xRight, rect.yTop };
        if (Got.paintText)
            WinDrawText(hps, -1, "Person:  I1   Ann /Muller/", &line, CLR_BLACK, CLR_BACKGROUND, DT_LEFT);
        if (Got.duringPaint) {
            auto run = std::move(Got.duringPaint);
            Got.duringPaint = nullptr;
            run(hwnd);
        }
        WinEndPaint(hps);
        return 0;
    }
    case WM_COMMAND:
        Got.commands.push_back(SHORT1FROMMP(mp1));
        return 0;
    case UM_SETTLED:
        Got.settled = true;
        return 0;
    case UM_RUN:
        if (Got.run)
            Got.run();
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

inline MRESULT DialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        Got.openDialog = dialog;
        for (size_t n = 0; n < Got.rows.size(); ++n)
            WinSendDlgItemMsg(
                dialog, ListRows, LM_INSERTITEM, MPFROMLONG(ULONG(n)), MPFROMP(Got.rows[n].c_str()));
        if (!Got.rows.empty())
            WinSendDlgItemMsg(dialog, ListRows, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        return 0;
    case WM_COMMAND:
        Got.commands.push_back(SHORT1FROMMP(mp1));
        Got.chosenRow = LONG(ULONG(
            WinSendDlgItemMsg(dialog, ListRows, LM_QUERYSELECTION, MPFROMLONG(ULONG(LONG(LIT_FIRST))), 0)));
        if (Got.postRunOnCommand)
            WinPostMsg(Got.postRunOnCommand, UM_RUN, 0, 0);
        WinDismissDlg(dialog, SHORT1FROMMP(mp1));
        return 0;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

inline DialogControl Control(
    const char* windowClass, const char* text, USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy, ULONG style)
{
    DialogControl control;
    control.windowClass = windowClass;
    control.text = text;
    control.id = id;
    control.x = x;
    control.y = y;
    control.cx = cx;
    control.cy = cy;
    control.style = style;
    return control;
}

inline DialogTemplate Dialog(USHORT id, const char* title, ULONG frameFlags, SHORT x, SHORT y, SHORT cx,
    SHORT cy, std::vector<DialogControl> controls)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.frameId = id;
    dialog.title = title;
    dialog.frameFlags = frameFlags;
    dialog.style = WS_VISIBLE;
    dialog.x = x;
    dialog.y = y;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.controls = std::move(controls);
    return dialog;
}

inline const ResourceSet& Resources()
{
    static const ResourceSet resources = [] {
        ResourceSet set;
        set.dialogs.push_back(Dialog(FindBox, "Find ID", FCF_TITLEBAR | FCF_DLGBORDER, 32, 50, 200, 55,
            { Control(WC_STATIC, "Enter ID", DID_STATIC, 5, 40, 60, 8, WS_VISIBLE | SS_TEXT | DT_LEFT),
                Control(WC_ENTRYFIELD, "", FindEntry, 65, 40, 120, 8, WS_VISIBLE | WS_TABSTOP | ES_MARGIN),
                Control(WC_BUTTON, "FIND", FindButton, 40, 5, 40, 12,
                    WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT),
                Control(WC_BUTTON, "CANCEL", CancelButton, 120, 5, 40, 12,
                    WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON) }));
        set.dialogs.push_back(Dialog(ListBox, "Select Name", FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 13,
            7, 176, 149,
            { Control(WC_LISTBOX, "", ListRows, 3, 41, 172, 107, WS_VISIBLE | WS_TABSTOP),
                Control(WC_BUTTON, "OK", FindButton, 24, 12, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT),
                Control(WC_BUTTON, "Cancel", CancelButton, 99, 12, 40, 14, WS_VISIBLE | WS_TABSTOP) }));
        return set;
    }();
    return resources;
}

struct ApplicationFirst {
    ApplicationFirst() { TestApplication(); }
};

// The program's main frame at a place of the screen (pixels from the bottom left).
struct Desktop {
    ApplicationFirst application;
    TestArguments arguments;
    QtBackend backend { arguments.argc, arguments.argv };
    HAB hab = 0;
    HMQ queue = 0;
    HWND frame = 0;
    HWND client = 0;

    explicit Desktop(RECTL place = RECTL { 100, 100, 700, 500 })
    {
        Got = Record {};
        WinSetResources(&Resources());
        hab = WinInitialize(0);
        queue = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "TESTMAIN", ClientProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
        frame = WinCreateStdWindow(
            HWND_DESKTOP, WS_VISIBLE, &flags, "TESTMAIN", "PMKinscroll - test.ged", 0, 0, 1, &client);
        WinSetWindowPos(frame, HWND_TOP, place.xLeft, place.yBottom, place.xRight - place.xLeft,
            place.yTop - place.yBottom, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        Settle();
    }
    ~Desktop()
    {
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(queue);
        WinTerminate(hab);
        WinSetResources(nullptr);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    QWidget* Main() const { return backend.WidgetOf(frame); }

    // A frame inside the main client, like the program's child windows.
    HWND OpenChild(const char* title, RECTL place, bool takesFocus, HWND* childClient = nullptr)
    {
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
        HWND inside = 0;
        HWND child = WinCreateStdWindow(client, WS_VISIBLE, &flags, "TESTMAIN", title, 0, 0, 501, &inside);
        WinSetWindowPos(child, HWND_TOP, place.xLeft, place.yBottom, place.xRight - place.xLeft,
            place.yTop - place.yBottom, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        if (takesFocus)
            WinSetFocus(HWND_DESKTOP, child);
        if (childClient)
            *childClient = inside;
        return child;
    }
    QWidget* Widget(HWND hwnd) const { return backend.WidgetOf(hwnd); }

    // Runs the layer's loop until everything posted, typed and painted so far
    // has been handled and the desktop shows it.
    void Settle()
    {
        Got.settled = false;
        QApplication::processEvents();
        HWND target = client;
        QTimer::singleShot(0, [target] { WinPostMsg(target, UM_SETTLED, 0, 0); });
        QMSG message;
        while (!Got.settled && WinGetMsg(hab, &message, 0, 0, 0))
            WinDispatchMsg(hab, &message);
        QApplication::processEvents();
    }

    // Calls act with the dialog's widget once the desktop shows it and it has
    // the keyboard (or has not taken it within ten seconds).
    void WhenDialogShows(std::function<void(QWidget*)> act)
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        auto waited = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [this, timer, act, waited] {
            QWidget* dialog = Got.openDialog ? backend.WidgetOf(Got.openDialog) : nullptr;
            if (!dialog || !dialog->isVisible() || (!dialog->isActiveWindow() && ++*waited < 2000))
                return;
            timer->stop();
            timer->deleteLater();
            act(dialog);
        });
        timer->start();
    }
};

} // namespace desk
