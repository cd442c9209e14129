/*
 * Builds an indented JSON document in one string as the caller opens, fills and closes its levels.
 * Every key and value first passes through beginValue, which decides on the comma and the line
 * break from two pieces of state: the stack of open levels and whether a key was just written.
 * Calls must nest properly, since nothing here checks their order.
 */
#include "json_writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "vesculan/utf8.hpp"

namespace vesculan {

std::string jsonString(std::string_view text) {
  std::string literal;
  literal.reserve(text.size() + 2);
  literal += '"';
  for (size_t position = 0; position < text.size(); ++position) {
    const char character = text[position];
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 0x80) {
      // UTF-8 passes as it is; a byte that is not (of a file name, say) is U+FFFD.
      const size_t length = utf8SequenceLength(text.substr(position));
      // Only the one bad byte is replaced; the scan resumes at the next, so two bad bytes give two
      // replacements.
      if (length == 0) {
        literal += "\\ufffd";
      } else {
        literal.append(text.substr(position, length));
        // The loop's own increment adds the last step: a three-byte sequence moves on by 2 here
        // and 1 there.
        position += length - 1;
      }
      continue;
    }
    switch (character) {
      case '"':
        literal += "\\\"";
        break;
      case '\\':
        literal += "\\\\";
        break;
      case '\b':
        literal += "\\b";
        break;
      case '\f':
        literal += "\\f";
        break;
      case '\n':
        literal += "\\n";
        break;
      case '\r':
        literal += "\\r";
        break;
      case '\t':
        literal += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          literal += escape;
        } else {
          literal += character;
        }
    }
  }
  literal += '"';
  return literal;
}

void JsonWriter::newLine() {
  text_ += '\n';
  text_.append(levels_.size() * 2, ' ');
}

void JsonWriter::beginValue() {
  // The value after a key stays on the key's line. The comma and line break were already written
  // before the key, which calls this method too.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!levels_.empty()) {
    if (!levels_.back().empty) text_ += ',';
    levels_.back().empty = false;
    newLine();
  }
}

void JsonWriter::open(char bracket) {
  beginValue();
  text_ += bracket;
  // Pushed after the bracket is written, so the bracket is indented at the outer level and the
  // contents one deeper.
  levels_.push_back({});
}

void JsonWriter::close(char bracket) {
  const bool empty = levels_.back().empty;
  // Popped before newLine, so the closing bracket lines up with the line that opened it. An empty
  // level closes on the same line, as {} or []. At least one level must be open.
  levels_.pop_back();
  if (!empty) newLine();
  text_ += bracket;
}

JsonWriter& JsonWriter::beginObject() {
  open('{');
  return *this;
}
JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}
JsonWriter& JsonWriter::beginArray() {
  open('[');
  return *this;
}
JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  beginValue();
  text_ += jsonString(name);
  text_ += ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  beginValue();
  text_ += jsonString(text);
  return *this;
}

JsonWriter& JsonWriter::value(int64_t number) {
  beginValue();
  text_ += std::to_string(number);
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  // Handed over before beginValue, which null calls itself; calling it twice would write a second
  // comma.
  if (!std::isfinite(number)) return null();
  beginValue();
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  // to_chars writes no terminating zero, so the length comes from result.ptr.
  text_.append(digits, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  beginValue();
  text_ += flag ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  beginValue();
  text_ += "null";
  return *this;
}

std::string JsonWriter::text() const { return levels_.empty() ? text_ + '\n' : text_; }

}  // namespace vesculan
