#pragma once

#include "model/drawing_model.h"

// Turns block references into placed copies of their blocks' lines, circles,
// arcs and texts, appended to the entity arrays, and shows dimensions by
// copying their picture blocks. Two levels: blocks inserted from ENTITIES and
// the blocks inserted inside those.

// First level: every visible INSERT of ENTITIES.
void ExpandEntityInserts(DrawingModel& model);
// Dimension pictures, then the second-level references collected into
// BlkInsertAry, then ExpandNestedInserts.
void ExpandInserts(DrawingModel& model);
// Expands the references held in BlkInsertAry.
void ExpandNestedInserts(DrawingModel& model);

// Where a reference puts a point of its block.
TAcadPoint PlaceBlockPoint(const TAcadPoint& p, const TBlockBlk& block, const TInsertBlk& reference);
