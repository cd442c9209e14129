/*
 * Reads a folder of result files back into one TransiogramSet and throws a PlotError at the first
 * thing that does not match the layout of a run. File 1 goes first because it fixes the
 * dimensions: its width line gives the lag width, its header the class count, the number of its
 * remaining lines the lag count. The further files are then checked against those values and fill
 * in their own from-classes. In each file the header becomes a list of ClassPairs, which tells
 * what each column of the lag lines means. Lines and fields are views into the file's bytes, so
 * those must outlive the parsing.
 */
#include "output/result_file_parser.hpp"

#include <charconv>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "output/result_file_format.hpp"
#include "figure/plot_error.hpp"
#include "figure/plot_files.hpp"

namespace vesculan::plot {

namespace {

namespace format = result_file_format;

// A free-form line as the files hold it: a blank, then the text.
std::string freeFormLine(const char* text) { return std::string(" ") + text; }

// One value column of the lag lines: the probability of going from fromClass to toClass, both
// counted from 1.
struct ClassPair {
  int32_t fromClass;
  int32_t toClass;
};

// "p( 1, 2)", the way the header writes a pair.
std::string pairText(const ClassPair& pair) {
  // Two int32 values take at most 11 characters each, so with the four fixed characters and the
  // terminator 27 bytes are enough.
  char text[32];
  std::snprintf(text, sizeof text, "p(%2d,%2d)", pair.fromClass, pair.toClass);
  return text;
}

// Keeps messages short when the file is something else entirely: a text of 61 characters shows its
// first 60 and "...".
std::string quotedText(std::string_view text) {
  constexpr size_t kShown = 60;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

// One line of a file: its text without the line end, and whether a line end followed it.
struct TextLine {
  // A view into the bytes given to splitLines, not a copy.
  std::string_view text;
  // False at most for the last line of a file, when no LF follows it.
  bool ended;
};

// Lines end at LF; a CR just before the LF belongs to the line end.
std::vector<TextLine> splitLines(std::string_view bytes) {
  std::vector<TextLine> lines;
  size_t start = 0;
  // Bytes that end with LF add no empty line after it, and empty bytes give no lines at all.
  // "a\r\nb" gives "a" (ended) and "b" (not ended).
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      std::string_view rest = bytes.substr(start);
      // A CR whose LF is absent is dropped from the text too, but the line still counts as not
      // ended, so take() refuses it.
      if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
      lines.push_back({rest, false});
      break;
    }
    std::string_view text = bytes.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back({text, true});
    start = end + 1;
  }
  return lines;
}

// The lines of one result file, taken one after the other.
class ResultFileLines {
 public:
  // The lines keep pointing into bytes, so the caller must hold the string behind them for as long
  // as this object or a line taken from it is used.
  ResultFileLines(std::string path, std::string_view bytes)
      : path_(std::move(path)), lines_(splitLines(bytes)) {}

  const std::string& path() const { return path_; }
  // Lines not yet taken, a cut-off last one included; readResultFiles derives the lag count from
  // this.
  size_t remaining() const { return lines_.size() - next_; }
  bool atEnd() const { return next_ == lines_.size(); }
  int64_t lineNumber() const { return static_cast<int64_t>(next_); }  // of the line taken last

  // The next line. Fails when the file ends before it (`expected` says what should have
  // come) or when the file ends inside it.
  std::string_view take(const std::string& expected) {
    if (atEnd()) {
      // An empty file has no line to point at, so this error names the path alone.
      if (lines_.empty()) throw PlotError(path_, "the file is empty; expected " + expected);
      throw PlotError(path_, lineNumber() + 1, "the file ends here; expected " + expected);
    }
    // The cursor moves before the check below, so that fail() names this line and not the one
    // before it.
    const TextLine& line = lines_[next_++];
    if (!line.ended) {
      fail("the line is cut off: the file ends inside it, before its line end");
    }
    return line.text;
  }

