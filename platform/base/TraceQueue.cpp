// The trace queue over a Unix datagram socket. A writer opens it anew for each
// call and never waits on it; the trace viewer owns the socket and its removal.
#include "platform/base/TraceQueue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr std::size_t HeaderSize = 8;

// A folder this user owns that nobody else may write to: only there can no one
// else make, rename or replace what lies in it.
bool OwnedAndClosed(const struct stat& status, mode_t othersMayNot)
{
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & othersMayNot) == 0;
}

// The runtime folder when it is an absolute path to a folder of this user's
// that nobody else may write to, and not a link: else -1.
int OpenRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return -1;
    int folder = open(runtime, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (folder >= 0 && (fstat(folder, &status) != 0 || !OwnedAndClosed(status, 022))) {
        close(folder);
        folder = -1;
    }
    return folder;
}

// The queue folder, opened and checked in one step: the checks are made on the
// open folder itself, and everything in it is reached through this descriptor,
// so that no folder put in its place afterwards is ever used. It lies in the
// runtime folder when that is trusted, otherwise in /tmp, where anyone could
// have made it first, so it must be a private folder of ours (mode 0700) and
// no link. With create it is made when missing. -1 with errno ENOENT when it
// is not there, ENOTDIR when it is not a private folder of ours.
int OpenQueueFolder(bool create)
{
    int parent = OpenRuntimeFolder();
    const char* name = "QUEUES";
    char ownName[32];
    if (parent < 0) {
        parent = open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::snprintf(ownName, sizeof ownName, "QUEUES-%lu", static_cast<unsigned long>(geteuid()));
        name = ownName;
    }
    if (parent < 0)
        return -1;
    if (create)
        mkdirat(parent, name, 0700);
    int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = folder < 0 && errno != ENOENT ? ENOTDIR : errno;
    close(parent);
    struct stat status;
    if (folder >= 0 && (fstat(folder, &status) != 0 || !OwnedAndClosed(status, 077))) {
        close(folder);
        folder = -1;
        error = ENOTDIR;
    }
    errno = folder < 0 ? error : 0;
    return folder;
}

// The socket's address through the open folder, which the system resolves to
// that very folder whatever its name leads to by now.
struct SocketName {
    char path[48];
};

SocketName InFolder(int folder, const char* name)
{
    SocketName socketName;
    std::snprintf(socketName.path, sizeof socketName.path, "/proc/self/fd/%d/%s", folder, name);
    return socketName;
}

bool FillAddress(sockaddr_un& address, const char* path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::size_t length = std::strlen(path);
    if (length >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path, length + 1);
    return true;
}

// Connects socket to path: 0, or the errno of the failed connect.
int ConnectTo(int socket, const char* path)
{
    sockaddr_un address;
    if (!FillAddress(address, path))
        return ENAMETOOLONG;
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return errno;
    return 0;
}

// True when a running viewer holds the socket at path: only then does a
// datagram sent there find a reader.
bool SocketIsHeld(const char* path)
{
    int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return true;
    int result = ConnectTo(probe, path);
    close(probe);
    return result != ECONNREFUSED;
}

void PutWord(unsigned char* at, std::uint32_t word)
{
    at[0] = static_cast<unsigned char>(word);
    at[1] = static_cast<unsigned char>(word >> 8);
    at[2] = static_cast<unsigned char>(word >> 16);
    at[3] = static_cast<unsigned char>(word >> 24);
}

std::uint32_t GetWord(const unsigned char* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16
        | std::uint32_t(at[3]) << 24;
}

} // namespace

bool TraceQueueDirectory(char* directory, std::size_t size)
{
    int runtime = OpenRuntimeFolder();
    int length;
    if (runtime >= 0)
        length = std::snprintf(directory, size, "%s/QUEUES", std::getenv("XDG_RUNTIME_DIR"));
    else
        length = std::snprintf(directory, size, "/tmp/QUEUES-%lu", static_cast<unsigned long>(geteuid()));
    if (runtime >= 0)
        close(runtime);
    return length > 0 && static_cast<std::size_t>(length) < size;
}

bool TraceQueuePath(char* path, std::size_t size)
{
    if (!TraceQueueDirectory(path, size))
        return false;
    std::size_t used = std::strlen(path);
    int length = std::snprintf(path + used, size - used, "/PRINTF32");
    return length > 0 && static_cast<std::size_t>(length) < size - used;
}

