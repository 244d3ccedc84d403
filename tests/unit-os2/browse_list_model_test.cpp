/*
 * Drives browse::ListModel, the list behind the browser, against real folders, zips and 7z packs
 * built in a temporary directory. The tests open a path, move the selection or the filter, and go
 * in with Activate and out with Back, then compare rows, title, selection and details. One test
 * puts a ListView on top to type into the filter, and another runs in a forked child because a
 * mistake there would block. The last part checks the pieces the list is made of: how names become
 * cells, how entries sort, and how pack names become a folder tree.
 */
#include "browse/list_model.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <random>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "archive_fixture.h"
#include "browse/archive_folder.h"
#include "browse/entry.h"
#include "browse/list_view.h"

namespace {

using browse::EntryKind;
using browse::ListModel;

// A 128-byte SAUCE record with the given title, after a 0x1A.
std::string WithSauce(const std::string& art, const std::string& title) {
  // The record's parts add up to 128 bytes: 7 for this tag and version, 83 for the four text
  // fields, then 4 + 2 + 8 + 1 + 1 + 22. A reader finds the record by counting back from the end
  // of the file, so a part of another length would move the tag.
  std::string r = art + "\x1a" + "SAUCE00";
  // Cuts text that is too long and pads short text with spaces, so every later field keeps its
  // offset. "Bee" becomes three letters and 32 spaces in the title.
  auto field = [&](const std::string& text, std::size_t size) {
    std::string f = text.substr(0, size);
    f.resize(size, ' ');
    r += f;
  };
  field(title, 35);
  field("author", 20);
  field("group", 20);
  field("19960704", 8);
  r += std::string(4, '\0');                        // file size
  r += std::string("\x01\x01", 2);                  // character, ANSi
  // The length is given because the literal holds zero bytes; without it the string would end
  // after the first byte.
  r += std::string("\x50\x00\x19\x00\0\0\0\0", 8);  // 80 x 25
  r += std::string(1, '\0');                        // no comments
  r += std::string(1, '\x01');                      // iCE
  r += std::string(22, '\0');                       // font name
  return r;
}

std::string Text(const std::vector<std::uint8_t>& b) {
  return std::string(b.begin(), b.end());
}

// Collects the raw names, not the form shown on screen, so expectations hold the bytes as stored
// on disk or in the pack.
std::vector<std::string> Names(const ListModel& m) {
  std::vector<std::string> names;
  for (std::size_t r = 0; r < m.RowCount(); ++r) names.push_back(m.Row(r).name);
  return names;
}

// Selects by name because row numbers shift with every file a test adds.
void SelectName(ListModel& m, const std::string& name) {
  for (std::size_t r = 0; r < m.RowCount(); ++r) {
    if (m.Row(r).name == name) return m.Select(r);
  }
  // FAIL leaves only this helper, not the test that called it: the test is marked failed but runs
  // on with the old selection.
  FAIL() << "no row " << name;
}

// Gives each test its own small tree: two folders, three files and a zip that holds a folder, a
// picture and a 7z. With the way up that makes seven rows, a number several tests count on. The
// capitals in Zeta, A.ans and C.txt make an order that heeds case differ from one that ignores it.
class BrowseModel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.path() + "/alpha");
    std::filesystem::create_directory(dir_.path() + "/Zeta");
    dir_.MakeFile("b.ans", WithSauce("b art", "Bee"));
    dir_.MakeFile("A.ans", "plain");
    dir_.MakeFile("C.txt", "text");
    // Built before the zip because its finished bytes are one of the zip's entries.
    auto nested = MakePack(PackFormat::k7z, {{"deep.ans", WithSauce("deep art", "Deep")}});
    auto pack = MakePack(PackFormat::kZip, {{"inner/one.ans", "one"},
                                            {"two.ans", WithSauce("two art", "Two")},
                                            {"nested.7z", Text(nested)}});
    dir_.MakeFile("pack.zip", Text(pack));
  }

  TempDir dir_;
};

TEST_F(BrowseModel, ListsTheParentThenFoldersThenTheRestByNameIgnoringCase) {
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"..", "alpha", "Zeta", "A.ans", "b.ans", "C.txt",
                                                "pack.zip"}));
  const EntryKind kinds[] = {EntryKind::kParent, EntryKind::kFolder, EntryKind::kFolder,
                             EntryKind::kFile,   EntryKind::kFile,   EntryKind::kFile,
                             EntryKind::kArchive};
  for (std::size_t r = 0; r < m.RowCount(); ++r) EXPECT_EQ(m.Row(r).kind, kinds[r]) << r;
  EXPECT_EQ(m.Title(), dir_.path());
  EXPECT_TRUE(m.AtStart());
}

