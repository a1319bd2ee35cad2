#pragma once

// What each fuzz target does with one input. The fuzz programs call these from
// LLVMFuzzerTestOneInput; the tests replay the inputs kept in regressions/
// through the same functions, so a fixed fault stays fixed without clang.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

using FuzzFunction = void (*)(const std::uint8_t* data, std::size_t size);

// One fuzz target: its name (the program is korvale_NAME_fuzz, its seeds are
// in seeds/NAME, its findings in regressions/NAME) and what it does with an input.
struct FuzzTarget {
  const char* name;
  FuzzFunction run;
};

// Every target, from the table at the end of fuzz_targets.cpp. A new target is
// a function there and one line in that table: the build makes its program,
// fuzz/run runs it and the tests replay its regressions.
std::span<const FuzzTarget> FuzzTargets();
// The target of that name; null when there is none.
FuzzFunction FindFuzzTarget(std::string_view name);

// Any bytes as a DXF file: probed, read, prepared and drawn, as opening a
// drawing does.
void FuzzDxfReader(const std::uint8_t* data, std::size_t size);
// Any bytes as a Jw_cad drawing: read, prepared and drawn, as opening one does.
void FuzzJwwReader(const std::uint8_t* data, std::size_t size);
// Any bytes as the start of a drawing: the quick header probes alone.
void FuzzHeaderProbes(const std::uint8_t* data, std::size_t size);
// Any text through the "\U+" and "\M+" decoders and the MTEXT layout and format decoders.
void FuzzTextDecoders(const std::uint8_t* data, std::size_t size);
// Any bytes as the settings file: what is read, written and read again must be
// equal, and no line the program does not own may be lost.
void FuzzSettingsFile(const std::uint8_t* data, std::size_t size);
// Any bytes as a DWG: the preview reader must load a picture or give up
// quietly, never allocating beyond what the input holds, and what it loads
// must fit a cell.
void FuzzDwgPreview(const std::uint8_t* data, std::size_t size);
// Any bytes as a thumbnail cache file: loaded as the thumbnail list loads one
// and painted into a cell, or refused as a file that cannot be loaded.
void FuzzThumbnailCache(const std::uint8_t* data, std::size_t size);
// Any bytes as "TargetCAD_APIVersion.txt": read, written back in the encoding
// read and read again, without losing or adding a line.
void FuzzTargetCadList(const std::uint8_t* data, std::size_t size);
// Any text as the insert command a CAD is sent, and as a file name to insert:
// a name that is let through must come out of the command unchanged.
void FuzzCadCommands(const std::uint8_t* data, std::size_t size);
// korvale-dwg2dxf's repair of LibreDWG's DXF: whatever it makes of the bytes
// is mended already, so a second repair changes nothing (aborts otherwise).
void FuzzDxfRepair(const std::uint8_t* data, std::size_t size);
