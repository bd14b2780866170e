// The resource script holds together: every menu command has its help, the
// family window's keys are the main window's, and every icon is a 32 x 32 image.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/win/HelpLibrary.h"
#include "resources/Pmkins.h"
#include "resources/ProgramResources.h"

namespace {

// Adds each item before the items of its submenu, at any depth. The pointers lead into the
// caller's table and hold only as long as it does; out is added to and not emptied first.
void CollectItems(const std::vector<MenuItemTemplate>& items, std::vector<const MenuItemTemplate*>& out)
{
    for (const MenuItemTemplate& item : items) {
        out.push_back(&item);
        CollectItems(item.submenu, out);
    }
}

// Gives the first menu with the id, or null if there is none, so callers check the result before
// using it. The pointer leads into ProgramResources itself.
const MenuTemplate* Menu(USHORT id)
{
    for (const MenuTemplate& m : ProgramResources.menus)
        if (m.id == id)
            return &m;
    return nullptr;
}

const HelpSubtable* Subtable(USHORT id)
{
    for (const HelpSubtable& s : ProgramResources.helpSubtables)
        if (s.id == id)
            return &s;
    return nullptr;
}

// The panel numbers the help library defines.
std::set<unsigned> LibraryPanels()
{
    // If the library cannot be opened the set stays empty, and the test that uses it then reports
    // every panel as missing.
    std::ifstream in(std::string(KINSCROLL_SOURCE_DIR) + "/help/PMKINS.HLP");
    // ":panel " has 7 characters and must begin the line; the number is read from there up to the
    // first character that is no digit.
    std::set<unsigned> panels;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(":panel ", 0) == 0)
            panels.insert(static_cast<unsigned>(std::stoul(line.substr(7))));
    return panels;
}

} // namespace

TEST(ProgramResources, EveryMainMenuCommandHasItsHelpPanelExceptTheDuplicates)
{
    const MenuTemplate* menu = Menu(ID_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    const HelpSubtable* help = Subtable(IDH_MAINSUBTABLE);
    ASSERT_NE(help, nullptr);
    // Only the item ids matter here; whether the panels exist is checked in the next test.
    std::set<unsigned> helped;
    for (const HelpSubtableEntry& e : help->entries)
        helped.insert(e.itemId);

    std::vector<const MenuItemTemplate*> items;
    CollectItems(menu->items, items);
    std::set<unsigned> ids;
    for (const MenuItemTemplate* item : items) {
        // Separators share one id, so they are passed over before the check that no id comes
        // twice.
        if (item->style & MIS_SEPARATOR) {
            EXPECT_EQ(item->id, IDM_SEPARATOR);
            EXPECT_TRUE(item->attribute & MIA_DISABLED);
            continue;
        }
        // The insertion reports false for an id already in the set, which is how a second use
        // shows.
        EXPECT_TRUE(ids.insert(item->id).second) << "menu id twice: " << item->id;
        EXPECT_EQ(item->attribute, 0) << "every item starts enabled: " << item->id;
        // These three commands must have no entry in the help subtable, and every other item,
        // submenu headings included, must have one. A new command without help therefore fails
        // here.
        bool duplicate
            = item->id == IDM_NEXTPERSON || item->id == IDM_PREVIOUSPERSON || item->id == IDM_ABOUT;
        EXPECT_EQ(helped.count(item->id), duplicate ? 0u : 1u) << item->text;
    }
    EXPECT_EQ(ids.size(), 25u);
}

TEST(ProgramResources, EveryPanelTheProgramNamesIsInTheHelpLibrary)
{
    std::set<unsigned> library = LibraryPanels();
    // These two panels are added by hand; the others are collected from the help tables and
    // subtables of all windows.
    std::set<unsigned> named = { PANEL_KEYS, PANEL_FILEDIALOG };
    for (const HelpTable& t : ProgramResources.helpTables)
        for (const HelpTableEntry& e : t.entries)
            named.insert(e.extendedHelpPanel);
    for (const HelpSubtable& s : ProgramResources.helpSubtables)
        for (const HelpSubtableEntry& e : s.entries)
            named.insert(e.panel);
    // A set counts a panel once however many entries name it. The last test finds 28 panels in the
    // library too, so a panel added on one side only shows up.
    EXPECT_EQ(named.size(), 28u);
    for (unsigned panel : named)
        EXPECT_EQ(library.count(panel), 1u) << "panel " << panel << " missing from PMKINS.HLP";
}

TEST(ProgramResources, TheFamilyWindowRepeatsTheMainWindowsKeys)
{
    const AcceleratorTable* main = nullptr;
    const AcceleratorTable* family = nullptr;
    for (const AcceleratorTable& t : ProgramResources.accelerators) {
        if (t.id == ID_MAINFRAME)
            main = &t;
        if (t.id == ID_FAMILYFRAME)
            family = &t;
    }
    ASSERT_TRUE(main && family);
    // Both sizes are asserted before the loop, which reads 20 entries from each table.
    ASSERT_EQ(main->entries.size(), 20u);
    ASSERT_EQ(family->entries.size(), 20u);
    // The entries are compared place by place, so the two tables must also keep the same order.
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(main->entries[i].flags, family->entries[i].flags);
        EXPECT_EQ(main->entries[i].key, family->entries[i].key);
        EXPECT_EQ(main->entries[i].command, family->entries[i].command);
    }
    // Each Ctrl+letter is there in both cases.
    std::set<std::pair<USHORT, USHORT>> keys;
    for (const AcceleratorEntry& e : main->entries)
        if (e.flags == 0x0013)
            keys.insert({ e.key, e.command });
    // Flipping the bit 0x20 changes the case of an ASCII letter: F is 0x46 and f is 0x66. The
    // command is part of the pair, so both cases must give the same command.
    for (auto [key, command] : keys)
        EXPECT_EQ(keys.count({ USHORT(key ^ 0x20), command }), 1u) << char(key);
    // Seven letters in two cases.
    EXPECT_EQ(keys.size(), 14u);

    const MenuTemplate* menu = Menu(ID_FAMILYFRAME);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].id, IDM_MOREFAMILYINFO);
    EXPECT_STREQ(menu->items[0].text, "~More Family Info");
}

