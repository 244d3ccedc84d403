// How fast the picture engine loads pictures and how much memory a picture takes, with libvterm
// (an 80 x 25 screen fed the same bytes) as the reference for speed. Two inputs: 10 MB of
// synthetic art, and the real art of ../shared/corpus when it is there (each file cut at its
// 0x1A, as the engine reads it). QUIRE_ENGINE_BENCH_FILE names one more file to measure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/picture.h"
#include "proc_status.h"
#include "synthetic_art.h"

namespace {

constexpr std::size_t kArtSize = 10u << 20;

// The shared synthetic art with saved-cursor jumps added: now and then a line saves the cursor,
// goes up a few rows to draw there and comes back. Only near the top, as in real art: a saved row
// is kept modulo 256, so a jump further down would send the rest of the picture back up.
std::string EngineArt() {
  const std::string art = bench_art::SyntheticArt(kArtSize, 7);
  std::string out;
  out.reserve(art.size() + art.size() / 16);
  std::size_t line = 0;
  std::size_t start = 0;
  while (start < art.size()) {
    std::size_t end = art.find("\r\n", start);
    end = end == std::string::npos ? art.size() : end + 2;
    if (++line % 8 == 0 && line < 240) {
      out += "\x1b[s\x1b[";
      out += std::to_string(1 + line % 7);
      out += "A\x1b[1;36m\xdc\xdc\xdb\x1b[";
      out += std::to_string(10 + line % 50);
      out += "C\xb2\xb1\x1b[u";
    }
    out.append(art, start, end - start);
    start = end;
  }
  return out;
}

std::string ReadWhole(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

VTerm* NewVTerm() {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  vterm_screen_reset(vterm_obtain_screen(vt), 1);
  return vt;
}

void FreeVTerm(VTerm* vt) {
  benchmark::DoNotOptimize(vterm_obtain_screen(vt));
  vterm_free(vt);
}

// The bytes fed to libvterm, 64 KiB at a time as the engine reads them.
void FeedVTerm(const std::string& bytes) {
  VTerm* vt = NewVTerm();
  for (std::size_t at = 0; at < bytes.size(); at += 1 << 16)
    vterm_input_write(vt, bytes.data() + at, std::min<std::size_t>(1 << 16, bytes.size() - at));
  FreeVTerm(vt);
}

// The same, read from the file as a program using libvterm would read it: the engine's side of
// the comparison reads its files too.
void FeedVTermFromFile(const ByteString& name) {
  static char buffer[1 << 16];
  const int fd = open(name.str().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  VTerm* vt = NewVTerm();
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    vterm_input_write(vt, buffer, static_cast<std::size_t>(n));
  close(fd);
  FreeVTerm(vt);
}

// Whether libvterm gets through the bytes: some real art crashes it, so it is tried in a child
// process first and such files are left out of both sides of the comparison.
bool VTermTakes(const std::string& bytes) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    FeedVTerm(bytes);
    _exit(0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A set of files for the engine to load, written to a scratch folder so the engine reads exactly
// the bytes libvterm is fed, and removed at the end.
class Input {
 public:
  void Add(std::string bytes) {
    if (const std::size_t cut = bytes.find('\x1a'); cut != std::string::npos) bytes.resize(cut);
    if (!VTermTakes(bytes)) {
      ++skipped_;
      return;
    }
    if (dir_.empty()) {
      char pattern[] = "/tmp/quire-engine-bench-XXXXXX";
      if (mkdtemp(pattern) == nullptr) return;
      dir_ = pattern;
    }
    const std::string path = dir_ + "/" + std::to_string(files_.size()) + ".ans";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    total_ += bytes.size();
    files_.push_back({ByteString(path), std::move(bytes)});
  }
  ~Input() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  struct File {
    ByteString name;  // a short path, well inside the 255 bytes of a name
    std::string bytes;
  };
  const std::vector<File>& files() const { return files_; }
  std::size_t total() const { return total_; }
  int skipped() const { return skipped_; }

 private:
  std::string dir_;
  std::vector<File> files_;
  std::size_t total_ = 0;
  int skipped_ = 0;
};

const Input& Synthetic() {
  static const Input input = [] {
    Input in;
    in.Add(EngineArt());
    return in;
  }();
  return input;
}

// Every file of the corpus but its notes, in name order.
const Input& Corpus() {
  static const Input input = [] {
    Input in;
    const char* dir = std::getenv("QUIRE_CORPUS_DIR");
    const std::filesystem::path root = dir != nullptr ? dir : QUIRE_SOURCE_DIR "/../shared/corpus";
    std::error_code error;
    std::vector<std::filesystem::path> names;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      const std::string ext = it->path().extension().string();
      if (it->is_regular_file() && ext != ".md" && ext != ".tsv") names.push_back(it->path());
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) in.Add(ReadWhole(name));
    return in;
  }();
  return input;
}

const Input& Local() {
  static const Input input = [] {
    Input in;
    if (const char* name = std::getenv("QUIRE_ENGINE_BENCH_FILE")) in.Add(ReadWhole(name));
    return in;
  }();
  return input;
}

std::size_t CellBytes(const TPicture& picture) {
  std::size_t total = 0;
  for (profile::Int i = 0; i < picture.Lines().Count(); ++i) total += picture.Lines().At(i).size();
  return total;
}

// Loads every file of the input, each into a fresh picture; the cell bytes of the last.
std::size_t LoadAll(const Input& input) {
  std::size_t cells = 0;
  for (const Input::File& file : input.files()) {
    TParserState parser;
    TPicture picture(parser);
    picture.LoadFile(file.name);
    cells = CellBytes(picture);
    benchmark::DoNotOptimize(cells);
  }
  return cells;
}

void FeedAll(const Input& input) {
  for (const Input::File& file : input.files()) FeedVTerm(file.bytes);
}

void FeedAllFromFiles(const Input& input) {
  for (const Input::File& file : input.files()) FeedVTermFromFile(file.name);
}

bool Usable(benchmark::State& state, const Input& input) {
  if (!input.files().empty()) return true;
  state.SkipWithError(input.skipped() > 0 ? "libvterm cannot take this input" : "no input");
  return false;
}

void Describe(benchmark::State& state, const Input& input) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.total()));
  state.counters["input_MB"] = static_cast<double>(input.total()) / (1 << 20);
  state.counters["files"] = static_cast<double>(input.files().size());
  state.counters["left_out"] = input.skipped();
}

