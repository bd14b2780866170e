// The file dialog's pattern handling and its run: F1 for help, OK with a file.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/qt/QtFileDialog.h"
#include "tests/qt/QtTestApp.h"

TEST(QtFileDialog, ThePatternSplitsIntoDirectoryAndName)
{
    struct Case {
        const char* full;
        const char* directory;
        const char* pattern;
    } cases[] = {
        { "*.GED", "", "*.GED" },
        { "/home/ann/trees/*.GED", "/home/ann/trees/", "*.GED" },
        { "/royal92.ged", "/", "royal92.ged" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        FilePatternParts parts = SplitFilePattern(c.full);
        EXPECT_EQ(parts.directory, c.directory) << c.full;
        EXPECT_EQ(parts.pattern, c.pattern) << c.full;
    }
}

TEST(QtFileDialog, GedPatternMatchesInAnyLetterCase)
{
    QRegularExpression match(
        QRegularExpression::wildcardToRegularExpression(QString::fromStdString(CaseFreePattern("*.GED"))));
    for (const char* name : { "royal92.ged", "TREE.GED", "Mixed.GeD", ".ged" })
        EXPECT_TRUE(match.match(name).hasMatch()) << name;
    for (const char* name : { "tree.gedx", "tree.txt", "ged" })
        EXPECT_FALSE(match.match(name).hasMatch()) << name;
}

TEST(QtFileDialog, F1AsksForHelpAndOkGivesTheChosenFilesFullPath)
{
    TestApplication();
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kinscroll-qt-filedlg";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "TREE.GED") << "0 HEAD\n";
    int helped = 0;
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_F1);
        dialog->selectFile("TREE.GED");
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string chosen;
    bool ok = RunQtFileDialog(
        "Kinscroll - Select GEDCOM File", dir.string() + "/*.GED", chosen, [&helped] { ++helped; },
        [] { QApplication::processEvents(QEventLoop::WaitForMoreEvents); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(helped, 1);
    EXPECT_EQ(chosen, (dir / "TREE.GED").string());

    WhenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(RunQtFileDialog("t", dir.string() + "/*.GED", chosen, {},
        [] { QApplication::processEvents(QEventLoop::WaitForMoreEvents); }));
    std::filesystem::remove_all(dir);
}