// The way-up row is not matched as a name: it shows for the empty filter, but "." leaves it out
// although its name holds dots, and ".." finds nothing at all.
TEST_F(BrowseModel, TheFilterKeepsNamesHoldingTheTextInAnyCase) {
  struct Case {
    std::string filter;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"", {"..", "alpha", "Zeta", "A.ans", "b.ans", "C.txt", "pack.zip"}},
      {"ANS", {"A.ans", "b.ans"}},
      {"z", {"Zeta", "pack.zip"}},
      {".", {"A.ans", "b.ans", "C.txt", "pack.zip"}},
      {"..", {}},
      {"nothing", {}},
  };
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  // One model takes the filters in turn, so each must replace the one before it: "z" has to bring
  // back Zeta and pack.zip, which "ANS" had hidden.
  for (const Case& c : cases) {
    m.SetFilter(c.filter);
    EXPECT_EQ(Names(m), c.rows) << c.filter;
    // A filter that leaves no rows leaves no selection either, so callers must be ready for an
    // empty Selected.
    EXPECT_EQ(m.Selected().has_value(), !c.rows.empty()) << c.filter;
  }
}

TEST_F(BrowseModel, TheSelectionKeepsItsEntryWhileTheFilterStillShowsIt) {
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  SelectName(m, "b.ans");
  // "a" still matches b.ans through its extension, so the selection stays although alpha is now
  // the first row. "zeta" hides b.ans and the selection moves to the one row left.
  m.SetFilter("a");
  EXPECT_EQ(m.SelectedEntry()->name, "b.ans");
  m.SetFilter("zeta");
  EXPECT_EQ(m.SelectedEntry()->name, "Zeta");
  // Clearing the filter does not return to b.ans; the entry selected last counts, now among all
  // the rows.
  m.SetFilter("");
  EXPECT_EQ(m.SelectedEntry()->name, "Zeta");
}

