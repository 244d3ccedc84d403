// Where one conversion is written, so that no file is lost on the way: a regular file (or a new
// name) is written under a short temporary name beside it and renamed over it once whole; a
// device, a FIFO or a socket already there is written into directly, as cp does, and never
// replaced; "-" and /dev/stdout are standard output. A temporary file is removed on every way
// out, ending signals included.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace convert {

struct OutputPlan {
  enum class Kind { kStandardOutput, kReplace, kDirect };
  Kind kind = Kind::kStandardOutput;
  // kReplace: the regular file to replace or create (a symbolic link's target, so the link
  // stays); kDirect: the path to open for writing.
  std::string path;
};

// What writing to the name out means now; out empty, "-" or "/dev/stdout" is standard output.
OutputPlan PlanOutput(const std::string& out);

// A file's identity: the same device and inode are the same file, whatever its names.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// The identity of the file at name ("-": standard input), following symbolic links; false when
// there is none.
bool IdentifyFile(const std::string& name, FileId& id);

// The input among ids that writing plan would write into (its index), or -1. Standard output
// counts when it is a regular file.
int OutputOverwritesInput(const OutputPlan& plan, const std::vector<FileId>& ids);

// One output being written. Opens on Open, becomes the output on Commit; anything else leaves
// no temporary file behind.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // nullptr with why in error when the output cannot be opened.
  std::FILE* Open(const OutputPlan& plan, std::string& error);
  // Flushes and closes the stream (standard output is only flushed) and puts a temporary file in
  // its place; false with why in error.
  bool Commit(std::string& error);
  // Closes the stream and removes the temporary file, if any.
  void Abandon();

 private:
  OutputPlan plan_;
  std::FILE* stream_ = nullptr;
};

// Makes an ending signal (or a run-time error) in this process remove the temporary file being
// written. Called once, before the first OutputFile opens.
void RemoveTemporaryFilesOnEveryEnd();

}  // namespace convert
