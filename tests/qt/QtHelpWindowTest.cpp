// The help window: panel text with links, the index and the way back.
#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include <cstdlib>

#include "platform/qt/QtHelpWindow.h"
#include "tests/qt/QtTestApp.h"

namespace {

// Two panels shared by the window tests. 2100 links to 2950, but 2950 has no link back, so the way
// back must go through Previous or the index. Each title is repeated among its panel's own index
// entries, and 2950 adds "keys" in lower case, which gives the index test duplicates to merge.
HelpLibrary SmallLibrary()
{
    HelpLibrary library;
    library.panels.push_back(HelpPanel { 2100, "Main window", { "Main window", "person panel" },
        { HelpBlock { false, { { "Go to " }, { "the keys", 2950 }, { "." } } } } });
    library.panels.push_back(HelpPanel { 2950, "Keys", { "Keys", "keys" },
        { HelpBlock { true, { { "F8  Next person\nF7  Previous person" } } } } });
    return library;
}

} // namespace

// The conversion is checked alone, without a window. The block's flag picks the element: false
// gives a paragraph, true a pre block whose leading spaces and line break survive. A part with a
// number turns into a "panel:" link, and a part without one stays plain text. Title and link text
// are both escaped.
TEST(QtHelpWindow, PanelsBecomeHtmlWithParagraphsLinksAndKeptLines)
{
    HelpPanel panel { 7, "A <b> title", {},
        { HelpBlock { false, { { "See " }, { "x < y", 2210 } } },
            HelpBlock { true, { { "  F8\n  F7" } } } } };
    EXPECT_EQ(HelpPanelHtml(panel),
        "<h2>A &lt;b&gt; title</h2>\n"
        "<p>See <a href=\"panel:2210\">x &lt; y</a></p>\n"
        "<pre>  F8\n  F7</pre>\n");
}

// The steps build on each other: each open panel adds to the history that the final Previous
// relies on, so a step put in between changes the expected result.
TEST(QtHelpWindow, LinksAndTheIndexOpenPanelsAndPreviousGoesBack)
{
    TestApplication();
    HelpLibrary library = SmallLibrary();
    QtHelpWindow window;
    window.UseLibrary("PMKinscroll Help", library);
    EXPECT_EQ(window.windowTitle(), "PMKinscroll Help");
    window.ShowPanel(library.panels[0]);
    EXPECT_EQ(window.ShownPanel(), 2100);
    auto* text = window.findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Main window"));
    // Emitting the signal stands in for a mouse click, so the test need not know where the link
    // lies in the laid-out text.
    emit text->anchorClicked(QUrl("panel:2950"));
    EXPECT_EQ(window.ShownPanel(), 2950);
    EXPECT_TRUE(text->toPlainText().contains("F8  Next person"));
    // A link to a panel the library lacks leaves the window as it was.
    emit text->anchorClicked(QUrl("panel:1234"));
    EXPECT_EQ(window.ShownPanel(), 2950);

    auto* index = window.findChild<QListWidget*>();
    ASSERT_NE(index, nullptr);
    // Two titles and four entries make six texts, yet three items remain: "Main window" merges
    // with its title, and "Keys" and "keys" both merge with the title "Keys".
    ASSERT_EQ(index->count(), 3);
    // Every index entry of every panel, in alphabetical order, a panel's title
    // listed once even when an entry repeats it.
    EXPECT_EQ(index->item(0)->text(), "Keys");
    EXPECT_EQ(index->item(1)->text(), "Main window");
    EXPECT_EQ(index->item(2)->text(), "person panel");
    // "person panel" is an entry of 2100 and not a title, so this shows that an item leads to the
    // panel that owns it.
    emit index->itemActivated(index->item(2));
    EXPECT_EQ(window.ShownPanel(), 2100);

    // The panels shown so far are 2100, 2950 and 2100 again, so one step back is 2950; the failed
    // link to 1234 must not count as a step. If no button had this label, nothing would be clicked
    // and the check below would fail on 2100.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == "Previous")
            button->click();
    EXPECT_EQ(window.ShownPanel(), 2950);
}

TEST(QtHelpWindow, HelpAskedForFromAModalDialogStandsOverIt)
{
    TestApplication();
    HelpLibrary library = SmallLibrary();
    QtHelpWindow window;
    window.UseLibrary("PMKinscroll Help", library);
    window.ShowPanel(library.panels[0]);
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    // Qt applies a changed modality only when a window is shown anew, so the window is hidden
    // before the dialog comes up.
    window.hide();

    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Without an active modal dialog the checks below would prove nothing, hence the assertion.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    window.ShowPanel(library.panels[1]);
    EXPECT_TRUE(window.isVisible());
    // An application-modal dialog blocks input to the other windows, so the help window can be
    // used only if it becomes the active modal one itself.
    EXPECT_EQ(QApplication::activeModalWidget(), &window);
    window.hide();
    dialog.hide();

    // Without a modal dialog it is an ordinary window again.
    window.ShowIndex();
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
}

TEST(QtHelpWindow, OpensInTheMiddleOfTheScreenAndStaysFullyOnIt)
{
    TestApplication();
    HelpLibrary library = SmallLibrary();
    QtHelpWindow window;
    window.UseLibrary("PMKinscroll Help", library);
    window.ShowPanel(library.panels[0]);
    QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry()));
    // One pixel of play, because QRect::center() rounds to whole pixels when a width or height
    // does not halve evenly.
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window.frameGeometry().center().y() - screen.center().y()), 1);

    // Moved partly below the screen, it comes back at the next panel.
    window.move(screen.left() + 10, screen.bottom() - 50);
    window.ShowPanel(library.panels[1]);
    EXPECT_TRUE(screen.contains(window.frameGeometry()));
    // Only the direction that ran off the screen is corrected: the left edge stays 10 pixels in,
    // so the window was pushed back up and not centred again.
    EXPECT_EQ(window.frameGeometry().left(), screen.left() + 10);
}
