// The desktop backend's boxes, pointers and wake-up, offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QMessageBox>

#include <chrono>
#include <thread>

#include "platform/qt/QtBackend.h"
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
