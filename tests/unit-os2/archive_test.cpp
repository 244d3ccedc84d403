/*
 * Checks how packs are listed and read, using packs built in memory for each run. The
 * parameterized tests run once per format and cover plain reading, the limits, truncated input,
 * hostile names and tails. The plain tests cover zips patched after they were built, input that is
 * no pack, and detection by name or leading bytes. The usual path is to build the bytes, open them
 * from memory or from a file, take the listing, then read entries by the index it gives. Failures
 * are expected as error text next to empty data, not as exceptions.
 */
#include "formats/archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "archive_fixture.h"

namespace {

using formats::Archive;
using formats::ArchiveLimits;
using Bytes = std::vector<std::uint8_t>;

// Turns the bytes into a string one for one, zero bytes included, so they compare directly with an
// entry's data.
std::string Text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

struct FormatCase {
  PackFormat format;
  const char* name;
};
const FormatCase kFormats[] = {{PackFormat::kZip, "zip"},
                               {PackFormat::kZipStored, "zip-stored"},
                               {PackFormat::k7z, "7z"},
                               {PackFormat::kTarGz, "tar.gz"}};

// Each test of this suite runs once for every row of kFormats, so what it expects has to hold for
// all four formats.
class EachFormat : public ::testing::TestWithParam<FormatCase> {};
INSTANTIATE_TEST_SUITE_P(Archive, EachFormat, ::testing::ValuesIn(kFormats), [](const auto& info) {
  std::string n = info.param.name;
  // Test names may hold only letters, digits and underscores: "tar.gz" becomes "tar_gz" and
  // "zip-stored" becomes "zip_stored".
  for (char& c : n)
    if (c == '.' || c == '-') c = '_';
  return n;
});

// Mixes a folder, a short text, data that does not compress, an empty file and data that
// compresses well. The tails test refers to art/one.ans as kPack[1], so its position matters.
const std::vector<PackEntry> kPack = {
    {"art/", "", true}, {"art/one.ans", "\x1b[1;31mred\x1b[0m\r\n"},    {"two.asc", Noise(5000)},
    {"empty.txt", ""},  {"art/deep/three.bin", std::string(3000, 'A')},
};

// The listing's entry of that name (a folder's trailing slash aside: some formats drop it).
const formats::ArchiveEntry* Find(const formats::ArchiveListing& listing, std::string name) {
  // The slash is taken off the wanted name and both spellings are tried, so "art/" finds "art" as
  // well as "art/". The pointer returned leads into the listing and lives no longer than its
  // entries.
  if (name.size() > 1 && name.back() == '/') name.pop_back();
  for (const auto& e : listing.entries) {
    if (e.name == name || e.name == name + "/") return &e;
  }
  return nullptr;
}

// Formats keep their own order (7z puts empty files and folders last): entries are found by name.
void ExpectPackReads(Archive& archive) {
  const auto& listing = archive.List();
  ASSERT_EQ(listing.error, "");
  ASSERT_EQ(listing.entries.size(), kPack.size());
  // An entry's index is its position in the listing, whatever order the format put the entries in.
  for (std::size_t i = 0; i < listing.entries.size(); ++i) EXPECT_EQ(listing.entries[i].index, i);
  for (const PackEntry& want : kPack) {
    SCOPED_TRACE(want.name);
    const formats::ArchiveEntry* e = Find(listing, want.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->folder, want.folder);
    if (want.folder) {
      // A folder has nothing to read, so asking for it must give an error and not an empty
      // success.
      EXPECT_NE(archive.ReadEntry(e->index).error, "");
      continue;
    }
    EXPECT_TRUE(e->size_known);
    EXPECT_EQ(e->size, want.data.size());
    auto data = archive.ReadEntry(e->index);
    EXPECT_EQ(data.error, "");
    // Compared inside EXPECT_TRUE so that a mismatch reports a byte count and does not print
    // thousands of raw bytes.
    EXPECT_TRUE(Text(data.bytes) == want.data) << "read " << data.bytes.size() << " bytes";
  }
}

TEST_P(EachFormat, ListsAndReadsEveryEntryFromMemory) {
  Archive archive = Archive::FromMemory(MakePack(GetParam().format, kPack));
  ExpectPackReads(archive);
}

TEST_P(EachFormat, ListsAndReadsEveryEntryFromAFile) {
  TempDir dir;
  Bytes pack = MakePack(GetParam().format, kPack);
  std::string path = dir.MakeFile("pack", Text(pack));
  Archive archive = Archive::FromFile(path);
  ExpectPackReads(archive);
}

TEST_P(EachFormat, AnEntryOverTheLimitIsRefusedAndTheOthersStillRead) {
  ArchiveLimits limits;
  // The limit is inclusive: 65537 bytes are refused and 65536 are read. Neither entry is empty or
  // a folder, so 7z keeps them in order and the indexes 0 and 1 can be used directly.
  limits.entry_bytes = 64 * 1024;
  Archive archive = Archive::FromMemory(
      MakePack(GetParam().format, {{"bomb.ans", std::string(limits.entry_bytes + 1, '\0')},
                                   {"fits.ans", std::string(limits.entry_bytes, 'x')}}),
      limits);
  ASSERT_EQ(archive.List().error, "");
  auto bomb = archive.ReadEntry(0);
  EXPECT_NE(bomb.error.find("too large"), std::string::npos) << bomb.error;
  EXPECT_TRUE(bomb.bytes.empty());
  // Read after the refusal on the same object, to show that one refused entry does not spoil the
  // next.
  auto fits = archive.ReadEntry(1);
  EXPECT_EQ(fits.error, "");
  EXPECT_EQ(fits.bytes.size(), limits.entry_bytes);
  // Tails are bounded the same way.
  std::size_t both[] = {0, 1};
  auto tails = archive.ReadTails(both, 16);
  EXPECT_NE(tails[0].error, "");
  EXPECT_EQ(Text(tails[1].bytes), std::string(16, 'x'));
}

TEST_P(EachFormat, APackClaimingMoreThanTheListingLimitIsRefused) {
  ArchiveLimits limits;
  // The limit is 102400 bytes over all entries: two parts make 81920 and pass, three make 122880
  // and do not.
  limits.listing_bytes = 100 * 1024;
  std::string part(40 * 1024, '\0');
  Archive fits =
      Archive::FromMemory(MakePack(GetParam().format, {{"a", part}, {"b", part}}), limits);
  EXPECT_EQ(fits.List().error, "");
  EXPECT_EQ(fits.List().entries.size(), 2u);
  Archive over = Archive::FromMemory(
      MakePack(GetParam().format, {{"a", part}, {"b", part}, {"c", part}}), limits);
  EXPECT_NE(over.List().error.find("refused"), std::string::npos) << over.List().error;
  // Going over this limit leaves no entries at all, while the entry count limit keeps those
  // already listed.
  EXPECT_TRUE(over.List().entries.empty());
}

TEST_P(EachFormat, ATruncatedPackNeverReadsWrongBytes) {
  // Each entry has its own seed, so bytes taken from the wrong entry would not match.
  const std::vector<PackEntry> entries = {
      {"first.ans", Noise(3000, 7)}, {"second.ans", Noise(3000, 8)}, {"third.ans", Noise(3000, 9)}};
  Bytes whole = MakePack(GetParam().format, entries);
  // The cuts run from losing most of the pack down to losing its last byte, which reaches both the
  // data and whatever the format keeps at its end.
  for (std::size_t keep : {whole.size() / 5, whole.size() / 2, whole.size() * 4 / 5,
                           whole.size() - 30, whole.size() - 1}) {
    SCOPED_TRACE(keep);
    Archive archive = Archive::FromMemory(Bytes(whole.begin(), whole.begin() + keep));
    const auto& listing = archive.List();
    // An error in the listing or in any single entry counts as the pack having reported its
    // damage. Entries listed in spite of an error are still read and checked.
    bool fault = !listing.error.empty();
    for (const auto& e : listing.entries) {
      auto data = archive.ReadEntry(e.index);
      if (!data.error.empty()) {
        fault = true;
        EXPECT_TRUE(data.bytes.empty());
        continue;
      }
      // What does read must be whole and right.
      bool known = false;
      for (const auto& want : entries) {
        if (want.name == e.name) {
          known = true;
          EXPECT_TRUE(Text(data.bytes) == want.data) << e.name;
        }
      }
      EXPECT_TRUE(known) << e.name;
    }
    // A cut that loses nothing (an index the reader can do without) may read as whole; one that
    // loses data must say so.
    if (!fault) {
      // With no error reported, all three entries must be there; a shorter listing would be a
      // silent loss.
      EXPECT_EQ(listing.entries.size(), entries.size());
    }
  }
}

TEST_P(EachFormat, NamesAreKeptAsRawBytesAndNothingTouchesTheDisk) {
  const std::vector<std::string> names = {"../../escape.ans", "/etc/absolute.ans",
                                          "esc\x1b[2Jclear.ans", "bell\x07\x01.nfo",
                                          "a/../../b.diz"};
  std::vector<PackEntry> entries;
  for (const auto& n : names) entries.push_back({n, "art"});
  TempDir dir;
  // The pack sits two levels down so that "../../escape.ans", if it were written out, would land
  // in the temporary directory itself, where the count at the end finds it.
  std::filesystem::create_directories(dir.path() + "/x/y");
  std::string path = dir.path() + "/x/y/pack";
  std::ofstream(path, std::ios::binary) << Text(MakePack(GetParam().format, entries));

  char* old_cwd = getcwd(nullptr, 0);
  // Relative names resolve against the working directory, so the test moves next to the pack
  // before it opens and reads it.
  ASSERT_EQ(chdir((dir.path() + "/x/y").c_str()), 0);
  Archive archive = Archive::FromFile("pack");
  const auto& listing = archive.List();
  std::vector<std::string> listed;
  for (const auto& e : listing.entries) {
    listed.push_back(e.name);
    EXPECT_EQ(Text(archive.ReadEntry(e.index).bytes), "art");
  }
  // The directory is put back before the checks on the results, because a failed ASSERT returns at
  // once and would leave later tests in the wrong place.
  ASSERT_EQ(chdir(old_cwd), 0);
  free(old_cwd);

  EXPECT_EQ(listing.error, "");
  ASSERT_EQ(listed.size(), names.size());
  for (const std::string& name : names) {
    // tar keeps a leading slash out of its names; every other byte stays.
    std::string bare = name[0] == '/' ? name.substr(1) : name;
    bool kept = std::find(listed.begin(), listed.end(), name) != listed.end();
    // Only tar.gz may lose the slash: "/etc/absolute.ans" may come back as "etc/absolute.ans"
    // there, but must be unchanged in the other formats.
    bool stripped = GetParam().format == PackFormat::kTarGz &&
                    std::find(listed.begin(), listed.end(), bare) != listed.end();
    EXPECT_TRUE(kept || stripped) << name;
  }
  std::size_t files = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path())) {
    (void)f;
    ++files;
  }
  EXPECT_EQ(files, 3u);  // x, x/y and the pack itself
}

