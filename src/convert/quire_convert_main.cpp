// quire-convert: writes ANSI art as UTF-8 text, plain text, HTML, PNG or the picture's JSON, for
// one file or a whole archive's worth. The files are converted in N worker processes: the engine
// ends its program on a run-time error, which must not reach the other files.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/graphics_support.h"
#include "convert/convert_job.h"
#include "convert/convert_options.h"
#include "convert/output_file.h"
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
  convert::OutputPlan output;
};

// A picture too large for the memory a worker may take is no fault of the program: the worker
// ends quietly, its output removed, and the parent names the file (see worker_pool.h).
void PictureTooLarge() {
  Halt(convert::kTooLargeStatus);
}

// A worker's side of one file: written where its plan says, whole or not at all.
convert::TaskOutcome RunTask(const Task& task, const convert::ConvertOptions& options,
                             const formats::Font* font) {
  std::set_new_handler(PictureTooLarge);
  convert::TaskOutcome outcome;
  convert::OutputFile output;
  std::FILE* out = output.Open(task.output, outcome.error);
  if (out == nullptr) return {false, outcome.error};
  if (convert::IsImage(options.to) && ::isatty(::fileno(out)) == 1)
    return {false, "will not write an image to a terminal"};
  outcome.ok = convert::ConvertFile(task.file, options, font, out, outcome.error, outcome.note);
  if (outcome.ok)
    outcome.ok = output.Commit(outcome.error);
  else
    output.Abandon();
  return outcome;
}

int RunInfo(const convert::ConvertOptions& options) {
  int status = 0;
  const bool headers = options.files.size() > 1;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    std::string text, error;
    if (!convert::FileInfo(file, text, error)) {
      WriteAll(STDERR_FILENO, std::string(kProgram) + ": " + ShownName(file) + ": " + error + "\n");
      status = 1;
      continue;
    }
    if (headers) text = (i > 0 ? "\n" : "") + ShownName(file) + ":\n" + text;
    if (!command_line::WriteStandardOutput(kProgram, text)) return 1;
  }
  return status;
}

bool ChoosesTerminalImage(convert::Target to) {
  return to == convert::Target::kSixel || to == convert::Target::kKitty ||
         to == convert::Target::kIterm || to == convert::Target::kAuto;
}

// The terminal on standard output says which images it shows, how large and its cell size; a
// file or a pipe there leaves the environment to say, and the largest images most terminals
// take. auto becomes the terminal's image, else UTF-8 text.
void TuneForTheTerminal(convert::ConvertOptions& options) {
  const console::GraphicsSupport g = console::DetectGraphicsOn(STDOUT_FILENO);
  if (options.to == convert::Target::kAuto) {
    switch (g.protocol) {
      case console::ImageProtocol::kKitty:
        options.to = convert::Target::kKitty;
        break;
      case console::ImageProtocol::kIterm:
        options.to = convert::Target::kIterm;
        break;
      case console::ImageProtocol::kSixel:
        options.to = convert::Target::kSixel;
        break;
      case console::ImageProtocol::kNone:
        options.to = convert::Target::kUtf8;
        return;
    }
  }
  // xterm's default largest sixel image; kitty takes at most 10000 pixels a side.
  const bool sixel = options.to == convert::Target::kSixel;
  options.image_limits.max_width = sixel ? 1000 : 10000;
  options.image_limits.max_height = sixel ? 1000 : 10000;
  if (sixel && g.sixel_max_width > 0) {
    options.image_limits.max_width = g.sixel_max_width;
    options.image_limits.max_height = g.sixel_max_height;
  }
  if (g.colour_registers > 0) options.colour_registers = g.colour_registers;
  if (g.CellKnown()) {
    options.image_limits.align_x = g.cell_width;
    options.image_limits.align_y = g.cell_height;
  }
  // On a terminal: a row of images no taller than the screen less the line below it, so making
  // its room never scrolls its top away, none wider than the screen and none starting past its
  // right edge.
  struct winsize ws {};
  if (::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 &&
      ws.ws_col > 0 && ws.ws_row > 1) {
    options.terminal_columns = ws.ws_col;
    if (g.CellKnown()) {
      options.image_limits.max_width =
          std::min(options.image_limits.max_width, ws.ws_col * g.cell_width);
      options.image_limits.max_height =
          std::min(options.image_limits.max_height, (ws.ws_row - 1) * g.cell_height);
    }
  }
  options.tmux_passthrough = g.tmux_passthrough && options.to == convert::Target::kKitty;
}

}  // namespace