void EngineLoad(benchmark::State& state, const Input& (*input)()) {
  if (!Usable(state, input())) return;
  for (auto _ : state) LoadAll(input());
  Describe(state, input());
}

void LibVTermFeed(benchmark::State& state, const Input& (*input)()) {
  if (!Usable(state, input())) return;
  for (auto _ : state) FeedAll(input());
  Describe(state, input());
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The engine and libvterm in turn on the same input, each iteration one load of each, timed by
// the CPU time of this thread: on a busy machine the two then see the same conditions, and
// engine_x is how many times faster the engine is. libvterm is fed from memory, or reads each
// file as the engine does.
void Compare(benchmark::State& state, const Input& (*input)(), void (*feed)(const Input&)) {
  if (!Usable(state, input())) return;
  double engine = 0, vterm = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    LoadAll(input());
    const double t1 = ThreadSeconds();
    feed(input());
    const double t2 = ThreadSeconds();
    engine += t1 - t0;
    vterm += t2 - t1;
  }
  Describe(state, input());
  const auto n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engine / n * 1e3;
  state.counters["libvterm_ms"] = vterm / n * 1e3;
  state.counters["engine_x"] = engine > 0 ? vterm / engine : 0;
}

void EngineVersusLibVTerm(benchmark::State& state, const Input& (*input)()) {
  Compare(state, input, FeedAll);
}

void EngineVersusLibVTermReading(benchmark::State& state, const Input& (*input)()) {
  Compare(state, input, FeedAllFromFiles);
}

BENCHMARK_CAPTURE(EngineLoad, synthetic, Synthetic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibVTermFeed, synthetic, Synthetic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineVersusLibVTerm, synthetic, Synthetic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineLoad, corpus, Corpus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibVTermFeed, corpus, Corpus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineVersusLibVTerm, corpus, Corpus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineVersusLibVTermReading, synthetic, Synthetic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineVersusLibVTermReading, corpus, Corpus)->Unit(benchmark::kMillisecond);
// The local file is measured only when one is named.
const bool kLocalRegistered =
    std::getenv("QUIRE_ENGINE_BENCH_FILE") != nullptr &&
    benchmark::RegisterBenchmark("EngineVersusLibVTerm/local_file", EngineVersusLibVTerm, Local)
            ->Unit(benchmark::kMillisecond) != nullptr;

// Peak memory of one load of the synthetic art, measured in a child process so earlier runs
// leave nothing behind: the peak resident size's growth over the load, and the heap still in use
// once it is done.
void EngineMemory(benchmark::State& state) {
  const Input& art = Synthetic();
  if (!Usable(state, art)) return;
  struct Figures {
    long peak_kb, heap_bytes, cell_bytes;
  } figures{};
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      // Give back what earlier runs freed, so the load needs pages of its own, then reset the
      // peak to the present size and load.
      malloc_trim(0);
      if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
      }
      const long before_kb = StatusKb("VmHWM");
      const std::size_t heap_before = mallinfo2().uordblks;
      Figures f{};
      {
        TParserState parser;
        TPicture picture(parser);
        picture.LoadFile(art.files().front().name);
        f.cell_bytes = static_cast<long>(CellBytes(picture));
        f.heap_bytes = static_cast<long>(mallinfo2().uordblks - heap_before);
        f.peak_kb = StatusKb("VmHWM") - before_kb;
      }
      (void)!write(fds[1], &f, sizeof f);
      _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures))
      state.SkipWithError("child");
    close(fds[0]);
    waitpid(pid, nullptr, 0);
  }
  const double input_mb = static_cast<double>(art.total()) / (1 << 20);
  state.counters["peak_MB"] = static_cast<double>(figures.peak_kb) / 1024;
  state.counters["peak_per_input_MB"] = static_cast<double>(figures.peak_kb) / 1024 / input_mb;
  state.counters["heap_MB"] = static_cast<double>(figures.heap_bytes) / (1 << 20);
  state.counters["cell_MB"] = static_cast<double>(figures.cell_bytes) / (1 << 20);
  state.counters["peak_over_cells"] =
      static_cast<double>(figures.peak_kb) * 1024 / static_cast<double>(figures.cell_bytes);
}
BENCHMARK(EngineMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
