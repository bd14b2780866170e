// Full path names are worked out from the text alone, so a path that does not
// exist yet (a settings file to be written) has one too.
#include "platform/base/DosPath.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/DosFile.h"

namespace {

std::string WorkingDirectory()
{
    std::vector<char> room(4096);
    // Any getcwd failure, not only a short buffer, leads to another try with twice the room. Once
    // a try with 2 MiB has failed, the empty string tells the caller there is no usable directory.
    while (::getcwd(room.data(), room.size()) == nullptr) {
        if (room.size() > (1u << 20))
            return std::string();
        room.resize(room.size() * 2);
    }
    return std::string(room.data());
}

// Keeps a stack of parts, which ".." pops: "/a/./b//../c" stacks a and b, drops b, adds c and
// gives "/a/c". At the root ".." has nothing to pop and is ignored.
std::string Normalise(const std::string& absolute)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= absolute.size()) {
        std::size_t slash = absolute.find('/', at);
        if (slash == std::string::npos)
            slash = absolute.size();
        std::string part = absolute.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        // After the last part this is size + 1, which ends the loop.
        at = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

} // namespace

std::uint32_t DosQueryPathInfo(const char* path, std::uint32_t level, void* buffer, std::uint32_t size)
{
    if (level != FIL_QUERYFULLNAME || !buffer)
        return ERROR_INVALID_PARAMETER;
    if (!path || path[0] == '\0')
        return ERROR_FILE_NOT_FOUND;
    std::string absolute = path;
    if (absolute[0] != '/') {
        std::string here = WorkingDirectory();
        if (here.empty())
            return ERROR_FILE_NOT_FOUND;
        absolute = here + "/" + absolute;
    }
    std::string full = Normalise(absolute);
    // The terminator counts too: "/a/c" needs a size of 5. On overflow the buffer is left
    // untouched.
    if (full.size() + 1 > size)
        return ERROR_BUFFER_OVERFLOW;
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    return NO_ERROR;
}