int main(int argc, char** argv) {
  InstallFaultHandlers();
  // A reader that has gone (`| head`) makes a failed write, named as every other one is, rather
  // than an end by a signal (a worker's, which the parent would name as the signal).
  ::signal(SIGPIPE, SIG_IGN);
  const convert::ParsedConvertCommandLine command = convert::ParseConvertCommandLine(argc, argv);
  command_line::EndUnlessRun(kProgram, command.action, command.error, convert::ConvertHelp());
  convert::ConvertOptions options = command.options;
  if (options.info) Halt(RunInfo(options));
  if (!options.colours_given) {
    // As the console kit decides for the terminal it draws on.
    const char* colour_term = std::getenv("COLORTERM");
    const std::string_view ct = colour_term != nullptr ? colour_term : "";
    options.colours = ct == "truecolor" || ct == "24bit" ? formats::ColourDepth::kTrueColour
                                                         : formats::ColourDepth::k16;
  }

  if (ChoosesTerminalImage(options.to)) TuneForTheTerminal(options);

  // Where each file goes.
  const bool to_standard_output =
      options.out.empty() ||
      convert::PlanOutput(options.out).kind == convert::OutputPlan::Kind::kStandardOutput;
  if (options.files.size() > 1 && to_standard_output)
    command_line::ExitWithUsageError(kProgram, "several files need '-o DIR' for what they become");
  const bool to_dir = options.files.size() > 1 || (!to_standard_output && IsDirectory(options.out));
  if (to_standard_output && convert::IsImage(options.to) && ::isatty(STDOUT_FILENO) == 1)
    command_line::ExitWithUsageError(
        kProgram, "will not write an image to a terminal: name a file with '-o'");

  std::vector<Task> tasks;
  std::set<std::string> outputs;
  for (const std::string& file : options.files) {
    std::string out = to_dir ? convert::OutputName(options.out, file, options.to) : options.out;
    // Archives hold many FILE_ID.DIZ and MENU.ANS: a name already taken in this run gets
    // -2, -3, ... before its extension, so no picture overwrites another.
    if (to_dir) {
      const std::string ext = "." + std::string(convert::Extension(options.to));
      const std::string stem = out.substr(0, out.size() - ext.size());
      for (int n = 2; outputs.count(out) != 0; ++n) out = stem + "-" + std::to_string(n) + ext;
      outputs.insert(out);
    }
    tasks.push_back({file, convert::PlanOutput(out)});
  }

  // No output may be one of the inputs: it would be replaced before (or after) it is read.
  std::vector<convert::FileId> inputs(options.files.size());
  for (std::size_t i = 0; i < options.files.size(); ++i)
    if (!convert::IdentifyFile(options.files[i], inputs[i])) inputs[i] = {};
  for (const Task& task : tasks) {
    const int input = convert::OutputOverwritesInput(task.output, inputs);
    if (input < 0) continue;
    const std::string output = task.output.kind == convert::OutputPlan::Kind::kStandardOutput
                                   ? std::string("standard output")
                                   : "the output " + ShownName(task.output.path);
    command_line::ExitWithUsageError(
        kProgram, output + " is the input " + ShownName(options.files[input]) + ": not written");
  }

  if (to_dir && !IsDirectory(options.out) && ::mkdir(options.out.c_str(), 0777) != 0) {
    WriteAll(STDERR_FILENO, std::string(kProgram) + ": cannot make the directory " +
                                ShownName(options.out) + ": " + std::strerror(errno) + "\n");
    Halt(1);
  }

  // QUIRE_FONT's console fonts draw in place of the built-in ones; a page carries the picture's
  // image.
  std::optional<formats::Font> font;
  if (convert::IsImage(options.to) || options.to == convert::Target::kHtml ||
      ChoosesTerminalImage(options.to)) {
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

  convert::RemoveTemporaryFilesOnEveryEnd();
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  const std::size_t jobs = options.jobs > 0 ? static_cast<std::size_t>(options.jobs)
                                            : static_cast<std::size_t>(cores > 0 ? cores : 1);
  std::fflush(stdout);
  convert::RunInWorkers(
      tasks.size(), std::min(jobs, tasks.size()),
      [&](std::size_t i) { return RunTask(tasks[i], options, font ? &*font : nullptr); },
      [&](std::size_t i, const convert::TaskOutcome& outcome) {
        // What was left out is said whether or not the rest could be written.
        if (!outcome.note.empty())
          progress.Message(std::string(kProgram) + ": " + ShownName(tasks[i].file) + ": " +
                           ShownName(outcome.note) + "\n");
        if (!outcome.ok) fail(tasks[i].file, ShownName(outcome.error));
        progress.Done();
      });
  progress.End();
  Halt(status);
}
