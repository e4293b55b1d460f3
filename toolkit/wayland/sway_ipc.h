// sway's IPC socket (the i3 IPC protocol): messages of "i3-ipc", a 32-bit payload length and
// a 32-bit type (both in the machine's byte order), then the payload, JSON. Replies carry the
// request's type; events the subscribed event's type with the top bit set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk::wayland {

namespace ipc {
constexpr uint32_t kRunCommand = 0;
constexpr uint32_t kGetWorkspaces = 1;
constexpr uint32_t kSubscribe = 2;
constexpr uint32_t kGetTree = 4;
constexpr uint32_t kEventBit = 0x80000000u;
constexpr uint32_t kWorkspaceEvent = kEventBit | 0;
constexpr uint32_t kWindowEvent = kEventBit | 3;
// A tree of hundreds of windows is well under a megabyte; anything near this is no tree.
constexpr uint32_t kMaxPayload = 64u * 1024u * 1024u;
}  // namespace ipc

struct IpcMessage {
    uint32_t type = 0;
    std::string payload;
};

// One message's bytes.
std::string EncodeIpcMessage(uint32_t type, std::string_view payload);

// Takes the first whole message off the front of `buffer`. nullopt while it is incomplete;
// `broken` is set (and nothing taken) when the bytes are not a message at all.
std::optional<IpcMessage> TakeIpcMessage(std::string& buffer, bool& broken);

// A connection to the socket at a path, reading without blocking.
class IpcSocket {
  public:
    IpcSocket() = default;
    ~IpcSocket();
    IpcSocket(const IpcSocket&) = delete;
    IpcSocket& operator=(const IpcSocket&) = delete;

    bool connect(const std::string& path);
    [[nodiscard]] bool ok() const { return fd_ >= 0; }
    void close();

    // Sends one message whole (the socket blocks briefly if its buffer is full).
    bool send(uint32_t type, std::string_view payload);
    // Appends every whole message that has arrived to `out`, waiting for none; false when the
    // peer has gone or sent something that is not a message (the socket is closed then).
    bool poll(std::vector<IpcMessage>& out);
    // Waits up to `timeoutMs` for the next whole message.
    std::optional<IpcMessage> wait(int timeoutMs);

  private:
    bool readSome(bool block, int timeoutMs);
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace tk::wayland
