// korvale-thumbnailer: DXF and DWG thumbnails for file managers, called the
// freedesktop way: korvale-thumbnailer -s SIZE INPUT OUTPUT.png
//
// File managers run it unattended on whatever lands in a user's folders, so
// it reads nothing but INPUT and no settings, writes nothing but OUTPUT
// (through a temporary file beside it, renamed when complete), never starts
// the DWG converter, refuses inputs over a size limit before opening them,
// and gives up on a time budget (a watchdog thread) and an address-space
// budget (RLIMIT_AS) instead of hanging or swapping.
#include "platform/qt_canvas.h"
#include "tools/command_line.h"
#include "tools/desktop_thumbnail.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KORVALE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVALE_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

enum ExitCode : int {
  kDone = 0,
  kNothingToShow = 1,  // also: refused, unreadable, cannot write
  kUsage = 2,
  kOutOfTime = 3,
  kOutOfMemory = 4,
};

struct Options {
  int size = 0;
  std::string input;
  std::string output;
  long long maxBytes = 64LL << 20;
  long long timeBudgetMs = 5000;
  long long memoryBudgetMb = 1024;
};

// The temporary output once it has a name; what every way out removes.
std::atomic<const char*> g_partialOutput{nullptr};
// Held while the temporary output is being created, so that the watchdog
// never removes the name just before the file appears under it.
std::mutex g_outputCreation;
// 0 while working. Whoever moves it first wins: 1 the output is being
// renamed into place, 2 the watchdog stops the process.
std::atomic<int> g_phase{0};

void Say(const char* text) noexcept {
  // write() may stop short; a lost message is no reason to block.
  const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

// Safe from any thread and from a terminate handler: unlink, write and _exit only.
[[noreturn]] void Stop(int code, const char* message) noexcept {
  if (const char* partial = g_partialOutput.load(std::memory_order_acquire)) ::unlink(partial);
  Say(message);
  ::_exit(code);
}

[[noreturn]] void Terminate() noexcept {
  if (const std::exception_ptr pending = std::current_exception()) {
    try {
      std::rethrow_exception(pending);
    } catch (const std::bad_alloc&) {
      Stop(kOutOfMemory, "korvale-thumbnailer: memory budget exhausted\n");
    } catch (...) {
    }
  }
  Stop(kNothingToShow, "korvale-thumbnailer: stopped by an unexpected error\n");
}

// Stops the whole process when the budget runs out before it is dismissed.
class Watchdog {
public:
  explicit Watchdog(std::chrono::milliseconds budget) : thread_([this, budget] { watch(budget); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      dismissed_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  void watch(std::chrono::milliseconds budget) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, budget, [this] { return dismissed_; })) return;
    const std::lock_guard creation(g_outputCreation);
    int working = 0;
    if (g_phase.compare_exchange_strong(working, 2)) Stop(kOutOfTime, "korvale-thumbnailer: time budget exhausted\n");
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool dismissed_ = false;
  std::thread thread_;  // last: it starts once the members above exist
};

constexpr const char* kUsageLine =
    "usage: korvale-thumbnailer -s SIZE [--max-size BYTES[K|M|G]] [--time-budget-ms MS] "
    "[--memory-budget-mb MB] INPUT OUTPUT.png";

std::optional<long long> Number(std::string_view text, long long lowest, long long highest) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) return {};
  return value;
}

std::optional<long long> ByteCount(std::string_view text) {
  int shift = 0;
  if (!text.empty()) {
    switch (text.back()) {
      case 'K': case 'k': shift = 10; break;
      case 'M': case 'm': shift = 20; break;
      case 'G': case 'g': shift = 30; break;
      default: break;
    }
    if (shift != 0) text.remove_suffix(1);
  }
  const std::optional<long long> count = Number(text, 0, (1LL << 40) >> shift);
  if (!count) return {};
  return *count << shift;
}

