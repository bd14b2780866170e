// Start-up and shutdown: the command line, a file that cannot be opened, the
// settings file written at exit and read by the next run.
#include <sys/stat.h>

#include "tests/shell/ShellFixture.h"

namespace {

// The pointers aim into the strings of words, so words must outlive the result and stay unchanged
// while it is in use. No null pointer closes the list; the caller passes the count.
std::vector<char*> Arguments(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    return argv;
}

} // namespace

TEST_F(ShellTest, TheFirstArgumentThatCanBeExpandedIsTheStartupFile)
{
    // The second case expects the "." and "x/.." steps to be folded away. A name of 300 letters
    // cannot be expanded: one such name lets the next argument through, but after two the good
    // third one is expected to be ignored.
    struct Case {
        std::vector<std::string> words;
        std::string expected;
    } cases[] = {
        { { "kinscroll", "/data/a.ged", "/data/b.ged" }, "/data/a.ged" },
        { { "kinscroll", "/data/./x/../a.ged" }, "/data/a.ged" },
        { { "kinscroll", "/" + std::string(300, 'a'), "/data/b.ged" }, "/data/b.ged" },
        { { "kinscroll", "/" + std::string(300, 'a'), "/" + std::string(300, 'b'), "/data/c.ged" }, "" },
        { { "kinscroll" }, "" },
    };
    for (Case& c : cases) {
        // StartupFile is shared by all rounds, and a name left by the round before must not decide
        // a case that expects an empty one.
        StartupFile.Clear();
        std::vector<char*> argv = Arguments(c.words);
        TakeStartupFile(int(argv.size()), argv.data());
        EXPECT_EQ(StartupFile, c.expected) << c.words.size();
    }
}

TEST_F(ShellTest, AFileThatCannotBeOpenedIsReportedAndTheFileDialogOffered)
{
    std::string good = Write("small.ged", SmallFamily);
    std::string notGedcom = Write("notes.txt", "Shopping list\nmilk\n");
    for (const std::string& bad : { (dir / "missing.ged").string(), notGedcom }) {
        // Exactly one box and one dialog are expected per round, so the records of the previous
        // round have to go first.
        WinClearRecordedMessageBoxes();
        backend().fileDialogs.clear();
        // Set before Start, because the dialog is already answered by the time Start returns and
        // the checks run.
        backend().answerFileDialog
            = [&](HWND dialog, const FileDialogRequest&) { WinInputFileDialogAnswer(dialog, true, good); };
        Start(bad);
        auto boxes = WinRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << bad;
        EXPECT_EQ(boxes[0].caption, "Kinscroll file open error");
        // The box is owned by the main frame, known while the window is being made.
        EXPECT_NE(boxes[0].owner, NULLHANDLE);
        EXPECT_EQ(boxes[0].owner, MainFrame.load());
        EXPECT_EQ(backend().fileDialogs.size(), 1u);
        EXPECT_TRUE(FileOpen);
        EXPECT_EQ(StartupFile, good);
        EXPECT_EQ(WindowTitle, "PMKinscroll - " + good);
        EXPECT_EQ(PersonView.id, "@I4@");
        Stop();
    }
}

TEST_F(ShellTest, CancellingTheStartupChoiceEndsTheProgram)
{
    // With no name to try, the dialog comes without an error box before it.
    Start("");
    EXPECT_EQ(backend().fileDialogs.size(), 1u);
    EXPECT_FALSE(FileOpen);
    EXPECT_TRUE(backend().quitSeen);
    EXPECT_TRUE(WindowTitle.empty());
}

TEST_F(ShellTest, ExitWritesTheSettingsAndTheNextRunRestoresTheWindows)
{
    std::string path = Write("small.ged", SmallFamily);
    Start(path);
    // HeaderFrame can only be moved once its window is open.
    RunUntil([] { return HeaderWindowOpen; });
    WinInputFramePos(MainFrame, 21, 31, 640, 480);
    WinInputFramePos(HeaderFrame, 12, 14, 250, 180);
    // Lets the program handle both moves before it is told to exit.
    HeadlessRunUntilIdle();
    Command(IDM_EXIT);
    EXPECT_TRUE(backend().quitSeen);
    Stop();
    EXPECT_EQ(std::filesystem::file_size(dir / "KINSCROLL.INI"), 504u);
    EXPECT_EQ(SettingsBlock.filePattern, (dir / "*.GED").string());

    // Wipes the values in memory, so that the positions checked below have to come from the file.
    SettingsBlock = SettingsRecord {};
    Start(path);
    RunUntil([] { return HeaderWindowOpen; });
    SWP main, header;
    WinQueryWindowPos(MainFrame, &main);
    WinQueryWindowPos(HeaderFrame, &header);
    EXPECT_EQ(main.x, 21);
    EXPECT_EQ(main.y, 31);
    EXPECT_EQ(main.cx, 640);
    EXPECT_EQ(main.cy, 480);
    EXPECT_EQ(header.x, 12);
    EXPECT_EQ(header.cx, 250);
    EXPECT_EQ(header.cy, 180);
}

TEST_F(ShellTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheProgramStillEnds)
{
    Start(Write("small.ged", SmallFamily));
    // Changed only after Start, so the run begins normally and just the writing at exit fails, the
    // folder "gone" not being there.
    MakeSettingsFileName((dir / "gone" / "kinscroll").c_str());
    // Kept for the checks after Stop: the box must have had this owner, and the window must be
    // gone.
    HWND frame = MainFrame;
    Stop();
    std::vector<MessageBoxRecord> boxes = WinRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "PMKINS.INI");
    EXPECT_EQ(boxes[0].caption, "Unable to save default values");
    EXPECT_EQ(boxes[0].owner, frame);
    EXPECT_FALSE(WinIsWindow(0, frame));
    EXPECT_EQ(GedFile, 0u);
}
