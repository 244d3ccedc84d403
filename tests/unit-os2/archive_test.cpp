#include "formats/archive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <numeric>
#include <random>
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
  limits.listing_bytes = 100 * 1024;
  std::string part(40 * 1024, '\0');
  Archive fits =
      Archive::FromMemory(MakePack(GetParam().format, {{"a", part}, {"b", part}}), limits);
  EXPECT_EQ(fits.List().error, "");
  EXPECT_EQ(fits.List().entries.size(), 2u);
  Archive over = Archive::FromMemory(
      MakePack(GetParam().format, {{"a", part}, {"b", part}, {"c", part}}), limits);
  EXPECT_NE(over.List().error.find("refused"), std::string::npos) << over.List().error;
  // Nothing was inflated to learn what the entries claim.
  EXPECT_NE(over.List().error.find("claim"), std::string::npos) << over.List().error;
  EXPECT_EQ(over.List().error.find("inflate"), std::string::npos) << over.List().error;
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

// Reads in the order the list asks for them (a screen of tails, then each entry), in a shuffled
// order and backwards, with caches from none to all: every read gives the entry's own bytes.
TEST_P(EachFormat, EveryOrderOfReadsGivesEachEntryItsOwnBytes) {
  std::vector<PackEntry> entries;
  for (int i = 0; i < 40; ++i)
    entries.push_back({"e" + std::to_string(i), Noise(500 + 97 * i, i + 1)});
  entries.push_back({"dir/", "", true});
  Bytes pack = MakePack(GetParam().format, entries);
  for (std::uint64_t cache : {std::uint64_t{0}, std::uint64_t{20000}, std::uint64_t{1} << 20}) {
    SCOPED_TRACE(cache);
    ArchiveLimits limits;
    limits.cache_bytes = cache;
    Archive archive = Archive::FromMemory(pack, limits);
    const auto& listing = archive.List();
    ASSERT_EQ(listing.error, "");
    auto want = [&](std::size_t index) {
      const formats::ArchiveEntry& e = listing.entries.at(index);
      for (const PackEntry& p : entries)
        if (!p.folder && p.name == e.name) return p.data;
      return std::string();
    };
    auto check = [&](std::size_t index) {
      const formats::ArchiveEntry& e = listing.entries.at(index);
      auto data = archive.ReadEntry(index);
      if (e.folder) {
        EXPECT_NE(data.error, "") << e.name;
        return;
      }
      EXPECT_EQ(data.error, "") << e.name;
      EXPECT_TRUE(Text(data.bytes) == want(index)) << e.name;
    };
    std::vector<std::size_t> order(listing.entries.size());
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t top = 0; top < order.size(); top += 10) {
      std::vector<std::size_t> screen(order.begin() + top,
                                      order.begin() + std::min(order.size(), top + 10));
      auto tails = archive.ReadTails(screen, 8);
      for (std::size_t k = 0; k < screen.size(); ++k) {
        std::string w = want(screen[k]);
        if (listing.entries[screen[k]].folder) continue;
        EXPECT_EQ(Text(tails[k].bytes), w.substr(w.size() - std::min<std::size_t>(8, w.size())));
        check(screen[k]);
      }
    }
    std::mt19937 shuffle(7);
    std::shuffle(order.begin(), order.end(), shuffle);
    for (std::size_t i : order) check(i);
    for (std::size_t i = order.size(); i-- > 0;) check(i);
  }
}

// Stepping down the list costs one entry each: the reader stays open, and where skipping decodes
// anyway (a solid 7z, a compressed tar) going back within the cache reopens nothing either.
TEST_P(EachFormat, ReadingDownTheListOpensTheReaderOnce) {
  std::vector<PackEntry> entries;
  for (int i = 0; i < 30; ++i) entries.push_back({"p" + std::to_string(i), Noise(2000, i + 1)});
  Archive archive = Archive::FromMemory(MakePack(GetParam().format, entries));
  ASSERT_EQ(archive.List().entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t screen[] = {i, i + 1 < entries.size() ? i + 1 : i};
    EXPECT_EQ(archive.ReadTails(screen, 4).size(), 2u);
    EXPECT_EQ(archive.ReadEntry(i).error, "");
  }
  const bool solid =
      GetParam().format == PackFormat::k7z || GetParam().format == PackFormat::kTarGz;
  if (solid) {
    EXPECT_EQ(archive.Reopens(), 1u);
    EXPECT_EQ(archive.ReadEntry(3).error, "");
    EXPECT_EQ(archive.Reopens(), 1u) << "going back within the cache";
  } else {
    // Zip seeks to what it wants; going back costs reopening it, never decoding what lies before.
    EXPECT_LE(archive.Reopens(), entries.size() + 1);
  }
  ArchiveLimits none;
  none.cache_bytes = 0;
  Archive uncached = Archive::FromMemory(MakePack(GetParam().format, entries), none);
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(uncached.ReadEntry(i).error, "");
  EXPECT_EQ(uncached.Reopens(), 1u);
  EXPECT_EQ(uncached.ReadEntry(0).error, "");
  EXPECT_EQ(uncached.Reopens(), 2u);
}