// A long paste into the filter: past the longest filter the keys cost nothing, and while
// the filter grows each key tests only the names still shown, not every name again.
TEST_F(BrowseModel, APasteIntoTheFilterCostsAsMuchAsItsFirstKeys) {
  const std::string long_name = std::string(200, 'x') + ".ans";
  dir_.MakeFile(long_name, "long");
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  const std::size_t entries = m.RowCount();
  int changes = 0;
  browse::ListView view(TRect(0, 0, 60, 10), m, [&changes] { ++changes; });
  // Sends one key to the view and tells whether the view took it, which a handled event shows by
  // turning into evNothing.
  auto key = [&view](std::uint16_t code) {
    TEvent e;
    e.What = evKeyDown;
    e.KeyDown.KeyCode = code;
    view.HandleEvent(e);
    return e.What == evNothing;
  };
  view.StartFilter();
  // Read after the filter starts, so the difference below counts only the work the keys caused.
  const std::size_t tested_before = m.NamesTested();
  // Keys past the longest filter must still be taken, though they change nothing; a key left
  // unhandled could act as a command elsewhere.
  for (int i = 0; i < 200'000; ++i) ASSERT_TRUE(key('x'));
  EXPECT_EQ(m.Filter(), std::string(ListModel::kMaxFilter, 'x'));
  // Empty because the longest filter has more letters than the 200 in the long name.
  EXPECT_EQ(m.RowCount(), 0u);
  // The first key tests every name, the next ones C.txt and the long name, then the long name
  // alone until it no longer holds the filter.
  EXPECT_LE(m.NamesTested() - tested_before, entries + 2 + 200);
  // The preview follows the selection three times: to C.txt, to the long name, to nothing.
  EXPECT_EQ(changes, 3);

  // One Backspace shortens the filter at once, which shows that the surplus keys were dropped and
  // not stored behind it.
  ASSERT_TRUE(key(kbBack));
  EXPECT_EQ(m.Filter().size(), ListModel::kMaxFilter - 1);
  // Esc both clears the filter and leaves filter mode, so every row comes back.
  ASSERT_TRUE(key(kbEsc));
  EXPECT_EQ(m.Filter(), "");
  EXPECT_EQ(m.RowCount(), entries);
  EXPECT_FALSE(view.Filtering());
}

TEST_F(BrowseModel, MovesClampAtTheEndsAndTheViewFollowsTheSelection) {
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");  // 7 rows
  // With 7 rows and a height of 3 the top row can be at most 7 - 3 = 4, the value the steps at the
  // end reach.
  m.SetViewHeight(3);
  struct Step {
    const char* what;
    std::function<void(ListModel&)> act;
    std::size_t selected, top;
  };
  // The steps build on one another, so their order matters. From row 2 with top 0, one step down
  // selects row 3, and the top becomes 3 - 2 = 1 to keep it on the last line. Going up, the top
  // moves only once the selection passes it: row 4 stays at top 4, row 3 pulls the top to 3. A
  // view of 10 lines holds all 7 rows, so the top falls back to 0.
  const Step steps[] = {
      {"start", [](ListModel&) {}, 0, 0},
      {"up at the top", [](ListModel& l) { l.MoveBy(-1); }, 0, 0},
      {"down twice", [](ListModel& l) { l.MoveBy(2); }, 2, 0},
      {"down past the view", [](ListModel& l) { l.MoveBy(1); }, 3, 1},
      {"page down", [](ListModel& l) { l.MoveBy(3); }, 6, 4},
      {"down at the end", [](ListModel& l) { l.MoveBy(1); }, 6, 4},
      {"up inside the view", [](ListModel& l) { l.MoveBy(-2); }, 4, 4},
      {"up past the view", [](ListModel& l) { l.MoveBy(-1); }, 3, 3},
      {"home", [](ListModel& l) { l.Home(); }, 0, 0},
      {"end", [](ListModel& l) { l.End(); }, 6, 4},
      {"a big page up", [](ListModel& l) { l.MoveBy(-100); }, 0, 0},
      {"select past the end", [](ListModel& l) { l.Select(99); }, 6, 4},
      {"a taller view", [](ListModel& l) { l.SetViewHeight(10); }, 6, 0},
  };
  for (const Step& s : steps) {
    s.act(m);
    EXPECT_EQ(*m.Selected(), s.selected) << s.what;
    EXPECT_EQ(m.Top(), s.top) << s.what;
  }
}

TEST_F(BrowseModel, GoesIntoAPackAndAPackInsideItAndBackOutToWhereItCameFrom) {
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  SelectName(m, "pack.zip");
  ASSERT_EQ(m.Activate().error, "");
  EXPECT_EQ(m.Title(), dir_.path() + "/pack.zip");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"..", "inner", "nested.7z", "two.ans"}));
  // A pack inside a pack must be known as one too, or Activate would hand it over as a file
  // instead of entering it.
  EXPECT_EQ(m.Row(2).kind, EntryKind::kArchive);
  EXPECT_FALSE(m.AtStart());

  SelectName(m, "inner");
  ASSERT_EQ(m.Activate().error, "");
  EXPECT_EQ(m.Title(), dir_.path() + "/pack.zip/inner");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"..", "one.ans"}));
  m.Select(1);
  EXPECT_EQ(Text(m.ReadSelected().bytes), "one");
  m.Select(0);
  ASSERT_EQ(m.Activate().error, "");  // ".." goes up
  // Going up selects the folder just left, not the first row, so the user keeps their place.
  EXPECT_EQ(m.SelectedEntry()->name, "inner");

  SelectName(m, "nested.7z");
  ASSERT_EQ(m.Activate().error, "");
  EXPECT_EQ(m.Title(), dir_.path() + "/pack.zip/nested.7z");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"..", "deep.ans"}));
  m.Select(1);
  // Activating a file does not change the listing: it sets the file flag and leaves the reading to
  // ReadSelected, which here unpacks from a 7z held inside a zip.
  auto result = m.Activate();
  EXPECT_TRUE(result.file);
  EXPECT_EQ(Text(m.ReadSelected().bytes).substr(0, 8), "deep art");
  ASSERT_TRUE(m.Details(1).sauce);
  EXPECT_EQ(m.Details(1).sauce->title, "Deep");

  // Each Back leaves one level and restores its selection: first from the 7z to the zip, then from
  // the zip to the folder on disk.
  ASSERT_TRUE(m.Back());
  EXPECT_EQ(m.SelectedEntry()->name, "nested.7z");
  ASSERT_TRUE(m.Back());
  EXPECT_EQ(m.Title(), dir_.path());
  EXPECT_EQ(m.SelectedEntry()->name, "pack.zip");
  EXPECT_TRUE(m.AtStart());
}

TEST_F(BrowseModel, OpeningAPackStartsInsideItAndUpShowsItsFolder) {
  ListModel m;
  auto result = m.Open(dir_.path() + "/pack.zip");
  ASSERT_EQ(result.error, "");
  // A pack counts as a place to list and not as a file to show, so the flag stays false.
  EXPECT_FALSE(result.file);
  EXPECT_EQ(m.Title(), dir_.path() + "/pack.zip");
  // AtStart is true inside the pack, yet Back still works there. It moves the start up with it,
  // which is why AtStart holds again after the step.
  EXPECT_TRUE(m.AtStart());
  ASSERT_TRUE(m.Back());
  EXPECT_EQ(m.Title(), dir_.path());
  EXPECT_EQ(m.SelectedEntry()->name, "pack.zip");
  EXPECT_TRUE(m.AtStart());
  ASSERT_TRUE(m.Back());  // and on up the file system
  EXPECT_EQ(m.Title(), std::filesystem::path(dir_.path()).parent_path().string());
}