// The options, or nothing when the program ends here with `exitStatus`
// (help, version, or a wrong command line, told on stderr).
std::optional<Options> ParseArguments(int argc, char** argv, int& exitStatus) {
  // Every argument that starts with '-' is an option, up to "--".
  ToolCommandLine commandLine({.program = "korvale-thumbnailer",
                               .usageLine = kUsageLine,
                               .usageStatus = kUsage,
                               .dashArguments = DashArguments::AreOptions});
  const QString size = QStringLiteral("size");
  const QString maxSize = QStringLiteral("max-size");
  const QString timeBudget = QStringLiteral("time-budget-ms");
  const QString memoryBudget = QStringLiteral("memory-budget-mb");
  commandLine.addOption(QCommandLineOption({QStringLiteral("s"), size},
                                           QStringLiteral("The thumbnail's longer side in pixels, 1 to 4096."),
                                           QStringLiteral("SIZE")));
  commandLine.addOption(QCommandLineOption(maxSize, QStringLiteral("Larger inputs are not opened (default 64M)."),
                                           QStringLiteral("BYTES[K|M|G]")));
  commandLine.addOption(
      QCommandLineOption(timeBudget, QStringLiteral("Gives up after this time (default 5000)."), QStringLiteral("MS")));
  commandLine.addOption(QCommandLineOption(
      memoryBudget, QStringLiteral("The address-space budget, at least 16 (default 1024)."), QStringLiteral("MB")));
  commandLine.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The drawing."));
  commandLine.addPositionalArgument(QStringLiteral("OUTPUT.png"), QStringLiteral("The thumbnail to write."));
  if (const std::optional<int> status = commandLine.parse(argc, argv)) {
    exitStatus = *status;
    return {};
  }
  Options options;
  const auto bad = [&](const QString& name) {
    exitStatus = commandLine.usageError(QStringLiteral("invalid value for --") + name + QStringLiteral(": ") +
                                        ShownArgument(commandLine.value(name)));
    return std::nullopt;
  };
  // Each value as its bytes: a number is ASCII or it is no number.
  const auto bytesOf = [&commandLine](const QString& name) { return ArgumentBytes(commandLine.value(name)).toStdString(); };
  if (!commandLine.isSet(size)) {
    exitStatus = commandLine.usageError(QStringLiteral("-s SIZE is needed"));
    return {};
  }
  const std::optional<long long> sizeValue = Number(bytesOf(size), 1, 4096);
  if (!sizeValue) return bad(size);
  options.size = static_cast<int>(*sizeValue);
  if (commandLine.isSet(maxSize)) {
    const std::optional<long long> value = ByteCount(bytesOf(maxSize));
    if (!value) return bad(maxSize);
    options.maxBytes = *value;
  }
  if (commandLine.isSet(timeBudget)) {
    const std::optional<long long> value = Number(bytesOf(timeBudget), 1, 3600 * 1000);
    if (!value) return bad(timeBudget);
    options.timeBudgetMs = *value;
  }
  if (commandLine.isSet(memoryBudget)) {
    const std::optional<long long> value = Number(bytesOf(memoryBudget), 16, 1 << 20);
    if (!value) return bad(memoryBudget);
    options.memoryBudgetMb = *value;
  }
  const QStringList files = commandLine.positionalArguments();
  if (files.size() != 2) {
    exitStatus = commandLine.usageError(QStringLiteral("INPUT and OUTPUT.png are needed, and no more"));
    return {};
  }
  options.input = ArgumentBytes(files[0]).toStdString();
  options.output = ArgumentBytes(files[1]).toStdString();
  return options;
}

// Looks at the input before opening it (a FIFO or device could block or
// never end), then opens it and looks again at what was opened. -1 when
// the input is turned down.
int OpenInput(const Options& options) {
  const char* input = options.input.c_str();
  const auto refuse = [input](const char* why) {
    std::fprintf(stderr, "korvale-thumbnailer: %s: %s\n", input, why);
    return false;
  };
  const auto acceptable = [&options, input, &refuse](const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return refuse("not a regular file");
    if (status.st_size == 0) return refuse("empty file");
    if (status.st_size <= options.maxBytes) return true;
    std::fprintf(stderr, "korvale-thumbnailer: %s: %lld bytes, over the limit of %lld\n", input,
                 static_cast<long long>(status.st_size), options.maxBytes);
    return false;
  };
  struct stat status {};
  if (::stat(input, &status) != 0) {
    refuse(std::strerror(errno));
    return -1;
  }
  if (!acceptable(status)) return -1;
  const int fd = ::open(input, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    refuse(std::strerror(errno));
    return -1;
  }
  if (::fstat(fd, &status) != 0 || !acceptable(status)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The readers take a path. The opened file's own link under /proc serves
// names that are not text (archives from Japanese Windows) and is the file
// that was looked at; without /proc, the name itself.
QString ReadPathOf(int fd, const QString& name) {
  const QString link = QStringLiteral("/proc/self/fd/") + QString::number(fd);
  return QFileInfo::exists(link) ? link : name;
}

void LimitAddressSpace(long long megabytes) {
#ifndef KORVALE_ADDRESS_SANITIZER  // its shadow memory reserves terabytes of address space
  const rlim_t bytes = static_cast<rlim_t>(megabytes) << 20;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) return;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < bytes) return;  // already tighter
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_AS, &limit);
#else
  (void)megabytes;
