#pragma once

// The floor any DXF reader is measured against (../shared/bench/floor_mmap.cpp,
// here as a function so that it runs beside the reader in the same process):
// map the file, split it into lines, trim each, convert every group code to an
// int and every value of groups 10-59 to a double. Nothing is stored.

#include <charconv>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

struct MmapFloorResult {
  std::size_t pairs = 0;
  std::size_t numbers = 0;
  double checksum = 0;
};

inline std::string_view FloorTrim(const char* b, const char* e) {
  while (b < e && (*b == ' ' || *b == '\t')) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r')) --e;
  return {b, static_cast<std::size_t>(e - b)};
}

// A file mapped whole and read ahead, unmapped when it goes; empty when it
// cannot be opened or holds nothing.
class MappedFloorFile {
public:
  explicit MappedFloorFile(const char* path) {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat info {};
    ::fstat(fd_, &info);
    size_ = static_cast<std::size_t>(info.st_size);
    void* mapped = size_ == 0 ? MAP_FAILED : ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
    if (mapped == MAP_FAILED) {
      size_ = 0;
      return;
    }
    ::madvise(mapped, size_, MADV_SEQUENTIAL);
    data_ = static_cast<const char*>(mapped);
  }
  ~MappedFloorFile() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
  }
  MappedFloorFile(const MappedFloorFile&) = delete;
  MappedFloorFile& operator=(const MappedFloorFile&) = delete;
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

private:
  int fd_ = -1;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

inline MmapFloorResult MmapFloor(const char* path) {
  MmapFloorResult result;
  const MappedFloorFile file(path);
  if (file.data() == nullptr) return result;
  const char* cur = file.data();
  const char* const end = cur + file.size();
  const auto nextLine = [&]() {
    const auto* nl = static_cast<const char*>(std::memchr(cur, '\n', static_cast<std::size_t>(end - cur)));
    const char* lineEnd = nl ? nl : end;
    const std::string_view line = FloorTrim(cur, lineEnd);
    cur = nl ? nl + 1 : end;
    return line;
  };
  while (cur < end) {
    const std::string_view code = nextLine();
    if (cur >= end) break;
    const std::string_view value = nextLine();
    int c = 0;
    if (std::from_chars(code.data(), code.data() + code.size(), c).ec != std::errc()) continue;
    ++result.pairs;
    if (c >= 10 && c <= 59) {
      double d = 0;
      if (std::from_chars(value.data(), value.data() + value.size(), d).ec == std::errc()) {
        result.checksum += d;
        ++result.numbers;
      }
    }
  }
  return result;
}

// The floor of a binary drawing (a Jw_cad file): map it and read every byte
// once, summed as 64-bit words. Nothing is stored.
struct MmapBytesFloorResult {
  std::size_t bytes = 0;
  unsigned long long checksum = 0;
};

inline MmapBytesFloorResult MmapBytesFloor(const char* path) {
  MmapBytesFloorResult result;
  const MappedFloorFile file(path);
  if (file.data() == nullptr) return result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  const std::size_t size = file.size();
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    unsigned long long word = 0;
    std::memcpy(&word, bytes + at, 8);
    result.checksum += word;
  }
  for (; at < size; ++at) result.checksum += bytes[at];
  result.bytes = size;
  return result;
}
