// Gives a test program the folders CTest names for it (KINSCROLL_TEST_FOLDERS):
// its own home and configuration folder, runtime folder and temporary folder,
// set before any test, or Qt, looks at the environment.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

void MakeFolders(const std::string& path, mode_t mode)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    ::mkdir(path.c_str(), mode);
}

struct OwnFolders {
    OwnFolders()
    {
        const char* own = std::getenv("KINSCROLL_TEST_FOLDERS");
        if (!own || own[0] != '/')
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
    }
} ownFolders;

} // namespace
