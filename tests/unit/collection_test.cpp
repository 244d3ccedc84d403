#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/line_collection.h"
#include "objects/collection.h"

namespace {

// Records which items the collection frees through its disposal.
class TRecordingCollection : public TCollection<int> {
 public:
  TRecordingCollection(profile::Int limit, profile::Int delta, std::vector<int>* freed,
                       std::int32_t max_size = profile::kMaxCollectionSize)
      : TCollection(limit, delta, max_size), freed_(freed) {}
  ~TRecordingCollection() override { FreeAll(); }

 protected:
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
  EXPECT_EQ(c.Limit(), 48);
  c.AtInsert(0, 100);
  c.AtInsert(2, 200);
  EXPECT_EQ(c.At(0), 100);
  EXPECT_EQ(c.At(1), 1);
  EXPECT_EQ(c.At(2), 200);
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
  EXPECT_EQ(freed, (std::vector<int>{2, 1, 20, 3, 4, 5, 8}));
}

TEST(LineCollection, DropsEachRowsText) {
  TLineCollection lines(16, 16);
  PictureLine row;
  SetHeapStr(row, ByteString("A\x07"));
  lines.Insert(std::move(row));
  lines.Insert(PictureLine());
  EXPECT_EQ(lines.At(0).size(), 2u);
  EXPECT_TRUE(lines.At(1).IsNull());
  lines.FreeAll();  // the sanitizer build sees any text left behind
  EXPECT_EQ(lines.Count(), 0);
}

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