// Up from where the program started lists the folder above with the one left selected, however
// the start was named; and again from there.
TEST_F(BrowseModel, UpFromTheStartSelectsTheFolderLeft) {
  // The temporary folder's own name, which must be the selected row once the list has gone above
  // it.
  const std::string top = std::filesystem::path(dir_.path()).filename().string();
  struct Case {
    std::string start;
    std::string title, selected;
  };
  // The spellings end in a slash, in "/." or pass through "..", so the text after the last slash
  // may be empty or a dot. The folder to select has to come from the path cleaned of these.
  const Case cases[] = {
      {dir_.path() + "/alpha", dir_.path(), "alpha"},
      {dir_.path() + "/alpha/", dir_.path(), "alpha"},
      {dir_.path() + "/alpha/.", dir_.path(), "alpha"},
      {dir_.path() + "/Zeta/../alpha", dir_.path(), "alpha"},
      {dir_.path() + "/pack.zip", dir_.path(), "pack.zip"},
      {dir_.path(), std::filesystem::path(dir_.path()).parent_path().string(), top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ListModel m;
    ASSERT_EQ(m.Open(c.start).error, "");
    ASSERT_TRUE(m.Back());
    EXPECT_EQ(m.Title(), c.title);
    // Stops here if nothing is selected, since the next line follows the pointer.
    ASSERT_NE(m.SelectedEntry(), nullptr);
    EXPECT_EQ(m.SelectedEntry()->name, c.selected);
    EXPECT_TRUE(m.AtStart());
  }
  // Twice up, by the way-up row: each level selects where it came from.
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path() + "/alpha").error, "");
  // Row 0 is the way up, so Activate on it must do the same as Back, also at the start.
  m.Select(0);
  ASSERT_EQ(m.Activate().error, "");
  EXPECT_EQ(m.SelectedEntry()->name, "alpha");
  m.Select(0);
  ASSERT_EQ(m.Activate().error, "");
  EXPECT_EQ(m.SelectedEntry()->name, top);
}

TEST_F(BrowseModel, OpeningAFileListsItsFolderWithTheFileSelected) {
  ListModel m;
  auto result = m.Open(dir_.path() + "/C.txt");
  ASSERT_EQ(result.error, "");
  // Unlike a pack, a file named at the start is reported as a file, while the model lists the
  // folder around it.
  EXPECT_TRUE(result.file);
  EXPECT_EQ(m.Title(), dir_.path());
  EXPECT_EQ(m.SelectedEntry()->name, "C.txt");
  EXPECT_EQ(Text(m.ReadSelected().bytes), "text");
}

TEST_F(BrowseModel, SauceIsReadForTheRowsInViewOnlyAndThenKept) {
  for (int i = 0; i < 6; ++i)
    dir_.MakeFile("sauce-" + std::to_string(i) + ".ans",
                  WithSauce("art", "first " + std::to_string(i)));
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  m.SetFilter("SAUCE-");  // sauce-0.ans .. sauce-5.ans
  ASSERT_EQ(m.RowCount(), 6u);
  // Two lines in view means that asking for row 0 also reads row 1, and leaves rows 2 to 5 unread.
  m.SetViewHeight(2);
  ASSERT_TRUE(m.Details(0).sauce);
  EXPECT_EQ(m.Details(0).sauce->title, "first 0");
  // The size is that of the whole file with its record: 3 bytes of art, the 0x1A and 128 more make
  // 132.
  EXPECT_EQ(m.Details(0).size, WithSauce("art", "first 0").size());
  // Rewritten after the view was read: the rows read keep what they had, the others were not
  // read and show the new record.
  for (int i = 0; i < 6; ++i)
    dir_.MakeFile("sauce-" + std::to_string(i) + ".ans",
                  WithSauce("art", "second " + std::to_string(i)));
  // Moves the view to rows 4 and 5, which have not been read yet and so must show the new titles.
  m.End();
  EXPECT_EQ(m.Details(5).sauce->title, "second 5");
  EXPECT_EQ(m.Details(4).sauce->title, "second 4");
  // Row 1 was never asked for by name before the rewrite; its old title proves it was read
  // together with row 0.
  EXPECT_EQ(m.Details(1).sauce->title, "first 1");
  EXPECT_EQ(m.Details(0).sauce->title, "first 0");
  // Row 2 was in neither view, but asking for it directly still reads it, and so gives the new
  // title.
  EXPECT_EQ(m.Details(2).sauce->title, "second 2");
}