TraceQueueOpen OpenTraceQueue(TraceQueue& queue)
{
    queue.socket = -1;
    char path[TraceQueuePathSize];
    if (!TraceQueuePath(path, sizeof path))
        return TraceQueueOpen::Failed;

    // The common case, no viewer, costs this one look at the file system.
    struct stat status;
    if (lstat(path, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TraceQueueOpen::Missing : TraceQueueOpen::Failed;

    int folder = OpenQueueFolder(false);
    if (folder < 0)
        return errno == ENOENT ? TraceQueueOpen::Missing : TraceQueueOpen::Failed;
    int writer = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int result = writer < 0 ? EMFILE : ConnectTo(writer, InFolder(folder, "PRINTF32").path);
    close(folder);
    if (result != 0) {
        if (writer >= 0)
            close(writer);
        // A socket left by a viewer that has ended refuses the connection.
        return result == ECONNREFUSED || result == ENOENT ? TraceQueueOpen::Missing : TraceQueueOpen::Failed;
    }
    queue.socket = writer;
    return TraceQueueOpen::Opened;
}

bool WriteTraceQueue(
    const TraceQueue& queue, std::uint32_t request, std::int32_t length, const char* data, std::size_t bytes)
{
    if (queue.socket < 0 || bytes > TraceElementDataSize)
        return false;
    unsigned char datagram[HeaderSize + TraceElementDataSize];
    PutWord(datagram, request);
    PutWord(datagram + 4, static_cast<std::uint32_t>(length));
    std::memcpy(datagram + HeaderSize, data, bytes);

    // The receiving viewer asks for credentials, so the system attaches our
    // process id to each datagram.
    ssize_t sent = send(queue.socket, datagram, HeaderSize + bytes, MSG_DONTWAIT | MSG_NOSIGNAL);
    return sent == static_cast<ssize_t>(HeaderSize + bytes);
}

void CloseTraceQueue(TraceQueue& queue)
{
    if (queue.socket >= 0)
        close(queue.socket);
    queue.socket = -1;
}

TraceQueueCreate CreateTraceQueue(TraceQueueOwner& owner)
{
    owner = TraceQueueOwner();
    if (!TraceQueuePath(owner.path, sizeof owner.path))
        return TraceQueueCreate::Failed;
    int folder = OpenQueueFolder(true);
    if (folder < 0)
        return errno == ENOTDIR ? TraceQueueCreate::BadDirectory : TraceQueueCreate::Failed;

    // Two viewers starting together must not both take a stale socket for
    // theirs and remove the other's.
    int lock = openat(folder, "PRINTF32.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        close(folder);
        return TraceQueueCreate::Failed;
    }
    flock(lock, LOCK_EX);

    TraceQueueCreate result = TraceQueueCreate::Failed;
    SocketName name = InFolder(folder, "PRINTF32");
    sockaddr_un address;
    int reader = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (reader >= 0 && FillAddress(address, name.path)) {
        bool bound = bind(reader, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (!bound && errno == EADDRINUSE) {
            struct stat status;
            if (fstatat(folder, "PRINTF32", &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(status.st_mode)
                && !SocketIsHeld(name.path)) {
                unlinkat(folder, "PRINTF32", 0);
                bound = bind(reader, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            } else {
                result = TraceQueueCreate::InUse;
            }
        }
        int on = 1;
        struct stat status;
        if (bound && setsockopt(reader, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0
            && fstatat(folder, "PRINTF32", &status, AT_SYMLINK_NOFOLLOW) == 0) {
            owner.socket = reader;
            owner.folder = folder;
            owner.device = status.st_dev;
            owner.inode = status.st_ino;
            result = TraceQueueCreate::Created;
        } else if (bound) {
            unlinkat(folder, "PRINTF32", 0);
        }
    }
    if (result != TraceQueueCreate::Created) {
        if (reader >= 0)
            close(reader);
        close(folder);
    }
    close(lock);
    return result;
}

TraceQueueRead ReadTraceQueue(const TraceQueueOwner& owner, TraceElement& element)
{
    element = TraceElement();
    unsigned char datagram[HeaderSize + TraceElementDataSize];
    iovec part { datagram, sizeof datagram };
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;

    ssize_t received = recvmsg(owner.socket, &message, 0);
    if (received < 0)
        return errno == EINTR ? TraceQueueRead::Interrupted : TraceQueueRead::Failed;

    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_CREDENTIALS) {
            ucred credentials;
            std::memcpy(&credentials, CMSG_DATA(item), sizeof credentials);
            element.writer = credentials.pid;
        }
    }
    if (received < static_cast<ssize_t>(HeaderSize))
        return TraceQueueRead::Element;

    element.request = GetWord(datagram);
    element.length = static_cast<std::int32_t>(GetWord(datagram + 4));
    element.dataBytes = static_cast<std::size_t>(received) - HeaderSize;
    std::memcpy(element.data, datagram + HeaderSize, element.dataBytes);
    element.data[element.dataBytes] = '\0';
    std::int64_t magnitude = element.length < 0 ? -std::int64_t(element.length) : element.length;
    element.wellFormed = (message.msg_flags & MSG_TRUNC) == 0 && magnitude >= 1
        && static_cast<std::size_t>(magnitude) == element.dataBytes
        && element.data[element.dataBytes - 1] == '\0';
    return TraceQueueRead::Element;
}

void DestroyTraceQueue(TraceQueueOwner& owner)
{
    if (owner.socket < 0)
        return;
    struct stat status;
    if (fstatat(owner.folder, "PRINTF32", &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_dev == owner.device
        && status.st_ino == owner.inode)
        unlinkat(owner.folder, "PRINTF32", 0);
    close(owner.socket);
    close(owner.folder);
    owner.socket = -1;
    owner.folder = -1;
}
