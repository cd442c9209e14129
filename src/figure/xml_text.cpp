/*
 * Writes text and numbers for XML by appending to the caller's string; escapeXml runs the same
 * escaping into a fresh one.
 */
#include "figure/xml_text.hpp"

#include <charconv>
#include <cmath>

#include "vesculan/utf8.hpp"

namespace vesculan::plot {

void appendEscaped(std::string& out, std::string_view text) {
  for (size_t position = 0; position < text.size(); ++position) {
    const char c = text[position];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const size_t length = utf8SequenceLength(text.substr(position));
      // Replaces this one byte and resumes at the next.
      if (length == 0) {
        out += kUtf8ReplacementCharacter;
      } else {
        out.append(text.substr(position, length));
        position += length - 1;
      }
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // XML 1.0 allows just these three characters below 0x20; the others become '?'.
      case '\t':
      case '\n':
      case '\r': out += c; break;
      default:
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
        break;
    }
  }
}

std::string escapeXml(std::string_view text) {
  std::string out;
  appendEscaped(out, text);
  return out;
}

void appendNumber(std::string& out, double value) {
  double rounded = std::round(value * 100.0) / 100.0;
  // -0.001 rounds to -0.0, which equals 0.0, so the assignment drops its minus sign; NaN also
  // becomes 0.
  if (rounded == 0.0 || !std::isfinite(rounded)) rounded = 0.0;
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 2);
  // Zeros are trimmed before the point: 12.50 becomes 12.5, 3.00 becomes 3, and 100.00 keeps its
  // whole zeros because trimming stops at the point.
  std::string_view written(text, static_cast<size_t>(result.ptr - text));
  while (written.back() == '0') written.remove_suffix(1);
  if (written.back() == '.') written.remove_suffix(1);
  out += written;
}

}  // namespace vesculan::plot