// Names stored as Unicode read as UTF-8 in any locale (the tests run in the C locale, where
// libarchive's own conversion gives nothing), and keep their folders.
TEST_P(EachFormat, UnicodeNamesReadAsUtf8WhateverTheLocale) {
  const std::vector<std::string> names = {"abc-caf\xc3\xa9.ans", "dir\xc3\xa9/inner.ans",
                                          "\xe6\x97\xa5\xe6\x9c\xac.ans",
                                          "caf\xc3\xa9 \xc3\xb1 \xe6\x97\xa5\xe6\x9c\xac.ans"};
  std::vector<PackEntry> entries;
  for (const std::string& n : names) entries.push_back({n, "art"});
  Archive archive = Archive::FromMemory(MakePack(GetParam().format, entries, true));
  const auto& listing = archive.List();
  EXPECT_EQ(listing.error, "");
  std::vector<std::string> listed;
  for (const auto& e : listing.entries) listed.push_back(e.name);
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> want = names;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(listed, want);
  for (const auto& e : listing.entries) EXPECT_EQ(Text(archive.ReadEntry(e.index).bytes), "art");
}

// An entry that claims more than the entry limit (here 4 GB) is refused on its own; the pack
// lists, and what it holds besides reads.
TEST(Archive, OneEntryClaimingFourGigabytesIsRefusedAloneAndThePackLists) {
  Bytes zip = MakePack(PackFormat::kZipStored, {{"huge.ans", "tiny"}, {"fine.ans", "fine"}});
  bool first_local = true, first_central = true;
  PatchZip(zip, [&](Bytes& b, std::size_t at, int kind) {
    if (kind == 3 && first_local) Put32(b, at + 22, 0xF0000000u), first_local = false;
    if (kind == 1 && first_central) Put32(b, at + 24, 0xF0000000u), first_central = false;
  });
  Archive archive = Archive::FromMemory(zip);
  const auto& listing = archive.List();
  EXPECT_EQ(listing.error, "");
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[0].size, 0xF0000000u);
  auto huge = archive.ReadEntry(0);
  EXPECT_NE(huge.error.find("claims 4026531840 bytes"), std::string::npos) << huge.error;
  EXPECT_EQ(huge.error.find("inflate"), std::string::npos) << huge.error;
  EXPECT_EQ(Text(archive.ReadEntry(1).bytes), "fine");
}

// Listing a compressed tar inflates what it skips: a pack of entries each over the entry limit
// (so none counts as claimed) is still refused once listing it inflates past the listing limit.
TEST(Archive, ListingThatInflatesPastTheListingLimitIsRefused) {
  ArchiveLimits limits;
  limits.entry_bytes = 16 * 1024;
  limits.listing_bytes = 100 * 1024;
  std::vector<PackEntry> entries;
  for (int i = 0; i < 4; ++i) entries.push_back({"z" + std::to_string(i), std::string(20000, 0)});
  Archive fits = Archive::FromMemory(MakePack(PackFormat::kTarGz, entries), limits);
  EXPECT_EQ(fits.List().error, "");
  for (int i = 4; i < 10; ++i) entries.push_back({"z" + std::to_string(i), std::string(20000, 0)});
  Archive over = Archive::FromMemory(MakePack(PackFormat::kTarGz, entries), limits);
  EXPECT_NE(over.List().error.find("inflates past"), std::string::npos) << over.List().error;
  EXPECT_TRUE(over.List().entries.empty());
}

