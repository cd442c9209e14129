#pragma once
// The layout of the result files "VesculanOmni_1.txt" .. "VesculanOmni_4.txt", in one place:
// their names, which from-classes each holds, when each is written, the fixed texts and line
// layouts, and the lag centre at the head of each lag line. The writer, the reader of the
// plot tool and the help texts all take these from here.
//
// Each file holds the transiograms of a block of eight from-classes (the last file those
// from 25 to the class count), one line per lag; the first file also the tolerance width
// and the class proportions. Files 1 to 3 always show eight rows, zeros above the class
// count.

#include <cstdint>

#include "output/line_layout.hpp"
#include "vesculan/result_files.hpp"

namespace vesculan::result_file_format {

inline constexpr int32_t kFileCount = kResultFileCount;
inline constexpr int32_t kRowsPerFile = 8;
// The largest class count and lag count the files can show.
inline constexpr int32_t kMaxClasses = kResultFileMaxClasses;
inline constexpr int32_t kMaxLags = kResultFileMaxLags;

inline constexpr const char* kFileNames[kFileCount] = {
    "VesculanOmni_1.txt", "VesculanOmni_2.txt", "VesculanOmni_3.txt", "VesculanOmni_4.txt"};

// "VesculanOmni_<number>.txt", number 1..kFileCount.
constexpr const char* fileName(int32_t number) noexcept { return kFileNames[number - 1]; }

// Whether a run with classCount classes writes file `number`: file 1 always, file n (n > 1)
// when classCount exceeds 8 * (n - 1).
constexpr bool fileWritten(int32_t number, int32_t classCount) noexcept {
  return number == 1 || classCount > kRowsPerFile * (number - 1);
}

// How many files a run with classCount classes writes (1 to kFileCount).
constexpr int32_t filesWritten(int32_t classCount) noexcept {
  int32_t count = 1;
  while (count < kFileCount && fileWritten(count + 1, classCount)) ++count;
  return count;
}

// The from-classes whose rows file `number` holds: eight for files 1 to 3 (rows above the
// class count are zeros), 25 to classCount for file 4.
struct FileRows {
  int32_t firstRow;
  int32_t lastRow;
};
constexpr FileRows fileRows(int32_t number, int32_t classCount) noexcept {
  const int32_t firstRow = (number - 1) * kRowsPerFile + 1;
  const int32_t lastRow = number < kFileCount ? firstRow + kRowsPerFile - 1 : classCount;
  return {firstRow, lastRow};
}

// The number at the head of the line of lag `lag`: lag * lagWidth - lagWidth / 2, in 32-bit
// arithmetic (wrapping, the division truncating toward zero). Lag 0 is 0.
constexpr int32_t lagCentre(int32_t lag, int32_t lagWidth) noexcept {
  if (lag == 0) return 0;
  const int64_t centre = static_cast<int64_t>(lag) * lagWidth - lagWidth / 2;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(centre)));
}

// The free-form texts.
inline constexpr const char* kWidthText = "Tolerance width (data pairs into one lag)";
inline constexpr const char* kProportionsTitle = "Class proportions";
inline constexpr const char* kTransiogramsTitle = "Omni-directional Experiental Transiograms";

// A blank, then each class proportion as " .dddd;" (7.4 and a semicolon).
inline constexpr LineLayout kProportionsLayout{{BlankItem{}},
                                               RepeatGroup{FixedField{7, 4}, LiteralItem{";"}}};

// "  h ;" then "p( i, j);" for each pair, one blank between pairs.
inline constexpr LineLayout kHeaderLayout{
    {BlankItem{}, LiteralItem{" h "}, LiteralItem{";"}},
    RepeatGroup{LiteralItem{"p("}, IntegerField{2}, LiteralItem{","}, IntegerField{2},
                LiteralItem{");"}, BlankItem{}}};

// A blank, the lag centre in 3 characters and ";", then each probability as 7.4 and ";".
inline constexpr LineLayout kLagLayout{{BlankItem{}, IntegerField{3}, LiteralItem{";"}},
                                       RepeatGroup{FixedField{7, 4}, LiteralItem{";"}}};

}  // namespace vesculan::result_file_format