// Deferred, the list reads nothing itself: the rows in view are asked for once, read by what
// the request holds (as a worker would), and stored only into the level they were asked for.
TEST_F(BrowseModel, DeferredDetailsAreAskedForOnceAndStoredOnlyWhereAsked) {
  ListModel m;
  // Set before Open, so that not even the first listing reads a file by itself.
  m.DeferDetails(true);
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  SelectName(m, "b.ans");
  const std::size_t row = *m.Selected();
  // Without the answer stored, Details returns empty fields at once and does not wait or read.
  EXPECT_FALSE(m.Details(row).sauce);
  EXPECT_FALSE(m.Details(row).size);
  auto request = m.TakeDetailsRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->entries.size(), m.RowCount());  // every row is in view
  // The rows are already asked for, so a second call gives nothing; otherwise each pass of the
  // program would start the same reads again.
  EXPECT_FALSE(m.TakeDetailsRequest());
  // The stop flag a worker would watch, left false so that the reads run to their end.
  const browse::Location::Stop go{false};
  m.StoreDetails(*request, request->read(go));
  ASSERT_TRUE(m.Details(row).sauce);
  EXPECT_EQ(m.Details(row).sauce->title, "Bee");

  // Asked for inside the pack, answered after going back up: dropped.
  SelectName(m, "pack.zip");
  ASSERT_EQ(m.Activate().error, "");
  auto inside = m.TakeDetailsRequest();
  ASSERT_TRUE(inside);
  ASSERT_TRUE(m.Back());
  // The request still reads from the pack after the model has left it, so it must hold all it
  // needs. StoreDetails then has to see that the level has changed and drop the result.
  m.StoreDetails(*inside, inside->read(go));
  // two.ans was row 3 in the pack and A.ans is row 3 here. Even b.ans has no record now, although
  // it was stored before: going in and back made a new listing.
  for (std::size_t r = 0; r < m.RowCount(); ++r) {
    // two.ans's record, had it landed on the row of the same place up here (A.ans).
    EXPECT_FALSE(m.Details(r).sauce) << m.Row(r).name;
  }
  // The level above is a new listing: its rows are asked for again.
  EXPECT_TRUE(m.TakeDetailsRequest());
}

TEST_F(BrowseModel, FilesWithoutARecordHaveASizeAndNoSauce) {
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  SelectName(m, "A.ans");
  const auto& d = m.Details(*m.Selected());
  EXPECT_FALSE(d.sauce);
  // The five bytes of "plain": a missing record is not an error and does not hide the size.
  EXPECT_EQ(d.size, 5u);
  EXPECT_EQ(d.error, "");
  SelectName(m, "alpha");
  // A folder has no size, which differs from a size of zero.
  EXPECT_FALSE(m.Details(*m.Selected()).size);
}

TEST_F(BrowseModel, WhatCannotBeOpenedIsAMessageAndTheListStays) {
  dir_.MakeFile("bad.zip", "this is no zip at all");
  // Two links that point at each other can never be resolved, so opening either one fails.
  symlink("loop-b", (dir_.path() + "/loop-a").c_str());
  symlink("loop-a", (dir_.path() + "/loop-b").c_str());
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  const std::size_t rows = m.RowCount();

  SelectName(m, "bad.zip");
  auto r = m.Activate();
  EXPECT_NE(r.error, "");
  // A failed Activate must leave title, rows and selection as they were, so the user can go on
  // from the same place.
  EXPECT_EQ(m.Title(), dir_.path());
  EXPECT_EQ(m.RowCount(), rows);
  EXPECT_EQ(m.SelectedEntry()->name, "bad.zip");

  SelectName(m, "loop-a");
  // The dead link is still listed as a file; the trouble shows only when its content or details
  // are read.
  EXPECT_EQ(m.SelectedEntry()->kind, EntryKind::kFile);
  EXPECT_NE(m.ReadSelected().error, "");
  EXPECT_NE(m.Details(*m.Selected()).error, "");

  // A model whose Open failed has no rows and no selection, and reading from it must give a
  // message, not follow an empty selection.
  ListModel missing;
  EXPECT_NE(missing.Open(dir_.path() + "/not-here").error, "");
  EXPECT_EQ(missing.RowCount(), 0u);
  EXPECT_NE(missing.ReadSelected().error, "");
}

TEST_F(BrowseModel, AnUnreadableFolderIsAMessage) {
  // Permission bits do not stop root, so the folder would open and the test would fail for no
  // reason.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  std::filesystem::create_directory(dir_.path() + "/locked");
  chmod((dir_.path() + "/locked").c_str(), 0);
  ListModel m;
  ASSERT_EQ(m.Open(dir_.path()).error, "");
  SelectName(m, "locked");
  EXPECT_NE(m.Activate().error, "");
  EXPECT_EQ(m.Title(), dir_.path());
  EXPECT_NE(ListModel().Open(dir_.path() + "/locked").error, "");
}

