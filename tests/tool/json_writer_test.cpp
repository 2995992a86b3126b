// The JSON writer given any bytes at all (an X server chooses output names):
// every document is RFC 8259 text, read back by a strict reader of the
// test's own, and what it says is what it was given wherever that was UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "cli/json_writer.h"
#include "support/json_reader.h"

using ambrel_cli_test::IsUtf8;
using ambrel_cli_test::ParseJson;
using ambrel_cli_test::JsonValue;
using ambrel_tool::JsonWriter;

namespace {

const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD

std::string Document(const std::string& key, const std::string& value) {
    JsonWriter json;
    json.BeginObject();
    json.String(key.c_str(), value);
    json.StringList("list", {value});
    json.EndObject();
    return json.Text();
}

// Raw in the document, these would act on a terminal that shows it.
bool ActsOnATerminal(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

// Every string of one and of two bytes, as a value and as a key.
TEST(JsonWriter, AnyOneOrTwoBytesMakeStrictJsonThatReadsBackWhereTheyWereUtf8) {
    for (int first = 0; first < 256; ++first) {
        for (int second = -1; second < 256; ++second) {
            std::string bytes(1, static_cast<char>(first));
            if (second >= 0) bytes += static_cast<char>(second);
            // Keys are C strings: the bytes after a NUL, as key, are its own case.
            const std::string asKey = "k" + bytes.substr(0, bytes.find('\0'));
            const std::string text = Document(asKey, bytes);
            SCOPED_TRACE(testing::Message() << "bytes " << first << " " << second);
            ASSERT_TRUE(IsUtf8(text));
            ASSERT_FALSE(ActsOnATerminal(text));
            JsonValue doc;
            ASSERT_NO_THROW(doc = ParseJson(text)) << text;
            ASSERT_EQ(doc.members.size(), 2u);
            const std::string& key = doc.members.begin()->first == "list" ? doc.members.rbegin()->first
                                                                            : doc.members.begin()->first;
            const std::string& value = doc[key].text;
            EXPECT_EQ(doc["list"][0].text, value);
            if (IsUtf8(bytes)) {
                ASSERT_EQ(value, bytes);
            } else {
                ASSERT_NE(value.find(kReplacement), std::string::npos);
            }
            if (IsUtf8(asKey)) {
                ASSERT_EQ(key, asKey);
            } else {
                ASSERT_NE(key.find(kReplacement), std::string::npos);
            }
        }
    }
}

TEST(JsonWriter, EachIllFormedSubpartIsOneReplacementCharacter) {
    const std::string r = kReplacement;
    const struct {
        const char* what;
        std::string bytes;
        std::string read;
    } cases[] = {
        {"a stray lead, then a lead its next byte does not continue", "\xff\xc3\x28", r + r + "("},
        {"a three-byte sequence cut short", "A\xe2\x82", "A" + r},
        {"a four-byte sequence cut short", "\xf0\x9f\x98Z", r + "Z"},
        {"an overlong slash", "\xc0\xaf", r + r},
        {"a surrogate", "\xed\xa0\x80", r + r + r},
        {"past U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
        {"a lone continuation byte", "x\x80y", "x" + r + "y"},
        {"the euro sign", "\xe2\x82\xac", "\xe2\x82\xac"},
        {"a four-byte emoji", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"escapes and controls", "\x1b]0;owned\x07\x1b[2J\"\\\n\t", "\x1b]0;owned\x07\x1b[2J\"\\\n\t"},
        {"C1 CSI and a bidi override", "\xc2\x9b\xe2\x80\xae", "\xc2\x9b\xe2\x80\xae"},
    };
    for (const auto& c : cases) {
        const std::string text = Document("k", c.bytes);
        EXPECT_FALSE(ActsOnATerminal(text)) << c.what;
        EXPECT_EQ(ParseJson(text)["k"].text, c.read) << c.what;
    }
}

// Every code point there is, in one string: each written so it reads back.
TEST(JsonWriter, EveryCodePointReadsBack) {
    std::string all;
    for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x80) {
            all += static_cast<char>(c);
        } else if (c < 0x800) {
            all += static_cast<char>(0xC0 | (c >> 6));
            all += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            all += static_cast<char>(0xE0 | (c >> 12));
            all += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            all += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            all += static_cast<char>(0xF0 | (c >> 18));
            all += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            all += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            all += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    const std::string text = Document("all", all);
    EXPECT_FALSE(ActsOnATerminal(text));
    EXPECT_TRUE(ParseJson(text)["all"].text == all);
}

}  // namespace