  // Fails at the line taken last.
  [[noreturn]] void fail(const std::string& detail) const {
    throw PlotError(path_, lineNumber(), detail);
  }

 private:
  std::string path_;
  std::vector<TextLine> lines_;
  // Index of the next line counted from 0, which is also the number, counted from 1, of the line
  // taken last; 0 before the first take().
  size_t next_ = 0;
};

// Skips spaces only, not tabs. Returns text.size() when nothing else follows, so callers must
// compare with the size before reading a character.
size_t skipBlanks(std::string_view text, size_t position) {
  while (position < text.size() && text[position] == ' ') ++position;
  return position;
}

// A plain range comparison holds for negative char values too and does not depend on the locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A right-aligned integer field: blanks, an optional minus sign, digits, nothing after.
bool parseIntegerField(std::string_view field, int64_t& value) {
  size_t position = skipBlanks(field, 0);
  const size_t begin = position;
  if (position < field.size() && field[position] == '-') ++position;
  const size_t digits = position;
  while (position < field.size() && isDigit(field[position])) ++position;
  // At most 18 digits, leading zeros included, always fit an int64_t, so the conversion below
  // cannot overflow. A field of blanks or a lone minus sign has no digits and is refused.
  if (position == digits || position != field.size() || position - digits > 18) return false;
  const auto result = std::from_chars(field.data() + begin, field.data() + field.size(), value);
  return result.ec == std::errc() && result.ptr == field.data() + field.size();
}

// A fixed-point field: blanks, an optional minus sign, digits with one point among or before
// them ("  .2500", " 1.0000"), nothing after.
bool parseFixedField(std::string_view field, double& value) {
  // The characters are checked by hand first because std::from_chars would also take "inf" and
  // "nan", and would not skip the leading blanks. For "  .2500" begin is 2, four digits and one
  // point are seen, and the value is 0.25.
  size_t position = skipBlanks(field, 0);
  const size_t begin = position;
  if (position < field.size() && field[position] == '-') ++position;
  size_t digitCount = 0;
  bool pointSeen = false;
  for (; position < field.size(); ++position) {
    const char c = field[position];
    if (isDigit(c)) {
      ++digitCount;
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
    } else {
      return false;
    }
  }
  // Refuses a blank field, "-" and "." alone; "1" and "1." pass, since the point is optional and
  // may come last.
  if (digitCount == 0) return false;
  const auto result = std::from_chars(field.data() + begin, field.data() + field.size(), value,
                                      std::chars_format::fixed);
  return result.ec == std::errc() && result.ptr == field.data() + field.size();
}

// The fields of a numeric line: every field ends with ';', so the text after the last ';'
// must be empty. Returns false when it is not.
bool splitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(';', start);
    // For "  0; 1.0000;" the fields are "  0" and " 1.0000", and start ends at the line's size, so
    // the result is true. An empty line also gives true, with no fields, so callers must check the
    // count themselves.
    if (end == std::string_view::npos) return start == line.size();
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
}

// The comparison is exact, so expected must carry the leading blank that freeFormLine adds.
void expectLine(ResultFileLines& lines, std::string_view expected) {
  const std::string_view line = lines.take("the line " + quotedText(expected));
  if (line != expected) {
    lines.fail("expected the line " + quotedText(expected) + ", found " + quotedText(line) +
               "; this is not a result file of a run");
  }
}

int32_t parseWidthLine(ResultFileLines& lines) {
  const std::string_view line = lines.take("the tolerance width line");
  const std::string widthText = freeFormLine(format::kWidthText);
  if (line.substr(0, widthText.size()) != widthText) {
    lines.fail("expected the tolerance width line " + quotedText(widthText) + ", found " +
               quotedText(line) + "; this is not a result file of a run");
  }
  int64_t width = 0;
  // Parsed as 64 bits so that a width such as 2147483648 reaches the range checks below with its
  // true value and gets its own message; after them the cast to int32_t loses nothing.
  if (!parseIntegerField(line.substr(widthText.size()), width)) {
    lines.fail("the tolerance width " + quotedText(line.substr(widthText.size())) +
               " is not a whole number");
  }
  if (width < 1) {
    lines.fail("the tolerance width " + std::to_string(width) + " is not at least 1");
  }
  constexpr int64_t kLargestWidth = std::numeric_limits<int32_t>::max();
  if (width > kLargestWidth) {
    lines.fail("the tolerance width " + std::to_string(width) + " is larger than " +
               std::to_string(kLargestWidth) + ", the largest a run takes");
  }
  return static_cast<int32_t>(width);
}

