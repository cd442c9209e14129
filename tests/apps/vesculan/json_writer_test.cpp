// The JSON writer: nesting and layout, string escaping, numbers and null.

#include "json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vesculan {
namespace {

// Each level indents by two spaces, an empty array stays on one line, an empty optional gives
// null, and the text ends with a newline.
TEST(JsonWriter, LaysOutNestedObjectsAndArrays) {
  JsonWriter json;
  json.beginObject();
  json.key("a").value(1);
  json.key("list").beginArray().value("x").null().value(true).endArray();
  json.key("empty").beginArray().endArray();
  json.key("inner").beginObject().key("b").value(std::optional<double>()).endObject();
  json.endObject();
  EXPECT_EQ(json.text(),
            "{\n"
            "  \"a\": 1,\n"
            "  \"list\": [\n"
            "    \"x\",\n"
            "    null,\n"
            "    true\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"inner\": {\n"
            "    \"b\": null\n"
            "  }\n"
            "}\n");
}

// A slash stays unescaped. The string with a zero byte is built with its length, since a plain
// pointer would end it at that byte.
TEST(JsonWriter, EscapesWhatJsonRequiresAndPassesUtf8) {
  EXPECT_EQ(jsonString("plain"), "\"plain\"");
  EXPECT_EQ(jsonString("a\"b\\c/d"), "\"a\\\"b\\\\c/d\"");
  EXPECT_EQ(jsonString("\n\r\t\b\f"), "\"\\n\\r\\t\\b\\f\"");
  EXPECT_EQ(jsonString(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\\u007f\"");
  EXPECT_EQ(jsonString(std::string("nul\0!", 5)), "\"nul\\u0000!\"");
  EXPECT_EQ(jsonString("Zürich – sol"), "\"Zürich – sol\"");
  // Bytes that are not well-formed UTF-8 (a file name's): each one is U+FFFD.
  EXPECT_EQ(jsonString("map\xff\xfe.txt"), "\"map\\ufffd\\ufffd.txt\"");
  // C3 needs a continuation byte but meets a parenthesis, which must survive. E2 82 is a
  // three-byte sequence cut short, and each of its bytes is replaced separately.
  EXPECT_EQ(jsonString("\xc3(\xe2\x82"), "\"\\ufffd(\\ufffd\\ufffd\"");
}

TEST(JsonWriter, WritesNumbersThatReadBackExactlyAndNullForTheRest) {
  // Taking auto lets a double and an int64_t each reach value unconverted.
  const auto single = [](auto number) {
    JsonWriter json;
    json.value(number);
    return json.text();
  };
  EXPECT_EQ(single(0.1), "0.1\n");
  EXPECT_EQ(single(0.5365775056397035), "0.5365775056397035\n");
  EXPECT_EQ(single(30.0), "30\n");
  EXPECT_EQ(single(-1e-300), "-1e-300\n");
  // Written as a difference because 9223372036854775808 does not fit int64_t before the minus sign
  // applies.
  EXPECT_EQ(single(int64_t{-9223372036854775807 - 1}), "-9223372036854775808\n");
  EXPECT_EQ(single(std::nan("")), "null\n");
  EXPECT_EQ(single(std::numeric_limits<double>::infinity()), "null\n");
}

}  // namespace
}  // namespace vesculan