#endif
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes the bytes to a new file beside OUTPUT and renames it into place;
// removes it on any failure.
bool WriteOutput(const std::string& output, const QByteArray& bytes) {
  static std::string partial;  // outlives every reader of g_partialOutput
  const size_t slash = output.rfind('/');
  const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
  partial = FolderOf(output) + "/." + name + "." +
            QByteArray::number(QRandomGenerator::system()->generate64(), 36).toStdString() + ".part";
  int fd = -1;
  {
    const std::lock_guard creation(g_outputCreation);
    g_partialOutput.store(partial.c_str(), std::memory_order_release);
    fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) g_partialOutput.store(nullptr, std::memory_order_release);
  }
  if (fd < 0) {
    std::fprintf(stderr, "korvale-thumbnailer: cannot write beside %s: %s\n", output.c_str(), std::strerror(errno));
    return false;
  }
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  bool written = true;
  while (left > 0) {
    const ssize_t step = ::write(fd, data, static_cast<size_t>(left));
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) {
      written = false;
      break;
    }
    data += step;
    left -= step;
  }
  written = ::close(fd) == 0 && written;
  int working = 0;
  if (!g_phase.compare_exchange_strong(working, 1)) {
    for (;;) ::pause();  // the watchdog is removing the file and ending the process
  }
  if (written && ::rename(partial.c_str(), output.c_str()) == 0) return true;
  std::fprintf(stderr, "korvale-thumbnailer: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
  ::unlink(partial.c_str());
  return false;
}

int MakeThumbnail(const Options& options, int inputFd) {
  // Only the program's name: Qt reads options of its own from the command line.
  int qtArgc = 1;
  char* qtArgv[] = {const_cast<char*>("korvale-thumbnailer"), nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(qtArgc, qtArgv);
  InstallFontSubstitutes();
  const QString name = QFile::decodeName(options.input.c_str());
  const DesktopThumbnail thumbnail = MakeDesktopThumbnail(name, ReadPathOf(inputFd, name), options.size);
  if (thumbnail.picture.isNull()) {
    std::fprintf(stderr, "korvale-thumbnailer: %s: %s\n", options.input.c_str(), thumbnail.reason.toUtf8().constData());
    return kNothingToShow;
  }
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !thumbnail.picture.save(&buffer, "PNG")) {
    Say("korvale-thumbnailer: cannot encode the picture\n");
    return kNothingToShow;
  }
  return WriteOutput(options.output, png) ? kDone : kNothingToShow;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(Terminate);
  int exitStatus = kUsage;
  const std::optional<Options> options = ParseArguments(argc, argv, exitStatus);
  if (!options) return exitStatus;
  const int inputFd = OpenInput(*options);
  if (inputFd < 0) return kNothingToShow;
  // The watchdog's thread first: its stack is reserved before the limit applies.
  Watchdog watchdog{std::chrono::milliseconds(options->timeBudgetMs)};
  LimitAddressSpace(options->memoryBudgetMb);
  try {
    return MakeThumbnail(*options, inputFd);
  } catch (const std::bad_alloc&) {
    Stop(kOutOfMemory, "korvale-thumbnailer: memory budget exhausted\n");
  } catch (const std::exception& error) {
    Say("korvale-thumbnailer: ");
    Say(error.what());
    Stop(kNothingToShow, "\n");
  } catch (...) {
    Stop(kNothingToShow, "korvale-thumbnailer: stopped by an unexpected error\n");
  }
}
