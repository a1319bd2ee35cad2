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

inline MmapFloorResult MmapFloor(const char* path) {
  MmapFloorResult result;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return result;
  struct stat info {};
  ::fstat(fd, &info);
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = size == 0 ? MAP_FAILED : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (mapped == MAP_FAILED) {
    ::close(fd);
    return result;
  }
  ::madvise(mapped, size, MADV_SEQUENTIAL);
  const char* cur = static_cast<const char*>(mapped);
  const char* const end = cur + size;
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
  ::munmap(mapped, size);
  ::close(fd);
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
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return result;
  struct stat info {};
  ::fstat(fd, &info);
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = size == 0 ? MAP_FAILED : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (mapped == MAP_FAILED) {
    ::close(fd);
    return result;
  }
  ::madvise(mapped, size, MADV_SEQUENTIAL);
  const auto* bytes = static_cast<const unsigned char*>(mapped);
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    unsigned long long word = 0;
    std::memcpy(&word, bytes + at, 8);
    result.checksum += word;
  }
  for (; at < size; ++at) result.checksum += bytes[at];
  result.bytes = size;
  ::munmap(mapped, size);
  ::close(fd);
  return result;
}
