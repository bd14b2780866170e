// The desktop backend's boxes, pointers and wake-up, offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QListView>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/QtBackend.h"
#include "platform/win/Win.h"
#include "tests/qt/QtTestApp.h"

namespace {

struct BoxCase {
    ULONG style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton press;
    ULONG result;
};

} // namespace

TEST(QtBackend, MessageBoxShowsTextCaptionIconAndAnswersWithThePressedButton)
{
    TestApplication();
    const BoxCase cases[] = {
        { MB_OK | MB_INFORMATION, QMessageBox::Information, QMessageBox::Ok, MBID_OK },
        { MB_OK, QMessageBox::NoIcon, QMessageBox::Ok, MBID_OK },
        { MB_OKCANCEL | MB_ERROR, QMessageBox::Critical, QMessageBox::Cancel, MBID_CANCEL },
        { MB_YESNO, QMessageBox::NoIcon, QMessageBox::No, MBID_NO },
    };
    int argc = 1;
    char name[] = "t";
    char* argv[] = { name, nullptr };
    QtBackend backend(argc, argv);
    for (const BoxCase& c : cases) {
        QString seenText, seenTitle;
        QMessageBox::Icon seenIcon = QMessageBox::Question;
        WhenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            box->button(c.press)->click();
        });
        ULONG answer = WinMessageBox(HWND_DESKTOP, 0, "<b>I25</b>", "Not Found!", 0, c.style);
        EXPECT_EQ(answer, c.result) << c.style;
        EXPECT_EQ(seenText, "<b>I25</b>");
        EXPECT_EQ(seenTitle, "Not Found!");
        EXPECT_EQ(seenIcon, c.icon) << c.style;
    }
}

TEST(QtBackend, APostFromAnotherThreadEndsTheWaitForInput)
{
    TestApplication();
    int argc = 1;
    char name[] = "t";
    char* argv[] = { name, nullptr };
    QtBackend backend(argc, argv);
    HWND hwnd = WinAddWindowHandle();
    QMSG message;
    while (WinTakePostedMessage(message)) { }
    std::thread poster([hwnd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WinPostMsg(hwnd, UM_REFRESH, 0, 0);
    });
    // Without the wake-up this would wait for input that never comes.
    while (!WinTakePostedMessage(message))
        backend.WaitForInput();
    poster.join();
    EXPECT_EQ(message.msg, UM_REFRESH);
    WinRemoveWindowHandle(hwnd);
}

TEST(QtBackend, TheWaitPointerIsShownAndTakenBackOnce)
{
    TestApplication();
    int argc = 1;
    char name[] = "t";
    char* argv[] = { name, nullptr };
    QtBackend backend(argc, argv);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, TRUE));
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, TRUE));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, TRUE));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// What the test windows received, in order.
struct Received {
    std::vector<USHORT> commands;
    std::vector<USHORT> scrolls;
    std::vector<USHORT> listNotes;
    std::vector<ULONG> moves;
    bool settled = false;
};
Received Got;
constexpr ULONG UM_SETTLED = WM_USER + 50;

MRESULT PaintLines(HWND hwnd, int lines)
{
    RECTL rect;
    HPS hps = WinBeginPaint(hwnd, 0, &rect);
    GpiErase(hps);
    WinQueryWindowRect(hwnd, &rect);
    FONTMETRICS font;
    GpiQueryFontMetrics(hps, sizeof font, &font);
    LONG height = font.lMaxAscender + font.lMaxDescender + font.lExternalLeading;
    RECTL line { 5, rect.yTop - height, rect.xRight, rect.yTop };
    for (int i = 0; i < lines; ++i) {
        std::string text = i == 0 ? "Person:  I1   Ann /Müller/" : "1 NOTE line " + std::to_string(i);
        WinDrawText(hps, -1, text.c_str(), &line, i == 0 ? CLR_DARKBLUE : CLR_NEUTRAL, CLR_BACKGROUND,
            DT_LEFT | DT_BOTTOM | DT_ERASERECT);
        line.yTop -= height;
        line.yBottom -= height;
    }
    WinEndPaint(hps);
    return 0;
}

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
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT TestViewerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        PaintLines(hwnd, 6);
        HWND bar = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_VERTSCROLL);
        WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 50));
        WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 50), 0);
        return 0;
    }
    case WM_VSCROLL:
        Got.scrolls.push_back(SHORT2FROMMP(mp2));
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        Got.moves.push_back(msg);
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

const ResourceSet& TestResources()
{
    static const ResourceSet resources {
        { MenuTemplate { 1,
            {
                MenuItemTemplate { "~File", 1, MIS_SUBMENU, 0,
                    { MenuItemTemplate { "~New GEDCOM file\tF2", 10 },
                        MenuItemTemplate { "", MIT_NONE, MIS_SEPARATOR },
                        MenuItemTemplate { "E~xit\tF3", 12 } } },
                MenuItemTemplate { "~Search", 2, MIS_SUBMENU, 0, { MenuItemTemplate { "~1st Person", 20 } } },
                MenuItemTemplate { "~Next", 23 },
            } } },
        { AcceleratorTable { 1, { AcceleratorEntry { AF_VIRTUALKEY, VK_F8, 23 } } } },
    };
    return resources;
}

