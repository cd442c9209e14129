/*
 * Appends small pieces of SVG to a growing string, so a figure is written front to back without
 * building a tree. Texts and string attribute values pass through the XML escaping, while element
 * names, attribute names and class-free markup are written as they are. Text lengths are measured
 * in UTF-8 characters, so that cutting a label cannot split one.
 */
#include "figure/svg_elements.hpp"

#include "figure/xml_text.hpp"

namespace vesculan::plot {

void appendAttribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendNumber(out, value);
  out += '"';
}

// Only the value is escaped; the name goes out as given and must already be a valid attribute
// name.
void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendEscaped(out, value);
  out += '"';
}

const char* anchorName(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::start: return "start";
    case TextAnchor::end: return "end";
    case TextAnchor::middle: break;
  }
  return "middle";
}

void appendText(std::string& out, std::string_view cssClass, double x, double y,
                TextAnchor anchor, std::string_view content) {
  out += "<text";
  if (!cssClass.empty()) appendAttribute(out, "class", cssClass);
  appendAttribute(out, "x", x);
  appendAttribute(out, "y", y);
  // "start" is SVG's default anchor, so leaving it out changes nothing but the size of the file.
  if (anchor != TextAnchor::start) appendAttribute(out, "text-anchor", anchorName(anchor));
  out += '>';
  appendEscaped(out, content);
  out += "</text>\n";
}

void appendVerticalText(std::string& out, std::string_view cssClass, double x, double y,
                        std::string_view content) {
  out += "<text";
  appendAttribute(out, "class", cssClass);
  appendAttribute(out, "x", x);
  appendAttribute(out, "y", y);
  // The rotation names (x, y) as its centre. Without it the text would turn about the figure's
  // origin and land far from its place.
  std::string rotation = "rotate(-90 ";
  appendNumber(rotation, x);
  rotation += ' ';
  appendNumber(rotation, y);
  rotation += ')';
  appendAttribute(out, "transform", rotation);
  out += " text-anchor=\"middle\">";
  appendEscaped(out, content);
  out += "</text>\n";
}

void appendSvgStart(std::string& out, double width, double height, std::string_view title,
                    std::string_view description) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100%\"";
  std::string viewBox = "0 0 ";
  appendNumber(viewBox, width);
  viewBox += ' ';
  appendNumber(viewBox, height);
  appendAttribute(out, "viewBox", viewBox);
  appendAttribute(out, "font-family", kFontFamily);
  out += ">\n<title>";
  appendEscaped(out, title);
  out += "</title>\n<desc>";
  appendEscaped(out, description);
  out += "</desc>\n";
}

size_t characterCount(std::string_view text) {
  size_t count = 0;
  // Continuation bytes in UTF-8 have the form 10xxxxxx. Counting the other bytes counts the
  // characters: "é" takes two bytes and counts once.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
  return count;
}

std::string shortened(std::string_view text, size_t characters) {
  // A limit of 0 means no limit here, and it also keeps characters - 1 below from wrapping round.
  if (characterCount(text) <= characters || characters == 0) return std::string(text);
  size_t kept = 0;
  size_t end = 0;
  for (; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xc0) != 0x80) {
      // Stops at the first byte of the character whose place the ellipsis takes: "abcdef" cut to 4
      // keeps "abc" and ends as "abc…", four characters in all.
      if (kept == characters - 1) break;
      ++kept;
    }
  }
  return std::string(text.substr(0, end)) + "\xE2\x80\xA6";  // U+2026, the ellipsis
}

}  // namespace vesculan::plot