TEST_F(BrowseModel, AnEntryOverTheLimitIsAMessageWhenRead) {
  formats::ArchiveLimits limits;
  // Lies between the sizes used here: 5000 and 2000 bytes are over the limit, two bytes are well
  // under it.
  limits.entry_bytes = 1000;
  dir_.MakeFile(
      "bomb.zip",
      Text(MakePack(PackFormat::kZip, {{"big.ans", std::string(5000, 'x')}, {"small.ans", "ok"}})));
  ListModel m(limits);
  ASSERT_EQ(m.Open(dir_.path() + "/bomb.zip").error, "");
  ASSERT_EQ(Names(m), (std::vector<std::string>{"..", "big.ans", "small.ans"}));
  m.Select(1);
  // The size is known from the pack's listing, so it shows even for an entry too large to unpack.
  EXPECT_EQ(m.SelectedEntry()->size, 5000u);
  auto big = m.ReadSelected();
  EXPECT_NE(big.error, "");
  // No part of the content is handed out, so a caller cannot take the first 1000 bytes for the
  // whole piece.
  EXPECT_TRUE(big.bytes.empty());
  EXPECT_NE(m.Details(1).error, "");
  // The limit counts for each entry by itself: the one that failed does not spoil the next.
  m.Select(2);
  EXPECT_EQ(Text(m.ReadSelected().bytes), "ok");
  // Files on disk have the same limit.
  dir_.MakeFile("huge.ans", std::string(2000, 'x'));
  ListModel disk(limits);
  // Open lists the file without applying the limit; the refusal comes when the content is read.
  ASSERT_TRUE(disk.Open(dir_.path() + "/huge.ans").file);
  EXPECT_NE(disk.ReadSelected().error, "");
}

// What is not a regular file is listed with its kind and never opened: not for its size and
// record, nor its preview, nor Enter. A FIFO named like a pack would block for good if opened, so
// the work runs in a child that an alarm ends.
TEST_F(BrowseModel, OnlyRegularFilesAreOpenedAndTheRestShowTheirKind) {
  ASSERT_EQ(mkfifo((dir_.path() + "/fifo.zip").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir_.path() + "/pipe.ans").c_str(), 0600), 0);
  symlink("pipe.ans", (dir_.path() + "/to-pipe.ans").c_str());
  // A character device to link to (a test elsewhere may have left /dev/null a plain file).
  const char* device = "";
  // Takes the first path that really is a character device. If none is, device stays empty and the
  // tty.zip case is skipped below.
  for (const char* d : {"/dev/zero", "/dev/tty", "/dev/null"}) {
    struct stat st;
    if (*device == '\0' && stat(d, &st) == 0 && S_ISCHR(st.st_mode)) device = d;
  }
  symlink(device, (dir_.path() + "/tty.zip").c_str());
  symlink("alpha", (dir_.path() + "/to-alpha").c_str());
  const std::string socket_path = dir_.path() + "/sock.ans";
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A socket's path has a small fixed room in the address. A long temporary path would not fit
  // with its closing zero, so the socket case is then left out.
  bool have_socket = socket_path.size() < sizeof addr.sun_path;
  if (have_socket) {
    std::strcpy(addr.sun_path, socket_path.c_str());
    have_socket = bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }

  // The child leaves with _exit on every path, which skips destructors. A normal return would
  // delete the temporary folder while the parent still uses it.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The alarm's signal ends a child that hangs, so the parent sees a death by signal instead of
    // waiting forever.
    alarm(10);
    ListModel m;
    if (!m.Open(dir_.path()).error.empty()) _exit(10);
    // High enough to have every row in view, so one call to Details has to pass by all the special
    // files, not just the one asked for.
    m.SetViewHeight(100);
    struct Case {
      const char* name;
      EntryKind kind;
      const char* other;
    };
    const Case cases[] = {
        {"fifo.zip", EntryKind::kOther, "FIFO"},
        {"pipe.ans", EntryKind::kOther, "FIFO"},
        {"to-pipe.ans", EntryKind::kOther, "link to a FIFO"},
        {"tty.zip", EntryKind::kOther, "link to a character device"},
        {"sock.ans", EntryKind::kOther, "socket"},
        {"to-alpha", EntryKind::kFolder, ""},
    };
    int code = 0;
    for (const Case& c : cases) {
      // Counted before the skips, so a number means the same case on every machine. Exit code 33
      // is step 30, wrong kind or text, for the third case, to-pipe.ans.
      ++code;
      if (std::string(c.name) == "sock.ans" && !have_socket) continue;
      if (std::string(c.name) == "tty.zip" && *device == '\0') continue;
      std::size_t row = m.RowCount();
      for (std::size_t r = 0; r < m.RowCount(); ++r)
        if (m.Row(r).name == c.name) row = r;
      if (row == m.RowCount()) _exit(20 + code);
      m.Select(row);
      const browse::Entry& e = *m.SelectedEntry();
      if (e.kind != c.kind || std::string(e.other) != c.other) _exit(30 + code);
      // The link to a folder is there to show that links are followed for their kind; the refusals
      // below apply to the other cases.
      if (c.kind != EntryKind::kOther) continue;
      if (m.Details(row).sauce || m.Details(row).size) _exit(40 + code);
      if (m.ReadSelected().error.find("not a regular file") == std::string::npos) _exit(50 + code);
      if (m.Activate().error.find("not a regular file") == std::string::npos) _exit(60 + code);
    }
    // Named on the command line, a FIFO is no pack either.
    ListModel direct;
    direct.Open(dir_.path() + "/fifo.zip");
    if (!direct.ReadSelected().error.empty() &&
        direct.ReadSelected().error.find("not a regular file") == std::string::npos)
      _exit(70);
    // Asks the archive reader directly, past the model's own check: it too must return an error
    // for the FIFO and not wait for a writer.
    if (!formats::Archive::FromFile(dir_.path() + "/fifo.zip").List().error.empty()) _exit(0);
    _exit(71);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(sock);
  ASSERT_TRUE(WIFEXITED(status)) << "blocked on a FIFO or a device (signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "tens: the step, units: the case";
}

