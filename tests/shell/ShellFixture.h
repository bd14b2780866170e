// A small family written by the test, and the program started on it through
// the headless desktop, for the tests of the main window and its windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/headless/HeadlessBackend.h"
#include "queries/PersonLookup.h"
#include "resources/Pmkins.h"
#include "resources/ProgramResources.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "shell/PersonPanel.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "windows/FamilyWindow.h"

// In name order: Ann Adams (I4), Mary Jones (I2), John Smith (I1), Tom Smith (I3).
inline const char* SmallFamily = "0 HEAD\n1 SOUR TEST\n1 CHAR UTF-8\n"
                                 "0 @I1@ INDI\n1 NAME John /Smith/\n1 BIRT\n2 DATE 1 JAN 1900\n1 FAMS @F1@\n"
                                 "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 FAMS @F1@\n"
                                 "0 @I3@ INDI\n1 NAME Tom /Smith/\n1 FAMC @F1@\n"
                                 "0 @I4@ INDI\n1 NAME Ann /Adams/\n1 DEAT\n2 DATE 2 FEB 1990\n"
                                 "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                                 "0 @N1@ NOTE A note\n"
                                 "0 TRLR\n";

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("kinscroll-shell-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        WinClearRecordedMessageBoxes();
    }
    void TearDown() override
    {
        if (started)
            Stop();
        std::filesystem::remove_all(dir);
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Every value the shell keeps for the run, as a fresh start has it.
    static void FreshShell()
    {
        FileOpen = false;
        FindText.Clear();
        StartupFile.Clear();
        FamilyListCreated = false;
        HeaderWindowOpen = FamilyWindowOpen = PersonRecordWindowOpen = false;
        FamilyDetailsWindowOpen = RecordDetailsWindowOpen = false;
        HeaderFrame = FamilyFrame = PersonRecordFrame = FamilyDetailsFrame = RecordDetailsFrame = 0;
        AutoOpenFamilyWindow = AutoOpenHeaderWindow = true;
        FatherRect = MotherRect = RECTL {};
        WindowTitle.Clear();
    }

    // Starts the program as its entry point does, on `file` (or, when empty,
    // whatever the file dialog script chooses), and waits until the first
    // person is shown and the Indexing box has been dismissed.
    void Start(const std::string& file)
    {
        FreshShell();
        LoadSettings((dir / "kinscroll").c_str());
        SetUpFileDialog();
        WinSetResources(&ProgramResources);
        WinSetHelpFolder(std::string(KINSCROLL_SOURCE_DIR) + "/help");
        AnchorBlock = WinInitialize(0);
        MessageQueue = WinCreateMsgQueue(AnchorBlock, 0);
        StartupFile = file;
        RegisterWindowClasses();
        CreateMainWindow();
        StartHelp();
        started = true;
        DismissIndexingWhenDone();
        HeadlessRunUntilIdle();
    }

    // Presses the Indexing box's button once indexing has ended (or at once
    // when the box never came because indexing ended before the first paint).
    void DismissIndexingWhenDone()
    {
        backend().Then([] {
            if (!IndexingDone.load())
                return false;
            HWND box = HeadlessOpenDialog(IDD_INDEXING);
            if (box)
                WinInputButton(WinWindowFromID(box, DID_OK));
            return true;
        });
    }

    // Presses the Indexing box's button as soon as the box is up; `cancelled`
    // tells whether indexing was still running then.
    void CancelIndexingWhenUp(bool& cancelled)
    {
        backend().Then([&cancelled] {
            HWND box = HeadlessOpenDialog(IDD_INDEXING);
            if (!box)
                return false;
            cancelled = !IndexingDone.load();
            WinInputButton(WinWindowFromID(box, DID_OK));
            return true;
        });
    }

    void Stop()
    {
        ShutDown();
        started = false;
    }

    // Runs until idle, then until fn says the program has got there.
    void RunUntil(std::function<bool()> fn)
    {
        backend().Then(std::move(fn));
        HeadlessRunUntilIdle();
        EXPECT_FALSE(backend().stalled)
            << "valid " << PersonViewValid.load() << " done " << IndexingDone.load() << " header "
            << HeaderWindowOpen << " family " << FamilyWindowOpen << " record " << PersonRecordWindowOpen
            << " boxes " << WinRecordedMessageBoxes().size();
    }

    void Command(USHORT id)
    {
        WinPostMsg(MainClient, WM_COMMAND, MPFROMSHORT(id), 0);
        HeadlessRunUntilIdle();
    }

    // Opens the person record window, and the family details and record
    // details windows on the small family's F1 and N1.
    void OpenRecordWindows()
    {
        Command(IDM_FULLRECORD);
        FamilyKey = "@F1@";
        WinPostMsg(MainClient, UM_FAMILYDETAILS, 0, 0);
        OtherKey = "@N1@";
        WinPostMsg(MainClient, UM_RECORDDETAILS, 0, 0);
        HeadlessRunUntilIdle();
    }

    // The texts the main window's last paint drew, in order.
    static std::vector<std::string> PanelTexts()
    {
        std::vector<std::string> texts;
        if (const WindowView* view = WinQueryView(MainClient))
            for (const DrawOp& op : view->picture)
                if (op.kind == DrawOp::Kind::Text)
                    texts.push_back(op.text);
        return texts;
    }

    static const DrawOp* PanelText(const std::string& text)
    {
        if (const WindowView* view = WinQueryView(MainClient))
            for (const DrawOp& op : view->picture)
                if (op.kind == DrawOp::Kind::Text && op.text == text)
                    return &op;
        return nullptr;
    }

    // The frames of a window class that exist now.
    static std::vector<HWND> FramesOf(const char* clientClass)
    {
        std::vector<HWND> frames;
        for (HWND hwnd : WinAllWindows()) {
            const WindowView* view = WinQueryView(hwnd);
            if (view && view->kind == WinKind::Client && view->className == clientClass)
                frames.push_back(WinQueryWindow(hwnd, QW_PARENT));
        }
        return frames;
    }

    static std::vector<MessageBoxRecord> BoxesSince(std::size_t first)
    {
        std::vector<MessageBoxRecord> all = WinRecordedMessageBoxes();
        return std::vector<MessageBoxRecord>(all.begin() + long(std::min(first, all.size())), all.end());
    }

    HeadlessBackend& backend() { return session.backend; }

    HeadlessSession session;
    std::filesystem::path dir;
    bool started = false;
};

// Many people, so that indexing takes long enough for the Indexing box to be
// seen while it runs.
inline std::string ManyPeople(int count)
{
    std::string text = "0 HEAD\n1 SOUR TEST\n";
    text.reserve(std::size_t(count) * 40);
    for (int i = 1; i <= count; ++i)
        text += "0 @P" + std::to_string(i) + "@ INDI\n1 NAME Given" + std::to_string(i % 977) + " /Name"
            + std::to_string(i % 131) + "/\n";
    text += "0 TRLR\n";
    return text;
}

// What the panel draws while nobody is to be shown.
inline const std::vector<std::string> PanelLabelsOnly {
    "Person: ", "Birth: ", "Death: ", "Father: ", "Mother: "
};

inline bool MenuItemDisabled(USHORT id)
{
    return (WinSendMsg(MainMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MIA_DISABLED) & MIA_DISABLED) != 0;
}

inline const USHORT IndexMenuItems[] = { IDM_SEARCH, IDM_INDIVIDUAL, IDM_NEXT, IDM_PREVIOUS, IDM_HEADERINFO };
