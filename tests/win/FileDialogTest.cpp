// The file dialog: its pattern, the folder it starts in, its hook, and what it
// leaves in the record.
#include "WinTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

// Checks the file dialog from its pattern matcher up to the finished call. The FilePattern tests
// call FileNameMatches, SplitFilePattern and ListMatchingFiles directly. The fixture tests fill a
// FILEDLG, put a function that plays the user into session.backend.answerFileDialog, and call
// WinFileDlg, which hands that function the folder and pattern split from szFullFile. The answer
// goes back through WinInputFileDialogAnswer and ends up in lReturn and szFullFile. The hook
// records into HookSaw, a global that SetUp empties before each test.
TEST(FilePattern, StarGedMatchesRegardlessOfCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // The star may stand for nothing, so ".ged" fits "*.GED", but the pattern has to use up the
    // whole name, so "a.ged.bak" does not. A question mark takes exactly one character: "a.ged"
    // fits "?.GED" and "ab.ged" does not.
    const Case cases[] = {
        { "royal92.ged", "*.GED", true },
        { "ROYAL92.GED", "*.GED", true },
        { "x.GeD", "*.ged", true },
        { ".ged", "*.GED", true },
        { "a.ged.bak", "*.GED", false },
        { "aged", "*.GED", false },
        { "ab.ged", "?.GED", false },
        { "a.ged", "?.GED", true },
        { "anything", "*", true },
        { "a.b.ged", "*.*.GED", true },
        { "", "*", true },
        { "x", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameMatches(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
}

TEST(FilePattern, TheTextSplitsIntoFolderAndPattern)
{
    std::string folder, pattern;
    SplitFilePattern("/data/trees/*.GED", folder, pattern);
    EXPECT_EQ(folder, "/data/trees");
    EXPECT_EQ(pattern, "*.GED");
    // The slash before the pattern is normally dropped, but here it is the root folder itself and
    // has to stay.
    SplitFilePattern("/*.GED", folder, pattern);
    EXPECT_EQ(folder, "/");
    SplitFilePattern("/data/", folder, pattern);
    EXPECT_EQ(pattern, "*");
    SplitFilePattern("*.GED", folder, pattern);
    char here[4096];
    EXPECT_EQ(folder, getcwd(here, sizeof here));
}

TEST(FilePattern, OnlyMatchingFilesAreListed)
{
    std::string folder
        = std::filesystem::temp_directory_path().string() + "/kinscroll-files-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    // A directory whose name fits the pattern, to show that the listing holds files and not
    // folders.
    mkdir((folder + "/folder.ged").c_str(), 0700);
    for (const char* name : { "A.GED", "b.ged", "c.txt" })
        std::ofstream(folder + "/" + name) << "0 HEAD\n";
    EXPECT_EQ(ListMatchingFiles(folder, "*.GED"), (std::vector<std::string> { "A.GED", "b.ged" }));
    for (const char* name : { "A.GED", "b.ged", "c.txt" })
        std::remove((folder + "/" + name).c_str());
    // rmdir removes only empty directories, so the files go first, then the inner folder, then the
    // outer one.
    rmdir((folder + "/folder.ged").c_str());
    rmdir(folder.c_str());
    EXPECT_TRUE(ListMatchingFiles(folder, "*").empty());
}

namespace {

std::vector<ULONG> HookSaw;

// Records each message before acting on it, so HookSaw also holds the WM_HELP that is answered
// here and kept from the default procedure.
MRESULT Hook(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HookSaw.push_back(msg);
    if (msg == WM_HELP)
        return 0;
    return WinDefFileDlgProc(dialog, msg, mp1, mp2);
}

} // namespace

class FileDialog : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        HookSaw.clear();
        record.cbSize = 328;
        record.fl = FDS_CENTER | FDS_OPEN_DIALOG;
        record.pszTitle = "Kinscroll - Select GEDCOM File";
        record.pfnDlgProc = Hook;
        // szFullFile works both ways: the pattern on entry, the chosen path after OK.
        std::snprintf(record.szFullFile, sizeof record.szFullFile, "%s", "/data/*.GED");
    }

    FILEDLG record;
};

TEST_F(FileDialog, TheHookHearsF1AndOkLeavesTheChosenPath)
{
    session.backend.answerFileDialog = [](HWND dialog, const FileDialogRequest& request) {
        EXPECT_EQ(request.title, "Kinscroll - Select GEDCOM File");
        EXPECT_EQ(request.folder, "/data");
        EXPECT_EQ(request.pattern, "*.GED");
        EXPECT_TRUE(request.centre);
        // F1 has to come before the answer, because the answer ends the dialog.
        HeadlessPressKey(dialog, VK_F1);
        WinInputFileDialogAnswer(dialog, true, "/data/royal92.ged");
    };
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &record), 0u);
    EXPECT_EQ(record.lReturn, LONG(DID_OK));
    EXPECT_STREQ(record.szFullFile, "/data/royal92.ged");
    ASSERT_GE(HookSaw.size(), 3u);
    EXPECT_EQ(HookSaw.front(), WM_INITDLG);
    EXPECT_EQ(std::count(HookSaw.begin(), HookSaw.end(), WM_HELP), 1);
    EXPECT_EQ(std::count(HookSaw.begin(), HookSaw.end(), WM_COMMAND), 1);
}

TEST_F(FileDialog, CancelAndAPathThatDoesNotFitLeaveThePattern)
{
    struct Case {
        bool ok;
        std::string path;
        LONG result;
    };
    // The second path has 301 characters, more than szFullFile takes, so an OK becomes DID_ERROR
    // and the pattern is left uncut.
    for (const Case& c : { Case { false, "", LONG(DID_CANCEL) },
             Case { true, "/" + std::string(300, 'x'), LONG(DID_ERROR) } }) {
        session.backend.answerFileDialog
            = [c](HWND dialog, const FileDialogRequest&) { WinInputFileDialogAnswer(dialog, c.ok, c.path); };
        EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &record), 0u);
        EXPECT_EQ(record.lReturn, c.result);
        EXPECT_STREQ(record.szFullFile, "/data/*.GED");
    }
    // Without a hook the default procedure does the same.
    record.pfnDlgProc = nullptr;
    session.backend.answerFileDialog = nullptr;
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &record), 0u);
    EXPECT_EQ(record.lReturn, LONG(DID_CANCEL));
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, nullptr), 0u);
    // With no desktop at all the dialog ends as cancelled instead of failing
    // again and again.
    WinSetBackend(nullptr);
    // The call before left DID_CANCEL here; clearing it proves that the next call writes the
    // result itself.
    record.lReturn = 0;
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &record), 0u);
    EXPECT_EQ(record.lReturn, LONG(DID_CANCEL));
    WinSetBackend(&session.backend);
}