// The class pairs of the header line "  h ;p( 1, 1); p( 1, 2); ...", in order.
std::vector<ClassPair> parseHeaderLine(ResultFileLines& lines) {
  const std::string_view line = lines.take("the header line");
  // position counts from 0, the column shown from 1.
  auto failAt = [&](size_t position, const std::string& detail) {
    lines.fail("malformed header line at column " + std::to_string(position + 1) + ": " +
               detail);
  };
  auto expectText = [&](size_t& position, std::string_view text) {
    // position grows only past characters already matched, so it never exceeds the line's size and
    // substr cannot throw. At the end of the line the view is empty and the mismatch is reported
    // there.
    if (line.substr(position, text.size()) != text) {
      failAt(position, "expected \"" + std::string(text) + "\"");
    }
    position += text.size();
  };
  auto classNumber = [&](size_t& position) {
    position = skipBlanks(line, position);
    // Stopping after four digits keeps the value well inside int32_t. A fifth digit is left in
    // place and fails as a missing "," or ");" at its column.
    const size_t begin = position;
    while (position < line.size() && isDigit(line[position]) && position - begin < 4) ++position;
    if (position == begin) failAt(begin, "expected a class number");
    int32_t value = 0;
    std::from_chars(line.data() + begin, line.data() + position, value);
    return value;
  };

  size_t position = skipBlanks(line, 0);
  expectText(position, "h");
  position = skipBlanks(line, position);
  expectText(position, ";");
  std::vector<ClassPair> pairs;
  for (;;) {
    // Blanks are skipped before the end test, so the line may end right after the last ");" or
    // with blanks behind it.
    position = skipBlanks(line, position);
    if (position == line.size()) break;
    expectText(position, "p(");
    ClassPair pair{};
    pair.fromClass = classNumber(position);
    expectText(position, ",");
    pair.toClass = classNumber(position);
    expectText(position, ");");
    pairs.push_back(pair);
  }
  if (pairs.empty()) lines.fail("the header line names no class pair");
  return pairs;
}

// The pairs a file holds: from-classes rows.firstRow..rows.lastRow, to-classes 1..classCount.
std::vector<ClassPair> expectedPairs(format::FileRows rows, int32_t classCount) {
  // The to-class runs fastest, as in the header. File 2 of a run with 9 classes has rows 9 to 16
  // and so 8 * 9 = 72 pairs, though only row 9 is a real class.
  std::vector<ClassPair> pairs;
  for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
    for (int32_t to = 1; to <= classCount; ++to) pairs.push_back({from, to});
  }
  return pairs;
}

// context names what should be there: "file 2 of a run with 9 classes".
void checkPairs(const ResultFileLines& lines, const std::vector<ClassPair>& found,
                const std::vector<ClassPair>& expected, const std::string& context) {
  // Must come before the loop, which indexes both lists with the same column.
  if (found.size() != expected.size()) {
    lines.fail("the header line names " + std::to_string(found.size()) +
               " class pairs, where " + context + " names " + std::to_string(expected.size()));
  }
  for (size_t column = 0; column < found.size(); ++column) {
    if (found[column].fromClass != expected[column].fromClass ||
        found[column].toClass != expected[column].toClass) {
      lines.fail("header pair " + std::to_string(column + 1) + " is " +
                 pairText(found[column]) + ", where " + context + " has " +
                 pairText(expected[column]));
    }
  }
}

