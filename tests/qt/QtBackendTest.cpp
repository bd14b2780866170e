// The desktop backend's boxes, pointers and wake-up, offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtHelpWindow.h"
#include "platform/win/Win.h"
#include "tests/qt/QtDesktopFixture.h"
#include "tests/qt/QtTestApp.h"

namespace {

// Drives the Qt desktop backend through the Win* window layer, offscreen, and checks both
// directions: which Qt widgets the layer's calls produce, and which messages come back when those
// widgets get input. The window procedures write what they receive into the shared record Got. A
// test clears the field it cares about, acts, lets Settle pump the queue, and then reads the
// field. Message boxes and dialogs block their caller, so a callback that answers them is armed
// before the call that opens them. Most tests take down what they set up in the window layer
// before they end.
struct BoxCase {
    ULONG style;
    // A style with no icon flag, such as plain MB_OK or MB_YESNO, expects NoIcon here.
    QMessageBox::Icon icon;
    QMessageBox::StandardButton press;
    // What WinMessageBox must return once the button in press has been clicked.
    ULONG result;
};

} // namespace

// WinMessageBox returns only after the box is closed, so the callback copies text, title and icon
// into locals while the box is up and then clicks the button of the case. The comparisons follow
// after the call, when those locals are filled.
TEST(QtBackend, MessageBoxShowsTextCaptionIconAndAnswersWithThePressedButton)
{
    TestApplication();
    const BoxCase cases[] = {
        { MB_OK | MB_INFORMATION, QMessageBox::Information, QMessageBox::Ok, MBID_OK },
        { MB_OK, QMessageBox::NoIcon, QMessageBox::Ok, MBID_OK },
        { MB_OKCANCEL | MB_ERROR, QMessageBox::Critical, QMessageBox::Cancel, MBID_CANCEL },
        { MB_YESNO, QMessageBox::NoIcon, QMessageBox::No, MBID_NO },
    };
    TestArguments arguments;
    QtBackend backend(arguments.argc, arguments.argv);
    for (const BoxCase& c : cases) {
        QString seenText, seenTitle;
        // Starts as Question, an icon that no case expects, so a callback that never ran fails the
        // comparison instead of passing by chance.
        QMessageBox::Icon seenIcon = QMessageBox::Question;
        WhenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            box->button(c.press)->click();
        });
        // The text holds markup characters, and the check on seenText wants them back exactly as
        // given, neither escaped nor stripped.
        ULONG answer = WinMessageBox(HWND_DESKTOP, 0, "<b>I25</b>", "Not Found!", 0, c.style);
        EXPECT_EQ(answer, c.result) << c.style;
        EXPECT_EQ(seenText, "<b>I25</b>");
        EXPECT_EQ(seenTitle, "Not Found!");
        EXPECT_EQ(seenIcon, c.icon) << c.style;
    }
}

// The second thread sleeps 50 ms before it posts, so the main thread is normally already blocked
// in WaitForInput by then. The loop can end only when the post reaches the queue and the wait
// returns to look at it.
TEST(QtBackend, APostFromAnotherThreadEndsTheWaitForInput)
{
    TestApplication();
    TestArguments arguments;
    QtBackend backend(arguments.argc, arguments.argv);
    // A bare handle is enough as the target, because the message is taken straight from the queue
    // and is not dispatched to a window procedure.
    HWND hwnd = WinAddWindowHandle();
    QMSG message;
    // Empties the queue first, so that the message taken further down is the poster's and not a
    // leftover.
    while (WinTakePostedMessage(message)) { }
    std::thread poster([hwnd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WinPostMsg(hwnd, UM_REFRESH, 0, 0);
    });
    // Without the wake-up this would wait for input that never comes.
    while (!WinTakePostedMessage(message))
        backend.WaitForInput();
    // A std::thread that is destroyed while still joinable ends the program. Joining here also
    // makes sure the post is over before its window handle is removed.
    poster.join();
    EXPECT_EQ(message.msg, UM_REFRESH);
    WinRemoveWindowHandle(hwnd);
}

