// Checks a transiogram figure as a browser drew it:
//   figure_png_check size FIGURE.svg              prints the figure's natural width and height
//   figure_png_check check FIGURE.svg SHOT.png    checks the screenshot against the figure
//   figure_png_check check-lag-map FIGURE.svg SHOT.png   the same for a lag-map figure
//   figure_png_check crop SHOT.png X Y W H OUT.png  cuts out a region, for a closer look
//
// The screenshot may be smaller than the figure's natural size: the figure fits itself to
// the window, so everything is checked at the scale of the screenshot's width.
//
// The check: the screenshot has the figure's shape; every panel has ink inside its frame
// (the curves, their markers, the dashed proportion line); at the natural size the gaps
// between panels have none; the outer margins have none at any size; every class label has
// ink where it stands (so the font was there). Ink is a pixel clearly darker or more
// coloured than the white background; the light shading of the diagonal panels and the
// grid lines are too faint to count. For lag maps: every cell large enough to hold a pixel
// of its own shows its colour, and every panel title has ink.

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "figure/xml_document.hpp"

namespace {

using vesculan::plot::testing::XmlElement;

constexpr int kInkThreshold = 60;  // largest difference from white in any channel

// Pixels as readPng leaves them, one byte to a channel. The channels number 1 for grey, 2 for grey
// with alpha, 3 for RGB and 4 for RGBA, and pixel (x, y) starts at byte (y * width + x) *
// channels.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;  // rows one after the other, no filter bytes

  // One channel far enough from 255 is enough, so a bright yellow counts through its blue. At the
  // usual threshold of 60 a channel of 194 is ink and 195 is not. Alpha is left out, and x and y
  // must lie within the image.
  bool ink(int x, int y, int threshold = kInkThreshold) const {
    const uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * channels];
    const int colours = channels >= 3 ? 3 : 1;
    for (int c = 0; c < colours; ++c) {
      if (255 - pixel[c] > threshold) return true;
    }
    return false;
  }
  // Ink pixels among columns [left, right) and rows [top, bottom), clipped to the image.
  long inkCount(double left, double top, double right, double bottom,
                int threshold = kInkThreshold) const {
    // The edges are rounded inwards, so only pixels wholly inside the region count: from 10.3 to
    // 14.8 these are columns 11, 12 and 13. A region that is empty after clipping gives 0.
    const int x0 = std::max(0, static_cast<int>(std::ceil(left)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(top)));
    const int x1 = std::min(width, static_cast<int>(std::floor(right)));
    const int y1 = std::min(height, static_cast<int>(std::floor(bottom)));
    long count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) count += ink(x, y, threshold) ? 1 : 0;
    }
    return count;
  }
};

std::string readFile(const std::string& path) {
  // Binary mode keeps the bytes of a PNG as they are, where text mode may translate line ends on
  // some platforms.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t bigEndian(const std::string& data, size_t at) {
  // Each char passes through uint8_t first. Where char is signed, a byte such as 0x89 would
  // otherwise widen to a negative number and spoil the higher bits.
  return (static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3]));
}

// The Paeth predictor of PNG, for the bytes to the left, above and above left. It picks the one
// nearest to a + b - c, and ties go to a, then b. For 10, 20 and 12 the estimate is 18, the
// distances are 8, 2 and 6, and the result is 20. Another order of ties would decode wrong pixels.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

