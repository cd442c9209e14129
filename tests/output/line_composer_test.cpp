/*
 * Checks how values become the lines of a result file, byte for byte and including CR LF. A
 * composer is begun in free form or with a layout, is fed items and is then finished, which yields
 * one or more lines. In a layout the leading items come first and the group repeats up to the
 * count; values left over continue on new lines. Blanks are held back until something follows
 * them, which explains most of the expected texts. The last tests cover refused calls and the
 * layouts themselves.
 */
#include "output/line_composer.hpp"
#include "output/result_file_format.hpp"

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "output/line_layout.hpp"

namespace vesculan {
namespace {
using result_file_format::kHeaderLayout;
using result_file_format::kLagLayout;
using result_file_format::kProportionsLayout;

using Value = std::variant<int32_t, float>;

// Copies by length into a string of its own, so the helpers below can return text that outlives
// their local composer.
std::string bytesOf(const ComposedLines& lines) { return std::string(lines.data(), lines.size()); }

// The type of each value selects the call: 1 goes in as an integer and 1.0f as a real. Writing one
// for the other in a test changes the result to asterisks.
std::string formatted(const LineLayout& layout, int32_t count, const std::vector<Value>& values) {
  LineComposer composer;
  composer.beginFormatted(layout);
  composer.setRepeatCount(count);
  for (const Value& value : values) {
    if (const int32_t* integer = std::get_if<int32_t>(&value)) {
      composer.addInteger(*integer);
    } else {
      composer.addReal(std::get<float>(value));
    }
  }
  return bytesOf(composer.finish());
}

// Free-form items: a text is given as a string, an integer as a number.
std::string freeForm(const std::vector<std::variant<const char*, int32_t>>& items) {
  LineComposer composer;
  composer.beginFreeForm();
  for (const auto& item : items) {
    // get_if gives a null pointer when the item holds the other type, so the test doubles as the
    // choice of branch.
    if (const char* const* text = std::get_if<const char*>(&item)) {
      composer.addText(*text);
    } else {
      composer.addInteger(std::get<int32_t>(item));
    }
  }
  return bytesOf(composer.finish());
}

TEST(FreeFormLine, LaysOutTextsAndIntegers) {
  struct Case {
    std::vector<std::variant<const char*, int32_t>> items;
    std::string line;
  };
  const std::string width = "Tolerance width (data pairs into one lag)";
  // The line opens with one blank and an integer is right-aligned in 11 characters: 2 gets 10
  // blanks before it, -15 gets 8. An integer after another integer gets one blank more, which
  // keeps INT32_MIN, itself 11 characters long, apart from its neighbour.
  const Case cases[] = {
      {{"Class proportions"}, " Class proportions"},
      {{width.c_str(), 2}, " " + width + std::string(10, ' ') + "2"},
      {{width.c_str(), -15}, " " + width + std::string(8, ' ') + "-15"},
      {{" Write Result"}, "  Write Result"},
      {{"Tolerance width:"}, " Tolerance width:"},
      {{}, " "},
      {{7}, std::string(11, ' ') + "7"},  // first item: no extra blank
      {{7, -8}, std::string(11, ' ') + "7" + std::string(10, ' ') + "-8"},  // one more
      {{"a", 1, "b", 2}, " a          1b          2"},                      // after a text: none
      {{INT32_MIN, INT32_MAX}, " -2147483648  2147483647"},
      {{"x", ""}, " x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(freeForm(c.items), c.line + "\r\n");
  }
  // 1 blank, 41 characters of text, 11 for the integer and 2 for CR LF.
  EXPECT_EQ(freeForm({width.c_str(), 2}).size(), 55u);
}

TEST(FormattedLine, ProportionsLayoutWithCountsTwoFiveAndOne) {
  const std::vector<Value> values = {0.25f, 0.75f};
  EXPECT_EQ(formatted(kProportionsLayout, 2, values), "   .2500;  .7500;\r\n");
  // The count is an upper limit: the line ends when the values run out, so 5 gives the same bytes
  // as 2.
  EXPECT_EQ(formatted(kProportionsLayout, 5, values), "   .2500;  .7500;\r\n");
  // The second line resumes at the group: without the layout's first blank.
  EXPECT_EQ(formatted(kProportionsLayout, 1, values), "   .2500;\r\n  .7500;\r\n");
}

TEST(FormattedLine, HeaderLayoutOwesAndDropsBlanks) {
  const std::vector<Value> values = {1, 1, 1, 2};
  // The blank that closes the group stands between the two pairs but not after the last, where
  // nothing follows it.
  EXPECT_EQ(formatted(kHeaderLayout, 2, values), "  h ;p( 1, 1); p( 1, 2);\r\n");
  // One repetition more than the values: its literal and the blank owed before it are
  // written, up to the field that finds no value.
  EXPECT_EQ(formatted(kHeaderLayout, 3, values), "  h ;p( 1, 1); p( 1, 2); p(\r\n");
  // A count smaller than the values continues on new lines, each going through the group
  // count times.
  EXPECT_EQ(formatted(kHeaderLayout, 1, {1, 1, 1, 2, 2, 1}),
            "  h ;p( 1, 1);\r\np( 1, 2);\r\np( 2, 1);\r\n");
}

TEST(FormattedLine, CountsBelowOneGoThroughTheGroupOnce) {
  for (const int32_t count : {0, -1, INT32_MIN}) {
    EXPECT_EQ(formatted(kProportionsLayout, count, {0.5f}), "   .5000;\r\n") << count;
    // With no value the line stops at the first field; the leading blank is still owed and is
    // dropped, so just the line end remains.
    EXPECT_EQ(formatted(kProportionsLayout, count, {}), "\r\n") << count;
  }
  EXPECT_EQ(formatted(kHeaderLayout, 0, {}), "  h ;p(\r\n");
  // A huge count must cost nothing: the group is left at the first field without a value.
  EXPECT_EQ(formatted(kHeaderLayout, INT32_MAX, {3, 4}), "  h ;p( 3, 4); p(\r\n");
}

TEST(FormattedLine, LagLayoutLines) {
  EXPECT_EQ(formatted(kLagLayout, 4, {5, 0.03125f, 0.96875f, 0.0f, 1.0f}),
            "   5;  .0313;  .9688;  .0000; 1.0000;\r\n");
  // 1190 does not fit three characters, so the field shows asterisks while the blank before it
  // stays.
  EXPECT_EQ(formatted(kLagLayout, 1, {1190, 0.5f}), " ***;  .5000;\r\n");
  // The field's value runs out: the literal before it is written, the blank dropped.
  EXPECT_EQ(formatted(kLagLayout, 3, {0}), "   0;\r\n");
  EXPECT_EQ(formatted(kLagLayout, 3, {}), "\r\n");
}

TEST(FormattedLine, BlankItemsAtTheEndAreDroppedAndOwedOnesPaidBeforeText) {
  const LineLayout trailingBlanks{{BlankItem{}, LiteralItem{"a"}, BlankItem{}, BlankItem{}},
                                  RepeatGroup{IntegerField{2}, BlankItem{}, BlankItem{}}};
  // Two owed blanks and the padding of a two-character field put three blanks before each digit;
  // those after the 2 are dropped.
  EXPECT_EQ(formatted(trailingBlanks, 2, {1, 2}), " a   1   2\r\n");
  EXPECT_EQ(formatted(trailingBlanks, 2, {1}), " a   1\r\n");
  // Blanks owed before a field add to its own padding.
  const LineLayout owed{{BlankItem{}, BlankItem{}, IntegerField{3}}};
  EXPECT_EQ(formatted(owed, 0, {-7}), "   -7\r\n");
}

TEST(FormattedLine, LayoutWithoutGroupResumesAtItsFirstItem) {
  const LineLayout pairs{{BlankItem{}, LiteralItem{"<"}, IntegerField{2}, LiteralItem{">"}}};
  // The count of 7 has no effect without a group: each further value starts a new line at the
  // first item.
  EXPECT_EQ(formatted(pairs, 7, {1, 22, 3}), " < 1>\r\n <22>\r\n < 3>\r\n");
  // No field at all: the line is the literals; values left over are dropped.
  const LineLayout noField{{LiteralItem{"x"}, BlankItem{}}};
  EXPECT_EQ(formatted(noField, 1, {}), "x\r\n");
  // A layout without a field can never use up a value, so going round again for the two left over
  // would not end.
  EXPECT_EQ(formatted(noField, 1, {1, 2}), "x\r\n");
}

TEST(FormattedLine, ValueOfTheOtherKindIsMarkedWithAsterisks) {
  const LineLayout layout{{IntegerField{3}, LiteralItem{";"}, FixedField{5, 2}}};
  // The mismatched value is still used up and fills its field's width, three and five asterisks
  // here, so later values keep their places.
  EXPECT_EQ(formatted(layout, 1, {0.5f, 7}), "***;*****\r\n");
  EXPECT_EQ(formatted(kLagLayout, 3, {0.5f, 0.5f, 3, 0.25f}), " ***;  .5000;*******;  .2500;\r\n");
}

TEST(FormattedLine, GroupsOfOneFieldAndTextsOfAnyKind) {
  const LineLayout integers{{BlankItem{}, BlankItem{}},
                            RepeatGroup{IntegerField{2}, LiteralItem{","}, LiteralItem{"|"}}};
  EXPECT_EQ(formatted(integers, 3, {1, -2, 300}), "   1,|-2,|**,|\r\n");
  // The third value goes to a second line, which starts at the group and so lacks the two leading
  // blanks.
  EXPECT_EQ(formatted(integers, 2, {1, -2, 300}), "   1,|-2,|\r\n**,|\r\n");
  EXPECT_EQ(formatted(integers, 4, {5}), "   5,|\r\n");
  const LineLayout wide{{LiteralItem{"["}},
                        RepeatGroup{FixedField{12, 6}, LiteralItem{"0123456789abcde"}}};
  EXPECT_EQ(formatted(wide, 2, {0.0078125f, -1.5f}),
            "[     .0078130123456789abcde   -1.5000000123456789abcde\r\n");
  // A group whose texts are longer than the short form takes the general way.
  const LineLayout longTexts{
      {}, RepeatGroup{FixedField{7, 4}, LiteralItem{"0123456789abcde"}, LiteralItem{"!!"}}};
  // The two texts together have 17 characters. The output must be the same whichever way a group
  // is rendered, so both ways are compared with literal bytes.
  EXPECT_FALSE(longTexts.group().isFieldThenText());
  EXPECT_EQ(formatted(longTexts, 1, {0.5f}), "  .50000123456789abcde!!\r\n");
  EXPECT_TRUE(kLagLayout.group().isFieldThenText());
  EXPECT_FALSE(kHeaderLayout.group().isFieldThenText());
}

TEST(FormattedLine, LongLinesAndManyLinesGrowTheRoom) {
  std::vector<Value> values(1000, 1.0f);
  const std::string line = formatted(kProportionsLayout, 1000, values);
  // The leading blank, 1000 fields of 7 characters with their semicolons, and CR LF.
  EXPECT_EQ(line.size(), 1u + 8u * 1000u + 2u);
  // 1000 lines of one value each.
  std::string expected = "  1.0000;\r\n";
  // Later lines lack the layout's leading blank, so they are one character shorter than the first.
  for (int i = 1; i < 1000; ++i) expected += " 1.0000;\r\n";
  EXPECT_EQ(formatted(kProportionsLayout, 1, values), expected);
}

TEST(LineComposer, ReportsEachLineOfOneCall) {
  LineComposer composer;
  composer.beginFormatted(kProportionsLayout);
  composer.setRepeatCount(5);
  composer.setRepeatCount(1);  // the last count given is the one used
  composer.addReal(0.25f);
  composer.addReal(0.75f);
  const ComposedLines lines = composer.finish();
  ASSERT_EQ(lines.lineCount(), 2u);
  // A single line is given without its CR LF, unlike the bytes of the whole.
  EXPECT_EQ(lines.line(0), "   .2500;");
  EXPECT_EQ(lines.line(1), "  .7500;");
  EXPECT_FALSE(composer.lineOpen());
}

TEST(LineComposer, RefusesItemsThatTheLineCannotHold) {
  LineComposer composer;
  // Nothing has been begun yet, so there is no line to add to or to finish.
  EXPECT_THROW(composer.addText("x"), std::logic_error);
  EXPECT_THROW(composer.finish(), std::logic_error);
  composer.beginFreeForm();
  EXPECT_THROW(composer.addReal(1.0f), std::logic_error);
  // Beginning anew is allowed although the free-form line was never finished.
  composer.beginFormatted(kLagLayout);
  EXPECT_THROW(composer.addText("x"), std::logic_error);
}

TEST(LineLayout, ResultFileLayoutsHoldTheirItems) {
  // The sizes are asserted first because the indexing below would read past the items of a shorter
  // layout.
  ASSERT_EQ(kProportionsLayout.leadingSize(), 1);
  EXPECT_EQ(kProportionsLayout.leadingBegin()[0], LayoutItem(BlankItem{}));
  ASSERT_EQ(kProportionsLayout.group().size(), 2);
  EXPECT_EQ(kProportionsLayout.group().begin()[0], LayoutItem(FixedField{7, 4}));
  EXPECT_EQ(kProportionsLayout.group().begin()[1], LayoutItem(LiteralItem{";"}));

  ASSERT_EQ(kHeaderLayout.leadingSize(), 3);
  EXPECT_EQ(kHeaderLayout.leadingBegin()[1].text(), " h ");
  ASSERT_EQ(kHeaderLayout.group().size(), 6);
  EXPECT_EQ(kHeaderLayout.group().begin()[5], LayoutItem(BlankItem{}));

  ASSERT_EQ(kLagLayout.leadingSize(), 3);
  EXPECT_EQ(kLagLayout.leadingBegin()[1], LayoutItem(IntegerField{3}));
  EXPECT_TRUE(kLagLayout.hasGroup());
}

// The limits are checked when an item or group is built, so rendering never meets them. The last
// case is a group without a field: repeating it would use up no value.
TEST(LineLayout, RefusesLayoutsItCannotRender) {
  EXPECT_THROW(LayoutItem(IntegerField{0}), std::invalid_argument);
  EXPECT_THROW(LayoutItem(IntegerField{kMaxFieldWidth + 1}), std::invalid_argument);
  EXPECT_THROW(LayoutItem(FixedField{7, 0}), std::invalid_argument);
  EXPECT_THROW(LayoutItem(FixedField{7, kMaxFixedDecimals + 1}), std::invalid_argument);
  EXPECT_THROW(LayoutItem(LiteralItem{std::string(kMaxLiteralLength + 1, 'x')}),
               std::invalid_argument);
  EXPECT_THROW(RepeatGroup({LiteralItem{"a"}, BlankItem{}}), std::invalid_argument);
}

}  // namespace
}  // namespace vesculan
