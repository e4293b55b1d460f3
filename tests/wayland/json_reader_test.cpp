// The JSON reader that sway's IPC messages go through.
#include "toolkit/wayland/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tk::wayland::JsonValue;
using tk::wayland::ParseJson;

TEST(JsonReader, ReadsTheShapesOfATreeNode) {
    const auto v = ParseJson(R"( {"id": 4, "name": "perch \"x\"", "focused": true,
        "rect": {"x": -8, "y": 0, "width": 400, "height": 300}, "percent": 0.5,
        "window": null, "nodes": [], "marks": ["a", "b"]} )");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["id"].asInteger(), 4);
    EXPECT_EQ((*v)["name"].asString(), "perch \"x\"");
    EXPECT_TRUE((*v)["focused"].asBool());
    EXPECT_EQ((*v)["rect"]["x"].asInteger(), -8);
    EXPECT_DOUBLE_EQ((*v)["percent"].asNumber(), 0.5);
    EXPECT_FALSE((*v)["percent"].asInteger());
    EXPECT_TRUE((*v)["window"].isNull());
    EXPECT_TRUE((*v).has("window"));
    EXPECT_FALSE((*v).has("pid"));
    EXPECT_TRUE((*v)["pid"].isNull());
    ASSERT_EQ((*v)["marks"].items().size(), 2u);
    EXPECT_EQ((*v)["marks"].items()[1].asString(), "b");
    // Asking a value for another kind gives the fallback, never a crash.
    EXPECT_EQ((*v)["name"].asInteger(), std::nullopt);
    EXPECT_EQ((*v)["rect"].asString(), "");
    EXPECT_TRUE((*v)["name"]["x"].isNull());
}

TEST(JsonReader, TurnsEscapesIntoUtf8) {
    struct Case {
        const char* json;
        std::string text;
    };
    const Case cases[] = {
        {R"("\u8a2d\u5b9a")", "設定"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a surrogate pair
        {R"("a\/b\\c\n\t")", "a/b\\c\n\t"},
        {"\"設定 as it is\"", "設定 as it is"},
        {R"("\u0000x")", std::string("\0x", 2)},
    };
    for (const Case& c : cases) {
        const auto v = ParseJson(c.json);
        ASSERT_TRUE(v) << c.json;
        EXPECT_EQ(v->asString(), c.text) << c.json;
    }
}

TEST(JsonReader, RefusesWhatIsNotJson) {
    const char* bad[] = {
        "",
        "{",
        R"({"a" 1})",
        R"({"a":1,})",
        "[1,]",
        "01",
        "1.",
        "-",
        "tru",
        R"("\ud83d")",       // a lone high surrogate
        R"("\ude00")",       // a lone low surrogate
        R"("\x41")",         // no such escape
        "\"a\nb\"",          // a raw control character
        "\"\xC0\xAF\"",      // an overlong form
        "\"\xED\xA0\x80\"",  // a surrogate written as UTF-8
        "\"\xFF\"",
        "{} {}",  // two values
        R"({"a":1)",
    };
    for (const char* b : bad) EXPECT_FALSE(ParseJson(b)) << b;
}

TEST(JsonReader, CapsTheDepth) {
    std::string deep(100, '[');
    deep += std::string(100, ']');
    EXPECT_FALSE(ParseJson(deep, 64));
    EXPECT_TRUE(ParseJson(deep, 100));
    // A million brackets is refused without exhausting the stack.
    const std::string hostile(1000000, '[');
    EXPECT_FALSE(ParseJson(hostile));
}

TEST(JsonReader, NumbersAtTheEdges) {
    EXPECT_EQ(ParseJson("9223372036854775807")->asInteger(), INT64_MAX);
    EXPECT_FALSE(ParseJson("1e400")->asInteger());  // infinity is no integer
    EXPECT_DOUBLE_EQ(ParseJson("1e-400")->asNumber(), 0.0);
    EXPECT_EQ(ParseJson("2.0e1")->asInteger(), 20);
    EXPECT_EQ(ParseJson("-0")->asInteger(), 0);
}

}  // namespace
