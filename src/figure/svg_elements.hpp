#pragma once
// Pieces of SVG markup the figures share: attributes, text elements, the document head.

#include <string>
#include <string_view>

#include "figure/figure_layout.hpp"

namespace vesculan::plot {

// The colours every figure shares: the page, its texts and its tick labels.
inline constexpr const char* kBackground = "#ffffff";
inline constexpr const char* kTextColour = "#1d232a";
inline constexpr const char* kTickTextColour = "#4a525b";

inline constexpr const char* kFontFamily =
    "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";

// Appends one attribute: a blank, the name, ="value" (numbers with two decimals at most).
void appendAttribute(std::string& out, std::string_view name, double value);
void appendAttribute(std::string& out, std::string_view name, std::string_view value);

const char* anchorName(TextAnchor anchor);

// <text class x y text-anchor>content</text> and a line end; no class when cssClass is "".
void appendText(std::string& out, std::string_view cssClass, double x, double y,
                TextAnchor anchor, std::string_view content);
// A <text> element centred on (x, y) and turned a quarter left, read from bottom to top.
void appendVerticalText(std::string& out, std::string_view cssClass, double x, double y,
                        std::string_view content);

// The XML declaration and the <svg> start tag of a figure of the given natural size: the
// viewBox holds the size, width is 100% and there is no height, so a browser fits the
// figure to its window; then <title> and <desc>.
void appendSvgStart(std::string& out, double width, double height, std::string_view title,
                    std::string_view description);

// text cut to at most `characters` characters (counting UTF-8 sequences as one), ending in
// an ellipsis when cut.
std::string shortened(std::string_view text, size_t characters);

// The number of characters of UTF-8 text.
size_t characterCount(std::string_view text);

}  // namespace vesculan::plot
