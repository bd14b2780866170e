// Files behind one fixed read buffer each: a read is served from the buffer and
// the buffer is refilled only when the bytes asked for are not in it, so reading
// line by line and stepping back to the start of a line cost no system call.
#include "platform/base/DosFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr std::size_t BufferSize = 256 * 1024;
constexpr std::uint64_t FirstTooLarge = std::uint64_t(1) << 32;
constexpr std::size_t MaxOpenFiles = 32;

struct OpenFile {
    int descriptor = -1;
    bool writing = false;
    std::uint64_t position = 0;
    std::uint64_t bufferStart = 0;
    std::size_t bufferLength = 0;
    std::unique_ptr<char[]> buffer;
    // What the file was when it was opened, and the path it was opened by.
    std::string path;
    struct stat opened { };
    // The change check: once the file has changed it stays changed. `notices`
    // is the system's record of writes to the file and of names coming and
    // going in its folder, begun at the first check; -1 when it could not be had.
    std::mutex checking;
    bool changed = false;
    bool noticesAsked = false;
    int notices = -1;
    int fileNotices = -1;
    // A file being written lies under a new name beside the file it is for, and
    // replaces it only when it is closed with every byte written.
    std::string newPath;
    bool writeFailed = false;
};

// Handles are slot numbers plus one. A slot is set only by its opener and
// cleared only by its closer, so a reader on another thread never sees it move.
std::atomic<OpenFile*> Slots[MaxOpenFiles];
std::atomic<std::uint64_t> SystemReads { 0 };

OpenFile* FileOf(HFILE handle)
{
    if (handle == 0 || handle > MaxOpenFiles)
        return nullptr;
    return Slots[handle - 1].load(std::memory_order_acquire);
}

std::uint32_t ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    default:
        return ERROR_OPEN_FAILED;
    }
}

int OpenForReading(const char* path, std::uint32_t openMode, std::uint32_t* action)
{
    // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    if (openMode & OPEN_FLAGS_NOFOLLOW)
        flags |= O_NOFOLLOW;
    *action = FILE_EXISTED;
    return ::open(path, flags);
}