Image readPng(const std::string& path) {
  const std::string data = readFile(path);
  if (data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) throw std::runtime_error(path + ": not a PNG");
  Image image;
  std::string compressed;
  int depth = 0, colour = 0, interlace = 0;
  // A chunk is a length of 4 bytes, a kind of 4, the body and a checksum of 4, which is why each
  // step moves on by the length plus 12. The length counts the body alone.
  for (size_t at = 8; at + 8 <= data.size();) {
    const uint32_t length = bigEndian(data, at);
    const std::string kind = data.substr(at + 4, 4);
    if (at + 12 + length > data.size()) throw std::runtime_error(path + ": cut chunk");
    if (kind == "IHDR") {
      image.width = static_cast<int>(bigEndian(data, at + 8));
      image.height = static_cast<int>(bigEndian(data, at + 12));
      depth = static_cast<uint8_t>(data[at + 16]);
      colour = static_cast<uint8_t>(data[at + 17]);
      interlace = static_cast<uint8_t>(data[at + 20]);
    } else if (kind == "IDAT") {
      // The image data is a single zlib stream that may be split over several chunks at any byte,
      // so the parts are joined before they are inflated.
      compressed += data.substr(at + 8, length);
    } else if (kind == "IEND") {
      break;
    }
    at += 12 + length;
  }
  // Maps the colour type of the header to a number of channels. Palette images, type 3, get 0 and
  // are refused below, as are depths other than 8 bits and interlaced files.
  image.channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
  if (depth != 8 || image.channels == 0 || interlace != 0) {
    throw std::runtime_error(path + ": PNG kind not handled");
  }
  const size_t stride = static_cast<size_t>(image.width) * image.channels;
  // Each row is preceded by one byte naming its filter. A row of 100 RGB pixels thus takes 301
  // bytes here and 300 in the finished image.
  std::vector<uint8_t> raw((stride + 1) * image.height);
  uLongf rawSize = raw.size();
  // The inflated size has to match exactly, since the loops below index the rows by the header's
  // width and height.
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 compressed.size()) != Z_OK ||
      rawSize != raw.size()) {
    throw std::runtime_error(path + ": cannot inflate the image data");
  }
  image.pixels.resize(stride * image.height);
  const int bpp = image.channels;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* out = &image.pixels[y * stride];
    const uint8_t* up = y > 0 ? &image.pixels[(y - 1) * stride] : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      // a is the same channel of the pixel to the left, b of the one above and c of the one above
      // left; outside the image they count as 0. They are read from the decoded output, so rows
      // must be undone from the top and bytes from the left.
      const int a = i >= static_cast<size_t>(bpp) ? out[i - bpp] : 0;
      const int b = up ? up[i] : 0;
      const int c = (up && i >= static_cast<size_t>(bpp)) ? up[i - bpp] : 0;
      int predictor = 0;
      switch (filter) {
        case 0: predictor = 0; break;
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = paeth(a, b, c); break;
        default: throw std::runtime_error(path + ": unknown row filter");
      }
      // The sum wraps at 256, as the filters require: 200 plus a predictor of 100 gives 44.
      out[i] = static_cast<uint8_t>(in[i] + predictor);
    }
  }
  return image;
}

void appendChunk(std::string& out, const char* kind, const std::string& body) {
  auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
  };
  put32(static_cast<uint32_t>(body.size()));
  // The checksum covers the kind and the body but not the length, so these two are joined first.
  // The kind must have four characters.
  const std::string typed = std::string(kind, 4) + body;
  out += typed;
  put32(static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// Writes a region as a PNG with the channels of the source image. The region has to lie within the
// image, as the rows are copied straight from its pixels.
void writeCrop(const Image& image, int x, int y, int w, int h, const std::string& path) {
  std::string raw;
  for (int row = y; row < y + h; ++row) {
    // Filter 0 stands before each row, so the pixel bytes follow unchanged.
    raw += '\0';
    const size_t start = (static_cast<size_t>(row) * image.width + x) * image.channels;
    raw.append(reinterpret_cast<const char*>(&image.pixels[start]),
               static_cast<size_t>(w) * image.channels);
  }
  // compressBound gives the largest size the packed data can need. compress then sets size to the
  // bytes really used, and the string is cut to that, or the chunk would carry spare bytes.
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size,
           reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  std::string header;
  auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xff);
  };
  put32(static_cast<uint32_t>(w));
  put32(static_cast<uint32_t>(h));
  // The reverse of the mapping in readPng, so that a crop can be read by this program again.
  const int colour = image.channels == 1 ? 0 : image.channels == 2 ? 4 : image.channels == 3 ? 2 : 6;
  // The braces make a string of exactly five bytes, zeros included: depth 8, the colour type, and
  // 0 for compression, filter and interlace. With width and height this makes the 13 bytes of the
  // header.
  header += std::string{8, static_cast<char>(colour), 0, 0, 0};
  std::string out = "\x89PNG\r\n\x1a\n";
  appendChunk(out, "IHDR", header);
  appendChunk(out, "IDAT", packed);
  appendChunk(out, "IEND", "");
  std::ofstream(path, std::ios::binary) << out;
}

