// A GEDCOM file that changes on disk while it is open: the box that says so,
// the file indexed again with the person from before, or, when it is gone or
// no longer GEDCOM, the file-open error box and nothing more read from it.
#include "shell/FileChange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/FileChanges.h"
#include "tests/shell/ShellFixture.h"

namespace {

const char* ChangedText = "The GEDCOM file has changed on disk and will be indexed again.";

struct ChangeCase {
    FileChange change;
    // The file's text afterwards for a rewrite or a replacement; a truncation keeps `keep` bytes.
    std::string text;
    off_t keep;
    // Empty when the file is indexed again, else the text of the file-open error box.
    std::string refusal;
};

// The same family with Smith spelt Smyth: the same size.
std::string Respelt(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

const std::string NewFamily = "0 HEAD\n1 SOUR NEW\n0 @I2@ INDI\n1 NAME Mary /Berg/\n0 @I1@ INDI\n"
                              "1 NAME John /Smithson/\n0 @N1@ NOTE Rewritten note\n1 CONT more\n0 TRLR\n";
const std::string OtherFamily
    = "0 HEAD\n0 @I7@ INDI\n1 NAME Eve /Lund/\n0 @I8@ INDI\n1 NAME Bo /Ek/\n0 TRLR\n";

class FileChangeTest : public ShellTest {
protected:
    // The file's text now, as the test left it.
    std::string Text(const ChangeCase& c, const std::string& before) const
    {
        if (c.change == FileChange::Truncated)
            return before.substr(0, std::size_t(c.keep));
        return c.text;
    }

    // The index is that of `text`, and the person shown a person of it with
    // the name it has there.
    static void ExpectShownFrom(const std::string& text)
    {
        ULONG persons = 0;
        for (std::size_t at = text.find(" INDI\n"); at != std::string::npos;
             at = text.find(" INDI\n", at + 1))
            ++persons;
        EXPECT_EQ(PersonIndexCount, persons);
        ASSERT_TRUE(PersonViewValid.load());
        std::string record
            = "0 " + std::string(PersonView.id.view()) + " INDI\n1 NAME " + PersonView.name.c_str() + "\n";
        EXPECT_NE(text.find(record), std::string::npos) << record;
        const DrawOp* shown
            = PanelText(std::string(IdBlank(PersonView.id.view()).view()) + "   " + PersonView.name.c_str());
        EXPECT_NE(shown, nullptr);
    }

    static std::vector<std::string> BoxTexts(const std::vector<MessageBoxRecord>& boxes)
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    // After a refusal nothing is read, and a lookup is not even reported as missing.
    void ExpectNothingMoreRead()
    {
        for (USHORT id : IndexMenuItems)
            EXPECT_TRUE(MenuItemDisabled(id)) << id;
        EXPECT_EQ(WinQueryFileWatch(MainClient), "");
        std::size_t boxes = WinRecordedMessageBoxes().size();
        ULONG reads = ULONG(DosFileSystemReads());
        SearchKey = "@I2@";
        SearchDirection = SearchThis;
        WinPostMsg(MainClient, UM_FINDPERSON, 0, 0);
        WinPostMsg(MainClient, UM_FILECHANGED, 0, 0);
        HeadlessRunUntilIdle();
        EXPECT_EQ(ULONG(DosFileSystemReads()), reads);
        EXPECT_EQ(WinRecordedMessageBoxes().size(), boxes);
    }
};

const std::vector<ChangeCase> AfterIndexing = {
    { FileChange::RewrittenSameSize, Respelt(SmallFamily, "Smith", "Smyth"), 0, "" },
    { FileChange::RewrittenOtherSize, NewFamily, 0, "" },
    { FileChange::ReplacedByRename, OtherFamily, 0, "" },
    { FileChange::Truncated, "", off_t(std::string(SmallFamily).find("1 BIRT")), "" },
    { FileChange::Removed, "", 0, "File Not Found" },
    { FileChange::Truncated, "", 0, "Not a GEDCOM file" },
    { FileChange::ReplacedByRename, "0 HEAD\n1 SYST x\n", 0, "Not a supported GEDCOM file" },
};

TEST_F(FileChangeTest, AFileChangedAfterIndexingIsIndexedAgainOnTheEarlierPersonOrReadNoMore)
{
    for (const ChangeCase& c : AfterIndexing) {
        SCOPED_TRACE(std::string(NameOf(c.change)) + " " + std::to_string(c.keep));
        std::string path = Write("family.ged", SmallFamily);
        Start(path);
        ASSERT_EQ(WinQueryFileWatch(MainClient), path);
        SearchKey = "@I1@";
        SearchDirection = SearchThis;
        WinPostMsg(MainClient, UM_FINDPERSON, 0, 0);
        OtherKey = "@N1@";
        WinPostMsg(MainClient, UM_RECORDDETAILS, 0, 0);
        RunUntil([] { return RecordDetailsWindowOpen && PersonView.id == "@I1@"; });
        std::size_t first = WinRecordedMessageBoxes().size();

        ChangeFile(path, c.change, c.text, c.keep);
        DismissIndexingWhenDone();
        WinInputFileChanged(path);
        RunUntil([] { return IndexingDone.load(); });
        HeadlessRunUntilIdle();

        std::vector<MessageBoxRecord> boxes = BoxesSince(first);
        std::vector<std::string> expected { ChangedText };
        if (!c.refusal.empty())
            expected.push_back(c.refusal);
        ASSERT_EQ(BoxTexts(boxes), expected);
        EXPECT_EQ(boxes[0].caption, path);
        EXPECT_EQ(boxes[0].style, MB_INFORMATION);
        if (c.refusal.empty()) {
            std::string text = Text(c, SmallFamily);
            ExpectShownFrom(text);
            bool stillThere = text.find("0 @I1@ INDI") != std::string::npos;
            EXPECT_EQ(PersonView.id == "@I1@", stillThere);
            EXPECT_TRUE(HeaderWindowOpen && FamilyWindowOpen);
            EXPECT_EQ(WindowTitle, "PMKinscroll - " + path);
            EXPECT_EQ(WinQueryFileWatch(MainClient), path);
            // The record details window showed the file as it was: it is closed.
            EXPECT_FALSE(RecordDetailsWindowOpen);
            EXPECT_TRUE(FramesOf("OTHRINFO").empty());
            for (USHORT id : IndexMenuItems)
                EXPECT_FALSE(MenuItemDisabled(id)) << id;
        } else {
            EXPECT_EQ(boxes[1].caption, "Kinscroll file open error");
            // The index and the person shown stay, those of the file as it was.
            EXPECT_EQ(PersonView.id, "@I1@");
            EXPECT_EQ(PersonView.name, "John /Smith/");
            ExpectNothingMoreRead();
        }
        Stop();
        WinClearRecordedMessageBoxes();
    }
}

TEST_F(FileChangeTest, AFileChangedWhileIndexingIsIndexedAgainFromTheStartOrReadNoMore)
{
    const std::string many = ManyPeople(300000);
    const std::vector<ChangeCase> cases = {
        { FileChange::RewrittenSameSize, Respelt(many, "Given", "Giver"), 0, "" },
        { FileChange::RewrittenOtherSize, NewFamily, 0, "" },
        { FileChange::ReplacedByRename, OtherFamily, 0, "" },
        { FileChange::Truncated, "", 200000, "" },
        { FileChange::Removed, "", 0, "File Not Found" },
        { FileChange::Truncated, "", 0, "Not a GEDCOM file" },
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.change)) + " " + std::to_string(c.keep));
        std::string path = Write("many.ged", many);
        bool whileIndexing = false;
        backend().Then([&] {
            if (!HeadlessOpenDialog(IDD_INDEXING))
                return false;
            whileIndexing = !IndexingDone.load();
            ChangeFile(path, c.change, c.text, c.keep);
            WinInputFileChanged(path);
            return true;
        });
        Start(path);
        RunUntil([] { return IndexingDone.load() && !HeadlessOpenDialog(IDD_INDEXING); });
        HeadlessRunUntilIdle();
        ASSERT_TRUE(whileIndexing) << "indexing ended before the file could be changed";

