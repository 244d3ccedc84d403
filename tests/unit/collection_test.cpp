/*
 * Checks the growing collection and the line collection that holds a picture's row texts: growth
 * by a step, the difference between deleting and freeing an item, and row texts that survive heavy
 * storing and clearing. A collection of plain ints logs each disposal in a vector the test owns,
 * which makes the moment of freeing visible. The line tests compare rows with a vector of strings
 * or with texts computed again from the row number. The last two tests run their code in a child
 * process, because these errors end the program.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/line_collection.h"
#include "objects/collection.h"

namespace {

// Records which items the collection frees through its disposal.
class TRecordingCollection : public TCollection<int> {
 public:
  // The freed vector must outlive the collection, since the destructor still writes to it.
  TRecordingCollection(profile::Int limit, profile::Int delta, std::vector<int>* freed,
                       std::int32_t max_size = profile::kMaxCollectionSize)
      : TCollection(limit, delta, max_size), freed_(freed) {}
  // Items left over are freed here because a virtual call from a base destructor would no longer
  // reach this class's FreeItem.
  ~TRecordingCollection() override { FreeAll(); }

 protected:
  // The value is logged before the slot is zeroed; the other order would log 0.
  void FreeItem(int& item) override {
    freed_->push_back(item);
    item = 0;
  }

 private:
  std::vector<int>* freed_;
};

TEST(Collection, GrowsByItsStepAndKeepsOrder) {
  std::vector<int> freed;
  TRecordingCollection c(16, 16, &freed);
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.Limit(), 16);
  EXPECT_EQ(c.Delta(), 16);
  for (int i = 1; i <= 40; ++i) c.Insert(i);
  EXPECT_EQ(c.Count(), 40);
  // Two steps of 16 on top of the first 16 make room for 40 items: 16, 32, 48.
  EXPECT_EQ(c.Limit(), 48);
  c.AtInsert(0, 100);
  c.AtInsert(2, 200);
  EXPECT_EQ(c.At(0), 100);
  EXPECT_EQ(c.At(1), 1);
  EXPECT_EQ(c.At(2), 200);
  // The two insertions moved 40 from index 39 to 41, the last of 42 items.
  EXPECT_EQ(c.At(41), 40);
  c.AtDelete(0);
  EXPECT_EQ(c.At(0), 1);
  EXPECT_EQ(c.Count(), 41);
  EXPECT_TRUE(freed.empty());
}

TEST(Collection, FreesItemsThroughItsDisposal) {
  std::vector<int> freed;
  {
    TRecordingCollection c(4, 4, &freed);
    for (int i = 1; i <= 5; ++i) c.Insert(i);
    c.AtPut(1, 20);  // the replaced item is freed
    // AtPut has already freed 2, so this frees 1 and moves 20 down to index 0.
    c.AtFree(0);
    EXPECT_EQ(freed, (std::vector<int>{2, 1}));
    EXPECT_EQ(c.At(0), 20);
    c.FreeAll();
    EXPECT_EQ(freed, (std::vector<int>{2, 1, 20, 3, 4, 5}));
    EXPECT_EQ(c.Count(), 0);
    c.Insert(7);
    c.Insert(8);
    c.AtDelete(0);  // deleting is not freeing
  }
  // The deleted 7 never reaches the log; 8 was still held when the scope closed and is freed by
  // the destructor.
  EXPECT_EQ(freed, (std::vector<int>{2, 1, 20, 3, 4, 5, 8}));
}

TEST(LineCollection, DropsEachRowsText) {
  TLineCollection lines(16, 16);
  lines.Insert(PictureLine());
  lines.Insert(PictureLine());
  lines.Store(0, ByteString("A\x07"));
  EXPECT_EQ(lines.At(0).size(), 2u);
  EXPECT_EQ(GetHeapStr(lines.At(0)), ByteString("A\x07"));
  EXPECT_TRUE(lines.At(1).IsNull());
  // An empty text turns the row null again, but the row itself stays.
  lines.Store(0, ByteString());
  EXPECT_TRUE(lines.At(0).IsNull());
  lines.FreeAll();
  EXPECT_EQ(lines.Count(), 0);
}

// Rows stored again and again, of every length, freed and cleared in between: every row keeps
// exactly its own text while the room of replaced texts is handed on.
TEST(LineCollection, EveryRowKeepsItsOwnTextWhileRoomIsReused) {
  TLineCollection lines(16, 16);
  std::vector<std::string> model;
  std::mt19937 random(3);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // A failed ASSERT leaves only this lambda, not the test around it.
  auto expect_rows = [&] {
    ASSERT_EQ(lines.Count(), static_cast<profile::Int>(model.size()));
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(GetHeapStr(lines.At(static_cast<profile::Int>(i))).str(), model[i]) << "row " << i;
      ASSERT_EQ(lines.At(static_cast<profile::Int>(i)).IsNull(), model[i].empty());
    }
  };
  for (int step = 0; step < 20000; ++step) {
    if (step % 250 == 0) expect_rows();
    const int op = pick(0, 99);
    // An empty model forces an insertion, so the branches below can rely on having a last row.
    if (op < 10 || model.empty()) {
      lines.Insert(PictureLine());
      model.emplace_back();
    } else if (op < 95) {
      const int row = pick(0, static_cast<int>(model.size()) - 1);
      // Length 0 is possible and must give a null row, which expect_rows checks as well.
      std::string text(static_cast<std::size_t>(pick(0, 255)), static_cast<char>(pick(0, 255)));
      lines.Store(static_cast<profile::Int>(row), ByteString(text));
      model[static_cast<std::size_t>(row)] = text;
    } else if (op < 99) {
      lines.AtFree(static_cast<profile::Int>(model.size() - 1));
      model.pop_back();
    } else {
      lines.Clear();
      model.clear();
    }
  }
  expect_rows();
}

// Enough rows for large blocks, in pictures one after another, cleared in between: blocks handed
// on from one picture to the next hold each row's own text.
TEST(LineCollection, LargeBlocksPassFromPictureToPicture) {
  for (int picture = 0; picture < 3; ++picture) {
    TLineCollection lines(16, 16);
    for (int pass = 0; pass < 2; ++pass) {
      lines.Clear();
      const int rows = 6000 + 1000 * picture;
      for (int r = 0; r < rows; ++r) {
        lines.Insert(PictureLine());
        // Length and fill byte follow from the row, picture and pass: row 10 of picture 1 is 210
        // bytes of 71 in the first pass and of 72 in the second, so a stale text would show.
        const std::string text(200 + r % 50, static_cast<char>(r * 7 + picture + pass));
        lines.Store(static_cast<profile::Int>(r), ByteString(text));
      }
      for (int r = 0; r < rows; ++r) {
        const std::string text(200 + r % 50, static_cast<char>(r * 7 + picture + pass));
        ASSERT_EQ(GetHeapStr(lines.At(static_cast<profile::Int>(r))).str(), text) << "row " << r;
      }
    }
  }
}

// The limit goes 16, 32, then 40 instead of 48. The 41st item finds no room left to grow into.
TEST(CollectionDeathTest, AFullCollectionEndsTheProgramWithError214) {
  EXPECT_EXIT(
      {
        std::vector<int> freed;
        TRecordingCollection c(16, 16, &freed, 40);
        for (int i = 0; i < 40; ++i) c.Insert(i);
        EXPECT_EQ(c.Limit(), 40);  // the last step is cut to the largest size
        c.Insert(41);
      },
      testing::ExitedWithCode(214), "");
}

// Index 1 is within the limit of 16 but not below the count of 1, so the check must go by the
// count.
TEST(CollectionDeathTest, AnIndexOutsideTheItemsEndsTheProgramWithError213) {
  EXPECT_EXIT(
      {
        std::vector<int> freed;
        TRecordingCollection c(16, 16, &freed);
        c.Insert(1);
        c.At(1);
      },
      testing::ExitedWithCode(213), "");
}

}  // namespace
