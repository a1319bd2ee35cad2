#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// No writer puts more than a few kilobytes on one line (long texts come in
// chunks); a longer line than this is no drawing, and reading it whole could
// take all the memory there is.
inline constexpr std::size_t kMaxDxfLineLength = std::size_t{16} << 20;

// Thrown when a line runs on past kMaxDxfLineLength bytes.
class DxfLineTooLong : public std::runtime_error {
public:
  DxfLineTooLong() : std::runtime_error("DXF line too long") {}
};

// Trims every byte of value 32 or less from both ends. The bytes below 33 are
// the same characters in CP932 and UTF-8, so trimming bytes trims the text.
std::string_view TrimControlAndSpace(std::string_view text);

// Splits a file into lines read in large blocks. A line ends at LF, CR LF or a
// lone CR. The views it returns stay valid until the next call. A line longer
// than kMaxDxfLineLength throws DxfLineTooLong.
class DxfLineSource {
public:
  // Takes ownership of an open file descriptor.
  explicit DxfLineSource(int fd, bool skipUtf8Bom);
  // Reads bytes already in memory (a copy is kept).
  explicit DxfLineSource(std::string_view bytes, bool skipUtf8Bom);
  ~DxfLineSource();
  DxfLineSource(const DxfLineSource&) = delete;
  DxfLineSource& operator=(const DxfLineSource&) = delete;

  // The next two lines (a group code and its value), trimmed, and the code as
  // a number when it is a plain integer. At the end of the file the value is
  // empty. Returns false when no line is left. Throws std::system_error when
  // reading fails; the views passed in then still show the previous pair.
  bool nextPair(std::string_view& codeText, std::string_view& value,
                std::optional<std::int32_t>& code);
  // One trimmed line; false at the end of the file.
  bool nextLine(std::string_view& line);

private:
  // Finds the end of the line that starts at offset `from`; fills the buffer
  // as needed, which may move its contents (offsets stay valid relative to
  // begin_). Returns false when no line is left.
  bool findLine(std::size_t from, std::size_t& lineEnd, std::size_t& next);
  bool fill();
  bool nextPairNearTheEnd(std::string_view& code, std::string_view& value);

  int fd_ = -1;  // -1 when reading from memory
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // end of the bytes read
  bool eof_ = false;
  bool bomPending_;  // a UTF-8 byte order mark may still open the file
  std::string keptCode_;  // the last pair handed out, while a refill may move the buffer
  std::string keptValue_;
};
