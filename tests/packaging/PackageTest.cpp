// What the program installs (and so what its Debian package holds): the program
// with its help, the command, the desktop entry that opens GEDCOM files, the
// icon, the man page and the metadata; checked by the desktop's own validators
// where they are installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/Commands.h"

namespace fs = std::filesystem;

namespace {

// The install rules run into a folder of the test's own, as the package's are.
class Package : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("kinscroll-package-" + std::to_string(getpid()));
        fs::remove_all(root);
        CommandOutcome install = RunCommand("DESTDIR=" + root.string()
            + " " KINSCROLL_CMAKE " --install " KINSCROLL_BINARY_DIR " --prefix /usr");
        ASSERT_EQ(install.status, 0) << install.err;
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

} // namespace

TEST_F(Package, HoldsTheProgramItsHelpItsDesktopEntryIconManPageAndMetadata)
{
    for (const char* file : {
             "usr/lib/kinscroll/kinscroll",
             "usr/lib/kinscroll/PMKINS.HLP",
             "usr/share/applications/io.github.kinscroll.desktop",
             "usr/share/icons/hicolor/32x32/apps/kinscroll.png",
             "usr/share/man/man1/kinscroll.1.gz",
             "usr/share/metainfo/io.github.kinscroll.metainfo.xml",
             "usr/share/mime/packages/io.github.kinscroll.xml",
         })
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;

    // The command in bin is the program itself, which finds its help beside it.
    fs::path command = root / "usr/bin/kinscroll";
    ASSERT_TRUE(fs::is_symlink(command));
    EXPECT_TRUE(fs::equivalent(command, root / "usr/lib/kinscroll/kinscroll"));
    EXPECT_EQ(::access(command.c_str(), X_OK), 0);
}

TEST_F(Package, TheDesktopEntryOpensGedcomFilesByTheirName)
{
    std::string entry = ReadWholeFile(root / "usr/share/applications/io.github.kinscroll.desktop");
    EXPECT_NE(entry.find("\nExec=kinscroll %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-gedcom;"), std::string::npos) << entry;

    std::string types = ReadWholeFile(root / "usr/share/mime/packages/io.github.kinscroll.xml");
    std::size_t type = types.find("<mime-type type=\"application/x-gedcom\">");
    ASSERT_NE(type, std::string::npos) << types;
    EXPECT_NE(types.find("<glob pattern=\"*.ged\"/>", type), std::string::npos) << types;
}

TEST_F(Package, TheDesktopsValidatorsAcceptWhatItInstalls)
{
    if (!Installed("desktop-file-validate") || !Installed("appstreamcli")
        || !Installed("update-mime-database"))
        GTEST_SKIP() << "needs desktop-file-validate, appstreamcli and update-mime-database (make package "
                        "installs them)";
    fs::path share = root / "usr/share";
    CommandOutcome entry = RunCommand(
        "desktop-file-validate " + (share / "applications/io.github.kinscroll.desktop").string());
    EXPECT_EQ(entry.status, 0) << entry.out << entry.err;
    CommandOutcome metadata = RunCommand(
        "appstreamcli validate --no-net " + (share / "metainfo/io.github.kinscroll.metainfo.xml").string());
    EXPECT_EQ(metadata.status, 0) << metadata.out << metadata.err;
    // The MIME database built from the package alone maps *.ged to GEDCOM.
    CommandOutcome types = RunCommand("update-mime-database " + (share / "mime").string());
    ASSERT_EQ(types.status, 0) << types.err;
    EXPECT_NE(ReadWholeFile(share / "mime/globs2").find("application/x-gedcom:*.ged"), std::string::npos);
}