// The class count that file 1's header shows: 8 rows of pairs, to-classes 1 to the count.
int32_t classCountOfHeader(const ResultFileLines& lines, const std::vector<ClassPair>& pairs) {
  // File 1 shows eight rows even for fewer classes, so the division works for small runs too: 24
  // pairs mean 3 classes, 72 mean 9. The count is at least 1, because parseHeaderLine refuses a
  // header without pairs.
  const size_t rows = static_cast<size_t>(format::kRowsPerFile);
  if (pairs.size() % rows != 0) {
    lines.fail("the header line names " + std::to_string(pairs.size()) +
               " class pairs; file 1 names 8 from-classes times the number of classes");
  }
  const size_t classCount = pairs.size() / rows;
  if (classCount > static_cast<size_t>(format::kMaxClasses)) {
    lines.fail("the header line names " + std::to_string(classCount) +
               " classes; a run has at most " + std::to_string(format::kMaxClasses));
  }
  const auto count = static_cast<int32_t>(classCount);
  // A number of pairs divisible by eight does not yet prove their order, so each pair is compared
  // with what a run of this size writes.
  checkPairs(lines, pairs, expectedPairs(format::fileRows(1, count), count),
             "file 1 of a run with " + std::to_string(count) + " classes");
  return count;
}

// The line is parsed only after the header below it has given the class count. By then lines
// stands further on, so the line's own number is passed in and lines.fail() is not used.
void readProportions(const ResultFileLines& lines, int64_t lineNumber, std::string_view line,
                     TransiogramSet& set) {
  std::vector<std::string_view> fields;
  auto fail = [&](const std::string& detail) {
    throw PlotError(lines.path(), lineNumber, detail);
  };
  if (!splitFields(line, fields)) fail("the class proportions line does not end with ';'");
  const int32_t classCount = set.classCount();
  if (fields.size() != static_cast<size_t>(classCount)) {
    fail("the class proportions line holds " + std::to_string(fields.size()) +
         " values; the header line names " + std::to_string(classCount) + " classes");
  }
  for (int32_t k = 1; k <= classCount; ++k) {
    double value = 0;
    const std::string_view field = fields[static_cast<size_t>(k - 1)];
    if (!parseFixedField(field, value)) {
      fail("the proportion of class " + std::to_string(k) + ", " + quotedText(field) +
           ", is not a number");
    }
    // Written as a negated range, so a NaN would be refused as well.
    if (!(value >= 0.0 && value <= 1.0)) {
      fail("the proportion of class " + std::to_string(k) + ", " + quotedText(field) +
           ", lies outside 0 to 1");
    }
    set.setClassProportion(k, value);
  }
}

// A lag centre that does not fit the three characters of its field is written "***".
bool fitsCentreField(int64_t centre) { return centre >= -99 && centre <= 999; }

// A from-class without a single pair at a lag shows a row of zeros there; a class that had
// pairs has probabilities summing to 1 and so at least one that is not zero. Each from-class
// of `pairs` is checked once, at the first of its pairs.
void markRowsWithoutPairs(const std::vector<ClassPair>& pairs, int32_t lag, TransiogramSet& set) {
  for (const ClassPair& pair : pairs) {
    // Relies on checkPairs having shown that each from-class of the file has a pair with to-class
    // 1. Rows above the class count are padding and have no place in the set.
    if (pair.toClass != 1 || pair.fromClass > set.classCount()) continue;
    bool allZero = true;
    for (int32_t to = 1; to <= set.classCount() && allZero; ++to) {
      allZero = set.probability(pair.fromClass, to, lag) == 0.0;
    }
    if (allZero) set.markWithoutPairs(pair.fromClass, lag);
  }
}