TEST_P(EachFormat, TailsComeInTheOrderAskedInOnePass) {
  Archive archive = Archive::FromMemory(MakePack(GetParam().format, kPack));
  const auto& listing = archive.List();
  std::size_t three = Find(listing, "art/deep/three.bin")->index;
  std::size_t one = Find(listing, "art/one.ans")->index;
  std::size_t empty = Find(listing, "empty.txt")->index;
  // One index is asked for twice and 99 is past the end; each request must still get its own slot
  // in the result.
  std::size_t ask[] = {three, one, empty, three, 99};
  auto tails = archive.ReadTails(ask, 10);
  ASSERT_EQ(tails.size(), 5u);
  EXPECT_EQ(Text(tails[0].bytes), std::string(10, 'A'));
  // The text is 16 bytes long, so its tail starts at byte 6, the "m" that ends the colour
  // sequence.
  EXPECT_EQ(Text(tails[1].bytes), kPack[1].data.substr(kPack[1].data.size() - 10));
  EXPECT_EQ(Text(tails[2].bytes), "");
  EXPECT_EQ(tails[2].error, "");
  EXPECT_EQ(Text(tails[3].bytes), std::string(10, 'A'));
  EXPECT_NE(tails[4].error, "");
}

TEST_P(EachFormat, TheEntryCountLimitStopsTheListingWithAMessage) {
  ArchiveLimits limits;
  limits.entries = 2;
  Archive archive = Archive::FromMemory(
      MakePack(GetParam().format, {{"a", "1"}, {"b", "2"}, {"c", "3"}}), limits);
  EXPECT_NE(archive.List().error, "");
  // The two entries within the limit stay listed beside the error.
  EXPECT_EQ(archive.List().entries.size(), 2u);
}

