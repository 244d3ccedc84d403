#include "convert/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "support/shown_name.h"
#include "support/terminate.h"

namespace convert {
namespace {

// The temporary file this process is writing, for the exit procedure: a fixed buffer and a flag,
// since the procedure may run in a signal handler.
char temporary_name[PATH_MAX + 16];
volatile sig_atomic_t temporary_live = 0;

void RemoveTemporaryFile() {
  if (temporary_live != 0) ::unlink(temporary_name);
  temporary_live = 0;
}

// Holds back the ending signals while the temporary file and its name change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

std::string WriteError(const std::string& name, int error) {
  return "cannot write " + ShownName(name) + ": " + std::strerror(error);
}

}  // namespace

OutputPlan PlanOutput(const std::string& out) {
  if (out.empty() || out == "-" || out == "/dev/stdout") return {};
  struct stat st {};
  if (::lstat(out.c_str(), &st) != 0 || S_ISREG(st.st_mode))
    return {OutputPlan::Kind::kReplace, out};
  if (S_ISLNK(st.st_mode)) {
    // A link to a regular file: that file is replaced and the link stays as it was.
    struct stat target {};
    if (::stat(out.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
      char* resolved = ::realpath(out.c_str(), nullptr);
      if (resolved != nullptr) {
        OutputPlan plan{OutputPlan::Kind::kReplace, resolved};
        std::free(resolved);
        return plan;
      }
    }
  }
  // A device, a FIFO, a socket, a link to one of them (or to nothing yet): written into, never
  // replaced. A directory fails to open, with the reason.
  return {OutputPlan::Kind::kDirect, out};
}

bool IdentifyFile(const std::string& name, FileId& id) {
  struct stat st {};
  if ((name == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(name.c_str(), &st)) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

int OutputOverwritesInput(const OutputPlan& plan, const std::vector<FileId>& ids) {
  struct stat st {};
  if (plan.kind == OutputPlan::Kind::kStandardOutput) {
    // Standard output that is a pipe or a terminal is no file a later read could find.
    if (::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  } else if (::stat(plan.path.c_str(), &st) != 0) {
    return -1;
  }
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == FileId{st.st_dev, st.st_ino}) return static_cast<int>(i);
  return -1;
}

OutputFile::~OutputFile() {
  Abandon();
}

std::FILE* OutputFile::Open(const OutputPlan& plan, std::string& error) {
  Abandon();
  plan_ = plan;
  if (plan.kind == OutputPlan::Kind::kStandardOutput) return stream_ = stdout;
  int fd = -1;
  if (plan.kind == OutputPlan::Kind::kDirect) {
    fd = ::open(plan.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return error = WriteError(plan.path, errno), nullptr;
  } else {
    // A short name beside the output, so any name the folder takes works, and the rename stays
    // on one file system.
    const std::size_t slash = plan.path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : plan.path.substr(0, slash + 1);
    const std::string pattern = dir + (dir.back() == '/' ? "" : "/") + ".qc-XXXXXX";
    if (pattern.size() >= sizeof temporary_name)
      return error = WriteError(plan.path, ENAMETOOLONG), nullptr;
    {
      SignalsHeld held;
      std::memcpy(temporary_name, pattern.c_str(), pattern.size() + 1);
      fd = ::mkostemp(temporary_name, O_CLOEXEC);
      if (fd >= 0) temporary_live = 1;
    }
    if (fd < 0) return error = WriteError(plan.path, errno), nullptr;
    // mkstemp makes the file private; the output gets the mode a new file gets, or keeps the one
    // of the file it replaces.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(plan.path.c_str(), &old) == 0) {
      mode = old.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
  }
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const int err = errno;
    ::close(fd);
    Abandon();
    return error = WriteError(plan.path, err), nullptr;
  }
  return stream_;
}

bool OutputFile::Commit(std::string& error) {
  if (stream_ == nullptr) return error = WriteError(plan_.path, EBADF), false;
  if (stream_ == stdout) {
    stream_ = nullptr;
    if (std::fflush(stdout) != 0)
      return error = std::string("cannot write: ") + std::strerror(errno), false;
    return true;
  }
  const bool closed = std::fclose(stream_) == 0;
  const int err = errno;
  stream_ = nullptr;
  if (!closed) {
    Abandon();
    return error = WriteError(plan_.path, err), false;
  }
  if (plan_.kind == OutputPlan::Kind::kReplace) {
    SignalsHeld held;
    if (::rename(temporary_name, plan_.path.c_str()) != 0) {
      error = WriteError(plan_.path, errno);
      RemoveTemporaryFile();
      return false;
    }
    temporary_live = 0;
  }
  return true;
}

void OutputFile::Abandon() {
  if (stream_ != nullptr && stream_ != stdout) std::fclose(stream_);
  stream_ = nullptr;
  SignalsHeld held;
  RemoveTemporaryFile();
}

void RemoveTemporaryFilesOnEveryEnd() {
  AddExitProc(RemoveTemporaryFile);
}

}  // namespace convert