// The lag-0 line and the lines of lags 1 to set.lagCount(); the columns are `pairs`, and
// the rows above the class count are skipped.
void readLagLines(ResultFileLines& lines, const std::vector<ClassPair>& pairs,
                  const std::string& firstFileName, TransiogramSet& set) {
  std::vector<std::string_view> fields;
  // One field more than the pairs, for the lag centre at the head of the line.
  fields.reserve(pairs.size() + 1);
  const int32_t lagCount = set.lagCount();
  for (int32_t lag = 0; lag <= lagCount; ++lag) {
    // Reached only in files 2 to 4, when they hold fewer lags than file 1; the lag count was taken
    // from file 1's own lines.
    if (lines.atEnd()) {
      if (lag == 0) lines.take("the lag-0 line");
      throw PlotError(lines.path(), lines.lineNumber() + 1,
                      "the file ends after lag " + std::to_string(lag - 1) + "; " +
                          firstFileName + " holds " + std::to_string(lagCount) + " lags");
    }
    const std::string_view line =
        lines.take(lag == 0 ? std::string("the lag-0 line") : "the line of lag " + std::to_string(lag));
    // splitFields accepts an empty line and gives no fields, and the count message below subtracts
    // 1 from their number, which would wrap around at zero.
    if (line.empty()) lines.fail("the line is empty; expected the line of lag " + std::to_string(lag));
    if (!splitFields(line, fields)) {
      lines.fail("the line does not end with ';' after its last value (the line of lag " +
                 std::to_string(lag) + ")");
    }
    if (fields.size() != pairs.size() + 1) {
      lines.fail("the line holds " + std::to_string(fields.size() - 1) +
                 " values; the header line names " + std::to_string(pairs.size()) +
                 " class pairs");
    }

    const std::string_view centreField = fields[0];
    const int64_t expectedCentre = set.lagCentre(lag);
    int64_t centre = 0;
    // Asterisks hide the number, so they are accepted only where the expected centre really does
    // not fit: at 1000 they pass, at 999 they are an error.
    if (skipBlanks(centreField, 0) < centreField.size() &&
        centreField.substr(skipBlanks(centreField, 0)) == "***") {
      if (fitsCentreField(expectedCentre)) {
        lines.fail("the lag centre is written \"***\", but lag " + std::to_string(lag) +
                   " at tolerance width " + std::to_string(set.lagWidth()) + " is centred at " +
                   std::to_string(expectedCentre));
      }
    } else if (!parseIntegerField(centreField, centre)) {
      lines.fail("the lag centre " + quotedText(centreField) + " is not a whole number");
    } else if (centre != expectedCentre) {
      lines.fail("the lag centre " + std::to_string(centre) + " does not match lag " +
                 std::to_string(lag) + " at tolerance width " + std::to_string(set.lagWidth()) +
                 ", centred at " + std::to_string(expectedCentre));
    }

    for (size_t column = 0; column < pairs.size(); ++column) {
      const ClassPair& pair = pairs[column];
      // The padding rows are skipped before their fields are parsed, so their contents are not
      // checked, only their number.
      if (pair.fromClass > set.classCount()) continue;
      // Field 0 is the lag centre, so the value of pair `column` stands one further on.
      const std::string_view field = fields[column + 1];
      double value = 0;
      if (!parseFixedField(field, value)) {
        lines.fail("value " + std::to_string(column + 1) + " (" + pairText(pair) + "), " +
                   quotedText(field) + ", is not a number");
      }
      if (!(value >= 0.0 && value <= 1.0)) {
        lines.fail("value " + std::to_string(column + 1) + " (" + pairText(pair) + "), " +
                   quotedText(field) + ", lies outside 0 to 1");
      }
      set.setProbability(pair.fromClass, pair.toClass, lag, value);
    }
    // Must follow the loop above, because it reads the row's probabilities back from the set. Rows
    // of zeros at lag 0 are not marked.
    if (lag > 0) markRowsWithoutPairs(pairs, lag, set);
  }
  // Taking the surplus line first moves the cursor onto it, so that fail() names that line; if it
  // is cut off, take() reports this instead.
  if (!lines.atEnd()) {
    lines.take("nothing");
    lines.fail("the line follows the last lag; " + firstFileName + " holds " +
               std::to_string(lagCount) + " lags");
  }
}

}  // namespace