        std::vector<std::string> expected { ChangedText };
        if (!c.refusal.empty())
            expected.push_back(c.refusal);
        EXPECT_EQ(BoxTexts(WinRecordedMessageBoxes()), expected);
        if (c.refusal.empty()) {
            std::string text = Text(c, many);
            ExpectShownFrom(text);
            for (USHORT id : IndexMenuItems)
                EXPECT_FALSE(MenuItemDisabled(id)) << id;
        } else {
            EXPECT_FALSE(PersonViewValid.load());
            ExpectNothingMoreRead();
        }
        Stop();
        WinClearRecordedMessageBoxes();
    }
}

TEST_F(FileChangeTest, ALookupThatFindsTheFileChangedHasItIndexedAgainWithoutTheWatch)
{
    std::string path = Write("family.ged", SmallFamily);
    Start(path);
    ChangeFile(path, FileChange::RewrittenOtherSize, NewFamily);
    DismissIndexingWhenDone();
    SearchKey = "@I1@";
    SearchDirection = SearchThis;
    WinPostMsg(MainClient, UM_FINDPERSON, 0, 0);
    RunUntil([] { return IndexingDone.load() && PersonViewValid.load(); });
    HeadlessRunUntilIdle();
    EXPECT_EQ(BoxTexts(WinRecordedMessageBoxes()), std::vector<std::string> { ChangedText });
    // The lookup itself was not made, and Ann (I4) is not in the new file: the
    // person shown is the new file's first.
    EXPECT_EQ(PersonView.id, "@I2@");
    EXPECT_EQ(PersonView.name, "Mary /Berg/");
}

TEST_F(FileChangeTest, ANoticeOfAFileLeftAsItWasDoesNothing)
{
    std::string path = Write("family.ged", SmallFamily);
    Start(path);
    ::chmod(path.c_str(), 0400);
    ULONG thread = IndexThreadId;
    WinInputFileChanged(path);
    HeadlessRunUntilIdle();
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
    EXPECT_EQ(IndexThreadId, thread);
    EXPECT_EQ(WinQueryFileWatch(MainClient), path);
}

} // namespace
