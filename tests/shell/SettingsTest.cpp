// The settings file: its name, its validity rules, the defaults and the round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/headless/HeadlessBackend.h"
#include "platform/win/WinCore.h"
#include "shell/Settings.h"
#include "tests/FileSizeLimit.h"
#include "tests/OrdinaryUser.h"

namespace fs = std::filesystem;

namespace {

// Exercises loading and saving of the settings in a temporary folder, comparing the global
// SettingsBlock with the bytes on disk. LoadSettings derives SettingsFileName from the program's
// path and fills the block from that file or with defaults; SaveSettings writes the block back
// under the same name and reports failure in a message box. A name must therefore be set before a
// save. Block, name and recorded boxes outlive a single call, so tests clear the block between
// saving and loading to prove that values came from the file.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps runs side by side apart; emptying the folder first drops what a
        // killed run with the same id left.
        dir = fs::temp_directory_path() / ("kinscroll-settings-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        program = (dir / "kinscroll").string();
        iniPath = (dir / "KINSCROLL.INI").string();
        SettingsBlock = SettingsRecord {};
        WinClearRecordedMessageBoxes();
    }
    void TearDown() override { fs::remove_all(dir); }

    void WriteFile(const void* bytes, std::size_t size)
    {
        std::ofstream out(iniPath, std::ios::binary);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    std::vector<char> ReadFile()
    {
        std::ifstream in(iniPath, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    // A record that passes the validity check and differs from the defaults in all six slots. They
    // count up from n = 1: the main window gets x 10, y 20, cx 301, cy 201, and the fifth, the
    // person record window, gets cx 305.
    static SettingsRecord Customised()
    {
        SettingsRecord r;
        // These 15 bytes are the name, its terminator at byte 11, and a tail at 12 to 14 that
        // shows whether the defaults touch what follows the terminator.
        std::memcpy(r.signature, "PMKinscroll\0XYZ", 15);
        r.versionMajor = 1;
        r.versionMinor = 1;
        r.versionRevision = 0;
        r.filePattern = "/home/ann/trees/*.GED";
        SWP* slots[] = { &r.mainWindow, &r.headerWindow, &r.familyWindow, &r.familyDetailsWindow,
            &r.personRecordWindow, &r.recordDetailsWindow };
        LONG n = 1;
        for (SWP* s : slots) {
            s->fl = 0x800;
            s->x = 10 * n;
            s->y = 20 * n;
            s->cx = 300 + n;
            s->cy = 200 + n;
            s->hwnd = 77;
            ++n;
        }
        return r;
    }

    // Looks only at fields the defaults set; fl, hwnd and the signature's tail may still hold
    // older values.
    static void ExpectDefaultPositions()
    {
        struct Expected {
            const SWP& slot;
            LONG x, y, cx, cy;
        } table[] = {
            { SettingsBlock.mainWindow, 5, 5, 600, 400 },
            { SettingsBlock.headerWindow, 100, 10, 200, 200 },
            { SettingsBlock.familyWindow, 5, 5, 400, 200 },
            { SettingsBlock.familyDetailsWindow, 40, 20, 300, 200 },
            { SettingsBlock.personRecordWindow, 20, 20, 300, 200 },
            { SettingsBlock.recordDetailsWindow, 60, 20, 300, 200 },
        };
        for (const Expected& e : table) {
            EXPECT_EQ(e.slot.x, e.x);
            EXPECT_EQ(e.slot.y, e.y);
            EXPECT_EQ(e.slot.cx, e.cx);
            EXPECT_EQ(e.slot.cy, e.cy);
        }
        EXPECT_EQ(SettingsBlock.filePattern, "*.GED");
        EXPECT_TRUE(SettingsValid());
    }

    // What the folder holds besides the settings file: nothing, after any save.
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (entry.path() != iniPath && entry.path().filename() != "target.ini")
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path dir;
    std::string program;
    std::string iniPath;
};

// A desktop of 800 x 600 pixels, to see that the screen's own size is used.
class SmallScreen : public HeadlessBackend {
public:
    // The object is the backend for as long as it lives, and takes itself out on destruction so
    // that no later call reaches a dead object.
    SmallScreen() { WinSetBackend(this); }
    ~SmallScreen() override { WinSetBackend(nullptr); }
    SIZEL QueryDesktopSize() override { return SIZEL { 800, 600 }; }
};

} // namespace

// Only the last part of the path changes: a.exe.bin becomes A.INI, while the dots in the folder
// a.exe.d stay. Without a last part the result is empty, and "/x/", coming after a case that left
// a name, shows that the old one is cleared.
TEST(SettingsFileName, KeepsTheDirectoryAndUpperCasesTheName)
{
    struct Case {
        const char* program;
        const char* expected;
    } cases[] = {
        { "/usr/lib/kinscroll/kinscroll", "/usr/lib/kinscroll/KINSCROLL.INI" },
        { "/Opt/Tools/viewer.exe", "/Opt/Tools/VIEWER.INI" },
        { "/home/a.exe.d/viewer.exe", "/home/a.exe.d/VIEWER.INI" },
        { "/x/a.exe.bin", "/x/A.INI" },
        { "/x/Viewer.Exe", "/x/VIEWER.INI" },
        { "kinscroll", "KINSCROLL.INI" },
        { "/x/", "" },
        { "", "" },
    };
    for (const Case& c : cases) {
        MakeSettingsFileName(c.program);
        EXPECT_EQ(SettingsFileName, c.expected) << c.program;
    }
}

// 1 + 250 + 10 characters plus ".INI" would make 265, which is too long; 1 + 244 + 10 + 4 makes
// 259, which fits.
TEST(SettingsFileName, APathThatDoesNotFitGivesNoNameRatherThanAnotherFile)
{
    std::string longPath = "/" + std::string(250, 'd') + "/kinscroll";
    MakeSettingsFileName(longPath.c_str());
    EXPECT_TRUE(SettingsFileName.empty());
    std::string fits = "/" + std::string(244, 'd') + "/kinscroll";
    MakeSettingsFileName(fits.c_str());
    EXPECT_EQ(SettingsFileName.size(), 259u);
}

TEST_F(SettingsFile, NoFileGivesTheDefaultsAndTheFirstExitWritesExactly504Bytes)
{
    LoadSettings(program.c_str());
    EXPECT_EQ(SettingsFileName, iniPath);
    ExpectDefaultPositions();
    // The defaults write the signature up to its terminator at byte 11; the rest keeps the zeros
    // from SetUp.
    for (int i = 12; i < 20; ++i)
        EXPECT_EQ(SettingsBlock.signature[i], 0);

    SaveSettings();
    std::vector<char> bytes = ReadFile();
    // 288 bytes up to the first window slot, then six slots of 36.
    ASSERT_EQ(bytes.size(), 504u);
    EXPECT_EQ(std::memcmp(bytes.data(), "PMKinscroll", 12), 0);
    EXPECT_EQ(bytes[20], 1);
    EXPECT_EQ(bytes[22], 1);
    EXPECT_EQ(bytes[24], 0);
    // x of the main window, little-endian at 288 + 16.
    EXPECT_EQ(bytes[304], 5);
    // cy of the main window, 400 = 0x0190, at 288 + 4.
    EXPECT_EQ(static_cast<unsigned char>(bytes[292]), 0x90);
    EXPECT_EQ(bytes[293], 0x01);
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(SettingsFile, AWrittenFileRestoresEveryPositionByteForByte)
{
    LoadSettings(program.c_str());
    SettingsBlock = Customised();
    SaveSettings();

    SettingsBlock = SettingsRecord {};
    LoadSettings(program.c_str());
    SettingsRecord expected = Customised();
    EXPECT_EQ(std::memcmp(&SettingsBlock, &expected, sizeof expected), 0);
    EXPECT_EQ(SettingsBlock.personRecordWindow.cx, 305);
    EXPECT_EQ(SettingsBlock.filePattern, "/home/ann/trees/*.GED");
}

TEST_F(SettingsFile, AMinimisedMainWindowIsRestoredAsStored)
{
    LoadSettings(program.c_str());
    SettingsBlock.mainWindow.x = 0;
    // With a height of 24, 8 pixels below the screen's edge leave 16 in view, the least that a
    // load accepts without moving the window.
    SettingsBlock.mainWindow.y = -8;
    SettingsBlock.mainWindow.cx = 40;
    SettingsBlock.mainWindow.cy = 24;
    SaveSettings();
    SettingsBlock = SettingsRecord {};
    LoadSettings(program.c_str());
    EXPECT_EQ(SettingsBlock.mainWindow.y, -8);
    EXPECT_EQ(SettingsBlock.mainWindow.cx, 40);
    EXPECT_EQ(SettingsBlock.mainWindow.cy, 24);
}

// Sizes are brought into the range from 1 to the screen's extent, and positions then moved so that
// 16 pixels, or the whole window if it is smaller, stay in view. For a width of 300, x lies
// between 16 - 300 = -284 and 800 - 16 = 784; for a width of 1, between 0 and 799. The position
// depends on the limited size: a width of INT_MIN counts as 1, which gives a lowest x of 0.
TEST_F(SettingsFile, PositionsAndSizesAreKeptWithinTheScreen)
{
    struct Case {
        const char* what;
        LONG x, y, cx, cy; // as the file holds them
        LONG keptX, keptY, keptCx, keptCy; // on a screen of 800 x 600
    } cases[] = {
        { "on the screen", 10, 20, 301, 201, 10, 20, 301, 201 },
        { "minimised at the bottom left", 0, -8, 40, 24, 0, -8, 40, 24 },
        { "100,000 pixels square", 5, 5, 100000, 100000, 5, 5, 800, 600 },
        { "far to the left and below", -5000, -100000, 300, 200, -284, -184, 300, 200 },
        { "far to the right and above", 100000, 9000, 300, 200, 784, 584, 300, 200 },
        { "no size", 900, 700, 0, -50, 799, 599, 1, 1 },
        { "the largest numbers", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 784, 584, 800, 600 },
        { "the smallest numbers", INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0, 0, 1, 1 },
    };
    SmallScreen screen;
    for (const Case& c : cases) {
        SettingsRecord r = Customised();
        for (SWP* slot : { &r.mainWindow, &r.headerWindow, &r.familyWindow, &r.familyDetailsWindow,
                 &r.personRecordWindow, &r.recordDetailsWindow }) {
            slot->x = c.x;
            slot->y = c.y;
            slot->cx = c.cx;
            slot->cy = c.cy;
        }
        WriteFile(&r, sizeof r);
        LoadSettings(program.c_str());
        SCOPED_TRACE(c.what);
        for (const SWP* slot : { &SettingsBlock.mainWindow, &SettingsBlock.headerWindow,
                 &SettingsBlock.familyWindow, &SettingsBlock.familyDetailsWindow,
                 &SettingsBlock.personRecordWindow, &SettingsBlock.recordDetailsWindow }) {
            EXPECT_EQ(slot->x, c.keptX);
            EXPECT_EQ(slot->y, c.keptY);
            EXPECT_EQ(slot->cx, c.keptCx);
            EXPECT_EQ(slot->cy, c.keptCy);
        }
    }
}

// Loading treats these like a missing file, and saving refuses them with one message. Opening a
// pipe for reading normally blocks until somebody writes to it, so a load that waited would hang
// the test.
TEST_F(SettingsFile, OnlyARegularFileIsReadOrReplacedNeverThroughALinkAndNeverWaiting)
{
    std::string target = (dir / "target.ini").string();
    struct Case {
        const char* what;
        void (*make)(const std::string& ini, const std::string& target);
        bool targetExists;
    } cases[] = {
        { "a named pipe", [](const std::string& ini, const std::string&) { ::mkfifo(ini.c_str(), 0600); },
            false },
        { "a link to a settings file",
            [](const std::string& ini, const std::string& target) {
                SettingsRecord r = Customised();
                std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(&r), sizeof r);
                fs::create_symlink(target, ini);
            },
            true },
        { "a link to nothing",
            [](const std::string& ini, const std::string& target) { fs::create_symlink(target, ini); }, false },
        { "a folder", [](const std::string& ini, const std::string&) { fs::create_directory(ini); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all also clears a folder, and of a link it removes the link itself, not what it
        // points to; the target goes separately.
        fs::remove_all(iniPath);
        fs::remove(target);
        c.make(iniPath, target);
        fs::file_status before = fs::symlink_status(iniPath);
        WinClearRecordedMessageBoxes();

        LoadSettings(program.c_str());
        // The linked file holds valid settings with x 10, so a load that followed the link would
        // not show the default 5.
        ExpectDefaultPositions();
        SaveSettings();
        ASSERT_EQ(WinRecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(WinRecordedMessageBoxes()[0].caption, "Unable to save default values");
        // What lay there still does, and a link's target is neither made nor changed.
        EXPECT_EQ(fs::symlink_status(iniPath).type(), before.type());
        EXPECT_EQ(fs::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(fs::file_size(target), 504u);
            std::ifstream in(target, std::ios::binary);
            SettingsRecord stored;
            in.read(reinterpret_cast<char*>(&stored), sizeof stored);
            EXPECT_EQ(stored.mainWindow.x, 10);
        }
        EXPECT_TRUE(Leftovers().empty());
    }
}

// A record of 504 bytes cannot be written under a limit of 100. The old file has to survive byte
// for byte while the new values stay in memory, so that a second save without the limit stores
// them and adds no message.
TEST_F(SettingsFile, AFailedWriteKeepsTheOldFileWhole)
{
    SettingsRecord old = Customised();
    WriteFile(&old, sizeof old);
    LoadSettings(program.c_str());
    SettingsBlock.mainWindow.x = 99;
    {
        FileSizeLimit diskFull(100);
        SaveSettings();
    }
    ASSERT_EQ(WinRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(WinRecordedMessageBoxes()[0].caption, "Unable to save default values");
    std::vector<char> bytes = ReadFile();
    ASSERT_EQ(bytes.size(), 504u);
    EXPECT_EQ(std::memcmp(bytes.data(), &old, sizeof old), 0);
    EXPECT_TRUE(Leftovers().empty());

    SaveSettings();
    SettingsBlock = SettingsRecord {};
    LoadSettings(program.c_str());
    EXPECT_EQ(SettingsBlock.mainWindow.x, 99);
    EXPECT_EQ(WinRecordedMessageBoxes().size(), 1u);
    EXPECT_TRUE(Leftovers().empty());
}

// The cases damage one thing in a valid record or store too few of its bytes. 26 bytes are just
// the signature's 20 and three two-byte version numbers, so a check of the head alone would accept
// that file.
TEST_F(SettingsFile, ForeignShortOrOtherVersionFilesGiveTheDefaults)
{
    struct Case {
        const char* what;
        void (*spoil)(SettingsRecord&);
        std::size_t size;
    } cases[] = {
        { "revision 1", [](SettingsRecord& r) { r.versionRevision = 1; }, 504 },
        { "major 2", [](SettingsRecord& r) { r.versionMajor = 2; }, 504 },
        { "minor 0", [](SettingsRecord& r) { r.versionMinor = 0; }, 504 },
        { "no terminator at byte 11", [](SettingsRecord& r) { r.signature[11] = '!'; }, 504 },
        { "another signature", [](SettingsRecord& r) { std::memcpy(r.signature, "PMKinscrolL", 11); }, 504 },
        { "valid head but short", [](SettingsRecord&) {}, 26 },
        { "one byte short", [](SettingsRecord&) {}, 503 },
        { "empty", [](SettingsRecord&) {}, 0 },
    };
    for (const Case& c : cases) {
        SettingsRecord r = Customised();
        c.spoil(r);
        WriteFile(&r, c.size);
        SettingsBlock = SettingsRecord {};
        LoadSettings(program.c_str());
        SCOPED_TRACE(c.what);
        ExpectDefaultPositions();
    }
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(SettingsFile, DefaultsOverwriteOnlyTheirOwnFields)
{
    SettingsRecord r = Customised();
    // A wrong revision at full length: the bytes reach SettingsBlock before the record is
    // rejected.
    r.versionRevision = 7;
    WriteFile(&r, sizeof r);
    LoadSettings(program.c_str());
    ExpectDefaultPositions();
    // What the defaults leave alone keeps what the foreign file held.
    EXPECT_EQ(std::memcmp(SettingsBlock.signature + 12, "XYZ", 3), 0);
    EXPECT_EQ(SettingsBlock.mainWindow.fl, 0x800u);
    EXPECT_EQ(SettingsBlock.headerWindow.hwnd, 77u);
    // The default "*.GED" and its terminator take 6 bytes and replace "/home/"; the rest of the
    // old pattern still follows them.
    EXPECT_EQ(std::strncmp(SettingsBlock.filePattern.c_str() + 6, "ann/trees/*.GED", 15), 0);
}

TEST_F(SettingsFile, APatternWithoutTerminatorIsCutInsteadOfOverrun)
{
    SettingsRecord r = Customised();
    // Fills the field to its last byte, leaving no terminator. The load keeps 259 characters, and
    // the record still counts as valid: x is 10 below, not the default 5.
    std::memset(r.filePattern.data(), 'a', 260);
    WriteFile(&r, sizeof r);
    LoadSettings(program.c_str());
    EXPECT_EQ(SettingsBlock.filePattern.size(), 259u);
    EXPECT_EQ(SettingsBlock.mainWindow.x, 10);
}

// The name is built without regard to whether its folder exists, and the save does not create that
// folder. The message shows a fixed file name, not the path that failed.
TEST_F(SettingsFile, AFileThatCannotBeWrittenIsReportedOnce)
{
    MakeSettingsFileName((dir / "missing" / "kinscroll").c_str());
    SettingsBlock = Customised();
    SaveSettings();
    std::vector<MessageBoxRecord> boxes = WinRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "PMKINS.INI");
    EXPECT_EQ(boxes[0].caption, "Unable to save default values");
    EXPECT_EQ(boxes[0].parent, HWND_DESKTOP);
    EXPECT_EQ(boxes[0].style, MB_OK);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// When the program's folder cannot be written to, the settings go to a kinscroll folder under
// XDG_CONFIG_HOME. The test makes only config, so that inner folder has to come from the program.
TEST_F(SettingsFile, AnInstalledProgramKeepsItsSettingsInTheUsersConfigurationFolder)
{
    fs::path installed = dir / "installed";
    fs::path config = dir / "config";
    fs::create_directories(installed);
    fs::create_directories(config);
    fs::permissions(installed, fs::perms(0555));
    // Root is not held back by permission bits, so the steps below run as an ordinary user, who
    // must own config to create a folder in it.
    if (RunningAsRoot()) {
        ASSERT_EQ(::chown(config.c_str(), NobodyId, NobodyId), 0);
    }
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string program = (installed / "kinscroll").string();
    std::string expected = (config / "kinscroll" / "KINSCROLL.INI").string();

    ExpectAsOrdinaryUser(dir.string(), [&] {
        LoadSettings(program.c_str());
        if (SettingsFileName != expected)
            return false;
        // 77 differs from the default 5, and the block is cleared after the save, so the value can
        // only come back from the file.
        SettingsBlock.mainWindow.x = 77;
        SaveSettings();
        SettingsBlock = SettingsRecord {};
        LoadSettings(program.c_str());
        return WinRecordedMessageBoxes().empty() && SettingsBlock.mainWindow.x == 77
            && fs::file_size(expected) == 504;
    });
    ::unsetenv("XDG_CONFIG_HOME");
}
