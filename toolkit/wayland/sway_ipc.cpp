/*
 * Speaks sway's IPC protocol over a non-blocking Unix stream socket. Outgoing messages are framed
 * and written whole; incoming bytes gather in buffer_, from which complete messages are cut in
 * order, so one read may yield several messages or only part of one. poll() takes what is there
 * without waiting, while wait() sleeps until one message is complete or its time is up. A failed
 * send, a lost peer or a malformed header closes the socket and drops the buffered bytes, after
 * which connect() has to come first again.
 */
#include "toolkit/wayland/sway_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tk::wayland {

namespace {
constexpr std::string_view kMagic = "i3-ipc";
constexpr size_t kHeader = 14;  // the magic, the length, the type
}  // namespace

// Length and type go out in the machine's own byte order, and the length counts the payload alone:
// 10 bytes of payload make a message of 24.
std::string EncodeIpcMessage(uint32_t type, std::string_view payload) {
    std::string out(kMagic);
    const auto length = static_cast<uint32_t>(payload.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(reinterpret_cast<const char*>(&type), 4);
    out.append(payload);
    return out;
}

std::optional<IpcMessage> TakeIpcMessage(std::string& buffer, bool& broken) {
    broken = false;
    // Compares only as much of the magic as has arrived: "i3-" is an unfinished header, not a
    // broken one.
    const size_t have = std::min(buffer.size(), kMagic.size());
    if (buffer.compare(0, have, kMagic, 0, have) != 0) {
        broken = true;
        return std::nullopt;
    }
    if (buffer.size() < kHeader) return std::nullopt;
    uint32_t length = 0;
    uint32_t type = 0;
    std::memcpy(&length, buffer.data() + 6, 4);
    std::memcpy(&type, buffer.data() + 10, 4);
    // Checked before waiting for the payload, so that a nonsense length cannot make the buffer
    // grow towards it.
    if (length > ipc::kMaxPayload) {
        broken = true;
        return std::nullopt;
    }
    // The header is known to be complete here, so the subtraction cannot wrap below zero.
    if (buffer.size() - kHeader < length) return std::nullopt;
    IpcMessage m{type, buffer.substr(kHeader, length)};
    buffer.erase(0, kHeader + length);
    return m;
}

IpcSocket::~IpcSocket() {
    close();
}

void IpcSocket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

bool IpcSocket::connect(const std::string& path) {
    close();
    sockaddr_un addr{};
    // The path must leave room for the closing zero, which the zeroed addr supplies.
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool IpcSocket::send(uint32_t type, std::string_view payload) {
    if (fd_ < 0) return false;
    const std::string bytes = EncodeIpcMessage(type, payload);
    size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLOUT, 0};
            (void)::poll(&p, 1, 50);
            continue;
        }
        // Part of the message may be out already; another one sent after it would be read as its
        // remainder.
        close();
        return false;
    }
    return true;
}

// Reads what is there (after waiting up to timeoutMs for something when `block`); false when
// the peer has gone.
bool IpcSocket::readSome(bool block, int timeoutMs) {
    if (block) {
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        // A timeout or a signal is no loss of the peer: wait() looks at its deadline again.
        if (r <= 0) return r == 0 || errno == EINTR;
    }
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;  // the end of the stream, or an error
    }
}

bool IpcSocket::poll(std::vector<IpcMessage>& out) {
    if (fd_ < 0) return false;
    // Even when the peer has gone, the complete messages it sent before are still handed out
    // below.
    const bool alive = readSome(false, 0);
    for (;;) {
        bool broken = false;
        std::optional<IpcMessage> m = TakeIpcMessage(buffer_, broken);
        if (broken) {
            close();
            return false;
        }
        if (!m) break;
        out.push_back(std::move(*m));
    }
    if (!alive) close();
    return alive;
}

std::optional<IpcMessage> IpcSocket::wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0) {
        bool broken = false;
        std::optional<IpcMessage> m = TakeIpcMessage(buffer_, broken);
        if (broken) break;
        if (m) return m;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Running out of time leaves the socket open, so a late answer can still turn up in a
        // later read.
        if (left.count() <= 0) return std::nullopt;
        if (!readSome(true, static_cast<int>(left.count()))) break;
    }
    close();
    return std::nullopt;
}

}  // namespace tk::wayland
