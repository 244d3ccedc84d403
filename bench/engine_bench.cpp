// How fast the picture engine loads a large picture and how much memory the picture takes, with
// libvterm (an 80 x 25 screen fed the same bytes) as the reference for speed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/picture.h"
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

std::string ReadWhole(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The art as a file, since the engine reads files; written once per run. QUIRE_ENGINE_BENCH_FILE
// names a file to measure instead, such as real art gathered locally.
class ArtFile {
 public:
  ArtFile() {
    const char* other = std::getenv("QUIRE_ENGINE_BENCH_FILE");
    bytes_ = other != nullptr ? ReadWhole(other) : EngineArt();
    char pattern[] = "/tmp/quire-engine-bench-XXXXXX";
    int fd = mkstemp(pattern);
    path_ = pattern;
    std::size_t done = 0;
    while (fd >= 0 && done < bytes_.size()) {
      ssize_t n = write(fd, bytes_.data() + done, bytes_.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (fd >= 0) close(fd);
  }
  ~ArtFile() { unlink(path_.c_str()); }
  const std::string& bytes() const { return bytes_; }
  ByteString name() const { return ByteString(path_); }

 private:
  std::string bytes_;
  std::string path_;
};

const ArtFile& Art() {
  static const ArtFile file;
  return file;
}

std::size_t CellBytes(const TPicture& picture) {
  std::size_t total = 0;
  for (profile::Int i = 0; i < picture.Lines().Count(); ++i) total += picture.Lines().At(i).size();
  return total;
}

void EngineLoad(benchmark::State& state) {
  const ArtFile& art = Art();
  std::size_t rows = 0;
  std::size_t cells = 0;
  for (auto _ : state) {
    TParserState parser;
    TPicture picture(parser);
    picture.LoadFile(art.name());
    rows = static_cast<std::size_t>(picture.Lines().Count());
    benchmark::DoNotOptimize(rows);
    state.PauseTiming();
    cells = CellBytes(picture);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * art.bytes().size()));
  state.counters["input_MB"] = static_cast<double>(art.bytes().size()) / (1 << 20);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["cell_MB"] = static_cast<double>(cells) / (1 << 20);
}
BENCHMARK(EngineLoad)->Unit(benchmark::kMillisecond);

// The same bytes through libvterm's parser and screen, in the reads the engine makes.
void LibVTermFeed(benchmark::State& state) {
  const std::string& bytes = Art().bytes();
  for (auto _ : state) {
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (std::size_t at = 0; at < bytes.size(); at += 4096)
      vterm_input_write(vt, bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
    benchmark::DoNotOptimize(screen);
    vterm_free(vt);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(LibVTermFeed)->Unit(benchmark::kMillisecond);

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return -1;
}

// Peak memory of one load, measured in a child process so earlier runs leave nothing behind:
// the peak resident size's growth over the load, and the heap still in use once it is done.
void EngineMemory(benchmark::State& state) {
  const ArtFile& art = Art();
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
        picture.LoadFile(art.name());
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
  const double input_mb = static_cast<double>(art.bytes().size()) / (1 << 20);
  state.counters["peak_MB"] = static_cast<double>(figures.peak_kb) / 1024;
  state.counters["peak_per_input_MB"] = static_cast<double>(figures.peak_kb) / 1024 / input_mb;
  state.counters["heap_MB"] = static_cast<double>(figures.heap_bytes) / (1 << 20);
  state.counters["cell_MB"] = static_cast<double>(figures.cell_bytes) / (1 << 20);
  state.counters["peak_over_cells"] =
      static_cast<double>(figures.peak_kb) * 1024 / static_cast<double>(figures.cell_bytes);
}
BENCHMARK(EngineMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
