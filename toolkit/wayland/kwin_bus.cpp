/*
 * Holds a private connection to the session bus through libdbus and uses it without libdbus's
 * dispatching: messages are popped by hand and decoded into BusMessage values made of copies. call
 * sends a method call and blocks for its reply; nameOwner and addMatch are such calls to the bus
 * itself. pollImpl collects what else came in, including what queued up while a call waited, and
 * answers incoming method calls as its accept callback decides. Failures come back as a null
 * pointer, an error text, nullopt or false.
 */
#include "toolkit/wayland/kwin_bus.h"

#include <dbus/dbus.h>

#include <cstring>

namespace tk::wayland {

namespace {
// No argument of ours is anywhere near this; a message with a longer string is no message of
// the script's, and is not copied.
constexpr size_t kMaxStringBytes = size_t{64} * 1024;
// Arguments beyond these are dropped; the message keeps its kind and the first 16.
constexpr size_t kMaxArgs = 16;
// One poll takes at most this many messages; the rest wait for the next.
constexpr int kMaxMessagesPerPoll = 256;

// libdbus wants a DBusError initialised before a call may fill it and freed afterwards, which this
// ties to a scope. It is not copied, as two copies would free the same strings.
struct Error {
    DBusError e;
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    [[nodiscard]] std::string text() const {
        if (!dbus_error_is_set(&e)) return "no answer";
        std::string s = e.name != nullptr ? e.name : "";
        if (e.message != nullptr) s += std::string(": ") + e.message;
        return s;
    }
};

// Takes over one reference to a message and gives it back at the end of the scope, on early
// returns too. Null is allowed, so a libdbus result can be wrapped before it is checked.
struct MessageRef {
    DBusMessage* m = nullptr;
    explicit MessageRef(DBusMessage* msg) : m(msg) {}
    ~MessageRef() {
        if (m != nullptr) dbus_message_unref(m);
    }
    MessageRef(const MessageRef&) = delete;
    MessageRef& operator=(const MessageRef&) = delete;
};

// libdbus gives null for a header field the message does not have, and a std::string must not be
// built from null.
std::string str(const char* s) {
    return s != nullptr ? std::string(s) : std::string();
}

// Copies everything out, as the strings libdbus hands over belong to the message and go with it.
// The reply to a call comes out as Other, since only calls and signals have a kind of their own
// here.
BusMessage decode(DBusMessage* m) {
    BusMessage out;
    switch (dbus_message_get_type(m)) {
        case DBUS_MESSAGE_TYPE_METHOD_CALL:
            out.kind = BusMessage::Kind::MethodCall;
            break;
        case DBUS_MESSAGE_TYPE_SIGNAL:
            out.kind = BusMessage::Kind::Signal;
            break;
        default:
            out.kind = BusMessage::Kind::Other;
            break;
    }
    out.sender = str(dbus_message_get_sender(m));
    out.path = str(dbus_message_get_path(m));
    out.interface = str(dbus_message_get_interface(m));
    out.member = str(dbus_message_get_member(m));
    out.signature = str(dbus_message_get_signature(m));
    DBusMessageIter it;
    if (!dbus_message_iter_init(m, &it)) return out;
    do {
        if (out.args.size() >= kMaxArgs) break;
        const int type = dbus_message_iter_get_arg_type(&it);
        DBusBasicValue v{};
        switch (type) {
            case DBUS_TYPE_INT32:
                dbus_message_iter_get_basic(&it, &v);
                out.args.emplace_back(int64_t{v.i32});
                break;
            case DBUS_TYPE_UINT32:
                dbus_message_iter_get_basic(&it, &v);
                // Every uint32 fits in int64_t, so 4294967295 stays positive, and readers meet a
                // single integer type.
                out.args.emplace_back(int64_t{v.u32});
                break;
            case DBUS_TYPE_INT64:
                dbus_message_iter_get_basic(&it, &v);
                out.args.emplace_back(static_cast<int64_t>(v.i64));
                break;
            case DBUS_TYPE_BOOLEAN:
                dbus_message_iter_get_basic(&it, &v);
                out.args.emplace_back(v.bool_val != 0);
                break;
            case DBUS_TYPE_DOUBLE:
                dbus_message_iter_get_basic(&it, &v);
                out.args.emplace_back(v.dbl);
                break;
            case DBUS_TYPE_STRING:
            case DBUS_TYPE_OBJECT_PATH: {
                dbus_message_iter_get_basic(&it, &v);
                const char* s = v.str != nullptr ? v.str : "";
                // Looking one byte past the limit tells a string of exactly 65536 bytes, which is
                // kept, from a longer one, which gives 65537.
                const size_t n = ::strnlen(s, kMaxStringBytes + 1);
                if (n > kMaxStringBytes) {
                    // As Other without arguments, a half-read message cannot pass for a call or a
                    // signal.
                    out.kind = BusMessage::Kind::Other;
                    out.args.clear();
                    return out;
                }
                out.args.emplace_back(std::string(s, n));
                break;
            }
            default:
                // Containers and the rest: the signature already says the message is not one
                // of the script's.
                return out;
        }
    } while (dbus_message_iter_next(&it));
    return out;
}
}  // namespace

struct SessionBus::Impl {
    DBusConnection* c = nullptr;
};

std::unique_ptr<SessionBus> SessionBus::connect(std::string* error) {
    Error err;
    // Private, not the connection libdbus shares within the process, so the destructor may close
    // it and no other user of the bus takes its messages.
    DBusConnection* c = dbus_bus_get_private(DBUS_BUS_SESSION, &err.e);
    if (c == nullptr) {
        if (error != nullptr) *error = "no session bus: " + err.text();
        return nullptr;
    }
    // libdbus would end the process when the bus goes; the link falls back to the X side.
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    std::unique_ptr<SessionBus> bus(new SessionBus());
    bus->impl_ = std::make_unique<Impl>();
    bus->impl_->c = c;
    bus->unique_ = str(dbus_bus_get_unique_name(c));
    return bus;
}

// The flush lets answers still queued go out. A private connection must then be closed before its
// last reference is dropped.
SessionBus::~SessionBus() {
    if (impl_ && impl_->c != nullptr) {
        dbus_connection_flush(impl_->c);
        dbus_connection_close(impl_->c);
        dbus_connection_unref(impl_->c);
    }
}

bool SessionBus::connected() const {
    return impl_ && impl_->c != nullptr && dbus_connection_get_is_connected(impl_->c);
}

// Blocks until the reply comes or timeoutMs runs out. Other messages that arrive meanwhile stay in
// libdbus's queue for pollImpl.
SessionBus::Reply SessionBus::call(const std::string& destination, const std::string& path,
                                   const std::string& interface, const std::string& member,
                                   const std::vector<std::string>& args, int timeoutMs) {
    Reply r;
    if (!connected()) {
        r.error = "the session bus has gone";
        return r;
    }
    MessageRef msg(dbus_message_new_method_call(destination.c_str(), path.c_str(),
                                                interface.c_str(), member.c_str()));
    if (msg.m == nullptr) {
        r.error = "out of memory";
        return r;
    }
    DBusMessageIter it;
    dbus_message_iter_init_append(msg.m, &it);
    for (const std::string& a : args) {
        const char* s = a.c_str();
        // Checked first because libdbus treats bad UTF-8 as a programming error, not as a failure
        // it reports. The append wants the address of the pointer, not the pointer.
        if (!dbus_validate_utf8(s, nullptr) ||
            !dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &s)) {
            r.error = "an argument cannot be sent";
            return r;
        }
    }
    Error err;
    // An error reply from the other side also comes back as null, with its name and message in
    // err, so a reply that gets past the check is a success.
    MessageRef reply(dbus_connection_send_with_reply_and_block(impl_->c, msg.m, timeoutMs, &err.e));
    if (reply.m == nullptr) {
        r.error = err.text();
        return r;
    }
    r.ok = true;
    r.message = decode(reply.m);
    return r;
}