TEST(ProgramResources, EveryIconIsA32By32PngAndBothFamilyFramesShowTheSameOne)
{
    std::set<unsigned> ids;
    const IconResource* family = nullptr;
    const IconResource* familyDetails = nullptr;
    for (const IconResource& icon : ProgramResources.icons) {
        ids.insert(icon.id);
        ASSERT_NE(icon.imageData, nullptr) << icon.id;
        ASSERT_GT(icon.imageSize, 24u);
        EXPECT_EQ(std::memcmp(icon.imageData, "\x89PNG\r\n\x1a\n", 8), 0) << icon.id;
        // PNG stores its numbers with the highest byte first, so the bytes 0, 0, 0, 32 give 32.
        // The width stands at byte 16 and the height at byte 20, after the signature and the
        // length and type of the first chunk; byte 25 is the colour type, where 6 is RGB with
        // alpha.
        auto be32 = [&](std::size_t at) {
            const unsigned char* p = icon.imageData + at;
            return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
        };
        EXPECT_EQ(be32(16), 32u) << icon.id;
        EXPECT_EQ(be32(20), 32u) << icon.id;
        EXPECT_EQ(icon.imageData[25], 6) << "colour with alpha: " << icon.id;
        if (icon.id == ID_FAMILYFRAME)
            family = &icon;
        if (icon.id == ID_FAMILYDETAILSFRAME)
            familyDetails = &icon;
    }
    // Comparing whole sets catches an icon that is missing as well as one that was added.
    EXPECT_EQ(ids, (std::set<unsigned> { 1, 501, 601, 651, 701, 801 }));
    ASSERT_TRUE(family && familyDetails);
    // The addresses are compared, not the bytes: both frames must use the same image data and not
    // two equal copies.
    EXPECT_EQ(family->imageData, familyDetails->imageData);
}

TEST(ProgramResources, TheHelpTextsAreInTheTables)
{
    char buffer[50];
    // The load calls below take their texts from the tables set here. The last line of the test
    // takes the tables away again, so that they are not left set for later tests.
    WinSetResources(&ProgramResources);
    struct Text {
        bool message;
        unsigned id;
        const char* text;
    } texts[] = {
        { false, IDS_HELPLIBRARY, "PMKINS.HLP" },
        { false, IDS_HELPTITLE, "PMKinscroll Help" },
        { true, IDMSG_HELPLOADERROR, "Failed to load help manager." },
        { true, IDMSG_CANNOTLOADSTRING, "Failed to load string." },
        { true, IDMSG_HELPDISPLAYERROR, "Failed to display help panel." },
    };
    for (const Text& t : texts) {
        // The result is the length without the closing null. The longest string, "PMKinscroll
        // Help", has 16 characters and so fits the limit of 20 with its null.
        LONG n = t.message ? WinLoadMessage(0, 0, t.id, sizeof buffer, buffer)
                           : WinLoadString(0, 0, t.id, 20, buffer);
        EXPECT_EQ(n, LONG(std::strlen(t.text)));
        EXPECT_STREQ(buffer, t.text);
    }
    // An id that is not in the string table gives length 0.
    EXPECT_EQ(WinLoadString(0, 0, 4, 20, buffer), 0);
    WinSetResources(nullptr);
}

TEST(ProgramResources, TheHelpLibraryReadsAndEveryLinkLeadsToAPanel)
{
    HelpLibrary library;
    std::string error;
    // The path starts from the source directory, so the test does not depend on where it is run.
    // If loading fails, the error text is shown and the panels are not looked at.
    ASSERT_TRUE(LoadHelpLibrary(std::string(KINSCROLL_SOURCE_DIR) + "/help/PMKINS.HLP", library, error))
        << error;
    EXPECT_EQ(library.panels.size(), 28u);
    for (const HelpPanel& panel : library.panels) {
        EXPECT_FALSE(panel.title.empty()) << panel.id;
        EXPECT_FALSE(panel.blocks.empty()) << "panel " << panel.id << " has no text";
        for (const HelpBlock& block : panel.blocks) {
            for (const HelpSpan& span : block.spans) {
                // A link of 0 marks plain text that leads nowhere; any other value must be the
                // number of a panel in this library.
                if (span.link != 0) {
                    EXPECT_NE(library.Find(span.link), nullptr) << panel.id << " links to " << span.link;
                }
            }
        }
    }
}
