// The remote settings' answer read on its own: what a server may send, and what it must not
// bring down.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/RemoteSettingsAnswer.h"

namespace {

using Settings = RemoteSettingsAnswer::Settings;

// Nested(2) gives {"Version":[[]]}: the depth counts the arrays inside the object, not the object
// itself. The limit is counted the same way, so Nested(kMaxDepth) is refused only for not being a
// text, and one array more is refused as too deep.
std::string Nested(int depth) { return "{\"Version\":" + std::string(depth, '[') + std::string(depth, ']') + "}"; }

// Used in failure messages: {{"Version", "2"}} shows as "{ Version=2 }", and no settings as "{ }".
std::string Show(const Settings& s) {
    std::string out = "{";
    for (auto& [k, v] : s) out += " " + k + "=" + v;
    return out + " }";
}

// Covers what Parse accepts. The expected value holds the whole result, so a surplus or missing
// setting fails as well as a wrong text.
TEST(RemoteSettingsAnswer, AnObjectGivesItsMembersAsSettings) {
    struct Case {
        const char* what;
        std::string text;
        Settings expected;
    } cases[] = {
        {"strings",
         R"({"Version": "1.0.8", "RateUsLink": "https://example.org"})",
         {{"RateUsLink", "https://example.org"}, {"Version", "1.0.8"}}},
        {"escapes and white space", "\n {\"Name\" : \"caf\\u00e9\\n\"}\n", {{"Name", "caf\xc3\xa9\n"}}},
        {"the last of a repeated key", R"({"Version": "1", "Version": "2"})", {{"Version", "2"}}},
        {"an empty object", "{}", {}},
    };
    for (const Case& c : cases) {
        std::string why;
        auto got = RemoteSettingsAnswer::Parse(c.text, why);
        // An ASSERT, because the next check dereferences got; a refusal here ends the test and
        // leaves the remaining cases unrun.
        ASSERT_TRUE(got) << c.what << ": " << c.text << " refused: " << why;
        EXPECT_EQ(*got, c.expected) << c.what << ": " << c.text << "\nexpected " << Show(c.expected) << "\nactual   "
                                    << Show(*got);
    }
}

// In the long-value case the reason keeps 37 characters of the value, the opening [" and 35 of the
// 200 x's, and then puts "...".
TEST(RemoteSettingsAnswer, WhatIsNoAnswerIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        // A std::string and not a C string, because one case holds a NUL byte: its length of 17 is
        // passed explicitly, or the text would end at the NUL.
        std::string text;
        // A fragment that the reason must contain, not the whole reason.
        std::string why;
    } cases[] = {
        {"nothing", "", "no JSON object"},
        {"truncated", R"({"Version": )", "no JSON object"},
        {"an array at the top", R"([{"Version": "1.0.8"}])", "no JSON object"},
        {"a string", R"("Version")", "no JSON object"},
        {"a number too large for a double", R"({"Version": 10E1000})", "no JSON object"},
        {"invalid UTF-8", "{\"Version\": \"\xc3\x28\"}", "no JSON object"},
        {"a NUL byte in a string", std::string("{\"Version\": \"1\0\"}", 17), "no JSON object"},
        {"text after the object", R"({"Version": "1"} x)", "no JSON object"},
        // A setting is a text: any other kind refuses the whole answer, which never becomes text.
        {"a number", R"({"Version": 108.5})", "the setting \"Version\" is 108.5, not a text"},
        {"an integer beside a text", R"({"RateUsLink": "https://example.org", "Interval": 12})",
         "the setting \"Interval\" is 12, not a text"},
        {"true", R"({"On": true})", "the setting \"On\" is true, not a text"},
        {"null", R"({"Version": null})", "the setting \"Version\" is null, not a text"},
        {"an array", R"({"Version": ["1.0.8"]})", "the setting \"Version\" is [\"1.0.8\"], not a text"},
        {"an object", R"({"Version": {"major": 1}})", "the setting \"Version\" is {\"major\":1}, not a text"},
        {"a long value, cut in the reason", "{\"Version\": [\"" + std::string(200, 'x') + "\"]}",
         "the setting \"Version\" is [\"" + std::string(35, 'x') + "..., not a text"},
        {"nesting up to the limit", Nested(RemoteSettingsAnswer::kMaxDepth), "not a text"},
        {"one level too deep", Nested(RemoteSettingsAnswer::kMaxDepth + 1), "nested more than 64 levels deep"},
        // Written out again as a setting's text, this used to run out of stack.
        {"a member 100,000 levels deep", Nested(100000), "nested more than 64 levels deep"},
        {"a top level 100,000 levels deep", std::string(100000, '[') + std::string(100000, ']'),
         "nested more than 64 levels deep"},
    };
    for (const Case& c : cases) {
        std::string why;
        auto got = RemoteSettingsAnswer::Parse(c.text, why);
        // The deepest inputs are over 200,000 characters long, so a failure message quotes only
        // the first 60.
        std::string shown = c.text.size() > 60 ? c.text.substr(0, 60) + "..." : c.text;
        // The message is built only when the check fails, that is, when got holds a value, so *got
        // is valid there.
        EXPECT_FALSE(got) << c.what << ": " << shown << " accepted as " << Show(*got);
        EXPECT_NE(why.find(c.why), std::string::npos)
            << c.what << ": " << shown << "\nexpected a reason with: " << c.why << "\nactual: " << why;
    }
}

}  // namespace
