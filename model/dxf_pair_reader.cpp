#include "model/dxf_pair_reader.h"

#include "model/dxf_numbers.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kBlockSize = 1 << 20;
// Bytes kept after the data: the line-feed sentinel, then room for a 16-byte
// load that starts just before it.
constexpr std::size_t kTail = 1 + 16;

// The end of the line that starts at p (a CR or LF; the sentinel at the latest).
const char* ScanLineEnd(const char* p) {
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  for (;;) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int ends = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn)));
    if (ends != 0) return p + __builtin_ctz(static_cast<unsigned>(ends));
    p += 16;
  }
#else
  while (*p != '\n' && *p != '\r') ++p;
  return p;
#endif
}

}  // namespace

std::string_view TrimControlAndSpace(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

namespace {

// A small file gets a buffer of its own size: zero-filling (and first
// touching) a megabyte it never uses was most of what reading it cost.
std::size_t FirstBufferSize(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return kBlockSize + kTail;
  return std::min(static_cast<std::size_t>(info.st_size) + 1, kBlockSize) + kTail;
}

}  // namespace

DxfLineSource::DxfLineSource(int fd, bool skipUtf8Bom)
    : fd_(fd), buffer_(FirstBufferSize(fd)), bomPending_(skipUtf8Bom) {
  buffer_[0] = '\n';
}

DxfLineSource::DxfLineSource(std::string_view bytes, bool skipUtf8Bom)
    : buffer_(bytes.size() + kTail), end_(bytes.size()), eof_(true), bomPending_(false) {
  std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  buffer_[end_] = '\n';
  if (skipUtf8Bom && bytes.substr(0, 3) == "\xEF\xBB\xBF") begin_ = 3;
}

DxfLineSource::~DxfLineSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool DxfLineSource::fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    buffer_[end_] = '\n';
  }
  // One byte past the data always holds a line feed, so that scans need no
  // bounds check.
  const std::size_t room = buffer_.size() - kTail - end_;
  if (room < kBlockSize / 2 && (room == 0 || buffer_.size() - kTail >= kBlockSize)) {
    buffer_.resize(std::max(buffer_.size() * 2, kBlockSize + kTail));
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - kTail - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      buffer_[end_] = '\n';
      if (bomPending_ && end_ >= 3) {
        bomPending_ = false;
        if (std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) begin_ = 3;
      }
      return true;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
  }
}

bool DxfLineSource::findLine(std::size_t from, std::size_t& lineEnd, std::size_t& next) {
  std::size_t scanned = from;
  for (;;) {
    // Everything is relative to begin_, because fill() moves the bytes.
    const char* data = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    std::size_t pos = std::min(scanned, available);
    pos = static_cast<std::size_t>(ScanLineEnd(data + pos) - data);
    if (pos - std::min(from, pos) > kMaxDxfLineLength) throw DxfLineTooLong();
    if (pos < available) {
      // A CR at the very end of the bytes read may be the first half of CR LF.
      if (data[pos] == '\r' && pos + 1 == available && !eof_) {
        scanned = pos;
        fill();
        continue;
      }
      lineEnd = pos;
      next = pos + 1;
      if (data[pos] == '\r' && pos + 1 < available && data[pos + 1] == '\n') ++next;
      return true;
    }
    scanned = pos;
    if (fill()) continue;
    // End of file: what is left is the last line, if anything is left.
    if (from >= end_ - begin_) return false;
    lineEnd = end_ - begin_;
    next = lineEnd;
    return true;
  }
}

bool DxfLineSource::nextLine(std::string_view& line) {
  std::size_t lineEnd = 0;
  std::size_t next = 0;
  if (!findLine(0, lineEnd, next)) return false;
  line = TrimControlAndSpace(std::string_view(buffer_.data() + begin_, lineEnd));
  begin_ += next;
  return true;
}

bool DxfLineSource::nextPair(std::string_view& codeText, std::string_view& value,
                             std::optional<std::int32_t>& code) {
  // Fast path: both lines lie complete in the buffer, each followed by a line
  // end that is not the sentinel and not a CR that may be half of a CR LF, and
  // the code line is a plain number, read while it is scanned.
  const char* const base = buffer_.data() + begin_;
  const char* const dataEnd = buffer_.data() + end_;
  const char* p = base;
  while (*p == ' ') ++p;  // group codes are right-aligned with spaces
  const char* const digits = p;
  std::uint32_t number = 0;  // wraps harmlessly on long runs, which are not plain numbers
  while (static_cast<unsigned char>(*p - '0') < 10) number = number * 10 + static_cast<std::uint32_t>(*p++ - '0');
  const bool plainNumber = p > digits && p - digits <= 9 && (*p == '\n' || *p == '\r');
  const char* const codeEndPtr = plainNumber ? p : ScanLineEnd(p);
  if (codeEndPtr + 1 < dataEnd && static_cast<std::size_t>(codeEndPtr - base) <= kMaxDxfLineLength) {
    const char* valueBegin = codeEndPtr + 1;
    if (*codeEndPtr == '\r' && *valueBegin == '\n') ++valueBegin;
    const char* const valueEndPtr = ScanLineEnd(valueBegin);
    if (valueEndPtr + 1 < dataEnd && static_cast<std::size_t>(valueEndPtr - valueBegin) <= kMaxDxfLineLength) {
      const char* next = valueEndPtr + 1;
      if (*valueEndPtr == '\r' && *next == '\n') ++next;
      if (plainNumber) {
        codeText = std::string_view(digits, static_cast<std::size_t>(p - digits));
        code = static_cast<std::int32_t>(number);
      } else {
        codeText = TrimControlAndSpace(std::string_view(base, static_cast<std::size_t>(codeEndPtr - base)));
        code = ParseDxfInteger(codeText);
      }
      const std::string_view rawValue(valueBegin, static_cast<std::size_t>(valueEndPtr - valueBegin));
      const bool needsTrim = rawValue.empty() || static_cast<unsigned char>(rawValue.front()) <= 32 ||
                             static_cast<unsigned char>(rawValue.back()) <= 32;
      value = needsTrim ? TrimControlAndSpace(rawValue) : rawValue;
      begin_ = static_cast<std::size_t>(next - buffer_.data());
      return true;
    }
  }
  if (!nextPairNearTheEnd(codeText, value)) return false;
  code = ParseDxfInteger(codeText);
  return true;
}

bool DxfLineSource::nextPairNearTheEnd(std::string_view& code, std::string_view& value) {
  // Refilling moves the buffer. If it fails, the caller reports the pair it
  // holds, so that pair is copied out first (once per block, so it costs nothing).
  std::string keptCode(code);
  std::string keptValue(value);
  keptCode_.swap(keptCode);
  keptValue_.swap(keptValue);
  code = keptCode_;
  value = keptValue_;
  std::size_t codeEnd = 0;
  std::size_t valueStart = 0;
  if (!findLine(0, codeEnd, valueStart)) return false;
  std::size_t valueEnd = valueStart;
  std::size_t next = valueStart;
  const bool hasValue = findLine(valueStart, valueEnd, next);
  // findLine may have moved the buffer; offsets are relative to begin_.
  const char* base = buffer_.data() + begin_;
  code = TrimControlAndSpace(std::string_view(base, codeEnd));
  value = hasValue ? TrimControlAndSpace(std::string_view(base + valueStart, valueEnd - valueStart))
                   : std::string_view();
  begin_ += hasValue ? next : valueStart;
  return true;
}
