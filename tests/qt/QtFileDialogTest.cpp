// The file dialog's pattern handling and its run: F1 for help, OK with a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/qt/QtFileDialog.h"
#include "tests/qt/QtTestApp.h"

TEST(QtFileDialog, GedPatternMatchesInAnyLetterCase)
{
    // The converted expression is anchored at both ends, so "tree.gedx" fails although it contains
    // ".ged". The star also matches nothing at all, which lets ".ged" through, while "ged" lacks
    // the dot.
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
    std::unique_ptr<QFileDialog> dialog(
        MakeQtFileDialog("Kinscroll - Select GEDCOM File", dir.string(), "*.GED", [&helped] { ++helped; }));
    EXPECT_EQ(dialog->windowTitle(), "Kinscroll - Select GEDCOM File");
    ASSERT_FALSE(dialog->nameFilters().isEmpty());
    EXPECT_EQ(dialog->nameFilters().first(), "*.GED (*.[Gg][Ee][Dd])");
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.string());
    int result = -1;
    QObject::connect(dialog.get(), &QDialog::finished, [&result](int r) { result = r; });
    // Unlike exec, open returns at once, so the test itself can send keys and accept the dialog.
    dialog->open();
    // F1 in any of its controls asks for help; the dialog stays open.
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog.get(), Qt::Key_F1);
    EXPECT_EQ(helped, 1);
    // Still -1 means finished has not been emitted, so F1 did not close the dialog.
    EXPECT_EQ(result, -1);
    dialog->selectFile("TREE.GED");
    // QFileDialog makes accept protected, but it is public in QDialog. The call is virtual, so the
    // file dialog's own accept still runs, and finished has set result by the time it returns.
    static_cast<QDialog*>(dialog.get())->accept();
    EXPECT_EQ(result, int(QDialog::Accepted));
    std::string chosen;
    ASSERT_TRUE(ChosenFile(*dialog, chosen));
    EXPECT_EQ(chosen, (dir / "TREE.GED").string());
    std::filesystem::remove_all(dir);
}

TEST(QtFileDialog, ANameWithoutWildcardIsPreselected)
{
    TestApplication();
    // A folder of its own keeps this test apart from the one above, as each removes its whole
    // folder at the end.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kinscroll-qt-filedlg2";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "royal92.ged") << "0 HEAD\n";
    // The dialog is neither opened nor accepted here, so the path that ChosenFile gives can come
    // only from the name passed in place of a pattern.
    std::unique_ptr<QFileDialog> dialog(MakeQtFileDialog("t", dir.string(), "royal92.ged", {}));
    std::string chosen;
    ASSERT_TRUE(ChosenFile(*dialog, chosen));
    EXPECT_EQ(chosen, (dir / "royal92.ged").string());
    std::filesystem::remove_all(dir);
}
