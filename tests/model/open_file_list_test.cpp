/*
 * Checks that the open-file list hands files back in opening order and refuses one beyond its
 * capacity. The list is given plain pointers to dummy files that the tests own, so results are
 * compared by address.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/failure_report.hpp"
#include "vesculan/open_files.hpp"

namespace vesculan {
namespace {

// Both closing calls do nothing, because these tests exercise the list's bookkeeping and not
// closing.
struct DummyFile final : OpenFile {
  void closeFile() override {}
  void closeFileAfterFault() noexcept override {}
};

TEST(OpenFileList, GivesTheFilesBackInTheOrderOpened) {
  DummyFile files[4];
  OpenFileList list;
  for (DummyFile& file : files) list.add(&file, "f");
  list.remove(&files[1]);
  list.remove(&files[1]);  // no longer there: nothing happens
  EXPECT_EQ(list.size(), 3);
  // Positions count from 0 over what remains: after the removal the list holds files 0, 2 and 3,
  // so position 1 is files[2].
  EXPECT_EQ(list.takeAt(1), &files[2]);
  EXPECT_EQ(list.takeAt(5), nullptr);
  EXPECT_EQ(list.takeAt(-1), nullptr);
  EXPECT_EQ(list.takeFirst(), &files[0]);
  EXPECT_EQ(list.takeFirst(), &files[3]);
  EXPECT_EQ(list.takeFirst(), nullptr);
}

TEST(OpenFileList, RefusesAFileBeyondItsCapacityAndTakesOneAfterARemoval) {
  struct Case {
    int32_t capacity;
    int32_t added;
    bool refused;
  };
  // Capacity 0 takes 80 files without a refusal, so it does not mean a list that is always full.
  const Case cases[] = {{0, 80, false}, {1, 1, false}, {1, 2, true},
                        {61, 61, false}, {61, 62, true}};
  for (const Case& c : cases) {
    // Sized once before the loop, so the addresses handed to the list stay valid.
    std::vector<DummyFile> files(static_cast<size_t>(c.added));
    OpenFileList list(c.capacity);
    EXPECT_EQ(list.capacity(), c.capacity);
    bool refused = false;
    for (DummyFile& file : files) {
      try {
        list.add(&file, "VesculanOmni_1.txt");
      } catch (const Error& error) {
        refused = true;
        EXPECT_EQ(error.code(), ErrorCode::openNoFreePlace);
        EXPECT_EQ(error.operation(), ErrorOperation::open);
        EXPECT_EQ(error.fileName(), "VesculanOmni_1.txt");
        // A case adds at most one file more than a nonzero capacity, so only the last can be
        // refused.
        EXPECT_EQ(&file, &files.back()) << "refused before the list was full";
      }
    }
    EXPECT_EQ(refused, c.refused) << c.capacity << " " << c.added;
    if (refused) {
      list.takeFirst();
      EXPECT_NO_THROW(list.add(&files.back(), "again"));
    }
  }
}

}  // namespace
}  // namespace vesculan