struct Box {
  double x, y, width, height;
  std::string name;
};

// The place is that of the SVG text: y is the baseline, and the anchor says which part of the text
// stands at x. The kind is the class attribute, used in messages.
struct Label {
  double x, y;
  std::string anchor, text, kind;
};

struct Cell {
  double x, y, width, height;
  int red, green, blue;
};

// What the checks need from an SVG, in the units of its viewBox until scaled() turns them into
// pixels of the screenshot.
struct Figure {
  double width = 0, height = 0;
  std::vector<Box> panels;
  std::vector<Label> labels;
  std::vector<Cell> cells;
};

double numberAttribute(const XmlElement& element, const char* name) {
  const std::string* value = element.attribute(name);
  // A missing attribute stops the reading, because a default such as 0 would move the checks to
  // the wrong place.
  if (!value) throw std::runtime_error("<" + element.name + "> lacks " + name);
  return std::stod(*value);
}

Figure readFigure(const std::string& path) {
  const std::string text = readFile(path);
  const auto root = vesculan::plot::testing::parseXmlDocument(text);
  if (root->name != "svg") throw std::runtime_error(path + ": the root element is not svg");
  Figure figure;
  // The figure fits the window: width 100%, its natural size in the viewBox.
  if (root->attributeOr("width") != "100%" || root->attribute("height") != nullptr) {
    throw std::runtime_error(path + ": the figure does not fit itself to the window");
  }
  double x = -1, y = -1;
  if (std::sscanf(root->attributeOr("viewBox").c_str(), "%lf %lf %lf %lf", &x, &y,
                  &figure.width, &figure.height) != 4 ||
      x != 0 || y != 0) {
    throw std::runtime_error(path + ": the viewBox is not \"0 0 WIDTH HEIGHT\"");
  }
  vesculan::plot::testing::forEachElement(*root, [&](const XmlElement& element) {
    // Panels of transiograms and frames of lag maps share one list, so the search for ink inside
    // the frame serves both kinds of figure.
    if (element.name == "rect" && (element.hasClass("panel") || element.hasClass("lag-map-frame"))) {
      figure.panels.push_back({numberAttribute(element, "x"), numberAttribute(element, "y"),
                               numberAttribute(element, "width"),
                               numberAttribute(element, "height"), element.attributeOr("id")});
    }
    if (element.name == "rect" && element.hasClass("lag-cell")) {
      const std::string fill = element.attributeOr("fill");
      // The six digits after the # are read as one number and split into bytes: #ff8000 becomes
      // 255, 128 and 0. A fill of any other length gives -1 and is refused.
      const long colour = fill.size() == 7 ? std::stol(fill.substr(1), nullptr, 16) : -1;
      if (colour < 0) throw std::runtime_error("a lag cell without a #rrggbb fill");
      figure.cells.push_back({numberAttribute(element, "x"), numberAttribute(element, "y"),
                              numberAttribute(element, "width"), numberAttribute(element, "height"),
                              static_cast<int>(colour >> 16), static_cast<int>((colour >> 8) & 0xff),
                              static_cast<int>(colour & 0xff)});
    }
    if (element.name == "text" &&
        (element.hasClass("column-label") || element.hasClass("row-label") ||
         element.hasClass("panel-title"))) {
      figure.labels.push_back({numberAttribute(element, "x"), numberAttribute(element, "y"),
                               element.attributeOr("text-anchor", "start"), element.text,
                               element.attributeOr("class")});
    }
  });
  return figure;
}

// Scales every place of the figure to the screenshot's width.
Figure scaled(Figure figure, double scale) {
  figure.width *= scale;
  figure.height *= scale;
  for (Box& panel : figure.panels) {
    panel.x *= scale, panel.y *= scale, panel.width *= scale, panel.height *= scale;
  }
  for (Label& label : figure.labels) label.x *= scale, label.y *= scale;
  for (Cell& cell : figure.cells) {
    cell.x *= scale, cell.y *= scale, cell.width *= scale, cell.height *= scale;
  }
  return figure;
}

