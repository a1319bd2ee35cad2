#include "converter/dxf_repair.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string UpperHex(std::string_view text) {
  std::string upper(Trimmed(text));
  for (char& c : upper) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The file's lines, split at CR LF only (LibreDWG's own line end), or at LF
// when it has no CR LF at all.
std::vector<std::string_view> Lines(std::string_view dxf) {
  std::vector<std::string_view> lines;
  const bool crlf = dxf.find("\r\n") != std::string_view::npos;
  const std::string_view end = crlf ? std::string_view("\r\n") : std::string_view("\n");
  std::size_t start = 0;
  while (start < dxf.size()) {
    const std::size_t stop = dxf.find(end, start);
    if (stop == std::string_view::npos) {
      lines.push_back(dxf.substr(start));
      break;
    }
    lines.push_back(dxf.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

// A value with each run of CR and LF replaced by `join`.
std::string JoinedBreaks(std::string_view value, std::string_view join) {
  std::string joined;
  joined.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\r' && value[i] != '\n') {
      joined += value[i];
      continue;
    }
    while (i + 1 < value.size() && (value[i + 1] == '\r' || value[i + 1] == '\n')) ++i;
    joined += join;
  }
  return joined;
}

// What a line break inside a value becomes: a paragraph in an MTEXT's text,
// a space elsewhere.
std::string_view Join(const std::string& entity, int code) {
  const bool paragraph = entity == "MTEXT" && (code == 1 || code == 3);
  return paragraph ? std::string_view("\\P") : std::string_view(" ");
}

bool HasBreak(std::string_view value) { return value.find_first_of("\r\n") != std::string_view::npos; }

struct Pair {
  int code = -1;
  std::string value;
};

}  // namespace

RepairedDxf RepairDxf(std::string_view dxf, const DxfRepair& repair) {
  RepairedDxf repaired;
  const std::vector<std::string_view> lines = Lines(dxf);
  std::vector<Pair> pairs;
  pairs.reserve(lines.size() / 2);
  std::string entity;  // the type of the record the pairs belong to
  std::size_t i = 0;
  while (i + 1 < lines.size()) {
    Pair pair;
    const std::string_view code = Trimmed(lines[i]);
    const auto parsed = std::from_chars(code.data(), code.data() + code.size(), pair.code);
    if (parsed.ec != std::errc() || parsed.ptr != code.data() + code.size()) {
      // Where a code should stand, the rest of a value broken by CR LF.
      if (pairs.empty()) return repaired;
      Pair& broken = pairs.back();
      broken.value += Join(entity, broken.code);
      broken.value += JoinedBreaks(lines[i], Join(entity, broken.code));
      ++repaired.breaksMended;
      ++i;
      continue;
    }
    const std::string_view value = lines[i + 1];
    if (pair.code == 0) entity = std::string(Trimmed(value));
    if (HasBreak(value)) {
      pair.value = JoinedBreaks(value, Join(entity, pair.code));
      ++repaired.breaksMended;
    } else {
      pair.value = std::string(value);
    }
    pairs.push_back(std::move(pair));
    i += 2;
  }

  // Layer records: the handle (5) comes before the colour (62).
  bool inLayer = false;
  std::string handle;
  for (Pair& pair : pairs) {
    if (pair.code == 0) {
      inLayer = Trimmed(pair.value) == "LAYER";
      handle.clear();
      continue;
    }
    if (!inLayer) continue;
    if (pair.code == 5) handle = UpperHex(pair.value);
    if (pair.code != 62) continue;
    const std::string_view number = Trimmed(pair.value);
    int colour = 0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), colour);
    // A colour is a 16-bit number; anything else is left as it stands.
    if (parsed.ec != std::errc() || colour == 0 || colour < -32767 || colour > 32767) continue;
    const bool off = repair.offLayers.contains(handle);
    const int wanted = off ? -std::abs(colour) : std::abs(colour);
    if (wanted == colour) continue;
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%6d", wanted);
    pair.value = text.data();
    ++repaired.layersMended;
  }

  repaired.complete = !pairs.empty() && pairs.back().code == 0 && Trimmed(pairs.back().value) == "EOF";
  if (!repaired.complete) return repaired;
  repaired.text.reserve(dxf.size() + 64);
  std::array<char, 16> code{};
  for (const Pair& pair : pairs) {
    std::snprintf(code.data(), code.size(), "%3d", pair.code);
    repaired.text += code.data();
    repaired.text += "\r\n";
    repaired.text += pair.value;
    repaired.text += "\r\n";
  }
  return repaired;
}

bool IsConvertibleDwgStamp(std::string_view stamp) {
  static constexpr std::array<std::string_view, 8> kStamps = {"AC1012", "AC1014", "AC1015", "AC1018",
                                                              "AC1021", "AC1024", "AC1027", "AC1032"};
  return std::find(kStamps.begin(), kStamps.end(), stamp) != kStamps.end();
}
