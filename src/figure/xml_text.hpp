#pragma once
// Writing text and numbers into an XML document.

#include <string>
#include <string_view>

namespace vesculan::plot {

// Appends text with &, <, >, " and ' written as entities, so it may stand in element content
// and in attribute values alike. Control characters that XML 1.0 does not allow become '?',
// bytes that are not well-formed UTF-8 (a file name's, say) the replacement character U+FFFD.
void appendEscaped(std::string& out, std::string_view text);
std::string escapeXml(std::string_view text);

// Appends value with at most two decimals and no trailing zeros ("12.5", "7", "0.25");
// a value that rounds to zero is written "0", never "-0". Independent of the locale.
void appendNumber(std::string& out, double value);

}  // namespace vesculan::plot
