// The fuzzed bytes as a file on disk, since the program reads GEDCOM only from
// files: one file per process, rewritten for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

class FuzzFile {
public:
    FuzzFile()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kinscroll-fuzz-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data()))
            folder = made;
        path = folder + "/input.ged";
    }
    ~FuzzFile()
    {
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    // False when the bytes could not all be written; the input is then skipped.
    bool Write(const std::uint8_t* data, std::size_t size) const
    {
        int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor < 0)
            return false;
        std::size_t done = 0;
        while (done < size) {
            ssize_t put = ::write(descriptor, data + done, size - done);
            if (put <= 0)
                break;
            done += std::size_t(put);
        }
        ::close(descriptor);
        return done == size;
    }

    std::string folder;
    std::string path;
};

// Stops the fuzzer with a report, as a sanitizer would, when a rule of the
// program does not hold for an input.
#define FUZZ_CHECK(condition)                                                                            \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                                \
        }                                                                                                \
    } while (0)
