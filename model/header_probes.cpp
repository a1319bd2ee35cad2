/*
 * Looks into a drawing just far enough to tell what it is: its first bytes, or one variable from
 * the HEADER of a text DXF. The variable probes share ScanHeaderFor, which walks the code and
 * value pairs of a file or of bytes in memory; a variable that is not found leaves the result
 * empty and is no failure. The two byte readers work on the descriptor directly and close it
 * themselves.
 */
#include "model/header_probes.h"

#include "model/dxf_numbers.h"
#include "model/dxf_pair_reader.h"
#include "platform/code_page.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

// Only a regular file is read: a FIFO in a folder would keep the open waiting.
int OpenReadOnly(const QString& fileName) { return OpenRegularFile(fileName); }

// The value of the pair that follows `variable` in the HEADER, when that pair
// has `valueCode`.
void ScanHeaderFor(DxfLineSource& source, std::string_view variable, int valueCode, QString& result) {
  bool headerSeen = false;
  std::string_view codeText;
  std::string_view value;
  std::optional<std::int32_t> code;
  try {
    while (source.nextPair(codeText, value, code)) {
      if (!code) break;
      if (headerSeen && value == variable) {
        // This call overwrites value and code with the pair after the variable's name. Another
        // code there leaves the result empty, and the scan ends either way.
        if (source.nextPair(codeText, value, code) && code == valueCode) {
          result = DecodeCp932(value);
        }
        break;
      }
      if (*code != 2) continue;
      if (value == "HEADER") headerSeen = true;
      // The header comes ahead of these sections, so a file without the variable is not read
      // through its drawing data.
      if (value == "ENTITIES" || value == "BLOCKS") break;
    }
  } catch (const DxfLineTooLong&) {
    // No header has such a line: the scan ends there, as at a code that is no integer.
  }
}

bool ProbeHeaderVariable(const QString& fileName, std::string_view variable, int valueCode,
                         QString& result) {
  result.clear();
  if (!QFileInfo::exists(fileName)) return true;
  const int fd = OpenReadOnly(fileName);
  if (fd < 0) return false;
  try {
    DxfLineSource source(fd, true);
    ScanHeaderFor(source, variable, valueCode, result);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ProbeHeaderVariableIn(const QByteArray& bytes, std::string_view variable, int valueCode, QString& result) {
  result.clear();
  DxfLineSource source(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), true);
  ScanHeaderFor(source, variable, valueCode, result);
}

}  // namespace

bool ReadSignature(const QString& fileName, QString& signature) {
  signature.clear();
  if (!QFileInfo::exists(fileName)) return true;
  const int fd = OpenReadOnly(fileName);
  if (fd < 0) return false;
  char bytes[7] = {};
  std::size_t got = 0;
  // A read may give fewer bytes than asked for, so it is repeated until the buffer is full or the
  // file ends.
  while (got < sizeof bytes) {
    const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return false;
  // The seventh byte gives way to the terminator that the string_view below needs, so at most six
  // characters are left.
  bytes[6] = 0;
  if (got > 5) signature = DecodeCp932(std::string_view(bytes));  // stops at the first zero
  return true;
}

bool ReadFirstBytes(const QString& fileName, qsizetype count, QByteArray& bytes) {
  bytes.clear();
  if (!QFileInfo::exists(fileName)) return true;
  const int fd = OpenReadOnly(fileName);
  if (fd < 0) return false;
  bytes.resize(count);
  qsizetype got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, bytes.data() + got, static_cast<std::size_t>(count - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    got += n;
  }
  bytes.truncate(got);
  // A failed close gives false with the bytes still in place; a failed read empties them.
  return ::close(fd) == 0;
}

bool ProbeAcadVer(const QString& fileName, QString& version) {
  return ProbeHeaderVariable(fileName, "$ACADVER", 1, version);
}

bool ProbeDwgCodePage(const QString& fileName, QString& codePage) {
  return ProbeHeaderVariable(fileName, "$DWGCODEPAGE", 3, codePage);
}

void ProbeAcadVerIn(const QByteArray& bytes, QString& version) { ProbeHeaderVariableIn(bytes, "$ACADVER", 1, version); }

void ProbeDwgCodePageIn(const QByteArray& bytes, QString& codePage) {
  ProbeHeaderVariableIn(bytes, "$DWGCODEPAGE", 3, codePage);
}

// ReadSignature gives six characters at most, so a binary DXF shows up as "AutoCA", while a stamp
// such as "AC1015" fills the length exactly.
bool IsBinaryDrawingSignature(const QString& signature) {
  return (signature.size() == 6 && signature.startsWith(QStringLiteral("AC1"))) ||
         signature.contains(QStringLiteral("Auto"));
}
