// The big drawing opened as a user opens it: each in a process of its own,
// started for the purpose, beside the mmap reading floor of the same file
// measured in the same iteration. Point KORVALE_BENCH_DXF at a file made with
// ../shared/bench/make_bench_dxf.py (730000 entities give the ~150 MB drawing).
//   BM_FreshInfoProcess: `korvale-info DRAWING`, the whole process.
//   BM_FreshWindowOpen: `korvale DRAWING` with a 1920x1000 detail view
//   (korvale_fresh_open_window, offscreen): the time status panel 3 shows,
//   the time from the process's start to the picture, and its memory then.
// The best of the runs counts, each figure on its own; the worst time is
// shown beside it. Each process starts after a pause of kPauseSeconds, as
// a user's open comes after a while: a process started just after the
// last one ended gets the memory that one freed, faster than a user would.
#include "bench_clock.h"
#include "mmap_floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr unsigned kPauseSeconds = 3;

struct ChildRun {
  bool ok = false;
  double wallMs = 0;    // start to exit
  double lineMs = 0;    // start to the first line of its output
  double userMs = 0;
  double systemMs = 0;
  double peakRssMB = 0; // the kernel's count for the child
  std::string output;
};

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

// Starts `program args...` with `extraEnvironment` added to ours, its output
// read through a pipe and its error output left to ours.
ChildRun RunChild(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment) {
  ChildRun run;
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return run;
  std::vector<std::string> environment(extraEnvironment);
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore(arguments);
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return run;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (run.output.find('\n') == std::string::npos &&
        std::memchr(buffer, '\n', static_cast<std::size_t>(got)) != nullptr) {
      run.lineMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.userMs = Ms(usage.ru_utime);
  run.systemMs = Ms(usage.ru_stime);
  run.peakRssMB = static_cast<double>(usage.ru_maxrss) / 1024;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// "key=VALUE" from a line of key=value words; NaN when absent.
double Field(const std::string& line, const char* key) {
  const std::string word = std::string(key) + "=";
  std::size_t at = 0;
  while ((at = line.find(word, at)) != std::string::npos) {
    if (at == 0 || line[at - 1] == ' ') return std::strtod(line.c_str() + at + word.size(), nullptr);
    at += word.size();
  }
  return std::numeric_limits<double>::quiet_NaN();
}

double FileMB(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 ? static_cast<double>(info.st_size) / (1 << 20) : 0;
}

void KeepLeast(double& kept, double value) { kept = std::min(kept, value); }

// Starts the process after the pause, out of the timing.
ChildRun RunAfterPause(benchmark::State& state, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extraEnvironment) {
  state.PauseTiming();
  ::sleep(kPauseSeconds);
  state.ResumeTiming();
  return RunChild(arguments, extraEnvironment);
}

void BM_FreshInfoProcess(benchmark::State& state) {
  const char* path = std::getenv("KORVALE_BENCH_DXF");
  if (!path) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  StepTime floor;
  double wall = kInfinity, user = kInfinity, system = kInfinity, peak = kInfinity;
  double worstWall = 0;
  for (auto _ : state) {
    StepClock clock;
    benchmark::DoNotOptimize(MmapFloor(path).checksum);
    floor.keepBest(clock.elapsed());
    const ChildRun run = RunAfterPause(state, {KORVALE_INFO_PROGRAM, path}, {});
    if (!run.ok) return state.SkipWithError("korvale-info failed");
    KeepLeast(wall, run.wallMs);
    worstWall = std::max(worstWall, run.wallMs);
    KeepLeast(user, run.userMs);
    KeepLeast(system, run.systemMs);
    KeepLeast(peak, run.peakRssMB);
  }
  state.counters["processMs"] = wall;
  state.counters["worstProcessMs"] = worstWall;
  state.counters["userMs"] = user;
  state.counters["systemMs"] = system;
  state.counters["floorMs"] = floor.wallMs;
  state.counters["floorShare"] = floor.wallMs / wall;
  state.counters["peakRssMB"] = peak;
  state.counters["fileMB"] = FileMB(path);
  state.counters["peakPerFile"] = peak / FileMB(path);
}
BENCHMARK(BM_FreshInfoProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FreshWindowOpen(benchmark::State& state) {
  const char* path = std::getenv("KORVALE_BENCH_DXF");
  if (!path) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  StepTime floor;
  double panel = kInfinity, fromStart = kInfinity, line = kInfinity, user = kInfinity, system = kInfinity;
  double rss = kInfinity, peak = kInfinity;
  double worstPanel = 0, worstFromStart = 0;
  for (auto _ : state) {
    StepClock clock;
    benchmark::DoNotOptimize(MmapFloor(path).checksum);
    floor.keepBest(clock.elapsed());
    const ChildRun run = RunAfterPause(state, {KORVALE_FRESH_OPEN_WINDOW, path}, {"QT_QPA_PLATFORM=offscreen"});
    const double panelSeconds = Field(run.output, "panel3");
    if (!run.ok || !(panelSeconds >= 0)) return state.SkipWithError(("the window did not open it: " + run.output).c_str());
    KeepLeast(panel, panelSeconds * 1e3);
    worstPanel = std::max(worstPanel, panelSeconds * 1e3);
    KeepLeast(fromStart, Field(run.output, "startToShownMs"));
    worstFromStart = std::max(worstFromStart, Field(run.output, "startToShownMs"));
    KeepLeast(line, run.lineMs);
    KeepLeast(user, run.userMs);
    KeepLeast(system, run.systemMs);
    KeepLeast(rss, Field(run.output, "rssMB"));
    KeepLeast(peak, run.peakRssMB);
  }
  state.counters["panel3Ms"] = panel;
  state.counters["worstPanel3Ms"] = worstPanel;
  state.counters["startToShownMs"] = fromStart;
  state.counters["worstStartToShownMs"] = worstFromStart;
  state.counters["spawnToShownMs"] = line;
  state.counters["userMs"] = user;
  state.counters["systemMs"] = system;
  state.counters["floorMs"] = floor.wallMs;
  state.counters["panel3PerFloor"] = panel / floor.wallMs;
  state.counters["openedRssMB"] = rss;
  state.counters["peakRssMB"] = peak;
  state.counters["fileMB"] = FileMB(path);
  state.counters["openedPerFile"] = rss / FileMB(path);
}
BENCHMARK(BM_FreshWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
