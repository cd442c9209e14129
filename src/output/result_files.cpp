#include "output/result_files.hpp"

#include <stdexcept>
#include <string>

#include "model/limits.hpp"
#include "output/result_file_format.hpp"
#include "output/text_record_writer.hpp"

namespace vesculan {
namespace {

namespace format = result_file_format;

void writeFirstFileHead(TextRecordWriter& file, const TransiogramTables& tables, int32_t lagWidth,
                        int32_t classCount) {
  file.beginLine();
  file.putText(format::kWidthText);
  file.putInteger(lagWidth);
  file.endLine();

  file.beginLine();
  file.putText(format::kProportionsTitle);
  file.endLine();

  file.beginLine(format::kProportionsLayout);
  file.setRepeatCount(classCount);
  for (int32_t code = 1; code <= classCount; ++code) file.putReal(tables.classProportion(code));
  file.endLine();
}

void writeResultFile(int32_t number, const TransiogramTables& tables, int32_t lagWidth,
                     int32_t lagCount, int32_t classCount, const std::string& folder) {
  const format::FileRows rows = format::fileRows(number, classCount);
  const int32_t pairCount = classCount > 0 ? (rows.lastRow - rows.firstRow + 1) * classCount : 0;

  const std::string name =
      folder.empty() ? format::fileName(number) : folder + "/" + format::fileName(number);
  TextRecordWriter& file = *TextRecordWriter::openResultFile(name.c_str());
  if (number == 1) writeFirstFileHead(file, tables, lagWidth, classCount);

  file.beginLine();
  file.putText(format::kTransiogramsTitle);
  file.endLine();

  file.beginLine(format::kHeaderLayout);
  file.setRepeatCount(pairCount);
  for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
    for (int32_t to = 1; to <= classCount; ++to) {
      file.putInteger(from);
      file.putInteger(to);
    }
  }
  file.endLine();

  file.beginLine(format::kLagLayout);
  file.setRepeatCount(pairCount);
  file.putInteger(0);
  for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
    for (int32_t to = 1; to <= classCount; ++to) file.putReal(tables.lagZeroTable(from, to));
  }
  file.endLine();

  for (int32_t lag = 1; lag <= lagCount; ++lag) {
    file.beginLine(format::kLagLayout);
    file.setRepeatCount(pairCount);
    file.putInteger(format::lagCentre(lag, lagWidth));
    for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
      for (int32_t to = 1; to <= classCount; ++to) {
        file.putReal(tables.transitionProbability(from, to, lag));
      }
    }
    file.endLine();
  }

  if (number == format::kFileCount) TextRecordWriter::closeResultFile(&file);
}

}  // namespace

const char* resultFileName(int32_t number) noexcept { return format::fileName(number); }

int32_t lagCentre(int32_t lag, int32_t lagWidth) noexcept {
  const int64_t centre = static_cast<int64_t>(lag) * lagWidth - lagWidth / 2;
  return static_cast<int32_t>(centre);  // modular, like the 32-bit arithmetic it stands for
}

void writeResultFiles(const TransiogramTables& tables, int32_t lagWidth, int32_t lagCount,
                      int32_t classCount, const std::string& folder) {
  if (classCount > format::kMaxClasses) throw std::invalid_argument("writeResultFiles: classCount");
  if (lagCount > format::kMaxLags) throw std::invalid_argument("writeResultFiles: lagCount");
  for (int32_t number = 1; number <= format::kFileCount; ++number) {
    if (format::fileWritten(number, classCount)) {
      writeResultFile(number, tables, lagWidth, lagCount, classCount, folder);
    }
  }
}

}  // namespace vesculan
