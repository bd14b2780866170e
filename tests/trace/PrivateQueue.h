// A trace queue directory of the test's own, with a receiving socket that the
// test controls, so that no test ever reaches a real trace viewer.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// One datagram as it arrived, decoded here independently of the writer's code.
struct ReceivedElement {
    std::uint32_t request = 0;
    std::int32_t length = 0;
    std::string data; // every byte after the header, the zero byte included
    pid_t writer = 0;
};

class PrivateQueue {
public:
    PrivateQueue()
    {
        char pattern[] = "/tmp/kinscroll-trace-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "";
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadOld = old != nullptr;
        if (old)
            oldValue = old;
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        directory = root + "/QUEUES";
        path = directory + "/PRINTF32";
    }

    ~PrivateQueue() { Remove(); }

    // Removes the directories and gives XDG_RUNTIME_DIR its old value.
    void Remove()
    {
        StopReader();
        unlink((path + ".lock").c_str());
        rmdir(directory.c_str());
        rmdir(root.c_str());
        if (hadOld)
            setenv("XDG_RUNTIME_DIR", oldValue.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // Binds the receiving socket, as a trace viewer does, in place of any
    // socket file left behind.
    bool StartReader()
    {
        mkdir(directory.c_str(), 0700);
        unlink(path.c_str());
        reader = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        int on = 1;
        return reader >= 0 && bind(reader, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && setsockopt(reader, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0;
    }

    // Ends the reader; with leaveSocket the socket file stays behind, as when
    // a viewer is killed.
    void StopReader(bool leaveSocket = false)
    {
        if (reader >= 0)
            close(reader);
        reader = -1;
        if (!leaveSocket)
            unlink(path.c_str());
    }

    // The next element, waiting at most waitMs milliseconds for it.
    std::optional<ReceivedElement> Receive(int waitMs = 2000)
    {
        pollfd ready { reader, POLLIN, 0 };
        if (reader < 0 || poll(&ready, 1, waitMs) != 1)
            return std::nullopt;
        unsigned char datagram[512];
        iovec part { datagram, sizeof datagram };
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t received = recvmsg(reader, &message, 0);
        if (received < 8)
            return std::nullopt;
        ReceivedElement element;
        element.request
            = datagram[0] | datagram[1] << 8 | datagram[2] << 16 | std::uint32_t(datagram[3]) << 24;
        element.length = static_cast<std::int32_t>(
            datagram[4] | datagram[5] << 8 | datagram[6] << 16 | std::uint32_t(datagram[7]) << 24);
        element.data.assign(reinterpret_cast<char*>(datagram) + 8, static_cast<std::size_t>(received) - 8);
        for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
            if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_CREDENTIALS) {
                ucred credentials;
                std::memcpy(&credentials, CMSG_DATA(item), sizeof credentials);
                element.writer = credentials.pid;
            }
        }
        return element;
    }

    // True when nothing arrives within a short wait.
    bool Quiet() { return !Receive(50); }

    std::string root;
    std::string directory;
    std::string path;
    int reader = -1;

private:
    bool hadOld = false;
    std::string oldValue;
};