// Zip fields the tests rewrite to make packs the writer would not: a method it cannot read, a
// size that lies.
void PatchZip(Bytes& zip, const std::function<void(Bytes&, std::size_t, int)>& at) {
  for (std::size_t i = 0; i + 4 <= zip.size(); ++i) {
    // Record signatures are "PK" and two consecutive small numbers, and the first number is passed
    // on as the kind: 3 for a local header, 1 for the central directory, 7 for a data descriptor.
    // The scan also runs over entry data, so the data must not contain such a sequence.
    if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] < 9 && zip[i + 3] < 9 &&
        zip[i + 2] + 1 == zip[i + 3])
      at(zip, i, zip[i + 2]);
  }
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  // Zip stores numbers with the lowest byte first: 100 becomes 64 00 00 00 in hex. There is no
  // bounds check, so all four bytes must lie within the pack.
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

TEST(Archive, AZipEntryWhoseSizeLiesStopsAtTheLimit) {
  ArchiveLimits limits;
  limits.entry_bytes = 64 * 1024;
  // One MiB of zeros deflates to very little but is sixteen times the entry limit.
  Bytes zip = MakePack(PackFormat::kZip, {{"bomb.ans", std::string(1 << 20, '\0')}});
  // Declare 100 bytes everywhere the uncompressed size is kept.
  PatchZip(zip, [](Bytes& b, std::size_t at, int kind) {
    if (kind == 3) Put32(b, at + 22, 100);  // local header
    if (kind == 1) Put32(b, at + 24, 100);  // central directory
    if (kind == 7) Put32(b, at + 12, 100);  // data descriptor
  });
  Archive archive = Archive::FromMemory(zip, limits);
  ASSERT_EQ(archive.List().error, "");
  ASSERT_EQ(archive.List().entries.size(), 1u);
  // The listing repeats the false size, which is under the limit, so only counting the bytes as
  // they inflate can stop this entry.
  EXPECT_EQ(archive.List().entries[0].size, 100u);
  auto data = archive.ReadEntry(0);
  EXPECT_NE(data.error.find("inflates past"), std::string::npos) << data.error;
  EXPECT_TRUE(data.bytes.empty());
}