namespace {

// What the test windows received, in order.
struct Received {
    std::vector<USHORT> commands;
    std::vector<USHORT> scrolls;
    std::vector<USHORT> listNotes;
    // Holds the message numbers WM_MOVE and WM_SIZE, not positions; a test asks the layer for the
    // position itself.
    std::vector<ULONG> moves;
    // Points in the window's own pixels, with y counted upwards from the bottom edge. They arrive
    // packed in mp1, x in the low half and y in the high half.
    std::vector<POINTL> doubleClicks;
    bool settled = false;
};
// Global because a window procedure is a plain function with nowhere to keep a test's state. All
// test windows share it, so a test clears a field just before the action whose effect it checks;
// Settle resets only settled.
Received Got;
// Private marker message that Settle posts to learn that the queue has been worked through up to
// that point.
constexpr ULONG UM_SETTLED = WM_USER + 50;

// Draws lines from the top edge down in coordinates that grow upwards, so each further line
// subtracts the height from both edges. With a window 200 high and a line height of 16, the first
// line covers 184 to 200 and the second 168 to 184.
MRESULT PaintLines(HWND hwnd, int lines)
{
    RECTL rect;
    HPS hps = WinBeginPaint(hwnd, 0, &rect);
    GpiErase(hps);
    // WinBeginPaint filled rect with the area that needs painting, which may be only part of the
    // window. The lines are laid out from the top of the whole window, so rect is queried again.
    WinQueryWindowRect(hwnd, &rect);
    FONTMETRICS font;
    GpiQueryFontMetrics(hps, sizeof font, &font);
    LONG height = font.lMaxAscender + font.lMaxDescender + font.lExternalLeading;
    RECTL line { 5, rect.yTop - height, rect.xRight, rect.yTop };
    for (int i = 0; i < lines; ++i) {
        std::string text = i == 0 ? "Person:  I1   Ann /Müller/" : "1 NOTE line " + std::to_string(i);
        // A length of -1 makes WinDrawText take the text up to its terminating zero.
        WinDrawText(hps, -1, text.c_str(), &line, i == 0 ? CLR_DARKBLUE : CLR_NEUTRAL, CLR_BACKGROUND,
            DT_LEFT | DT_BOTTOM | DT_ERASERECT);
        line.yTop -= height;
        line.yBottom -= height;
    }
    WinEndPaint(hps);
    return 0;
}

// Serves the main client and also the client of the list frame, since both use the class TESTMAIN,
// so commands and list notes from either land in the same Got. It also handles UM_SETTLED, which
// Settle depends on.
MRESULT TestClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT:
        return PaintLines(hwnd, 3);
    case WM_COMMAND:
        Got.commands.push_back(SHORT1FROMMP(mp1));
        return 0;
    case WM_CONTROL:
        Got.listNotes.push_back(SHORT2FROMMP(mp1));
        return 0;
    case UM_SETTLED:
        Got.settled = true;
        return 0;
    case WM_BUTTON1DBLCLK:
        Got.doubleClicks.push_back(POINTL { SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) });
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT TestViewerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        PaintLines(hwnd, 6);
        // The scroll bar is a child of the frame, not of the client that paints, so it is reached
        // through the client's parent.
        HWND bar = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_VERTSCROLL);
        // Every paint sets the slider back to 0 in a range of 0 to 50, and the next line gives a
        // thumb of 10 visible out of 50. The test's check for a maximum of 50 therefore needs one
        // paint to have been handled.
        WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 50));
        WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 50), 0);
        return 0;
    }
    case WM_VSCROLL:
        // Only records the scroll code and leaves the slider alone. This is what lets the test see
        // whether Qt moved it by itself.
        Got.scrolls.push_back(SHORT2FROMMP(mp2));
        return 0;
    // Moves are reported because TESTVIEW is registered with CS_MOVENOTIFY.
    case WM_MOVE:
    case WM_SIZE:
        Got.moves.push_back(msg);
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// A tilde marks the mnemonic and a tab separates the shortcut's label from the text. The backend
// is expected to show "E~xit\tF3" as "E&xit\tF3". The defaults give a plain text item without a
// submenu.
MenuItemTemplate Item(
    const char* text, USHORT id, USHORT style = MIS_TEXT, std::vector<MenuItemTemplate> submenu = {})
{
    MenuItemTemplate item;
    item.text = text;
    item.id = id;
    item.style = style;
    item.submenu = std::move(submenu);
    return item;
}

// Built once and kept for the life of the program, because WinSetResources is given its address.
// The numbers tie the parts together: menu and accelerator table 1 belong to the frame created
// with id 1, and help table 1000 leads through subtable 2000 to the panels.
const ResourceSet& TestResources()
{
    static const ResourceSet resources = [] {
        ResourceSet set;
        MenuTemplate menu;
        menu.id = 1;
        menu.items = {
            Item("~File", 1, MIS_SUBMENU,
                { Item("~New GEDCOM file\tF2", 10), Item("", MIT_NONE, MIS_SEPARATOR),
                    Item("E~xit\tF3", 12) }),
            Item("~Search", 2, MIS_SUBMENU, { Item("~1st Person", 20) }),
            Item("~Next", 23),
        };
        set.menus.push_back(menu);
        AcceleratorTable keys;
        keys.id = 1;
        AcceleratorEntry f8;
        f8.flags = AF_VIRTUALKEY;
        f8.key = VK_F8;
        // The same command as the "~Next" item, so F8 and the menu bar entry must look alike to
        // the client.
        f8.command = 23;
        keys.entries.push_back(f8);
        set.accelerators.push_back(keys);
        HelpTable table;
        table.id = 1000;
        HelpTableEntry mainEntry;
        // Window id 1 is the main frame. Help for one of its menu items is looked up in subtable
        // 2000, and panel 2100 is its general help.
        mainEntry.windowId = 1;
        mainEntry.subtableId = 2000;
        mainEntry.extendedHelpPanel = 2100;
        table.entries.push_back(mainEntry);
        set.helpTables.push_back(table);
        HelpSubtable items;
        items.id = 2000;
        HelpSubtableEntry newFile;
        // Item 10 is "New GEDCOM file"; F1 on it must lead to panel 2950.
        newFile.itemId = 10;
        newFile.panel = 2950;
        items.entries.push_back(newFile);
        set.helpSubtables.push_back(items);
        return set;
    }();
    return resources;
}

// Runs the window layer's loop until everything posted, typed and painted so
// far has been handled and the desktop shows it.
void Settle(HAB hab, HWND client)
{
    // Cleared before anything is pumped, or the marker of an earlier call would end the loop at
    // once.
    Got.settled = false;
    // What the user did is first handled by Qt itself.
    QApplication::processEvents();
    // Qt's pending input has just been handled and may have posted messages. The marker is posted
    // from a zero timer, which fires when the event loop next runs, so it queues up behind them.
    QTimer::singleShot(0, [client] { WinPostMsg(client, UM_SETTLED, 0, 0); });
    QMSG message;
    // Ends when the marker has been dispatched, or when WinGetMsg returns FALSE for a quit
    // message. The client passed in must use TestClientProc, because nothing else sets settled.
    while (!Got.settled && WinGetMsg(hab, &message, 0, 0, 0))
        WinDispatchMsg(hab, &message);
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the widget, so counting the paints does not
        // suppress them.
        return false;
    }
};

