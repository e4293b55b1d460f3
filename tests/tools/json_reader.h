// A strict reader of the JSON the checking tool writes, so that the tests see its output as
// a script would: anything that is not valid JSON fails to read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Parses JSON text into a tree of Json values for tests to look into. Read puts a JsonReader on
// the text, and value() descends recursively, calling itself for members and items and string()
// for keys and texts. The methods share one cursor, at_, which moves past whatever has been
// accepted. A false from any level is passed straight up and ends the read, so a half-filled tree
// never reaches the caller. In a finished Json, kind tells which of the other fields holds the
// content.
struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;  // in the order written

    // Gives a shared Null value for an absent key, so lookups can be chained without checks; an
    // absent key and a written null therefore look alike. Of duplicate keys the first wins.
    const Json& operator[](const std::string& key) const {
        static const Json missing;
        for (const auto& [k, v] : members)
            if (k == key) return v;
        return missing;
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& m : members) out.push_back(m.first);
        return out;
    }
    // An item that is not a string gives "" instead of being dropped, so the result stays as long
    // as the array.
    std::vector<std::string> strings() const {
        std::vector<std::string> out;
        for (const Json& i : items) out.push_back(i.text);
        return out;
    }
};

class JsonReader {
  public:
    static std::optional<Json> Read(const std::string& s) {
        JsonReader r(s);
        Json v;
        if (!r.value(v)) return std::nullopt;
        r.space();
        // Text left over after the first value, such as a second object, makes the whole read
        // fail.
        if (r.at_ != s.size()) return std::nullopt;
        return v;
    }

  private:
    explicit JsonReader(const std::string& s) : s_(s) {}
    void space() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\t' || s_[at_] == '\r'))
            ++at_;
    }
    // Moves the cursor only on a match. Just the prefix is compared: in "trueish" the rest stays
    // for the caller's next check to reject.
    bool literal(const char* word) {
        const std::string w(word);
        if (s_.compare(at_, w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }
    // The only caller passes four hex digits, so cp is at most FFFF and three bytes are enough.
    // U+3042 becomes E3 81 82.
    static void utf8(uint32_t cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Expects the cursor on the opening quote and leaves it after the closing one. On failure out
    // may already hold part of the text.
    bool string(std::string& out) {
        if (at_ >= s_.size() || s_[at_] != '"') return false;
        ++at_;
        while (at_ < s_.size()) {
            // Unsigned, because UTF-8 bytes above 7F would be negative in a signed char and fail
            // the control character test below.
            const auto c = static_cast<unsigned char>(s_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;  // control characters must be escaped
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= s_.size()) return false;
            const char e = s_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (at_ + 4 > s_.size()) return false;
                    uint32_t cp = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = s_[at_++];
                        // Each digit moves the earlier ones up by four bits: 3, 0, 4, 2 gives 3,
                        // 30, 304, 3042.
                        cp <<= 4;
                        if (h >= '0' && h <= '9') {
                            cp |= static_cast<uint32_t>(h - '0');
                        } else if (h >= 'a' && h <= 'f') {
                            cp |= static_cast<uint32_t>(h - 'a' + 10);
                        } else if (h >= 'A' && h <= 'F') {
                            cp |= static_cast<uint32_t>(h - 'A' + 10);
                        } else {
                            return false;
                        }
                    }
                    utf8(cp, out);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    // Needs a freshly made Json, since fields that keep their defaults are not set again: false
    // leaves boolean alone, and null leaves kind alone.
    bool value(Json& v) {
        space();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{') {
            v.kind = Json::Kind::Object;
            ++at_;
            space();
            // The empty object is accepted only here, before the loop. After a comma the loop
            // insists on another key, so {"a":1,} fails.
            if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
            for (;;) {
                space();
                std::string key;
                if (!string(key)) return false;
                space();
                if (at_ >= s_.size() || s_[at_++] != ':') return false;
                Json member;
                if (!value(member)) return false;
                v.members.emplace_back(key, std::move(member));
                space();
                if (at_ >= s_.size()) return false;
                if (s_[at_] == '}') return ++at_, true;
                if (s_[at_++] != ',') return false;
            }
        }
        if (c == '[') {
            v.kind = Json::Kind::Array;
            ++at_;
            space();
            // As with objects, only a bracket right after the opening one means empty; in [1,] the
            // value wanted after the comma is missing.
            if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
            for (;;) {
                Json item;
                if (!value(item)) return false;
                v.items.push_back(std::move(item));
                space();
                if (at_ >= s_.size()) return false;
                if (s_[at_] == ']') return ++at_, true;
                if (s_[at_++] != ',') return false;
            }
        }
        if (c == '"') {
            v.kind = Json::Kind::String;
            return string(v.text);
        }
        if (literal("true")) {
            v.kind = Json::Kind::Bool;
            v.boolean = true;
            return true;
        }
        if (literal("false")) {
            v.kind = Json::Kind::Bool;
            return true;
        }
        if (literal("null")) return true;
        // What is left can only be a number: an optional minus and digits. A fraction or exponent
        // is not consumed, so 1.5 stops at the point and the caller's next check fails.
        const size_t start = at_;
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
        if (at_ == start) return false;
        v.kind = Json::Kind::Number;
        v.number = std::stod(s_.substr(start, at_ - start));
        return true;
    }

    // A reference, not a copy: the text must outlive the reader, which holds because Read keeps
    // the reader local.
    const std::string& s_;
    size_t at_ = 0;
};

}  // namespace testsupport