TEST(Archive, AZipMethodItCannotReadIsAMessageOnThatEntry) {
  Bytes zip =
      MakePack(PackFormat::kZipStored, {{"old.ans", "imploded long ago"}, {"new.ans", "fine"}});
  // The method is kept both in the local header and in the central directory, so each has its own
  // flag, and the first match of each kind belongs to old.ans.
  bool first_local = true, first_central = true;
  PatchZip(zip, [&](Bytes& b, std::size_t at, int kind) {
    // Method 6, implode, on the first entry only.
    if (kind == 3 && first_local) b[at + 8] = 6, first_local = false;
    if (kind == 1 && first_central) b[at + 10] = 6, first_central = false;
  });
  Archive archive = Archive::FromMemory(zip);
  ASSERT_EQ(archive.List().error, "");
  ASSERT_EQ(archive.List().entries.size(), 2u);
  auto old = archive.ReadEntry(0);
  EXPECT_NE(old.error.find("cannot read this entry"), std::string::npos) << old.error;
  EXPECT_TRUE(old.bytes.empty());
  // The second entry was not patched and must still read after the first has failed.
  EXPECT_EQ(Text(archive.ReadEntry(1).bytes), "fine");
}

TEST(Archive, WhatIsNotAnArchiveIsAMessage) {
  struct Case {
    const char* what;
    Archive archive;
  };
  Case cases[] = {
      {"text", Archive::FromMemory(Bytes{'h', 'e', 'l', 'l', 'o', '\n'})},
      {"empty", Archive::FromMemory({})},
      {"missing file", Archive::FromFile("/nonexistent/quire/pack.zip")},
  };
  for (Case& c : cases) {
    EXPECT_NE(c.archive.List().error, "") << c.what;
    EXPECT_TRUE(c.archive.List().entries.empty()) << c.what;
    // With nothing listed, even index 0 is out of range and must give an error.
    EXPECT_NE(c.archive.ReadEntry(0).error, "") << c.what;
  }
}

TEST(Archive, LooksLikeArchiveByNameOrSignature) {
  struct Case {
    std::string name;
    std::string head;
    bool archive;
  };
  // The tar mark stands at offset 257, so the head is filled with zero bytes up to there and is
  // 262 bytes long.
  std::string ustar(257, '\0');
  ustar += "ustar";
  // Extensions match in any letter case but need the dot, so a file named just "zip" is no pack.
  // Signatures count only at their own offset: "PK" after an escape sequence does not match, and
  // "-lh5-" is expected after two bytes. The explicit lengths keep zero bytes that a plain literal
  // would end at.
  const Case cases[] = {
      {"PACK.ZIP", "", true},
      {"mimic-1996.7z", "", true},
      {"a.RaR", "", true},
      {"old.lzh", "", true},
      {"old.LHA", "", true},
      {"x.tar.gz", "", true},
      {"x.tgz", "", true},
      {"art.ans", "", false},
      {"zip", "", false},
      {"file_id.diz", "", false},
      {"noext", "PK\x03\x04", true},
      {"noext", "PK\x05\x06", true},
      {"noext", std::string("7z\xBC\xAF\x27\x1C", 6), true},
      {"noext", std::string("Rar!\x1A\x07\x00", 7), true},
      {"noext", std::string("\x20\x00-lh5-", 7), true},
      {"noext", ustar, true},
      {"noext", "\x1b[0mPK\x03\x04", false},
      {"noext", "PK", false},
      {"noext", "", false},
  };
  for (const Case& c : cases) {
    Bytes head(c.head.begin(), c.head.end());
    EXPECT_EQ(formats::LooksLikeArchive(c.name, head), c.archive) << c.name << " " << c.head;
  }
}

}  // namespace
