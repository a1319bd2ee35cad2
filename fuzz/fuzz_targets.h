#pragma once

// What each fuzz target does with one input. The fuzz programs call these from
// LLVMFuzzerTestOneInput; the tests replay the inputs kept in regressions/
// through the same functions, so a fixed fault stays fixed without clang.
#include <cstddef>
#include <cstdint>

// Any bytes as a DXF file: probed, read, prepared and drawn, as opening a
// drawing does.
void FuzzDxfReader(const std::uint8_t* data, std::size_t size);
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