std::string resultFilePath(const std::string& folder, const std::string& name) {
  // An empty folder gives the bare name, relative to the current directory; adding "/" here would
  // point at the root.
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

TransiogramSet readResultFiles(const std::string& folder) {
  const std::string firstName = format::fileName(1);
  const std::string firstPath = resultFilePath(folder, firstName);
  // Held in a named variable until the function returns, since the lines and proportionsLine point
  // into it.
  const std::string firstBytes = readWholeFile(firstPath);
  ResultFileLines first(firstPath, firstBytes);

  const int32_t lagWidth = parseWidthLine(first);
  expectLine(first, freeFormLine(format::kProportionsTitle));
  const std::string_view proportionsLine = first.take("the class proportions line");
  // Kept now, because the cursor will have moved on when readProportions needs it.
  const int64_t proportionsLineNumber = first.lineNumber();
  expectLine(first, freeFormLine(format::kTransiogramsTitle));
  const std::vector<ClassPair> firstPairs = parseHeaderLine(first);
  const int32_t classCount = classCountOfHeader(first, firstPairs);

  // The lag-0 line and one line per lag follow; a line cut short among them is found when
  // it is read.
  if (first.atEnd()) first.take("the lag-0 line");
  // One line less for lag 0. The check above guarantees at least one remaining line, so the
  // unsigned subtraction cannot wrap; a file with the lag-0 line alone gives 0 lags.
  const size_t lagLines = first.remaining() - 1;
  if (lagLines > static_cast<size_t>(format::kMaxLags)) {
    throw PlotError(firstPath, first.lineNumber() + 2 + format::kMaxLags,
                    "more than " + std::to_string(format::kMaxLags) +
                        " lag lines; a run writes at most that many");
  }
  // Both readers below take the class count from the set, so it must be built first.
  TransiogramSet set(classCount, lagWidth, static_cast<int32_t>(lagLines));
  readProportions(first, proportionsLineNumber, proportionsLine, set);
  readLagLines(first, firstPairs, firstName, set);

  const std::string because = "the header line of " + firstName + " names " +
                              std::to_string(classCount) +
                              " classes, so the run wrote this file as well";
  // Only the files a run of this size writes are opened: 8 classes need file 1 alone, 9 also file
  // 2. Higher-numbered files left in the folder are ignored.
  for (int32_t number = 2; number <= format::filesWritten(classCount); ++number) {
    const std::string path = resultFilePath(folder, format::fileName(number));
    std::string bytes;
    try {
      bytes = readWholeFile(path);
    } catch (const PlotError& error) {
      // Thrown anew to add why the file is needed, since the folder alone does not show that a
      // file is missing.
      throw PlotError(path, error.detail() + "; " + because);
    }
    ResultFileLines lines(path, bytes);
    // The further files begin directly with this title; the width and the proportions stand in
    // file 1 only.
    expectLine(lines, freeFormLine(format::kTransiogramsTitle));
    const std::vector<ClassPair> pairs = parseHeaderLine(lines);
    const format::FileRows rows = format::fileRows(number, classCount);
    checkPairs(lines, pairs, expectedPairs(rows, classCount),
               "file " + std::to_string(number) + " of a run with the " +
                   std::to_string(classCount) + " classes of " + firstName +
                   " (from-classes " + std::to_string(rows.firstRow) + " to " +
                   std::to_string(rows.lastRow) + ")");
    // Uses the lag count and width from file 1, so a file from a run with other lags fails here.
    readLagLines(lines, pairs, firstName, set);
  }
  return set;
}

}  // namespace vesculan::plot

namespace vesculan {

// The entry point taking a filesystem path; the PlotErrors of the reader above pass through it
// unchanged.
ResultFileSet readResultFiles(const std::filesystem::path& folder) {
  return plot::readResultFiles(folder.string());
}

}  // namespace vesculan
