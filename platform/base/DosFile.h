// Files as the engine and the settings file use them: opened by path, read
// through one fixed buffer per open file, positioned explicitly, closed by handle.
#pragma once

#include <cstdint>

using HFILE = std::uint32_t;

// Results, named and numbered as the programs that call them expect.
constexpr std::uint32_t NO_ERROR = 0;
constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr std::uint32_t ERROR_WRITE_FAULT = 29;
constexpr std::uint32_t ERROR_READ_FAULT = 30;
constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr std::uint32_t ERROR_OPEN_FAILED = 110;
constexpr std::uint32_t ERROR_BUFFER_OVERFLOW = 111;
constexpr std::uint32_t ERROR_NEGATIVE_SEEK = 131;
// Our own: a file of 4 GiB or more, whose positions no longer fit 32 bits.
constexpr std::uint32_t ERROR_FILE_TOO_LARGE = 223;
// Our own: the open file is no longer the file that was opened by its path.
constexpr std::uint32_t ERROR_FILE_CHANGED = 224;

// Open actions.
constexpr std::uint32_t OPEN_ACTION_FAIL_IF_NEW = 0x0000;
constexpr std::uint32_t OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
constexpr std::uint32_t OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002;
constexpr std::uint32_t OPEN_ACTION_CREATE_IF_NEW = 0x0010;
// Open modes. The share modes have no Linux equal and are accepted and ignored.
constexpr std::uint32_t OPEN_ACCESS_READONLY = 0x0000;
constexpr std::uint32_t OPEN_ACCESS_WRITEONLY = 0x0001;
constexpr std::uint32_t OPEN_SHARE_DENYREADWRITE = 0x0010;
constexpr std::uint32_t OPEN_SHARE_DENYWRITE = 0x0020;
constexpr std::uint32_t OPEN_SHARE_DENYREAD = 0x0030;
constexpr std::uint32_t OPEN_SHARE_DENYNONE = 0x0040;
// Our own: a symbolic link at the path is refused instead of followed.
constexpr std::uint32_t OPEN_FLAGS_NOFOLLOW = 0x00010000;
constexpr std::uint32_t FILE_NORMAL = 0x0000;
// What DosOpen did.
constexpr std::uint32_t FILE_EXISTED = 1;
constexpr std::uint32_t FILE_CREATED = 2;
constexpr std::uint32_t FILE_TRUNCATED = 3;
// Where a move of the file position counts from.
constexpr std::uint32_t FILE_BEGIN = 0;
constexpr std::uint32_t FILE_CURRENT = 1;
constexpr std::uint32_t FILE_END = 2;

// Opens an existing regular file for reading (OPEN_ACCESS_READONLY), or creates or
// replaces one for writing (OPEN_ACCESS_WRITEONLY). A directory, a device, a pipe,
// a file without read permission and a file of 4 GiB or more are refused, and
// nothing blocks. Writing goes to a new file beside the path that replaces what
// lies there when DosClose finds every byte written; a failed write leaves the
// old file as it was. Only a regular file is replaced, never through a link.
std::uint32_t DosOpen(const char* path, HFILE* handle, std::uint32_t* action, std::uint32_t size,
    std::uint32_t attributes, std::uint32_t openFlags, std::uint32_t openMode, void* extendedAttributes);
// Reads up to length bytes at the file position and moves past them; *actual is
// 0 at the end of the file. Served from the file's buffer whenever it can be.
std::uint32_t DosRead(HFILE handle, void* buffer, std::uint32_t length, std::uint32_t* actual);
// Makes up to length bytes at the file position available without copying them:
// *bytes points into the file's buffer and stays valid until the next call on the
// handle; *actual is how many there are (0 at the end of the file) and *position
// where they begin. The file position does not move.
std::uint32_t DosPeek(
    HFILE handle, std::uint32_t length, const char** bytes, std::uint32_t* actual, std::uint32_t* position);
// Reads up to length bytes from position into buffer without the file's buffer
// and without moving its position, so that several threads may read one open
// file at once; *actual is less than length only at the end of the file.
std::uint32_t DosReadAt(
    HFILE handle, std::uint32_t position, void* buffer, std::uint32_t length, std::uint32_t* actual);
std::uint32_t DosWrite(HFILE handle, const void* buffer, std::uint32_t length, std::uint32_t* actual);
// Moves the file position; a position before the start or at 4 GiB and beyond is
// refused. The distance is 64 bits wide, so that any position of a file under
// 4 GiB can be reached from any other, past 2 GiB as well.
std::uint32_t DosSetFilePtr(
    HFILE handle, std::int64_t distance, std::uint32_t method, std::uint32_t* position);
// The size of the file as it is now.
std::uint32_t DosQueryFileSize(HFILE handle, std::uint32_t* size);
// For a file written, ERROR_WRITE_FAULT when a write failed or the new file could
// not take the old one's place; the old file is then left as it was.
std::uint32_t DosClose(HFILE handle);
// Whether a file opened for reading is still, unchanged, the file its path
// names: ERROR_FILE_CHANGED once it was written, cut or grown, or its path
// was removed or now names another file (a new version renamed over it), and
// from then on for as long as it stays open. Nothing keeps other programs from
// writing a file we read, so a reader that relies on positions found earlier
// asks this before it reads. Safe on any thread. The check looks at the path
// only when the system has noted something since the last check, which makes
// it cheap; a thorough check looks at the path in any case, since a writer's
// change shows in the file's status a moment before it is noted (a long
// truncation has cut the file well before its notice comes).
std::uint32_t DosCheckFile(HFILE handle, bool thorough = false);

// How many times the files have been read from the system since the program began;
// a seek inside the buffer must not add to it.
std::uint64_t DosFileSystemReads();