TEST(BrowseNames, CellNamesShowUtf8AsCodePage437AndEscapeTheRest) {
  using browse::CellName;
  using browse::NameSource;
  struct Case {
    std::string raw;
    std::string disk;
    std::string pack;
  };
  const Case cases[] = {
      {"plain.ans", "plain.ans", "plain.ans"},
      {"caf\xc3\xa9.ans", "caf\x82.ans", "caf\x82.ans"},             // é is 0x82
      {"\xc3\xb1\xc3\x91\xc2\xa0", "\xa4\xa5\xff", "\xa4\xa5\xff"},  // ñ Ñ and no-break space
      {"\xe2\x98\xba\xe2\x96\x91", "\x01\xb0", "\x01\xb0"},          // ☺ ░: cells too
      {"\xe6\x97\xa5\xe6\x9c\xac.ans", "\\u65e5\\u672c.ans", "\\u65e5\\u672c.ans"},  // 日本
      {"\xf0\x9f\x8e\xa8", "\\u01f3a8", "\\u01f3a8"},                                // past the BMP
      {"caf\x82.ans", "caf\\x82.ans", "caf\x82.ans"},  // not UTF-8: a DOS pack's é
      {"esc\x1b[2J\x07\x7f", "esc\\x1b[2J\\x07\\x7f", "esc\\x1b[2J\\x07\\x7f"},
      {"c1\xc2\x9b", "c1\\xc2\\x9b", "c1\\xc2\\x9b"},      // a CSI as UTF-8
      {"raw\x9b", "raw\\x9b", "raw\x9b"},                  // a CSI byte: a cell in a pack
      {"over\xc0\xaf", "over\\xc0\\xaf", "over\xc0\xaf"},  // overlong '/'
      {"back\\x41", "back\\x41", "back\\x41"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellName(c.raw, NameSource::kDisk), c.disk) << c.raw;
    EXPECT_EQ(CellName(c.raw, NameSource::kPack), c.pack) << c.raw;
  }
}

// File names on disk and names in a UTF-8-flagged zip and a 7z show as their characters, keep
// their folders, and are never empty.
TEST_F(BrowseModel, UnicodeNamesShowAsTheirCharactersOnDiskAndInPacks) {
  dir_.MakeFile("caf\xc3\xa9.ans", "art");
  dir_.MakeFile("bad\xff.ans", "art");
  const std::vector<PackEntry> entries = {{"abc-caf\xc3\xa9.ans", "a"},
                                          {"dir\xc3\xa9/inner.ans", "b"},
                                          {"\xe6\x97\xa5\xe6\x9c\xac.ans", "c"}};
  dir_.MakeFile("names.zip", Text(MakePack(PackFormat::kZip, entries, true)));
  dir_.MakeFile("names.7z", Text(MakePack(PackFormat::k7z, entries, true)));
  // Takes the form drawn on screen, unlike Names, which returns the raw bytes.
  auto shown = [](const ListModel& m) {
    std::vector<std::string> names;
    for (std::size_t r = 0; r < m.RowCount(); ++r) names.push_back(m.Row(r).Shown());
    return names;
  };
  ListModel disk;
  ASSERT_EQ(disk.Open(dir_.path()).error, "");
  std::vector<std::string> on_disk = shown(disk);
  EXPECT_NE(std::find(on_disk.begin(), on_disk.end(), "caf\x82.ans"), on_disk.end());
  EXPECT_NE(std::find(on_disk.begin(), on_disk.end(), "bad\\xff.ans"), on_disk.end());
  for (const char* pack : {"/names.zip", "/names.7z"}) {
    SCOPED_TRACE(pack);
    ListModel m;
    ASSERT_EQ(m.Open(dir_.path() + pack).error, "");
    EXPECT_EQ(m.ListingError(), "");
    EXPECT_EQ(shown(m),
              (std::vector<std::string>{"..", "dir\x82", "abc-caf\x82.ans", "\\u65e5\\u672c.ans"}));
    // Selected by its raw name: the entry keeps the stored bytes to find its content, while the
    // row and the title show the cell form.
    SelectName(m, "dir\xc3\xa9");
    ASSERT_EQ(m.Activate().error, "");
    EXPECT_EQ(Names(m), (std::vector<std::string>{"..", "inner.ans"}));
    EXPECT_EQ(m.Title(), dir_.path() + pack + "/dir\x82");
    m.Select(1);
    EXPECT_EQ(Text(m.ReadSelected().bytes), "b");
  }
}

