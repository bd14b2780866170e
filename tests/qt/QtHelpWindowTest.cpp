// The help window: panel text with links, the index and the way back.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include <map>

#include "platform/qt/QtHelpWindow.h"
#include "tests/qt/QtTestApp.h"

TEST(QtHelpWindow, PanelMarkupBecomesParagraphsLinksAndBlocks)
{
    struct Case {
        const char* body;
        const char* html;
    } cases[] = {
        { "One line\nand the next.\n\nNew one.", "<p>One line\nand the next.</p>\n<p>New one.</p>\n" },
        { "See {2210|Finding <a> person}.",
            "<p>See <a href=\"panel:2210\">Finding &lt;a&gt; person</a>.</p>\n" },
        { "  F8  Next\n  F7  Previous\nAfter.", "<pre>  F8  Next\n  F7  Previous\n</pre>\n<p>After.</p>\n" },
        // Braces that are no link stay as they are.
        { "{not a link} and {x|y} and {12|open", "<p>{not a link} and {x|y} and {12|open</p>\n" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpPanelHtml(c.body), c.html) << c.body;
}

TEST(QtHelpWindow, LinksAndTheIndexOpenPanelsAndPreviousGoesBack)
{
    TestApplication();
    std::map<int, std::pair<std::string, std::string>> library = {
        { 2100, { "Main window", "Go to {2950|the keys}." } },
        { 2950, { "Keys", "  F8  Next person" } },
    };
    QtHelpWindow window("PMKinscroll Help",
        [&library](int panel, std::string& title, std::string& body) {
            auto found = library.find(panel);
            if (found == library.end())
                return false;
            title = found->second.first;
            body = found->second.second;
            return true;
        },
        { { 2950, "keys" }, { 2100, "main window" } });
    EXPECT_FALSE(window.ShowPanel(9999));
    EXPECT_EQ(window.ShownPanel(), 0);
    ASSERT_TRUE(window.ShowPanel(2100));
    auto* text = window.findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Main window"));
    emit text->anchorClicked(QUrl("panel:2950"));
    EXPECT_EQ(window.ShownPanel(), 2950);
    EXPECT_TRUE(text->toPlainText().contains("F8  Next person"));

    auto* index = window.findChild<QListWidget*>();
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->count(), 2);
    // The index is in alphabetical order.
    EXPECT_EQ(index->item(0)->text(), "keys");
    emit index->itemActivated(index->item(1));
    EXPECT_EQ(window.ShownPanel(), 2100);

    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == "Previous")
            button->click();
    EXPECT_EQ(window.ShownPanel(), 2950);
}
