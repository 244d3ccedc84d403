// The picture engine under test: pictures loaded from given bytes, and rows as plain strings.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/picture.h"

// A file holding the given bytes, removed again at the end of the test.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view bytes) {
    char pattern[] = "/tmp/quire-engine-XXXXXX";
    int fd = mkstemp(pattern);
    path_ = pattern;
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (fd >= 0) close(fd);
  }
  ~ScratchFile() { unlink(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A picture with a parser state of its own, so every test starts from the ground state.
struct FreshPicture {
  TParserState state;
  TPicture picture{state};

  // Loads bytes as a file, the way the viewer loads one.
  void Load(std::string_view bytes) {
    ScratchFile file(bytes);
    picture.LoadFile(ByteString(file.path()));
  }
};

inline std::unique_ptr<FreshPicture> Loaded(std::string_view bytes) {
  auto p = std::make_unique<FreshPicture>();
  p->Load(bytes);
  return p;
}

// Cells of the given characters, all with one attribute, as a row's text holds them.
inline std::string Cells(std::string_view chars, std::uint8_t attr) {
  std::string text;
  for (char c : chars) {
    text += c;
    text += static_cast<char>(attr);
  }
  return text;
}

inline std::string Blanks(std::size_t n, std::uint8_t attr) {
  return Cells(std::string(n, ' '), attr);
}

// The text of row r (counted from 1).
inline std::string RowText(const TPicture& picture, int r) {
  auto bytes = picture.Lines().At(static_cast<profile::Int>(r - 1)).bytes();
  return std::string(bytes.begin(), bytes.end());
}

inline std::vector<std::string> AllRows(const TPicture& picture) {
  std::vector<std::string> rows;
  for (profile::Int i = 0; i < picture.Lines().Count(); ++i)
    rows.push_back(RowText(picture, i + 1));
  return rows;
}

// Feeds bytes to the parser one at a time, as they would arrive from a file.
inline void Feed(TPicture& p, std::string_view bytes) {
  for (char b : bytes) p.InterpretByte(static_cast<std::uint8_t>(b));
}

// A cursor move: from (x, y), the sequence leaves the cursor at (cur_x, cur_y).
struct MoveCase {
  int x, y;
  const char* sequence;
  int cur_x, cur_y;
};

inline void ExpectMoves(std::span<const MoveCase> cases) {
  for (const MoveCase& c : cases) {
    FreshPicture f;
    f.picture.PlaceCursor(static_cast<profile::Int>(c.x), static_cast<profile::Int>(c.y));
    Feed(f.picture, c.sequence);
    SCOPED_TRACE(testing::PrintToString(c.sequence));
    EXPECT_EQ(f.picture.CurX(), c.cur_x);
    EXPECT_EQ(f.picture.CurY(), c.cur_y);
    EXPECT_GE(f.picture.Lines().Count(), c.cur_y + 1);
    EXPECT_EQ(f.state.SeqState, 0);
  }
}
