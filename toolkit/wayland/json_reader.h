// A small JSON reader for what a compositor's IPC sends (sway's trees and events): the whole
// text into a tree of values, or nothing when it is not well formed. Kept to what such
// messages need and hardened against what a broken or hostile peer could send: a depth limit,
// no recursion without it, strings checked as UTF-8 and \u escapes turned into it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk::wayland {

class JsonValue {
  public:
    enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool isNull() const { return kind_ == Kind::Null; }

    // The value as that kind, or the fallback when it is another kind.
    [[nodiscard]] bool asBool(bool fallback = false) const;
    [[nodiscard]] double asNumber(double fallback = 0) const;
    // A number that is a whole number within int64_t; nullopt otherwise.
    [[nodiscard]] std::optional<int64_t> asInteger() const;
    [[nodiscard]] const std::string& asString() const;          // "" for other kinds
    [[nodiscard]] const std::vector<JsonValue>& items() const;  // an array's items, else none

    // The member `key` of an object; a null value when absent or not an object.
    [[nodiscard]] const JsonValue& operator[](std::string_view key) const;
    [[nodiscard]] bool has(std::string_view key) const;

  private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string text_;  // a string's text, or a number as written
    std::vector<JsonValue> items_;
    std::map<std::string, JsonValue, std::less<>> members_;
};

// Parses `text` (one value, whitespace around it allowed). Nesting deeper than `maxDepth`
// arrays and objects is refused.
std::optional<JsonValue> ParseJson(std::string_view text, int maxDepth = 64);

}  // namespace tk::wayland
