// Gives a test program the folders CTest names for it (KINSCROLL_TEST_FOLDERS):
// its own home and configuration folder, runtime folder and temporary folder,
// set before any test, or Qt, looks at the environment.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void MakeFolders(const std::string& path, mode_t mode)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    ::mkdir(path.c_str(), mode);
}

// Whether other users may pass through every folder down to path.
bool OthersMayReach(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        struct stat info;
        if (::stat(path.substr(0, slash).c_str(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

std::string SystemTemporaryFolder;

void RemoveSystemTemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(SystemTemporaryFolder, ignored);
}

struct OwnFolders {
    OwnFolders()
    {
        const char* own = std::getenv("KINSCROLL_TEST_FOLDERS");
        // A death test's process starts the program again, inside the folders already set.
        if (!own || own[0] != '/' || std::getenv("KINSCROLL_TEST_FOLDERS_SET"))
            return;
        const std::string base = own;
        const struct {
            const char* variable;
            const char* folder;
            mode_t mode;
        } folders[] = {
            { "HOME", "/home", 0755 },
            { "XDG_CONFIG_HOME", "/home/.config", 0755 },
            { "XDG_CACHE_HOME", "/home/.cache", 0755 },
            { "XDG_DATA_HOME", "/home/.local/share", 0755 },
            // Qt and the trace channel accept only a runtime folder of the user's own.
            { "XDG_RUNTIME_DIR", "/runtime", 0700 },
            { "TMPDIR", "/tmp", 0755 },
        };
        for (const auto& f : folders) {
            MakeFolders(base + f.folder, f.mode);
            ::setenv(f.variable, (base + f.folder).c_str(), 1);
        }
        // Root's checks of what an ordinary user may do need files that user can
        // reach; a build under /root is out of reach, so those files go to a folder
        // of the program's own in the system's temporary folder, removed at exit.
        if (::geteuid() == 0 && !OthersMayReach(base + "/tmp")) {
            std::string pattern = "/tmp/kinscroll-tests-XXXXXX";
            if (::mkdtemp(pattern.data()) && ::chmod(pattern.c_str(), 0711) == 0) {
                SystemTemporaryFolder = pattern;
                std::atexit(RemoveSystemTemporaryFolder);
                ::setenv("TMPDIR", pattern.c_str(), 1);
            }
        }
        ::setenv("KINSCROLL_TEST_FOLDERS_SET", "1", 1);
    }
} ownFolders;

} // namespace
