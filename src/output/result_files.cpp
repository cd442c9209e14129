#include "output/result_files.hpp"

#include <stdexcept>
#include <string>

#include "model/limits.hpp"
#include "output/line_layout.hpp"
#include "output/text_record_writer.hpp"

namespace vesculan {
namespace {

constexpr const char* kResultFileNames[kResultFileCount] = {
    "VesculanOmni_1.txt", "VesculanOmni_2.txt", "VesculanOmni_3.txt", "VesculanOmni_4.txt"};

// The from-classes of file `number`: eight rows each, the last file up to classCount.
struct RowBlock {
  int32_t firstRow;
  int32_t lastRow;
};

RowBlock rowsOfFile(int32_t number, int32_t classCount) {
  const int32_t firstRow = (number - 1) * kRowsPerResultFile + 1;
  const int32_t lastRow =
      number < kResultFileCount ? firstRow + kRowsPerResultFile - 1 : classCount;
  return {firstRow, lastRow};
}

void writeFirstFileHead(TextRecordWriter& file, const TransiogramTables& tables, int32_t lagWidth,
                        int32_t classCount) {
  file.beginLine();
  file.putText("Tolerance width (data pairs into one lag)");
  file.putInteger(lagWidth);
  file.endLine();

  file.beginLine();
  file.putText("Class proportions");
  file.endLine();

  file.beginLine(kProportionsLayout);
  file.setRepeatCount(classCount);
  for (int32_t code = 1; code <= classCount; ++code) file.putReal(tables.classProportion(code));
  file.endLine();
}

void writeResultFile(int32_t number, const TransiogramTables& tables, int32_t lagWidth,
                     int32_t lagCount, int32_t classCount, const std::string& folder) {
  const RowBlock rows = rowsOfFile(number, classCount);
  const int32_t pairCount = classCount > 0 ? (rows.lastRow - rows.firstRow + 1) * classCount : 0;

  const std::string name =
      folder.empty() ? kResultFileNames[number - 1] : folder + "/" + kResultFileNames[number - 1];
  TextRecordWriter& file = *TextRecordWriter::openResultFile(name.c_str());
  if (number == 1) writeFirstFileHead(file, tables, lagWidth, classCount);

  file.beginLine();
  file.putText("Omni-directional Experiental Transiograms");
  file.endLine();

  file.beginLine(kHeaderLayout);
  file.setRepeatCount(pairCount);
  for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
    for (int32_t to = 1; to <= classCount; ++to) {
      file.putInteger(from);
      file.putInteger(to);
    }
  }
  file.endLine();

  file.beginLine(kLagLayout);
  file.setRepeatCount(pairCount);
  file.putInteger(0);
  for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
    for (int32_t to = 1; to <= classCount; ++to) file.putReal(tables.lagZeroTable(from, to));
  }
  file.endLine();

  for (int32_t lag = 1; lag <= lagCount; ++lag) {
    file.beginLine(kLagLayout);
    file.setRepeatCount(pairCount);
    file.putInteger(lagCentre(lag, lagWidth));
    for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
      for (int32_t to = 1; to <= classCount; ++to) {
        file.putReal(tables.transitionProbability(from, to, lag));
      }
    }
    file.endLine();
  }

  if (number == kResultFileCount) TextRecordWriter::closeResultFile(&file);
}

}  // namespace

const char* resultFileName(int32_t number) noexcept { return kResultFileNames[number - 1]; }

int32_t lagCentre(int32_t lag, int32_t lagWidth) noexcept {
  const int64_t centre = static_cast<int64_t>(lag) * lagWidth - lagWidth / 2;
  return static_cast<int32_t>(centre);  // modular, like the 32-bit arithmetic it stands for
}

void writeResultFiles(const TransiogramTables& tables, int32_t lagWidth, int32_t lagCount,
                      int32_t classCount, const std::string& folder) {
  if (classCount > kMaxClasses) throw std::invalid_argument("writeResultFiles: classCount");
  if (lagCount > kMaxLags) throw std::invalid_argument("writeResultFiles: lagCount");
  writeResultFile(1, tables, lagWidth, lagCount, classCount, folder);
  if (classCount > 8) writeResultFile(2, tables, lagWidth, lagCount, classCount, folder);
  if (classCount > 16) writeResultFile(3, tables, lagWidth, lagCount, classCount, folder);
  if (classCount > 24) writeResultFile(4, tables, lagWidth, lagCount, classCount, folder);
}

}  // namespace vesculan