// A 7z whose index is encoded with a password: the smallest such pack, written here. The index
// is an "encoded header" whose one coder is AES (06 F1 07 01).
Bytes SevenZipWithEncryptedIndex() {
  Bytes pack = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
  pack.resize(32, 0);
  Bytes packed(64, 0x5A);
  const Bytes index = {0x17,                          // encoded header
                       0x06, 0x00, 0x01, 0x09, 64,    // pack info: at 0, one stream of 64
                       0x00, 0x07, 0x0B, 0x01, 0x00,  // unpack info: one folder
                       0x01, 0x24, 0x06, 0xF1, 0x07, 0x01, 0x02, 0x13, 0x00,  // AES, 2 bytes
                       0x0C, 60,   0x00, 0x00};
  pack.insert(pack.end(), packed.begin(), packed.end());
  pack.insert(pack.end(), index.begin(), index.end());
  auto put = [&](std::size_t at, std::uint64_t v, int n) {
    for (int k = 0; k < n; ++k) pack[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  put(12, packed.size(), 8);
  put(20, index.size(), 8);
  put(28, crc32(0, index.data(), static_cast<uInt>(index.size())), 4);
  put(8, crc32(0, pack.data() + 12, 20), 4);
  return pack;
}

TEST(Archive, ASevenZipCutShortOrLockedSaysWhich) {
  Bytes whole = MakePack(PackFormat::k7z, {{"a.ans", Noise(3000, 1)}, {"b.ans", Noise(3000, 2)}});
  struct Case {
    std::string what;
    Bytes pack;
    std::string says;
  };
  const Case cases[] = {
      {"cut at a fifth", Bytes(whole.begin(), whole.begin() + whole.size() / 5), "cut short"},
      {"cut in half", Bytes(whole.begin(), whole.begin() + whole.size() / 2), "cut short"},
      {"cut by a byte", Bytes(whole.begin(), whole.end() - 1), "cut short"},
      {"index locked", SevenZipWithEncryptedIndex(), "encrypted"},
  };
  for (const Case& c : cases) {
    Archive archive = Archive::FromMemory(c.pack);
    const std::string& error = archive.List().error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find("unknown error"), std::string::npos) << c.what;
    if (c.says == "encrypted") {
      EXPECT_EQ(error.find("damaged"), std::string::npos) << c.what;
    }
  }
}

// A zip of DOS days stores its names in code page 437, without the UTF-8 flag: the bytes stay
// as they are (0x82 is é there), for the views to draw.
TEST(Archive, ANameWithoutTheUnicodeFlagKeepsItsBytes) {
  Bytes zip = MakePack(PackFormat::kZipStored, {{"caf_.ans", "art"}});
  for (std::size_t i = 0; i + 4 <= zip.size(); ++i) {
    if (std::memcmp(zip.data() + i, "caf_", 4) == 0) zip[i + 3] = 0x82;
  }
  Archive archive = Archive::FromMemory(zip);
  ASSERT_EQ(archive.List().entries.size(), 1u);
  EXPECT_EQ(archive.List().entries[0].name, "caf\x82.ans");
  EXPECT_EQ(Text(archive.ReadEntry(0).bytes), "art");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Under a memory limit, an entry that does not fit is that entry's message: the program's own
// ending on memory it cannot get (here: exit 203) is never reached. The entry claims 1.5 GB
// (within a raised entry limit), far more than the limit leaves and than any free heap holds.
TEST(Archive, AnEntryThatDoesNotFitInTheMemoryLeftIsAMessage) {
  Bytes zip = MakePack(PackFormat::kZip, {{"big.ans", "small"}});
  PatchZip(zip, [](Bytes& b, std::size_t at, int kind) {
    if (kind == 3) Put32(b, at + 22, 0x60000000u);  // local header
    if (kind == 1) Put32(b, at + 24, 0x60000000u);  // central directory
    if (kind == 7) Put32(b, at + 12, 0x60000000u);  // data descriptor
  });
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::set_new_handler([] { _exit(203); });
    ArchiveLimits limits;
    limits.entry_bytes = limits.listing_bytes = std::uint64_t{2} << 30;
    Archive archive = Archive::FromMemory(zip, limits);
    if (archive.List().entries.size() != 1) _exit(2);
    // What the process has now, and 64 MB more.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max =
        pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    formats::EntryData data = archive.ReadEntry(0);
    if (data.error.find("does not fit") == std::string::npos || !data.bytes.empty()) {
      std::fprintf(stderr, "read %zu bytes: %s\n", data.bytes.size(), data.error.c_str());
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "203: the out-of-memory ending was reached";
}
#endif

}  // namespace