QAction* FindAction(QWidget* in, const QString& text)
{
    // findChildren searches the whole tree, so items inside submenus are found as well. The text
    // must match in full, with its mnemonic and shortcut label; without a match the result is
    // nullptr.
    for (QAction* action : in->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// One long scenario in which later steps rely on the state left by earlier ones: the child frame's
// position after its move, for example, is the starting point for the check after the main window
// grows. Inserting or reordering steps changes the numbers expected further down.
TEST(QtBackend, FramesMenusScrollBarsAndListsShowAndRespond)
{
    TestApplication();
    TestArguments arguments;
    QtBackend backend(arguments.argc, arguments.argv);
    WinSetResources(&TestResources());
    HAB hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "TESTMAIN", TestClientProc, CS_SIZEREDRAW, 0);
    WinRegisterClass(hab, "TESTVIEW", TestViewerProc, CS_SIZEREDRAW | CS_MOVENOTIFY, 0);

    // FCF_MENU and FCF_ACCELTABLE make the frame load menu and accelerator table by its id, 1, so
    // TestResources must be set before the frame is created.
    ULONG mainFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON
        | FCF_ACCELTABLE;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(
        HWND_DESKTOP, WS_VISIBLE, &mainFlags, "TESTMAIN", "PMKinscroll - test.ged", 0, 0, 1, &client);
    WinSetWindowPos(frame, HWND_TOP, 5, 5, 600, 400, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    ULONG viewerFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON
        | FCF_VERTSCROLL | FCF_ICON;
    HWND viewerClient = 0;
    // The parent is the main frame's client rather than the desktop, which is what makes this
    // frame an MDI sub window inside it.
    HWND viewer = WinCreateStdWindow(
        client, WS_VISIBLE, &viewerFlags, "TESTVIEW", "Header Info", 0, 0, 501, &viewerClient);
    WinSetWindowPos(viewer, HWND_TOP, 300, 10, 250, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    // Has neither a sizing border nor a maximise button; the checks for a fixed size and for the
    // missing button hint further down depend on that.
    ULONG listFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_BORDER;
    HWND listClient = 0;
    HWND listFrame = WinCreateStdWindow(
        client, WS_VISIBLE, &listFlags, "TESTMAIN", "Family Info", 0, 0, 701, &listClient);
    WinSetWindowPos(listFrame, HWND_TOP, 5, 5, 280, 150, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    RECTL listArea;
    WinQueryWindowRect(listClient, &listArea);
    // The list box fills the client it lives in. That client is also its owner, so its
    // notifications arrive at TestClientProc as WM_CONTROL and end up in listNotes.
    HWND list = WinCreateWindow(listClient, WC_LISTBOX, "Family", WS_VISIBLE, 0, 0, listArea.xRight,
        listArea.yTop, listClient, HWND_TOP, 900, nullptr, nullptr);
    for (int row = 0; row < 5; ++row) {
        std::string text = " F1  SPOUSE  I" + std::to_string(row + 2) + "    Mary /Smith/";
        // WinSendMsg returns only after the message has been handled, so a text that lives for one
        // turn of the loop is enough.
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(USHORT(row)), MPFROMP(text.c_str()));
    }
    Settle(hab, client);

    // The main frame: a main window with its title and a real menu bar.
    auto* main = qobject_cast<QMainWindow*>(backend.WidgetOf(frame));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), "PMKinscroll - test.ged");
    EXPECT_EQ(main->size(), QSize(600, 400));
    QWidget* mainClient = backend.WidgetOf(client);
    ASSERT_NE(mainClient, nullptr);
    RECTL clientRect;
    // This size is the baseline for nearly all later conversions between coordinates counted from
    // the bottom and Qt's counted from the top. It is not queried again until the main window is
    // resized.
    WinQueryWindowRect(client, &clientRect);
    EXPECT_EQ(mainClient->size(), QSize(clientRect.xRight, clientRect.yTop));

    auto* bar = qobject_cast<QMenuBar*>(backend.WidgetOf(WinWindowFromID(frame, FID_MENU)));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(bar->actions()[2]->text(), "&Next");
    QAction* exit = FindAction(bar, "E&xit\tF3");
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    // "Next" sits directly on the menu bar without a submenu, so triggering it sends its command
    // at once. Both actions fire before the queue is pumped, and the commands must still arrive in
    // that order, 12 and then 23.
    bar->actions()[2]->trigger();
    Settle(hab, client);
    EXPECT_EQ(Got.commands, (std::vector<USHORT> { 12, 23 }));

    // The keyboard opens a menu by its mnemonic and chooses an item in it.
    Got.commands.clear();
    QTest::keyClick(mainClient, Qt::Key_F, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    // Opening the menu highlights its first item. One step down passes over the separator to Exit,
    // which is why Return yields 12 and not 10.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    Settle(hab, client);
    EXPECT_EQ(Got.commands, (std::vector<USHORT> { 12 }));

    // A disabled submenu greys its action-bar entry.
    WinSendMsg(WinWindowFromID(frame, FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(2, TRUE),
        MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    Settle(hab, client);
    EXPECT_FALSE(bar->actions()[1]->isEnabled());
    EXPECT_TRUE(bar->actions()[0]->isEnabled());

    // A new picture of the client that holds the frames reaches the screen.
    PaintCounter painted;
    auto* area = qobject_cast<QMdiArea*>(mainClient);
    ASSERT_NE(area, nullptr);
    // A QMdiArea draws its background on its viewport, so the paints have to be counted there and
    // not on the area itself.
    area->viewport()->installEventFilter(&painted);
    WinInvalidateRect(client, nullptr, FALSE);
    Settle(hab, client);
    QApplication::processEvents();
    EXPECT_GT(painted.paints, 0);
    area->viewport()->removeEventFilter(&painted);

    // A double-click on the client's picture reaches it in its own pixels,
    // counted from its bottom left.
    Got.doubleClicks.clear();
    QTest::mouseDClick(area->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    Settle(hab, client);
    ASSERT_EQ(Got.doubleClicks.size(), 1u);
    EXPECT_EQ(Got.doubleClicks[0].x, 40);
    // Qt counts rows from 0 at the top, the layer from 0 at the bottom. In a client 300 high, Qt's
    // row 10 is the layer's row 300 - 1 - 10 = 289.
    EXPECT_EQ(Got.doubleClicks[0].y, clientRect.yTop - 1 - 10);

    // A key pressed in the client goes through the frame's accelerators.
    Got.commands.clear();
    mainClient->setFocus();
    QTest::keyClick(mainClient, Qt::Key_F8);
    Settle(hab, client);
    EXPECT_EQ(Got.commands, (std::vector<USHORT> { 23 }));

    // The child frame lives inside the main client, placed from its bottom left.
    auto* sub = qobject_cast<QMdiSubWindow*>(backend.WidgetOf(viewer));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle(), "Header Info");
    // Qt wants the top edge, while the layer gives the bottom edge at 10 with a height of 200. In
    // a client 350 high the top is 350 - 10 - 200 = 140.
    EXPECT_EQ(sub->geometry(), QRect(300, clientRect.yTop - 10 - 200, 250, 200));
    auto* scroll = qobject_cast<QScrollBar*>(backend.WidgetOf(WinWindowFromID(viewer, FID_VERTSCROLL)));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->maximum(), 50);
    // On an ordinary scroll bar these actions would move the slider. Here they must only turn into
    // scroll messages for the window.
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Settle(hab, client);
    EXPECT_EQ(Got.scrolls, (std::vector<USHORT> { SB_LINEDOWN, SB_PAGEDOWN }));
    // The window, not Qt, decides where the slider goes.
    EXPECT_EQ(scroll->value(), 0);

    // The wheel over the client scrolls it by lines through its scroll bar.
    Got.scrolls.clear();
    QWidget* viewerWidget = backend.WidgetOf(viewerClient);
    ASSERT_NE(viewerWidget, nullptr);
    // An angle of -120 is one notch of the wheel turned downwards.
    QWheelEvent wheel(QPointF(20, 20), viewerWidget->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewerWidget, &wheel);
    Settle(hab, client);
    ASSERT_FALSE(Got.scrolls.empty());
    EXPECT_EQ(Got.scrolls.front(), SB_LINEDOWN);
    // One notch sends one SB_LINEDOWN for each line in Qt's wheel setting, so a setting of 3 gives
    // three messages. The lower bound of 1 covers a setting of 0.
    EXPECT_EQ(std::count(Got.scrolls.begin(), Got.scrolls.end(), SB_LINEDOWN),
        std::max(1, QApplication::wheelScrollLines()));

    // The user moves the child frame: the layer learns its new place.
    Got.moves.clear();
    sub->move(320, 40);
    Settle(hab, client);
    SWP place;
    WinQueryWindowPos(viewer, &place);
    EXPECT_EQ(place.x, 320);
    EXPECT_EQ(place.y, clientRect.yTop - 40 - 200);
    EXPECT_FALSE(Got.moves.empty());

    // The user moves the main window: its place is that of the window inside
    // the desktop's decoration, counted from the desktop's bottom left.
    main->move(50, 60);
    Settle(hab, client);
    SWP mainMoved;
    WinQueryWindowPos(frame, &mainMoved);
    EXPECT_EQ(mainMoved.x, main->geometry().x());
    // geometry() leaves out the decoration, and 400 is the window's height. On a desktop 800 high
    // with the top edge at 60, the layer's y is 800 - 60 - 400 = 340.
    EXPECT_EQ(mainMoved.y, backend.QueryDesktopSize().cy - main->geometry().y() - 400);
    // move() places the outer corner of the decoration, so the inner window may start further
    // right than 50 but not further left.
    EXPECT_GE(mainMoved.x, 50);

    // The user makes the main window taller: its client follows, and the child
    // frame keeps its distance from the client's bottom edge.
    main->resize(640, 460);
    Settle(hab, client);
    SWP mainPlace;
    WinQueryWindowPos(frame, &mainPlace);
    EXPECT_EQ(mainPlace.cx, 640);
    EXPECT_EQ(mainPlace.cy, 460);
    RECTL taller;
    WinQueryWindowRect(client, &taller);
    // The window grew from 400 to 460, and all of the 60 extra pixels go to the client.
    EXPECT_EQ(taller.yTop, clientRect.yTop + 60);
    EXPECT_EQ(mainClient->size(), QSize(taller.xRight, taller.yTop));
    WinQueryWindowPos(viewer, &place);
    EXPECT_EQ(place.y, clientRect.yTop - 40 - 200);
    // The layer's y stays the same while the client gains 60 pixels, so the top edge in Qt's
    // coordinates moves from 40 to 100.
    EXPECT_EQ(sub->geometry(), QRect(320, taller.yTop - place.y - 200, 250, 200));

    // The user minimises the child frame and restores it again.
    sub->showMinimized();
    Settle(hab, client);
    WinQueryWindowPos(viewer, &place);
    EXPECT_TRUE(sub->isMinimized());
    EXPECT_TRUE(place.fl & SWP_MINIMIZE);
    // While minimised, the layer must report the width of the small sub window, not the 250 it
    // will have again after restoring.
    EXPECT_EQ(place.cx, sub->width());
    sub->showNormal();
    Settle(hab, client);
    WinQueryWindowPos(viewer, &place);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_FALSE(place.fl & SWP_MINIMIZE);
    EXPECT_EQ(place.cx, 250);
    EXPECT_EQ(sub->size(), QSize(250, 200));

    // A frame brought to the top of its siblings comes forward on the desktop.
    WinSetWindowPos(listFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    Settle(hab, client);
    // StackingOrder lists the frames from back to front, so the last one is on top. With
    // SWP_ZORDER as the only flag, the zeros passed for position and size are ignored.
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), backend.WidgetOf(listFrame));
    WinSetWindowPos(viewer, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    Settle(hab, client);
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), sub);

    // A frame with a thin border cannot be sized by the user.
    auto* thin = qobject_cast<QMdiSubWindow*>(backend.WidgetOf(listFrame));
    ASSERT_NE(thin, nullptr);
    // Equal minimum and maximum sizes are how Qt is told that a window cannot be resized.
    EXPECT_EQ(thin->minimumSize(), QSize(280, 150));
    EXPECT_EQ(thin->maximumSize(), QSize(280, 150));
    EXPECT_TRUE(thin->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(thin->windowFlags() & Qt::WindowMaximizeButtonHint);
    thin->showMinimized();
    Settle(hab, client);
    EXPECT_TRUE(thin->isMinimized());
    thin->showNormal();
    Settle(hab, client);
    EXPECT_EQ(thin->size(), QSize(280, 150));
    EXPECT_EQ(thin->maximumSize(), QSize(280, 150));

    // The list box: the user's choice and double-click reach the owner.
    auto* listView = qobject_cast<QAbstractItemView*>(backend.WidgetOf(list));
    ASSERT_NE(listView, nullptr);
    ASSERT_EQ(listView->model()->rowCount(), 5);
    Got.listNotes.clear();
    // visualRect answers in the coordinates of the viewport, so the clicks have to go to the
    // viewport too.
    QRect row2 = listView->visualRect(listView->model()->index(2, 0));
    QTest::mouseClick(listView->viewport(), Qt::LeftButton, {}, row2.center());
    QTest::mouseDClick(listView->viewport(), Qt::LeftButton, {}, row2.center());
    Settle(hab, client);
    EXPECT_EQ(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST)), 0), 2u);
    ASSERT_FALSE(Got.listNotes.empty());
    // Only the first and last notes are checked, because a click followed by a double-click may
    // produce further selection notes in between.
    EXPECT_EQ(Got.listNotes.front(), LN_SELECT);
    EXPECT_EQ(Got.listNotes.back(), LN_ENTER);

    // The program selects a row: the desktop shows it.
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(4), MPFROMSHORT(TRUE));
    Settle(hab, client);
    EXPECT_EQ(listView->currentIndex().row(), 4);

    // The picture is saved in the folder the test runs in; save() returns false when it cannot be
    // written.
    QImage shot = main->grab().toImage();
    EXPECT_TRUE(shot.save("qt_backend_frames.png"));

    // A message box stands over its owner and takes its own keys.
    QWidget* boxParent = nullptr;
    // The parent is noted while the box is open. Although the owner passed in is the client, the
    // box must belong to the top-level window around it.
    WhenModalOpens([&boxParent](QWidget* modal) {
        boxParent = modal->parentWidget();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Save?", "Kinscroll", 0, MB_OKCANCEL), MBID_CANCEL);
    EXPECT_EQ(boxParent, main);

    // Closing from the desktop asks the layer, which destroys the window.
    WinDestroyWindow(listFrame);
    Settle(hab, client);
    // The list box goes with the frame that contains it, so neither handle may still have a
    // widget.
    EXPECT_EQ(backend.WidgetOf(listFrame), nullptr);
    EXPECT_EQ(backend.WidgetOf(list), nullptr);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
    // Takes the resources away again, so that a later test does not inherit this menu and help
    // table.
    WinSetResources(nullptr);
}

namespace {

// Set in WM_INITDLG and polled by WhenDialogShows. It is put back to 0 before each dialog, or the
// timer could look up the handle of the dialog before.
HWND OpenDialog = 0;
std::string FoundText;
std::vector<USHORT> DialogCommands;
std::vector<USHORT> DialogNotes;

// Any command closes the dialog, and WinDlgBox then returns TRUE for DID_OK and FALSE for
// everything else. The entry's text is copied to FoundText before the dismissal, so the test can
// read it when the dialog is gone.
MRESULT FindIdProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        OpenDialog = dialog;
        WinSetDlgItemText(dialog, 301, "I7");
        return 0;
    case WM_COMMAND: {
        DialogCommands.push_back(SHORT1FROMMP(mp1));
        char text[40] = {};
        WinQueryDlgItemText(dialog, 301, sizeof text, text);
        FoundText = text;
        WinDismissDlg(dialog, SHORT1FROMMP(mp1) == DID_OK);
        return 0;
    }
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

// Enter on a row dismisses with 100 plus the row's index, so row 2 gives 102 and cannot be
// confused with TRUE or FALSE. Any command dismisses with FALSE, so the test looks at
// DialogCommands to see which one it was. Dialog 1100 uses this procedure too, although its
// template has no list 901.
MRESULT SelectNameProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        OpenDialog = dialog;
        for (int n = 0; n < 3; ++n) {
            std::string row = "Smith, Person " + std::to_string(n);
            WinSendDlgItemMsg(dialog, 901, LM_INSERTITEM, MPFROMSHORT(USHORT(n)), MPFROMP(row.c_str()));
        }
        WinSendDlgItemMsg(dialog, 901, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        return 0;
    case WM_CONTROL:
        DialogNotes.push_back(SHORT2FROMMP(mp1));
        if (SHORT2FROMMP(mp1) == LN_ENTER)
            WinDismissDlg(dialog,
                100
                    + ULONG(WinSendDlgItemMsg(
                        dialog, 901, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST)), 0)));
        return 0;
    case WM_COMMAND:
        DialogCommands.push_back(SHORT1FROMMP(mp1));
        WinDismissDlg(dialog, FALSE);
        return 0;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

using desk::Control;
using desk::Dialog;

// Dialog 300 is run with FindIdProc, 302 and 1100 with SelectNameProc. In 1100 the button labelled
// Cancel has id 1, which is DID_OK, so the DID_CANCEL expected there comes from the Esc key and
// not from that button.
const ResourceSet& DialogResources()
{
    static const ResourceSet resources = [] {
        ResourceSet set;
        set.dialogs.push_back(Dialog(300, "Find ID", FCF_TITLEBAR | FCF_DLGBORDER, 32, 50, 200, 55,
            { Control(WC_STATIC, "Enter ID", DID_STATIC, 5, 40, 60, 8, WS_VISIBLE | SS_TEXT | DT_LEFT),
                Control(WC_ENTRYFIELD, "", 301, 65, 40, 120, 8,
                    WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL),
                Control(WC_BUTTON, "FIND", 1, 40, 5, 40, 12,
                    WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT),
                Control(WC_BUTTON, "CANCEL", 2, 120, 5, 40, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON) }));
        set.dialogs.push_back(
            Dialog(302, "Select Name", FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 13, 7, 176, 149,
                { Control(WC_LISTBOX, "", 901, 3, 41, 172, 107, WS_VISIBLE | WS_TABSTOP),
                    Control(WC_BUTTON, "OK", 1, 24, 12, 40, 14, WS_VISIBLE | WS_TABSTOP),
                    Control(WC_BUTTON, "Cancel", 2, 99, 12, 40, 14, WS_VISIBLE | WS_TABSTOP) }));
        DialogControl icon = Control(WC_STATIC, "", DID_STATIC, 10, 30, 0, 0, WS_VISIBLE | SS_ICON);
        // The icon's resource number is not among the arguments given to Control, so it is set on
        // the finished control before the dialog is put together.
        icon.resourceId = 1;
        set.dialogs.push_back(Dialog(1100, "", FCF_DLGBORDER, 95, 51, 155, 64,
            { icon,
                Control(WC_STATIC, "Indexing GEDCOM file", DID_STATIC, 25, 44, 112, 8,
                    WS_VISIBLE | SS_TEXT | DT_CENTER),
                Control(WC_STATIC, "Select Cancel to Abort", DID_STATIC, 30, 29, 100, 8,
                    WS_VISIBLE | SS_TEXT | DT_CENTER),
                Control(WC_BUTTON, "Cancel", 1, 57, 11, 40, 12, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT) }));
        return set;
    }();
    return resources;
}

// Acts on the open dialog's widgets once the desktop shows it.
void WhenDialogShows(QtBackend& backend, std::function<void(QWidget*)> act)
{
    // WinDlgBox does not return while the dialog is open, so the test's actions run from a timer
    // inside the dialog's own event loop. Every 5 ms it checks whether the dialog has a visible
    // widget yet.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &backend, act] {
        QWidget* dialog = OpenDialog ? backend.WidgetOf(OpenDialog) : nullptr;
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs, because act may process events and the timer would then fire a
        // second time. deleteLater is used since the timer is still in the middle of its own
        // signal.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

} // namespace

TEST(QtBackend, DialogsFromTemplatesShowTheirControlsAndTakeTheirKeys)
{
    TestApplication();
    TestArguments arguments;
    QtBackend backend(arguments.argc, arguments.argv);
    WinSetResources(&DialogResources());
    HAB hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(hab, 0);

    // Find ID: the entry shows its text, typing changes it, Enter presses FIND.
    OpenDialog = 0;
    DialogCommands.clear();
    QString shownText;
    bool defaultButton = false;
    WhenDialogShows(backend, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Find ID");
        // A dialog border does not size.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        shownText = edit->text();
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "FIND")
                defaultButton = button->isDefault();
        edit->setFocus();
        // The entry starts with "I7" from WM_INITDLG and the digit goes to its end, giving the
        // "I72" checked below.
        QTest::keyClicks(edit, "2");
        dialog->grab().save("qt_backend_find_id.png");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, FindIdProc, 0, 300, nullptr), TRUE);
    EXPECT_EQ(shownText, "I7");
    EXPECT_TRUE(defaultButton);
    EXPECT_EQ(FoundText, "I72");
    EXPECT_EQ(DialogCommands, (std::vector<USHORT> { DID_OK }));

    // Select Name: Esc is Cancel; Enter in the list is LN_ENTER on the chosen row.
    OpenDialog = 0;
    DialogCommands.clear();
    WhenDialogShows(backend, [](QWidget* dialog) {
        auto* list = dialog->findChild<QTableView*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->model()->rowCount(), 3);
        EXPECT_EQ(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Escape);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, SelectNameProc, 0, 302, nullptr), FALSE);
    EXPECT_EQ(DialogCommands, (std::vector<USHORT> { DID_CANCEL }));

    OpenDialog = 0;
    DialogNotes.clear();
    WhenDialogShows(backend, [](QWidget* dialog) {
        auto* list = dialog->findChild<QTableView*>();
        ASSERT_NE(list, nullptr);
        list->setFocus();
        // WM_INITDLG selected row 0, so two steps down reach row 2 and Enter returns 100 + 2 =
        // 102.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        dialog->grab().save("qt_backend_select_name.png");
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, SelectNameProc, 0, 302, nullptr), 102u);
    ASSERT_FALSE(DialogNotes.empty());
    EXPECT_EQ(DialogNotes.back(), LN_ENTER);

    // A box with a dialog border and no title bar: centred texts, and Esc.
    OpenDialog = 0;
    DialogCommands.clear();
    QString centred;
    WhenDialogShows(backend, [&centred](QWidget* dialog) {
        // Stays empty unless one label has both the right text and centred alignment, so a single
        // comparison after the dialog checks both.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text() == "Indexing GEDCOM file" && (label->alignment() & Qt::AlignHCenter))
                centred = label->text();
        EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
        dialog->grab().save("qt_backend_indexing.png");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, SelectNameProc, 0, 1100, nullptr), FALSE);
    EXPECT_EQ(centred, "Indexing GEDCOM file");
    EXPECT_EQ(DialogCommands, (std::vector<USHORT> { DID_CANCEL }));

    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
    WinSetResources(nullptr);
}

