#pragma once

#include "model/drawing_model.h"

#include <string_view>

class DxfReadState;

// Proxy graphics: the picture an application stores with an entity of its
// own (ACAD_PROXY_ENTITY, or a kind of its own name) for programs that do not
// know the kind. It is a stream of drawing commands: a header (size, command
// count), then commands of a size and a type each (circles, arcs, polylines,
// polygons, shells, meshes, texts, and changes of colour, layer and fill).

// Whether an entity of a kind the reader does not know is read for its proxy
// graphics: every name but those that close a structure (SEQEND, ENDBLK...).
bool MayCarryProxyGraphics(std::string_view kindName);

// One group of such an entity: layer, linetype, colour, space and visibility
// while the common entity groups run, and the 310 groups of binary chunks
// after a group 92 or 160 (their byte count), taken up to that count.
void TakeProxyGroup(DxfReadState& state, TProxyBlk& record, int code, std::string_view value);

// Breaks the proxies of blocks (BlkProxyAry) into records of the block arrays
// and those of ENTITIES (EntProxyAry) into records of the entity arrays:
// lines, arcs, circles, points, polylines, fills and texts on the entity's
// layer and in its colour unless the stream sets others. Every count in the
// stream is held to the bytes that remain, so a lying stream draws less, never
// more. Empties both proxy arrays; run it before the polylines are broken down.
void ExplodeProxies(DrawingModel& model);