// Runs the window layer's loop until everything posted, typed and painted so
// far has been handled and the desktop shows it.
void Settle(HAB hab, HWND client)
{
    Got.settled = false;
    QTimer::singleShot(0, [client] { WinPostMsg(client, UM_SETTLED, 0, 0); });
    QMSG message;
    while (!Got.settled && WinGetMsg(hab, &message, 0, 0, 0))
        WinDispatchMsg(hab, &message);
}

QAction* FindAction(QWidget* in, const QString& text)
{
    for (QAction* action : in->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST(QtBackend, FramesMenusScrollBarsAndListsShowAndRespond)
{
    TestApplication();
    int argc = 1;
    char name[] = "t";
    char* argv[] = { name, nullptr };
    QtBackend backend(argc, argv);
    WinSetResources(&TestResources());
    HAB hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "TESTMAIN", TestClientProc, CS_SIZEREDRAW, 0);
    WinRegisterClass(hab, "TESTVIEW", TestViewerProc, CS_SIZEREDRAW | CS_MOVENOTIFY, 0);

    ULONG mainFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON
        | FCF_ACCELTABLE;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(
        HWND_DESKTOP, WS_VISIBLE, &mainFlags, "TESTMAIN", "PMKinscroll - test.ged", 0, 0, 1, &client);
    WinSetWindowPos(frame, HWND_TOP, 5, 5, 600, 400, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    ULONG viewerFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON
        | FCF_VERTSCROLL | FCF_ICON;
    HWND viewerClient = 0;
    HWND viewer = WinCreateStdWindow(
        client, WS_VISIBLE, &viewerFlags, "TESTVIEW", "Header Info", 0, 0, 501, &viewerClient);
    WinSetWindowPos(viewer, HWND_TOP, 300, 10, 250, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    ULONG listFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_BORDER;
    HWND listClient = 0;
    HWND listFrame = WinCreateStdWindow(
        client, WS_VISIBLE, &listFlags, "TESTMAIN", "Family Info", 0, 0, 701, &listClient);
    WinSetWindowPos(listFrame, HWND_TOP, 5, 5, 280, 150, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    RECTL listArea;
    WinQueryWindowRect(listClient, &listArea);
    HWND list = WinCreateWindow(listClient, WC_LISTBOX, "Family", WS_VISIBLE, 0, 0, listArea.xRight,
        listArea.yTop, listClient, HWND_TOP, 900, nullptr, nullptr);
    for (int row = 0; row < 5; ++row) {
        std::string text = " F1  SPOUSE  I" + std::to_string(row + 2) + "    Mary /Smith/";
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
    bar->actions()[2]->trigger();
    Settle(hab, client);
    EXPECT_EQ(Got.commands, (std::vector<USHORT> { 12, 23 }));

    // A disabled submenu greys its action-bar entry.
    WinSendMsg(WinWindowFromID(frame, FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(2, TRUE),
        MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    Settle(hab, client);
    EXPECT_FALSE(bar->actions()[1]->isEnabled());
    EXPECT_TRUE(bar->actions()[0]->isEnabled());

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
    EXPECT_EQ(sub->geometry(), QRect(300, clientRect.yTop - 10 - 200, 250, 200));
    auto* scroll = qobject_cast<QScrollBar*>(backend.WidgetOf(WinWindowFromID(viewer, FID_VERTSCROLL)));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->maximum(), 50);
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Settle(hab, client);
    EXPECT_EQ(Got.scrolls, (std::vector<USHORT> { SB_LINEDOWN, SB_PAGEDOWN }));
    // The window, not Qt, decides where the slider goes.
    EXPECT_EQ(scroll->value(), 0);

    // The user moves the child frame: the layer learns its new place.
    Got.moves.clear();
    sub->move(320, 40);
    Settle(hab, client);
    SWP place;
    WinQueryWindowPos(viewer, &place);
    EXPECT_EQ(place.x, 320);
    EXPECT_EQ(place.y, clientRect.yTop - 40 - 200);
    EXPECT_FALSE(Got.moves.empty());

    // The list box: the user's choice and double-click reach the owner.
    auto* listView = qobject_cast<QListView*>(backend.WidgetOf(list));
    ASSERT_NE(listView, nullptr);
    ASSERT_EQ(listView->model()->rowCount(), 5);
    Got.listNotes.clear();
    QRect row2 = listView->visualRect(listView->model()->index(2, 0));
    QTest::mouseClick(listView->viewport(), Qt::LeftButton, {}, row2.center());
    QTest::mouseDClick(listView->viewport(), Qt::LeftButton, {}, row2.center());
    Settle(hab, client);
    EXPECT_EQ(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST)), 0), 2u);
    ASSERT_FALSE(Got.listNotes.empty());
    EXPECT_EQ(Got.listNotes.front(), LN_SELECT);
    EXPECT_EQ(Got.listNotes.back(), LN_ENTER);

    // The program selects a row: the desktop shows it.
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(4), MPFROMSHORT(TRUE));
    Settle(hab, client);
    EXPECT_EQ(listView->currentIndex().row(), 4);

    QImage shot = main->grab().toImage();
    EXPECT_TRUE(shot.save("qt_backend_frames.png"));

    // Closing from the desktop asks the layer, which destroys the window.
    WinDestroyWindow(listFrame);
    Settle(hab, client);
    EXPECT_EQ(backend.WidgetOf(listFrame), nullptr);
    EXPECT_EQ(backend.WidgetOf(list), nullptr);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
    WinSetResources(nullptr);
}
