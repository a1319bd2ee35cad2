#pragma once

#include "model/drawing_model.h"

// The edges of a polygon mesh (POLYLINE flag 16: its M×N vertices joined
// along both directions, closed where flags 1 and 32 say) or of a polyface
// (flag 64, and MESH: each face's edges, those its negative corners hide left
// out, an edge two faces share drawn once), in world coordinates, with the
// polyline's name, layer, linetype, colour and space.
void AddMeshEdges(const TLwpBlk& mesh, const QList<TLwpVer>& vertices, DynArray<TAcadLineBlk>& lines);

// MLINEs as each element's line along the segments (with the caps and
// miters of their style), MULTILEADERs as their leader lines, dogleg,
// arrowheads (filled triangles) and content (an MTEXT, or a reference to
// their block); those of blocks into the block arrays, for the expansion to
// place. Runs before the block expansion; empties the sources.
void ExplodeMlinesAndLeaders(DrawingModel& model);