// A new file beside path, under a name nobody else uses: it never follows a
// link and never opens a pipe, whatever lies at path.
int OpenNewFile(const std::string& path, std::string& newPath, mode_t mode)
{
    static std::atomic<unsigned> made { 0 };
    for (int attempt = 0; attempt < 100; ++attempt) {
        newPath = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
        int descriptor = ::open(newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// Writing makes a new file that replaces the one at path when it is closed, so
// that a write that fails half-way leaves the old file whole. Only a regular
// file is replaced: a link, even one that leads nowhere, a pipe or a device is
// refused, and a replaced file keeps its permissions.
int OpenForWriting(const char* path, std::uint32_t openFlags, std::uint32_t* action, OpenFile& file)
{
    bool createIfNew = (openFlags & 0x00F0) == OPEN_ACTION_CREATE_IF_NEW;
    std::uint32_t ifExists = openFlags & 0x000F;
    struct stat before { };
    bool existed = ::lstat(path, &before) == 0;
    if (existed && !S_ISREG(before.st_mode)) {
        errno = S_ISDIR(before.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    if ((existed && ifExists != OPEN_ACTION_REPLACE_IF_EXISTS) || (!existed && !createIfNew)) {
        errno = existed ? EEXIST : ENOENT;
        return -1;
    }
    int descriptor = OpenNewFile(path, file.newPath, existed ? before.st_mode & 07777 : 0644);
    if (descriptor >= 0 && existed)
        ::fchmod(descriptor, before.st_mode & 07777);
    *action = existed ? FILE_TRUNCATED : FILE_CREATED;
    return descriptor;
}

// Refuses what cannot be read as a file of bytes with 32-bit positions.
std::uint32_t CheckReadable(int descriptor)
{
    struct stat info { };
    if (::fstat(descriptor, &info) != 0)
        return ERROR_OPEN_FAILED;
    if (S_ISDIR(info.st_mode))
        return ERROR_ACCESS_DENIED;
    if (!S_ISREG(info.st_mode))
        return ERROR_OPEN_FAILED;
    if (std::uint64_t(info.st_size) >= FirstTooLarge)
        return ERROR_FILE_TOO_LARGE;
    int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    return NO_ERROR;
}

// Fills the buffer from the file position. A regular file reads short only at
// its end, so a buffer shorter than its size means the file ended there.
bool Refill(OpenFile& file)
{
    ssize_t got = 0;
    do
        got = ::pread(file.descriptor, file.buffer.get(), BufferSize, off_t(file.position));
    while (got < 0 && errno == EINTR);
    SystemReads.fetch_add(1, std::memory_order_relaxed);
    if (got < 0)
        return false;
    file.bufferStart = file.position;
    file.bufferLength = std::size_t(got);
    return true;
}

// The path's status is the open file's own as long as the path still names that
// file, so one stat of the path answers for the descriptor and the path alike.
bool SameAsOpened(const OpenFile& file)
{
    struct stat now { };
    if (::stat(file.path.c_str(), &now) != 0)
        return false;
    const struct stat& was = file.opened;
    return now.st_dev == was.st_dev && now.st_ino == was.st_ino && now.st_size == was.st_size
        && now.st_mtim.tv_sec == was.st_mtim.tv_sec && now.st_mtim.tv_nsec == was.st_mtim.tv_nsec;
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A file shared over the network (or served by a program in user space) may be
// written by another machine, which the system's notices never hear of.
bool SharedOverNetwork(int descriptor)
{
    struct statfs where { };
    if (::fstatfs(descriptor, &where) != 0)
        return true;
    switch (static_cast<unsigned long>(where.f_type)) {
    case 0x6969: // NFS
    case 0x517B: // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
        return true;
    default:
        return false;
    }
}

// Asks the system to note every write to the file and every name that comes or
// goes in its folder, so that a check with nothing noted needs no stat. A file
// whose changes the system cannot note is looked at by its path at every check.
void AskForNotices(OpenFile& file)
{
    file.noticesAsked = true;
    if (SharedOverNetwork(file.descriptor))
        return;
    int notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notices < 0)
        return;
    int fileNotices = ::inotify_add_watch(
        notices, file.path.c_str(), IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
    bool folder = ::inotify_add_watch(notices, FolderOf(file.path).c_str(),
                      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR)
        >= 0;
    if (fileNotices < 0 || !folder) {
        ::close(notices);
        return;
    }
    file.notices = notices;
    file.fileNotices = fileNotices;
}

// What the system noted since the last look: nothing, a change that the path's
// status must judge (a name, the attributes), or a write into the file, which
// counts even when it kept the size and the clock had not moved on.
enum class Noted { Nothing, Something, Written };

Noted ReadNotices(OpenFile& file)
{
    if (file.notices < 0)
        return Noted::Something;
    alignas(struct inotify_event) char events[4096];
    Noted noted = Noted::Nothing;
    for (;;) {
        ssize_t got = ::read(file.notices, events, sizeof events);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 && errno != EAGAIN && noted == Noted::Nothing ? Noted::Something : noted;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
            if (event->wd == file.fileNotices && (event->mask & IN_MODIFY))
                noted = Noted::Written;
            else if (noted == Noted::Nothing)
                noted = Noted::Something;
            at += ssize_t(sizeof(struct inotify_event) + event->len);
        }
    }
}

} // namespace

std::uint32_t DosOpen(const char* path, HFILE* handle, std::uint32_t* action, std::uint32_t, std::uint32_t,
    std::uint32_t openFlags, std::uint32_t openMode, void*)
{
    if (!path || !handle || !action || path[0] == '\0')
        return ERROR_FILE_NOT_FOUND;
    *handle = 0;
    bool writing = (openMode & 0x0007) == OPEN_ACCESS_WRITEONLY;
    if (!writing && (openMode & 0x0007) != OPEN_ACCESS_READONLY)
        return ERROR_INVALID_PARAMETER;
    auto file = std::make_unique<OpenFile>();
    int descriptor
        = writing ? OpenForWriting(path, openFlags, action, *file) : OpenForReading(path, openMode, action);
    if (descriptor < 0)
        return ErrorFromErrno(errno);
    std::uint32_t refusal = writing ? NO_ERROR : CheckReadable(descriptor);
    if (refusal != NO_ERROR) {
        ::close(descriptor);
        return refusal;
    }
    file->descriptor = descriptor;
    file->writing = writing;
    if (!writing)
        file->buffer.reset(new (std::nothrow) char[BufferSize]);
    if (!writing && !file->buffer) {
        ::close(descriptor);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    file->path = path;
    ::fstat(descriptor, &file->opened);
    for (std::size_t slot = 0; slot < MaxOpenFiles; ++slot) {
        OpenFile* expected = nullptr;
        if (Slots[slot].compare_exchange_strong(expected, file.get(), std::memory_order_acq_rel)) {
            file.release();
            *handle = HFILE(slot + 1);
            return NO_ERROR;
        }
    }
    ::close(descriptor);
    if (writing)
        ::unlink(file->newPath.c_str());
    return ERROR_TOO_MANY_OPEN_FILES;
}

std::uint32_t DosRead(HFILE handle, void* buffer, std::uint32_t length, std::uint32_t* actual)
{
    OpenFile* file = FileOf(handle);
    if (!file || file->writing || !actual)
        return ERROR_INVALID_HANDLE;
    *actual = 0;
    char* out = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    while (done < length) {
        std::uint64_t end = file->bufferStart + file->bufferLength;
        bool inside = file->position >= file->bufferStart && file->position < end;
        // A read that would run past the buffer starts a new buffer at the file
        // position, so the bytes of one line always come from one buffer.
        bool straddles = inside && done == 0 && length <= BufferSize && end - file->position < length
            && file->bufferLength == BufferSize && file->bufferStart != file->position;
        if (!inside || straddles) {
            if (!Refill(*file)) {
                *actual = done;
                return done ? NO_ERROR : ERROR_READ_FAULT;
            }
            if (file->bufferLength == 0)
                break;
            end = file->bufferStart + file->bufferLength;
        }
        std::size_t available = std::size_t(end - file->position);
        std::size_t take = available < length - done ? available : length - done;
        std::memcpy(out + done, file->buffer.get() + (file->position - file->bufferStart), take);
        file->position += take;
        done += std::uint32_t(take);
        if (file->bufferLength < BufferSize && file->position >= end)
            break; // the buffer ended at the end of the file
    }
    *actual = done;
    return NO_ERROR;
}

std::uint32_t DosPeek(
    HFILE handle, std::uint32_t length, const char** bytes, std::uint32_t* actual, std::uint32_t* position)
{
    OpenFile* file = FileOf(handle);
    if (!file || file->writing || !bytes || !actual || !position || length > BufferSize)
        return ERROR_INVALID_HANDLE;
    *actual = 0;
    *position = std::uint32_t(file->position);
    std::uint64_t end = file->bufferStart + file->bufferLength;
    bool inside = file->position >= file->bufferStart && file->position < end;
    bool enough = inside && (end - file->position >= length || file->bufferLength < BufferSize);
    if (!enough) {
        if (!Refill(*file))
            return ERROR_READ_FAULT;
        end = file->bufferStart + file->bufferLength;
    }
    std::uint64_t available = end > file->position ? end - file->position : 0;
    *bytes = file->buffer.get() + (file->position - file->bufferStart);
    *actual = std::uint32_t(available < length ? available : length);
    return NO_ERROR;
}

std::uint32_t DosReadAt(
    HFILE handle, std::uint32_t position, void* buffer, std::uint32_t length, std::uint32_t* actual)
{
    OpenFile* file = FileOf(handle);
    if (!file || file->writing || !actual || (!buffer && length > 0))
        return ERROR_INVALID_HANDLE;
    *actual = 0;
    char* out = static_cast<char*>(buffer);
    while (*actual < length) {
        ssize_t got = ::pread(file->descriptor, out + *actual, length - *actual, off_t(position) + *actual);
        if (got < 0 && errno == EINTR)
            continue;
        SystemReads.fetch_add(1, std::memory_order_relaxed);
        if (got < 0)
            return *actual ? NO_ERROR : ERROR_READ_FAULT;
        if (got == 0)
            break;
        *actual += std::uint32_t(got);
    }
    return NO_ERROR;
}

std::uint32_t DosWrite(HFILE handle, const void* buffer, std::uint32_t length, std::uint32_t* actual)
{
    OpenFile* file = FileOf(handle);
    if (!file || !file->writing || !actual)
        return ERROR_INVALID_HANDLE;
    *actual = 0;
    const char* in = static_cast<const char*>(buffer);
    while (*actual < length) {
        ssize_t put = ::pwrite(file->descriptor, in + *actual, length - *actual, off_t(file->position));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            file->writeFailed = true;
            return ERROR_WRITE_FAULT;
        }
        *actual += std::uint32_t(put);
        file->position += std::uint64_t(put);
    }
    return NO_ERROR;
}

std::uint32_t DosSetFilePtr(
    HFILE handle, std::int64_t distance, std::uint32_t method, std::uint32_t* position)
{
    OpenFile* file = FileOf(handle);
    if (!file)
        return ERROR_INVALID_HANDLE;
    std::int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = std::int64_t(file->position);
    } else if (method == FILE_END) {
        struct stat info { };
        if (::fstat(file->descriptor, &info) != 0)
            return ERROR_INVALID_HANDLE;
        base = std::int64_t(info.st_size);
    } else if (method != FILE_BEGIN) {
        return ERROR_INVALID_PARAMETER;
    }
    // A distance kept far inside 64 bits cannot make the sum below overflow.
    if (distance <= -std::int64_t(FirstTooLarge) * 2 || distance >= std::int64_t(FirstTooLarge) * 2)
        return distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER;
    std::int64_t target = base + distance;
    if (target < 0)
        return ERROR_NEGATIVE_SEEK;
    if (std::uint64_t(target) >= FirstTooLarge)
        return ERROR_INVALID_PARAMETER;
    file->position = std::uint64_t(target);
    if (position)
        *position = std::uint32_t(target);
    return NO_ERROR;
}

std::uint32_t DosQueryFileSize(HFILE handle, std::uint32_t* size)
{
    OpenFile* file = FileOf(handle);
    struct stat info { };
    if (!file || !size || ::fstat(file->descriptor, &info) != 0)
        return ERROR_INVALID_HANDLE;
    if (std::uint64_t(info.st_size) >= FirstTooLarge)
        return ERROR_FILE_TOO_LARGE;
    *size = std::uint32_t(info.st_size);
    return NO_ERROR;
}

std::uint32_t DosClose(HFILE handle)
{
    OpenFile* file = FileOf(handle);
    if (!file)
        return ERROR_INVALID_HANDLE;
    std::unique_ptr<OpenFile> owned(file);
    Slots[handle - 1].store(nullptr, std::memory_order_release);
    if (owned->notices >= 0)
        ::close(owned->notices);
    if (!owned->writing)
        return ::close(owned->descriptor) == 0 ? NO_ERROR : ERROR_WRITE_FAULT;
    // The new file takes the old one's place only once all of it is on disk.
    bool whole = !owned->writeFailed && ::fsync(owned->descriptor) == 0;
    whole = ::close(owned->descriptor) == 0 && whole;
    if (whole && ::rename(owned->newPath.c_str(), owned->path.c_str()) == 0)
        return NO_ERROR;
    ::unlink(owned->newPath.c_str());
    return ERROR_WRITE_FAULT;
}

std::uint32_t DosCheckFile(HFILE handle, bool thorough)
{
    OpenFile* file = FileOf(handle);
    if (!file || file->writing)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> hold(file->checking);
    if (file->changed)
        return ERROR_FILE_CHANGED;
    // The first check asks for notices and then looks at the path itself, which
    // covers whatever happened between the open and the asking.
    Noted noted = Noted::Something;
    if (!file->noticesAsked)
        AskForNotices(*file);
    else
        noted = ReadNotices(*file);
    if (noted == Noted::Nothing && !thorough)
        return NO_ERROR;
    file->changed = noted == Noted::Written || !SameAsOpened(*file);
    return file->changed ? ERROR_FILE_CHANGED : NO_ERROR;
}

std::uint64_t DosFileSystemReads()
{
    return SystemReads.load(std::memory_order_relaxed);
}