namespace {

// Counts the help requests that reach the hook. The file dialog test holds back its answer until
// this is above 0.
int HookHelps = 0;

// Keeps WM_HELP to itself, so no default help follows; everything else goes to the standard file
// dialog procedure.
MRESULT FileHook(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_HELP) {
        ++HookHelps;
        return 0;
    }
    return WinDefFileDlgProc(dialog, msg, mp1, mp2);
}

bool PostArrived = false;

MRESULT PostTargetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == UM_REFRESH) {
        PostArrived = true;
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Acts on the first visible top-level widget of type T once it shows and
// `ready` holds.
template <typename T>
void WhenShown(
    std::function<void(T*)> act, std::function<bool()> ready = [] { return true; })
{
    // Polls like WhenDialogShows but needs no window handle, which suits boxes that Qt provides
    // itself. The condition in ready lets a test hold back its answer until something else has
    // happened, such as a message arriving.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ready] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* shown = qobject_cast<T*>(top);
            if (shown && shown->isVisible() && ready()) {
                timer->stop();
                timer->deleteLater();
                act(shown);
                // Leaves the loop at once, since act may have closed windows that the list being
                // walked still names.
                return;
            }
        }
    });
    timer->start();
}

} // namespace

TEST(QtBackend, TheFileDialogSendsF1ToItsHookAndGivesTheChosenPath)
{
    TestApplication();
    TestArguments arguments;
    QtBackend backend(arguments.argc, arguments.argv);
    HAB hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(hab, 0);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kinscroll-qt-winfiledlg";
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the dialog looks for it.
    std::ofstream(dir / "Royal92.GED") << "0 HEAD\n";

    FILEDLG dialog;
    dialog.cbSize = sizeof dialog;
    dialog.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    dialog.pszTitle = "Kinscroll - Select GEDCOM File";
    dialog.pfnDlgProc = FileHook;
    // This buffer works both ways: it goes in as folder and pattern and comes back holding the
    // chosen path.
    std::snprintf(dialog.szFullFile, sizeof dialog.szFullFile, "%s/*.GED", dir.c_str());
    HookHelps = 0;
    WhenShown<QFileDialog>([](QFileDialog* shown) {
        EXPECT_EQ(shown->windowTitle(), "Kinscroll - Select GEDCOM File");
        // F1 goes to the child that has the focus, as a real key press would, and to the dialog
        // itself only when no child has it.
        QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_F1);
        // The answer waits until the hook has had its WM_HELP.
        WhenShown<QFileDialog>(
            [](QFileDialog* again) {
                // The user types the name and presses OK.
                auto* name = again->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->clear();
                QTest::keyClicks(name, "Royal92.GED");
                // QFileDialog declares accept() as protected, so it is called through QDialog,
                // where it is public. The call is virtual, and the file dialog's own version still
                // runs.
                static_cast<QDialog*>(again)->accept();
            },
            [] { return HookHelps > 0; });
    });
    // The call returns a nonzero value for a cancelled dialog too; lReturn is what tells OK from
    // Cancel.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &dialog), 0u);
    EXPECT_EQ(HookHelps, 1);
    EXPECT_EQ(dialog.lReturn, LONG(DID_OK));
    EXPECT_EQ(std::string(dialog.szFullFile), (dir / "Royal92.GED").string());

    // The first run replaced the pattern with the chosen path, so it has to be written again.
    std::snprintf(dialog.szFullFile, sizeof dialog.szFullFile, "%s/*.GED", dir.c_str());
    WhenShown<QFileDialog>([](QFileDialog* shown) { static_cast<QDialog*>(shown)->reject(); });
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &dialog), 0u);
    EXPECT_EQ(dialog.lReturn, LONG(DID_CANCEL));
    std::filesystem::remove_all(dir);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
}