int check(const std::string& svgPath, const std::string& pngPath, bool lagMaps) {
  const Figure natural = readFigure(svgPath);
  const Image image = readPng(pngPath);
  // The width alone sets the scale; the height is then compared with it, which shows a screenshot
  // of another shape.
  const double scale = image.width / natural.width;
  const bool naturalSize = std::fabs(scale - 1) < 1e-9;
  const Figure figure = scaled(natural, scale);
  std::vector<std::string> failures;
  // Failures are collected instead of ending the check, so one run reports all it finds.
  auto failure = [&](const std::string& text) { failures.push_back(text); };

  // One pixel is allowed, as the scaled height is seldom a whole number.
  if (std::abs(image.height - figure.height) > 1.0) {
    failure("the screenshot is " + std::to_string(image.width) + " x " +
            std::to_string(image.height) + ", the figure at its scale " +
            std::to_string(figure.width) + " x " + std::to_string(figure.height));
  }
  if (!lagMaps) {
    // The panels form a matrix of classes by classes. Sixteen give a side of 4; fifteen also round
    // to 4, but 4 * 4 is not 15, so they fail.
    const auto side = static_cast<size_t>(std::lround(std::sqrt(figure.panels.size())));
    if (side == 0 || side * side != figure.panels.size()) {
      failure(std::to_string(figure.panels.size()) + " panels do not make a square");
    }
  } else if (figure.cells.empty()) {
    failure("the lag-map figure has no cells");
  }
  // Shrunk, thin lines blend into lighter pixels: a fainter ink counts there.
  const int panelInk = naturalSize ? kInkThreshold : kInkThreshold / 3;
  for (const Box& panel : figure.panels) {
    // The region starts 2 units inside the frame, so the frame's own line cannot pass for a curve
    // in an empty panel.
    if (image.inkCount(panel.x + 2 * scale, panel.y + 2 * scale,
                       panel.x + panel.width - 2 * scale, panel.y + panel.height - 2 * scale,
                       panelInk) < (naturalSize ? 8 : 4)) {
      failure(panel.name + " has no ink inside its frame");
    }
  }
  long cellsSeen = 0;
  for (const Cell& cell : figure.cells) {
    // Cells are already in pixels of the screenshot. Below 3 pixels a neighbour's colour may blend
    // into the middle, so such cells are passed over and not counted as seen.
    if (cell.width < 3 || cell.height < 3) continue;
    const int x = static_cast<int>(cell.x + cell.width / 2);
    const int y = static_cast<int>(cell.y + cell.height / 2);
    if (x >= image.width || y >= image.height || image.channels < 3) continue;
    const uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
    ++cellsSeen;
    // Each channel may differ by up to 12, which leaves room for small changes in drawing: 200
    // against 212 passes, 213 fails.
    if (std::abs(pixel[0] - cell.red) > 12 || std::abs(pixel[1] - cell.green) > 12 ||
        std::abs(pixel[2] - cell.blue) > 12) {
      char text[160];
      std::snprintf(text, sizeof text, "the cell at %.1f, %.1f shows #%02x%02x%02x, not #%02x%02x%02x",
                    cell.x, cell.y, pixel[0], pixel[1], pixel[2], cell.red, cell.green, cell.blue);
      failure(text);
    }
  }
  // Without this, a screenshot too small to test any cell would pass with no colour compared.
  if (lagMaps && cellsSeen == 0) failure("no lag cell is large enough to be checked");

  // The gaps between panels (at the natural size) and the outer margins stay blank.
  if (!figure.panels.empty() && naturalSize && !lagMaps) {
    std::vector<double> xs, ys;
    // Panels in one column share the same x and those in one row the same y, so the distinct
    // values, once sorted, are the columns and rows of the matrix.
    for (const Box& panel : figure.panels) {
      if (std::find(xs.begin(), xs.end(), panel.x) == xs.end()) xs.push_back(panel.x);
      if (std::find(ys.begin(), ys.end(), panel.y) == ys.end()) ys.push_back(panel.y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // One size serves for width and height, as the panels are squares of equal size.
    const double size = figure.panels.front().width;
    const double top = ys.front(), bottom = ys.back() + size;
    const double left = xs.front(), right = xs.back() + size;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // The strip keeps one pixel away from the frames on both sides, so their edges do not count.
      // Any ink at all makes the count true and is reported.
      if (const long count = image.inkCount(xs[i] + size + 1, top, xs[i + 1] - 1, bottom)) {
        failure(std::to_string(count) + " ink pixels in the gap after the column at x " +
                std::to_string(xs[i]));
      }
    }
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
      if (const long count = image.inkCount(left, ys[i] + size + 1, right, ys[i + 1] - 1)) {
        failure(std::to_string(count) + " ink pixels in the gap after the row at y " +
                std::to_string(ys[i]));
      }
    }
  }
  // The margin is 8 units of the figure at any scale, so a screenshot at half size has 4 blank
  // pixels on each side.
  const double margin = 8 * scale;
  const struct {
    const char* name;
    double left, top, right, bottom;
  } margins[] = {{"top", 0, 0, double(image.width), margin},
                 {"bottom", 0, image.height - margin, double(image.width), double(image.height)},
                 {"left", 0, 0, margin, double(image.height)},
                 {"right", image.width - margin, 0, double(image.width), double(image.height)}};
  for (const auto& strip : margins) {
    if (const long count = image.inkCount(strip.left, strip.top, strip.right, strip.bottom)) {
      failure(std::to_string(count) + " ink pixels in the " + strip.name + " margin");
    }
  }

  for (const Label& label : figure.labels) {
    // Allows 12 units for each byte of the text, and for one at least. Two characters centred at x
    // 100 are looked for from 88 to 112 at the natural size.
    const double reach = 12.0 * scale * std::max<size_t>(1, label.text.size());
    const double start = label.anchor == "end"      ? label.x - reach
                         : label.anchor == "middle" ? label.x - reach / 2
                                                    : label.x;
    // The box runs from 14 units above the baseline to 2 below it. A shrunk label needs only 3
    // pixels of ink, as it covers fewer.
    if (image.inkCount(start, label.y - 14 * scale, start + reach, label.y + 2 * scale) <
        (naturalSize ? 6 : 3)) {
      failure("the " + label.kind + " \"" + label.text + "\" has no ink");
    }
  }

  // Prints the first 40 failures and then only the number of the rest, so a blank screenshot of a
  // large figure does not flood the output.
  for (size_t i = 0; i < failures.size() && i < 40; ++i) {
    std::printf("%s: %s\n", pngPath.c_str(), failures[i].c_str());
  }
  if (failures.size() > 40) std::printf("... and %zu more\n", failures.size() - 40);
  if (!failures.empty()) return 1;
  std::printf("%s: at scale %.3f, %zu panels inked, %ld cells in their colours, margins blank, "
              "%zu labels drawn\n",
              pngPath.c_str(), scale, figure.panels.size(), cellsSeen, figure.labels.size());
  return 0;
}

}  // namespace

// The exit code is 0 when the command succeeds, 1 when a check fails or an exception is caught,
// and 2 when the arguments fit no command.
int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "size") {
      const Figure figure = readFigure(arguments[1]);
      // The viewBox may hold fractions; the size is printed in whole numbers.
      std::printf("%ld %ld\n", std::lround(figure.width), std::lround(figure.height));
      return 0;
    }
    if (arguments.size() == 3 && arguments[0] == "check") {
      return check(arguments[1], arguments[2], false);
    }
    if (arguments.size() == 3 && arguments[0] == "check-lag-map") {
      return check(arguments[1], arguments[2], true);
    }
    if (arguments.size() == 7 && arguments[0] == "crop") {
      // A number that cannot be read makes stoi throw, which ends in the handler below like any
      // other error.
      writeCrop(readPng(arguments[1]), std::stoi(arguments[2]), std::stoi(arguments[3]),
                std::stoi(arguments[4]), std::stoi(arguments[5]), arguments[6]);
      return 0;
    }
    std::fprintf(stderr,
                 "usage: figure_png_check size SVG | check SVG PNG | check-lag-map SVG PNG | "
                 "crop PNG X Y W H OUT\n");
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "figure_png_check: %s\n", error.what());
    return 1;
  }
}
