// Message boxes are wide enough for the window manager to show their whole
// caption; a path wider than the screen is shortened in its middle.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>

#include <string>

#include "tests/qt/QtDesktopFixture.h"

namespace {

struct CaptionCase {
    std::string caption;
    std::string text;
};

// The caption's width as a title bar draws it, in the bold desktop font.
int CaptionWidth(const QString& caption)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption);
}

// Room for the title bar's icon and buttons at the least.
constexpr int ButtonsRoom = 100;

// Shows a box and gives back its width and caption as the desktop showed them.
void ShowBox(const desk::Desktop& desktop, const std::string& caption, const std::string& text, int& width,
    QString& title)
{
    WhenModalOpens([&](QWidget* modal) {
        width = modal->width();
        title = modal->windowTitle();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    WinMessageBox(HWND_DESKTOP, desktop.client, text.c_str(), caption.c_str(), 0, MB_OK | MB_ERROR);
}

} // namespace

TEST(QtMessageBoxes, ABoxIsWideEnoughForItsWholeCaption)
{
    desk::Desktop desktop;
    const std::string folder(20, 'x');
    const CaptionCase cases[] = {
        { "Not Found!", "I25" },
        { "Not Found!", "" },
        { "Kinscroll file open error", "Not a GEDCOM file" },
        { "/home/somebody/" + folder + "/ROYAL92.GED", "Error number 3" },
    };
    for (const CaptionCase& c : cases) {
        int width = 0;
        QString title;
        ShowBox(desktop, c.caption, c.text, width, title);
        EXPECT_EQ(title.toStdString(), c.caption);
        EXPECT_GE(width, CaptionWidth(title) + ButtonsRoom) << c.caption;
    }
}

TEST(QtMessageBoxes, APathWiderThanTheScreenIsShortenedInItsMiddle)
{
    desk::Desktop desktop;
    std::string path = "/home/somebody/" + std::string(400, 'd') + "/trees/ROYAL92.GED";
    int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    int width = 0;
    QString title;
    ShowBox(desktop, path, "Error number 3", width, title);
    EXPECT_LE(width, screenWidth);
    EXPECT_GE(width, CaptionWidth(title) + ButtonsRoom);
    EXPECT_TRUE(title.startsWith("/home/somebody/")) << title.toStdString();
    EXPECT_TRUE(title.endsWith("/trees/ROYAL92.GED")) << title.toStdString();
    EXPECT_LT(title.size(), qsizetype(path.size()));
}