// The box is answered only after the posted message has reached PostTargetProc. If messages were
// held back while a box is up, PostArrived would stay false and OK would not be clicked.
TEST(QtBackend, PostedMessagesKeepFlowingWhileAMessageBoxIsUp)
{
    TestApplication();
    TestArguments arguments;
    QtBackend backend(arguments.argc, arguments.argv);
    HAB hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "POSTTARGET", PostTargetProc, 0, 0);
    HWND target
        = WinCreateWindow(HWND_DESKTOP, "POSTTARGET", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 5, nullptr, nullptr);
    PostArrived = false;
    // Declared outside the callback, so that the thread outlives it and can be joined after the
    // box has closed.
    std::thread poster;
    WhenShown<QMessageBox>([&poster, target](QMessageBox*) {
        poster = std::thread([target] { WinPostMsg(target, UM_REFRESH, 0, 0); });
        WhenShown<QMessageBox>(
            [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }, [] { return PostArrived; });
    });
    EXPECT_EQ(WinMessageBox(
                  HWND_DESKTOP, target, "is the last person in the file", " I25 ", 0, MB_OK | MB_INFORMATION),
        MBID_OK);
    poster.join();
    EXPECT_TRUE(PostArrived);
    WinDestroyWindow(target);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
}

TEST(QtBackend, HelpShowsPanelsWithLinksAndTheIndex)
{
    TestApplication();
    TestArguments arguments;
    QtBackend backend(arguments.argc, arguments.argv);
    WinSetResources(&TestResources());
    HAB hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(hab, 0);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kinscroll-qt-help";
    std::filesystem::create_directories(dir);
    // Two panels, one extra index entry, and a link whose target number stands before the bar and
    // its visible text after it.
    std::ofstream(dir / "TEST.HLP") << ":panel 2100 The main window\n"
                                       ":index person panel\n"
                                       "The panel shows one person. See {2950|the keys}.\n"
                                       ":panel 2950 Keys\n"
                                       "  F8  Next person\n"
                                       "  F7  Previous person\n";
    // The help instance is given only the file name TEST.HLP, so the folder must be set before the
    // instance is created.
    WinSetHelpFolder(dir.string());
    WinRegisterClass(hab, "TESTMAIN", TestClientProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MENU;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TESTMAIN", "", 0, 0, 1, &client);
    WinSetWindowPos(frame, HWND_TOP, 5, 5, 400, 300, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    HELPINIT init;
    init.cb = sizeof init;
    init.phtHelpTable = PMHELPTABLEFROMID(1000);
    init.pszHelpWindowTitle = "PMKinscroll Help";
    init.pszHelpLibraryName = "TEST.HLP";
    HWND_HELP help = WinCreateHelpInstance(hab, &init);
    ASSERT_NE(help, 0u) << WinLastHelpError();
    ASSERT_TRUE(WinAssociateHelpInstance(help, frame));

    // HM_RESOURCEID says that the panel is named by its number; a result of 0 means it was shown.
    EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(2100), HM_RESOURCEID), 0u);
    QtHelpWindow* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<QtHelpWindow*>(top); found && found->isVisible())
            window = found;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "PMKinscroll Help");
    EXPECT_EQ(window->ShownPanel(), 2100);
    auto* text = window->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("The panel shows one person."));
    // Emits the signal a click on the link would send, without having to find the link's place on
    // the screen.
    emit text->anchorClicked(QUrl("panel:2950"));
    EXPECT_EQ(window->ShownPanel(), 2950);
    window->grab().save("qt_backend_help.png");

    EXPECT_EQ(WinSendMsg(help, HM_HELP_INDEX, 0, 0), 0u);
    auto* index = window->findChild<QListWidget*>();
    ASSERT_NE(index, nullptr);
    // The two panel titles and the one :index line make three entries.
    EXPECT_EQ(index->count(), 3);

    // F1 on a highlighted menu item shows that item's panel.
    window->hide();
    Settle(hab, client);
    // Opening the File menu highlights "New GEDCOM file", item 10. F1 must then go from window id
    // 1 to subtable 2000 and from there to panel 2950.
    QTest::keyClick(backend.WidgetOf(client), Qt::Key_F, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->activeAction(), nullptr);
    EXPECT_EQ(popup->activeAction()->text(), "&New GEDCOM file\tF2");
    QTest::keyClick(popup, Qt::Key_F1);
    Settle(hab, client);
    // The window was hidden before the key press, so being visible now shows that F1 brought it
    // back.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->ShownPanel(), 2950);
    EXPECT_FALSE(popup->isVisible());

    // Destroying the instance may delete its window: watch it through a guard.
    QPointer<QtHelpWindow> shown = window;
    // QPointer turns null when its object is deleted, so the check holds whether the window was
    // deleted or just hidden.
    WinDestroyHelpInstance(help);
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
    std::filesystem::remove_all(dir);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
    WinSetResources(nullptr);
}
