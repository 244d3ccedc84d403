/*
 * Reads scratch files through TBufStream and checks the bytes delivered, the status, and what a
 * failed read leaves behind. Bytes are taken either with Read, which copies a given count, or with
 * Peek and Skip, which show what is buffered and then consume it. The reading loops stop when
 * Status leaves stOk, so the end of the file shows up as stReadError rather than as a short count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

#include "objects/stream.h"
#include "picture_fixture.h"

namespace {

// Reads a byte at a time until the stream fails, as the picture loader does.
std::string ReadAll(TBufStream& s) {
  std::string bytes;
  while (s.Status == stOk) {
    // Starts as 0xEE so that a zero after a failed read must have been written by the stream.
    std::uint8_t b = 0xEE;
    s.Read(&b, 1);
    if (s.Status != stOk) {
      EXPECT_EQ(b, 0) << "a failed read leaves zeros";
      break;
    }
    bytes += static_cast<char>(b);
  }
  return bytes;
}

TEST(BufStream, ReadsEveryByteAcrossBufferRefillsThenStaysInError) {
  std::string contents;
  for (int i = 0; i < 1000; ++i) contents += static_cast<char>(i * 7);
  ScratchFile file(contents);
  // The file is not a multiple of 3 (1000 = 333 * 3 + 1), so size 3 also meets a last, partly
  // filled buffer.
  for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    TBufStream s(ByteString(file.path()), stOpenRead | ShareDenyWrite, size);
    EXPECT_EQ(ReadAll(s), contents) << "buffer " << size;
    EXPECT_EQ(s.Status, stReadError);
    EXPECT_EQ(s.ErrorInfo, 0);
    // The error stays: nothing more is read.
    std::uint8_t b = 1;
    s.Read(&b, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(s.Status, stReadError);
  }
}

TEST(BufStream, ALargeFileComesWholeAndInOrderWhileTheBufferGrows) {
  std::string contents;
  // i * 31 alone repeats every 256 bytes; the shifted term changes every 512, so a lost or swapped
  // buffer shows in the comparison.
  for (int i = 0; i < 300000; ++i) contents += static_cast<char>((i * 31) ^ (i >> 9));
  ScratchFile file(contents);
  TBufStream s(ByteString(file.path()), stOpenRead | ShareDenyWrite, 4096);
  std::string bytes;
  std::size_t largest = 0;
  // Whole buffers, parts of buffers and single bytes, taken in turn.
  for (int turn = 0; s.Status == stOk; ++turn) {
    if (turn % 3 == 2) {
      std::uint8_t b = 0;
      s.Read(&b, 1);
      if (s.Status == stOk) bytes += static_cast<char>(b);
      continue;
    }
    std::span<const std::uint8_t> buffered = s.Peek();
    largest = std::max(largest, buffered.size());
    // Half plus one still advances when one byte is buffered (0 + 1). It exceeds the buffered size
    // only for an empty span, 1 against 0, which is why the copy takes the minimum.
    const std::size_t take = turn % 3 == 0 ? buffered.size() : buffered.size() / 2 + 1;
    bytes.append(buffered.begin(),
                 buffered.begin() + static_cast<std::ptrdiff_t>(std::min(take, buffered.size())));
    s.Skip(take);
  }
  EXPECT_EQ(bytes, contents);
  EXPECT_EQ(s.Status, stReadError);
  EXPECT_GT(largest, std::size_t{4096});
  EXPECT_LE(largest, std::size_t{1} << 16);
}

TEST(BufStream, ABlockReadThatRunsPastTheEndFailsWhole) {
  ScratchFile file("abcdef");
  TBufStream s(ByteString(file.path()), stOpenRead, 4);
  char block[4];
  s.Read(block, 4);
  EXPECT_EQ(std::string(block, 4), "abcd");
  // Only "ef" is left for a request of four, and even those two bytes must not be handed over.
  s.Read(block, 4);
  EXPECT_EQ(s.Status, stReadError);
  EXPECT_EQ(std::string(block, 4), std::string(4, '\0'));
}

TEST(BufStream, AFileThatCannotBeOpenedIsInErrorFromTheStart) {
  TBufStream missing(ByteString("/nonexistent/quire/file.ans"), stOpenRead | ShareDenyWrite, 4096);
  EXPECT_EQ(missing.Status, stInitError);
  EXPECT_EQ(ReadAll(missing), "");

  ScratchFile file("x");
  TBufStream writing(ByteString(file.path()), 0x3D01, 4096);  // write access is not offered
  EXPECT_EQ(writing.Status, stInitError);

  // A directory opens but cannot be read.
  TBufStream directory(ByteString("/tmp"), stOpenRead, 4096);
  EXPECT_EQ(ReadAll(directory), "");
  EXPECT_NE(directory.Status, stOk);
}

}  // namespace