// The bus answers with an error when nobody owns the name, which gives nullopt just as a timeout
// does.
std::optional<std::string> SessionBus::nameOwner(const std::string& name, int timeoutMs) {
    const Reply r = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetNameOwner", {name}, timeoutMs);
    if (!r.ok || r.message.args.empty()) return std::nullopt;
    const std::string* owner = std::get_if<std::string>(&r.message.args[0]);
    if (owner == nullptr || owner->empty()) return std::nullopt;
    return *owner;
}

// Waits for the bus's answer, so true means that the bus has taken the rule.
bool SessionBus::addMatch(const std::string& rule, int timeoutMs) {
    return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch",
                {rule}, timeoutMs)
        .ok;
}

// Appends to out and leaves what it already holds. accept is handed ctx unchanged and decides how
// a call is answered, not whether it is passed on.
void SessionBus::pollImpl(std::vector<BusMessage>& out, int timeoutMs,
                          bool (*accept)(const BusMessage&, void*), void* ctx) {
    if (!impl_ || impl_->c == nullptr) return;
    DBusConnection* c = impl_->c;
    int taken = 0;
    bool answered = false;
    // What a waiting call left queued first, then what the socket holds; only the first read
    // may wait, and only when nothing is queued.
    const auto popAll = [&] {
        int now = 0;
        while (taken < kMaxMessagesPerPoll) {
            MessageRef m(dbus_connection_pop_message(c));
            if (m.m == nullptr) break;
            ++taken;
            ++now;
            BusMessage b = decode(m.m);
            // A caller that expects a reply would otherwise wait until its own timeout. accept
            // must see b here, before it is moved into out.
            if (b.kind == BusMessage::Kind::MethodCall && !dbus_message_get_no_reply(m.m)) {
                const bool ok = accept(b, ctx);
                MessageRef answer(ok ? dbus_message_new_method_return(m.m)
                                     : dbus_message_new_error(m.m, DBUS_ERROR_ACCESS_DENIED,
                                                              "not a caller of this object"));
                if (answer.m != nullptr) {
                    (void)dbus_connection_send(c, answer.m, nullptr);
                    // Sending only queues the answer; one flush at the end writes them all out.
                    answered = true;
                }
            }
            out.push_back(std::move(b));
        }
        return now;
    };
    int waitMs = timeoutMs;
    while (taken < kMaxMessagesPerPoll) {
        // Messages already at hand make the wait 0, so the socket is still read but without
        // blocking. The loop goes on until a read brings nothing or the limit is reached.
        if (popAll() > 0) {
            waitMs = 0;
            continue;
        }
        // Reads and writes the socket without dispatching, so what arrives stays queued for
        // popAll. False means that the connection is closed.
        if (!dbus_connection_read_write(c, waitMs)) {
            (void)popAll();  // the bus's farewell
            break;
        }
        waitMs = 0;
        if (popAll() == 0) break;
    }
    if (answered) dbus_connection_flush(c);
}

}  // namespace tk::wayland