// Sorting with keys folded once orders as the comparison does, ties and all.
TEST(BrowseNames, SortingByFoldedKeysKeepsTheListOrder) {
  // "_" and "[" lie between the capitals and the small letters in ASCII, so folding to the wrong
  // case would move them past every letter. Bytes above 0x7F catch a comparison of signed
  // characters, and names that differ only in case test the ties.
  const std::vector<std::string> names = {"b", "B", "a", "A", "ab", "aB", "Ab", "_x", "[y", "~z",
                                          "\x82", "\xc3\xa9", "", "z0", "Z1", "readme", "README",
                                          // alike in their first eight bytes
                                          "longname-A", "LONGNAME-b", "longname-a", "longname",
                                          "longnamex", "LongName-", "longname-a.ans"};
  std::vector<browse::Entry> entries;
  // A fixed seed makes each run use the same orders, so a failure can be repeated.
  std::mt19937 shuffle(3);
  for (int round = 0; round < 20; ++round) {
    entries.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
      browse::Entry e;
      e.name = names[i];
      e.kind = i % 3 == 0   ? EntryKind::kFolder
               : i % 3 == 1 ? EntryKind::kFile
                            : EntryKind::kArchive;
      entries.push_back(e);
    }
    entries.push_back({EntryKind::kParent, "..", std::nullopt, 0});
    std::shuffle(entries.begin(), entries.end(), shuffle);
    // Copied after the shuffle, so both sorts start from the same order and a tie left to the
    // input would come out the same.
    std::vector<browse::Entry> want = entries;
    std::stable_sort(want.begin(), want.end(), browse::ListOrder);
    browse::SortEntries(entries);
    ASSERT_EQ(entries.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(entries[i].name, want[i].name) << i;
      EXPECT_EQ(entries[i].kind, want[i].kind) << i;
    }
  }
}

TEST(BrowsePackTree, NamesBecomeFoldersByTheirPartsButDotDotNamesStayWhole) {
  struct Case {
    std::vector<std::string> names;
    // Each folder as "path/", each file as "path/#index", in any order.
    std::vector<std::string> tree;
  };
  // Empty parts vanish, so "a//b" is b in folder a, and a leading slash adds no folder. A name
  // with a "." or ".." part stays whole as a file at the root. A folder named twice appears once,
  // and "dir/f" keeps index 1, its place in the pack's own list.
  const Case cases[] = {
      {{"a/b/c.ans"}, {"a/", "a/b/", "a/b/#0"}},
      {{"dir/", "dir/f", "dir/"}, {"dir/", "dir/#1"}},
      {{"../../x.ans", "a/../y"}, {"#0", "#1"}},
      {{"/abs/y", "./z", "a//b"}, {"abs/", "abs/#0", "#1", "a/", "a/#2"}},
      {{"", "x/"}, {"#0", "x/"}},
      {{"esc\x1b[2J/f\x07"}, {"esc\x1b[2J/", "esc\x1b[2J/#0"}},
  };
  for (const Case& c : cases) {
    std::vector<formats::ArchiveEntry> entries;
    for (const auto& n : c.names) {
      formats::ArchiveEntry e;
      e.name = n;
      e.folder = !n.empty() && n.back() == '/';
      e.index = entries.size();
      entries.push_back(e);
    }
    auto tree = browse::PackTree::Build(entries);
    std::vector<std::string> got;
    // Node 0 is the root. A node's folders are numbers of other nodes, while its files are indexes
    // into the entries given to Build, so the two must not be mixed up. The walk is a
    // std::function because it calls itself.
    std::function<void(std::size_t, std::string)> walk = [&](std::size_t node, std::string at) {
      for (std::size_t f : tree.nodes[node].folders) {
        got.push_back(at + tree.nodes[f].name + "/");
        walk(f, at + tree.nodes[f].name + "/");
      }
      for (std::size_t i : tree.nodes[node].files) got.push_back(at + "#" + std::to_string(i));
    };
    walk(0, "");
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = c.tree;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.names[0];
  }
}

}  // namespace
