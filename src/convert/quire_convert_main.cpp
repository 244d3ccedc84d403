// quire-convert: writes ANSI art as UTF-8 text, plain text, HTML, PNG or the picture's JSON, for
// one file or a whole archive's worth. The files are converted in N worker processes: the engine
// ends its program on a run-time error, which must not reach the other files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_job.h"
#include "convert/convert_options.h"
#include "convert/worker_pool.h"
#include "formats/bitmap_font.h"
#include "support/command_line.h"
#include "support/shown_name.h"
#include "support/terminate.h"
#include "support/write_all.h"

namespace {

constexpr std::string_view kProgram = "quire-convert";

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The bar on standard error while many files convert, when that is a terminal.
class Progress {
 public:
  Progress(std::size_t total, bool shown) : total_(total), shown_(shown) {}
  void Done() {
    ++done_;
    Draw();
  }
  // A line for standard error, written above the bar.
  void Message(const std::string& line) {
    if (shown_) WriteAll(STDERR_FILENO, "\r\x1b[K");
    WriteAll(STDERR_FILENO, line);
    Draw();
  }
  void End() {
    if (shown_) WriteAll(STDERR_FILENO, "\r\x1b[K");
  }

 private:
  void Draw() {
    if (!shown_) return;
    constexpr std::size_t kBar = 40;
    const std::size_t filled = total_ == 0 ? kBar : done_ * kBar / total_;
    std::string bar = "\r[" + std::string(filled, '#') + std::string(kBar - filled, '.') + "] " +
                      std::to_string(done_) + "/" + std::to_string(total_);
    WriteAll(STDERR_FILENO, bar);
  }
  std::size_t total_, done_ = 0;
  bool shown_;
};

struct Task {
  std::string file;
  std::string out;   // empty: standard output
  std::string temp;  // written first, renamed to out when whole
};

// A worker's side of one file: the conversion goes to a temporary name, renamed when whole.
convert::TaskOutcome RunTask(const Task& task, const convert::ConvertOptions& options,
                             const formats::Font* font) {
  convert::TaskOutcome outcome;
  std::FILE* out = stdout;
  if (!task.out.empty()) {
    const int fd = ::open(task.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    out = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (out == nullptr) {
      if (fd >= 0) ::close(fd);
      return {false, "cannot write " + ShownName(task.out) + ": " + std::strerror(errno)};
    }
  }
  outcome.ok = convert::ConvertFile(task.file, options, font, out, outcome.error);
  if (out == stdout) {
    if (std::fflush(stdout) != 0 && outcome.ok)
      outcome = {false, std::string("cannot write: ") + std::strerror(errno)};
    return outcome;
  }
  if (std::fclose(out) != 0 && outcome.ok)
    outcome = {false, std::string("cannot write: ") + std::strerror(errno)};
  if (outcome.ok && ::rename(task.temp.c_str(), task.out.c_str()) != 0)
    outcome = {false, "cannot write " + ShownName(task.out) + ": " + std::strerror(errno)};
  if (!outcome.ok) ::unlink(task.temp.c_str());
  return outcome;
}

int RunInfo(const convert::ConvertOptions& options) {
  int status = 0;
  const bool headers = options.files.size() > 1;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    std::string text, error;
    if (!convert::FileInfo(file, text, error)) {
      std::fflush(stdout);
      WriteAll(STDERR_FILENO, std::string(kProgram) + ": " + ShownName(file) + ": " + error + "\n");
      status = 1;
      continue;
    }
    if (headers) text = (i > 0 ? "\n" : "") + ShownName(file) + ":\n" + text;
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (std::fflush(stdout) != 0) status = 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  InstallFaultHandlers();
  const convert::ParsedConvertCommandLine command = convert::ParseConvertCommandLine(argc, argv);
  switch (command.action) {
    case convert::ParsedConvertCommandLine::Action::kHelp:
      ExitWithHelp(convert::ConvertHelp());
    case convert::ParsedConvertCommandLine::Action::kUsageError:
      ExitWithUsageError(kProgram, command.error);
    case convert::ParsedConvertCommandLine::Action::kConvert:
      break;
  }
  convert::ConvertOptions options = command.options;
  if (options.info) Halt(RunInfo(options));
  if (!options.colours_given) {
    // As the console kit decides for the terminal it draws on.
    const char* colorterm = std::getenv("COLORTERM");
    const std::string_view ct = colorterm != nullptr ? colorterm : "";
    options.colours = ct == "truecolor" || ct == "24bit" ? formats::ColourDepth::kTrueColour
                                                         : formats::ColourDepth::k16;
  }

  // Where each file goes.
  const bool to_dir =
      options.files.size() > 1 || (!options.out.empty() && IsDirectory(options.out));
  if (options.out.empty() && options.to == convert::Target::kPng && ::isatty(STDOUT_FILENO) == 1)
    ExitWithUsageError(kProgram, "will not write a PNG image to a terminal: name a file with '-o'");
  if (to_dir && !IsDirectory(options.out) && ::mkdir(options.out.c_str(), 0777) != 0) {
    WriteAll(STDERR_FILENO, std::string(kProgram) + ": cannot make the directory " +
                                ShownName(options.out) + ": " + std::strerror(errno) + "\n");
    Halt(1);
  }

  // QUIRE_FONT's console fonts draw in place of the built-in ones; a page carries the picture's
  // image.
  std::optional<formats::Font> font;
  if (options.to == convert::Target::kPng || options.to == convert::Target::kHtml) {
    std::string error;
    font = formats::ReplacementFont(error);
    if (!error.empty()) {
      WriteAll(STDERR_FILENO, std::string(kProgram) + ": " + ShownName(error) +
                                  " (QUIRE_FONT names PSF fonts, separated by ':')\n");
      Halt(1);
    }
  }

  const std::size_t total = options.files.size();
  Progress progress(total, total > 1 && ::isatty(STDERR_FILENO) == 1);
  int status = 0;
  auto fail = [&](const std::string& file, const std::string& why) {
    progress.Message(std::string(kProgram) + ": " + ShownName(file) + ": " + why + "\n");
    status = 1;
  };

  std::vector<Task> tasks;
  std::set<std::string> outputs;
  for (const std::string& file : options.files) {
    Task task{file, "", ""};
    if (to_dir)
      task.out = convert::OutputName(options.out, file, options.to);
    else
      task.out = options.out;
    if (!task.out.empty()) {
      // Archives hold many FILE_ID.DIZ and MENU.ANS: a name already taken in this run gets
      // -2, -3, ... before its extension, so no picture overwrites another.
      if (to_dir) {
        const std::string ext = "." + std::string(convert::Extension(options.to));
        const std::string stem = task.out.substr(0, task.out.size() - ext.size());
        for (int n = 2; outputs.count(task.out) != 0; ++n)
          task.out = stem + "-" + std::to_string(n) + ext;
      }
      outputs.insert(task.out);
      task.temp =
          task.out + ".part" + std::to_string(::getpid()) + "." + std::to_string(tasks.size());
    }
    tasks.push_back(std::move(task));
  }

  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  const std::size_t jobs = options.jobs > 0 ? static_cast<std::size_t>(options.jobs)
                                            : static_cast<std::size_t>(cores > 0 ? cores : 1);
  std::fflush(stdout);
  convert::RunInWorkers(
      tasks.size(), std::min(jobs, tasks.size()),
      [&](std::size_t i) { return RunTask(tasks[i], options, font ? &*font : nullptr); },
      [&](std::size_t i, const convert::TaskOutcome& outcome) {
        if (!outcome.ok) {
          // A worker that ended on the file left its temporary output behind.
          if (!tasks[i].temp.empty()) ::unlink(tasks[i].temp.c_str());
          fail(tasks[i].file, ShownName(outcome.error));
        }
        progress.Done();
      });
  progress.End();
  Halt(status);
}
