// The browser's model on packs and big folders, as the program drives it: open a 200-entry zip
// pack, read the SAUCE of the rows in view and the first entry for its preview; one step down
// the list and a walk down the whole list, side by side for the zip and a solid 7z of the same
// art (the 7z should cost at most half as much again); the memory reading every entry of a 50 MB
// pack takes (it should follow the largest entry, not the pack); and listing a folder of 100,000
// files, and the sort of its names alone.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/unit-os2/archive_fixture.h"
#include "browse/entry.h"
#include "browse/list_model.h"
#include "proc_status.h"
#include "synthetic_art.h"

namespace {

// A scratch folder made once per run and removed at exit.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/quire-pack-bench-XXXXXX";
    path_ = mkdtemp(pattern) ? pattern : "/tmp";
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::string full = path_ + "/" + name;
    std::ofstream(full, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return full;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const Scratch& Dir() {
  static Scratch dir;
  return dir;
}

std::string Sauce(const std::string& title) {
  std::string r =
      "\x1a"
      "SAUCE00";
  std::string t = title;
  t.resize(35, ' ');
  r += t + std::string(40, ' ') + "19960704" + std::string(4, '\0') + "\x01\x01" +
       std::string("\x50\x00\x19\x00\0\0\0\0", 8) + std::string(2, '\0') + std::string(22, '\0');
  return r;
}

// 200 pieces of art of 8 to 40 KB, each with a record, deflated as zips are, or as one solid 7z.
std::vector<PackEntry> ArtEntries() {
  std::vector<PackEntry> entries;
  for (int i = 0; i < 200; ++i) {
    std::size_t size = 8192 + static_cast<std::size_t>(i % 17) * 2048;
    char name[32];
    std::snprintf(name, sizeof name, "ART%03d.ANS", i);
    entries.push_back(
        {name, bench_art::SyntheticArt(size, static_cast<std::uint32_t>(i + 1)) + Sauce(name)});
  }
  entries.push_back({"FILE_ID.DIZ", "a pack of 200 pieces\r\n"});
  return entries;
}

const std::string& ArtPack(PackFormat format = PackFormat::kZip) {
  static const std::string zip = Dir().Write("pack.zip", MakePack(PackFormat::kZip, ArtEntries()));
  static const std::string seven = Dir().Write("pack.7z", MakePack(PackFormat::k7z, ArtEntries()));
  return format == PackFormat::k7z ? seven : zip;
}

PackFormat FormatOf(const benchmark::State& state) {
  return state.range(0) == 7 ? PackFormat::k7z : PackFormat::kZip;
}

void PackFirstPreview(benchmark::State& state) {
  const std::string& pack = ArtPack();
  std::size_t bytes = 0;
  for (auto _ : state) {
    browse::ListModel model;
    if (!model.Open(pack).error.empty()) state.SkipWithError("open");
    model.SetViewHeight(static_cast<std::size_t>(state.range(0)));
    model.Select(1);  // the first entry after ".."
    for (std::size_t r = model.Top(); r < model.Top() + model.ViewHeight() && r < model.RowCount();
         ++r)
      benchmark::DoNotOptimize(model.Details(r));
    bytes = model.ReadSelected().bytes.size();
  }
  state.counters["entry_KB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(PackFirstPreview)->Arg(23)->Arg(68)->Unit(benchmark::kMillisecond);

// One step down the list with a preview: the next row's details (already read with the view) and
// its bytes. Arg: 0 the zip, 7 the 7z.
void PackSelectionStep(benchmark::State& state) {
  browse::ListModel model;
  if (!model.Open(ArtPack(FormatOf(state))).error.empty()) state.SkipWithError("open");
  model.SetViewHeight(23);
  for (auto _ : state) {
    if (*model.Selected() + 1 >= model.RowCount()) model.Home();
    model.MoveBy(1);
    benchmark::DoNotOptimize(model.Details(*model.Selected()));
    benchmark::DoNotOptimize(model.ReadSelected());
  }
}
BENCHMARK(PackSelectionStep)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

// The whole list walked down a row at a time, each row's details and preview bytes read, from
// opening the pack. Arg: 0 the zip, 7 the 7z.
void PackWalk(benchmark::State& state) {
  const std::string& pack = ArtPack(FormatOf(state));  // made before the clock runs
  for (auto _ : state) {
    browse::ListModel model;
    if (!model.Open(pack).error.empty()) state.SkipWithError("open");
    model.SetViewHeight(23);
    for (std::size_t r = 1; r < model.RowCount(); ++r) {
      model.Select(r);
      benchmark::DoNotOptimize(model.Details(r));
      if (!model.ReadSelected().error.empty()) state.SkipWithError("read");
    }
  }
}
BENCHMARK(PackWalk)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

// Every entry of a 50 MB pack read in turn, in a child process so the peak is this work's alone.
void PackMemory(benchmark::State& state) {
  static const std::string path = [] {
    std::vector<PackEntry> entries;
    for (int i = 0; i < 199; ++i)
      entries.push_back({"n" + std::to_string(i), Noise(256 << 10, i + 1)});
    entries.push_back({"largest", Noise(2 << 20, 999)});
    return Dir().Write("big.zip", MakePack(PackFormat::kZipStored, entries));
  }();
  long growth_kb = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) state.SkipWithError("pipe");
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const long before = StatusKb("VmHWM");
      browse::ListModel model;
      long ok = model.Open(path).error.empty() ? 1 : 0;
      model.SetViewHeight(68);
      for (std::size_t r = 1; r < model.RowCount(); ++r) {
        model.Select(r);
        benchmark::DoNotOptimize(model.Details(r));
        if (!model.ReadSelected().error.empty()) ok = 0;
      }
      long grew = ok ? StatusKb("VmHWM") - before : -1;
      (void)!write(fds[1], &grew, sizeof grew);
      _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &growth_kb, sizeof growth_kb) != static_cast<ssize_t>(sizeof growth_kb) ||
        growth_kb < 0)
      state.SkipWithError("child");
    close(fds[0]);
    waitpid(pid, nullptr, 0);
  }
  state.counters["pack_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  state.counters["largest_entry_MB"] = 2;
  state.counters["peak_growth_MB"] = static_cast<double>(growth_kb) / 1024;
}
BENCHMARK(PackMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// A folder of 100,000 files: listed, sorted and its first screen's details read.
void FolderOf100000(benchmark::State& state) {
  static const std::string path = [] {
    std::string folder = Dir().path() + "/many";
    std::filesystem::create_directory(folder);
    for (int i = 0; i < 100000; ++i) std::ofstream(folder + "/f" + std::to_string(i) + ".ans");
    return folder;
  }();
  for (auto _ : state) {
    browse::ListModel model;
    if (!model.Open(path).error.empty()) state.SkipWithError("open");
    model.SetViewHeight(68);
    for (std::size_t r = 0; r < 68; ++r) benchmark::DoNotOptimize(model.Details(r));
    if (model.RowCount() != 100001) state.SkipWithError("rows");
  }
}
BENCHMARK(FolderOf100000)->Unit(benchmark::kMillisecond);

// The sort of that folder's 100,000 names alone, side by side. Arg 0: a comparison that folds
// both names each time (ListOrder); 1: the keys folded once (SortEntries), as listing does.
void FolderSort(benchmark::State& state) {
  std::vector<browse::Entry> names;
  std::uint32_t seed = 1;
  for (int i = 0; i < 100000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    browse::Entry e;
    e.name = (seed >> 28 < 8 ? "F" : "f") + std::to_string(seed >> 8) + ".ans";
    names.push_back(std::move(e));
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<browse::Entry> entries = names;
    state.ResumeTiming();
    if (state.range(0) == 0)
      std::sort(entries.begin(), entries.end(), browse::ListOrder);
    else
      browse::SortEntries(entries);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(FolderSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
