#pragma once
// The JSON writer of summary.json and fit.json: objects, arrays, strings (escaped as JSON
// requires), integers, real numbers (the shortest form that reads back to the same double;
// null where not finite), booleans and null, laid out two spaces an indentation level with LF
// line ends. The caller opens and closes what it writes in order; a key comes before every
// value in an object.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesculan {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);

  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(int64_t number);
  JsonWriter& value(int number) { return value(static_cast<int64_t>(number)); }
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);
  JsonWriter& null();
  // A value, or null when there is none.
  template <typename T>
  JsonWriter& value(const std::optional<T>& optional) {
    return optional ? value(*optional) : null();
  }

  // The text written so far, with a final LF once everything is closed.
  std::string text() const;

 private:
  void beginValue();
  void open(char bracket);
  void close(char bracket);
  void newLine();

  std::string text_;
  struct Level {
    bool empty = true;
  };
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

// s as a JSON string literal, quotes included; a byte that is not well-formed UTF-8 is
// written \ufffd (U+FFFD), so the document is UTF-8 whatever the text.
std::string jsonString(std::string_view text);

}  // namespace vesculan
