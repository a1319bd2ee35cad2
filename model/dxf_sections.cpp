/*
 * Routes each pair of a drawing through a chain of stages that fill the header values, tables and
 * blocks of the model and pass the rest to the entity and objects readers. The stages work
 * together through flags in DxfReadState: one pair sets a flag, and later pairs are read by it.
 * TakePair fixes the order of the stages, which matters because one pair can close a record and
 * open the next. The record being filled is the last element of its array.
 */
#include "model/dxf_sections.h"

#include "model/dxf_entities.h"
#include "model/dxf_entity_look.h"
#include "model/dxf_kinds.h"
#include "model/dxf_numbers.h"

#include <cmath>
#include <optional>

// A header variable comes as two steps, its name in a 9 pair and then its value, so a flag set at
// the name waits for the value. The first version and code page that are not empty win; for units
// and line type scale a later valid value replaces an earlier one.
void TakeHeaderPair(DxfReadState& s, const DxfPair& pair) {
  if (!s.inHeader) {
    if (pair.is(2, "HEADER")) s.inHeader = true;
    return;
  }
  if (s.version.isEmpty()) {
    if (s.afterAcadVer) {
      if (pair.code == 1) s.version = s.toText(pair.value);
    } else if (pair.is(9, "$ACADVER")) {
      s.afterAcadVer = true;
    }
  }
  if (s.model.DwgCodePage.isEmpty()) {
    if (s.afterDwgCodePage) {
      if (pair.code == 3) s.model.DwgCodePage = s.toText(pair.value);
    } else if (pair.is(9, "$DWGCODEPAGE")) {
      s.afterDwgCodePage = true;
    }
  }
  if (s.afterInsUnits) {
    // Only printing to scale uses the units; a value that is no number
    // leaves the drawing unitless instead of stopping the read.
    if (pair.code == 70) {
      const std::optional<std::int32_t> units = ParseDxfInteger(pair.value);
      if (units) s.model.InsUnits = *units;
      // Only a 70 ends the wait; until then TakePair sends every pair down the full chain.
      s.afterInsUnits = false;
    }
  } else if (pair.is(9, "$INSUNITS")) {
    s.afterInsUnits = true;
  }
  if (s.afterLtScale) {
    // A scale that is no number, or none before the next variable, leaves
    // the patterns as they are.
    if (pair.code == 0 || pair.code == 9) s.afterLtScale = false;
    if (pair.code == 40) {
      const std::optional<long double> scale = ParseDxfReal(pair.value);
      if (scale && std::isfinite(*scale) && *scale > 0) s.model.LtScale = static_cast<double>(*scale);
      // A rejected scale ends the wait too, so a later 40 is not mistaken for it.
      s.afterLtScale = false;
    }
  } else if (pair.is(9, "$LTSCALE")) {
    s.afterLtScale = true;
  }
}

// More elements than this in one pattern are not kept (CAD programs allow 12).
constexpr qsizetype kMostPatternElements = 64;

// A 0 pair closes the open entry in the switch and then still meets the checks below, so "0 LTYPE"
// ends one pattern and starts the next. An element that is no number is skipped and does not stop
// the read.
void TakeLtypeTablePair(DxfReadState& s, const DxfPair& pair) {
  if (!s.inLtypeTable) return;
  if (s.inLtypeEntry && !s.model.LtypeAry.empty()) {
    TLinetype& linetype = s.model.LtypeAry.back();
    switch (pair.code) {
      case 0: s.inLtypeEntry = false; break;
      case 2: linetype.name = s.toUpperName(pair.value); break;
      case 49: {
        const std::optional<long double> element = ParseDxfReal(pair.value);
        if (element && std::isfinite(*element) && linetype.elements.size() < kMostPatternElements) {
          linetype.elements.push_back(static_cast<double>(*element));
          // Gaps are negative, so absolute values are added: 0.5 and -0.25 make a length of 0.75.
          // An element left out of the list is left out of the length too.
          linetype.length += std::fabs(static_cast<double>(*element));
        }
        break;
      }
      default: break;
    }
  }
  if (pair.is(0, "ENDTAB")) {
    s.inTable = s.inLtypeTable = s.inLtypeEntry = false;
  } else if (pair.is(0, "LTYPE")) {
    s.model.LtypeAry.emplace_back();
    s.inLtypeEntry = true;
  }
}

// Works like the line type stage, but a 70 or 62 that does not convert throws and so ends the
// whole read.
void TakeLayerTablePair(DxfReadState& s, const DxfPair& pair) {
  if (!s.inLayerTable) return;
  if (s.inLayerEntry && !s.model.LayerAry.empty()) {
    TLayer& layer = s.model.LayerAry.back();
    switch (pair.code) {
      case 0: s.inLayerEntry = false; break;
      case 2:
        layer.Name = s.toName(pair.value);
        s.layerNamesChanged();
        break;
      case 6: layer.ltype = s.toUpperName(pair.value); break;
      case 70:
        layer.code70 = s.toInt16(pair.value);
        // Bit 1 (frozen) and a negative colour both only clear the flag, so groups 70 and 62 may
        // come in either order. A colour of -7 hides the layer and stays stored as -7.
        if (layer.code70 & 1) layer.visible = false;
        break;
      case 62:
        layer.color = s.toInt16(pair.value);
        if (layer.color < 0) layer.visible = false;
        break;
      case 420: layer.trueColor = TrueColourValue(pair.value); break;
      default: break;
    }
  }
  if (pair.is(0, "ENDTAB")) {
    s.inTable = s.inLayerTable = s.inLayerEntry = false;
  } else if (pair.is(0, "LAYER")) {
    s.model.LayerAry.emplace_back();
    // The append bypasses the layer index, so the index has to be rebuilt before the next lookup.
    s.layerNamesChanged();
    s.inLayerEntry = true;
  }
}

// A 0 pair alone does not close a view: it takes fields until the next VIEW, ENDTAB or ENDSEC.
void TakeViewTablePair(DxfReadState& s, const DxfPair& pair) {
  if (!s.inViewTable) return;
  if (s.inViewEntry && !s.model.ViewAry.empty()) {
    TViewTbl& view = s.model.ViewAry.back();
    switch (pair.code) {
      case 2: view.name = s.toText(pair.value); break;
      case 10: view.center.x = s.toReal80(pair.value); break;
      case 20: view.center.y = s.toReal80(pair.value); break;
      case 40: view.height = s.toReal64(pair.value); break;
      case 41: view.width = s.toReal64(pair.value); break;
      case 70: view.code70 = s.toInt16(pair.value); break;
      default: break;
    }
  }
  if (pair.is(0, "VIEW")) {
    s.model.ViewAry.emplace_back();
    s.inViewEntry = true;
  }
  if (pair.is(0, "ENDTAB")) s.inTable = s.inViewTable = s.inViewEntry = false;
}

// "0 TABLE" has set inTable one step earlier, and the 2 pair after it tells the kind, which then
// holds until ENDTAB.
void TakeTableKindPair(DxfReadState& s, const DxfPair& pair) {
  if (!s.inTable) return;
  if (pair.is(2, "LAYER")) s.inLayerTable = true;
  if (pair.is(2, "VIEW")) s.inViewTable = true;
  if (pair.is(2, "LTYPE")) s.inLtypeTable = true;
}

void TakeMarkerPair(DxfReadState& s, const DxfPair& pair) {
  if (pair.code != 0) return;
  if (pair.value == "TABLE") {
    s.inTable = true;
    return;
  }
  const bool endBlock = pair.value == "ENDBLK";
  const bool endSection = pair.value == "ENDSEC";
  if (!endBlock && !endSection) return;
  // ENDSEC clears the flags that lead to TakeEntityPair, so the last entity has to be completed
  // here.
  CompleteOpenEntity(s);
  // A POLYLINE without SEQEND must not take vertices from the next block.
  s.vertexRun = false;
  s.inBlockBody = false;
  // ENDBLK leaves inBlocks set, so that the next BLOCK of the section is still recognised.
  if (endSection) s.inBlocks = s.inViewEntry = s.inEntities = false;
}

void TakeBlockHeaderPair(DxfReadState& s, const DxfPair& pair) {
  if (!s.inBlocks || !s.inBlockHeader || s.model.BlockAry.empty()) return;
  TBlockBlk& block = s.model.BlockAry.back();
  switch (pair.code) {
    case 0:
      // The first 0 pair after the header already belongs to the body. TakePair tests inBlockBody
      // after this stage, so a "0 LINE" here also reaches TakeEntityPair and starts the block's
      // first entity.
      s.inBlockHeader = false;
      s.inBlockBody = true;
      return;
    case 2:
      block.name = s.toName(pair.value);
      s.lastBlockName = block.name;
      return;
    case 8: block.layer = s.toName(pair.value); return;
    case 330:
      // The first 330 that is not empty is kept; later ones are ignored.
      if (block.recordHandle.isEmpty()) block.recordHandle = s.toText(pair.value);
      return;
    case 6: block.ltype = s.toUpperName(pair.value); return;
    case 10: block.base.x = s.toReal80(pair.value); return;
    case 20: block.base.y = s.toReal80(pair.value); return;
    case 30: block.base.z = s.toReal80(pair.value); return;
    default: return;
  }
}

// Must run after TakeBlockHeaderPair, which would otherwise take this same 0 pair as the end of
// the header it opens.
void TakeBlockStartPair(DxfReadState& s, const DxfPair& pair) {
  if (!s.inBlocks || !pair.is(0, "BLOCK")) return;
  s.model.BlockAry.emplace_back();
  s.inBlockHeader = true;
}

// Runs after the entity stage, so the pair that names the section is not itself read as an
// entity's field.
void TakeSectionPair(DxfReadState& s, const DxfPair& pair) {
  if (!s.inBlocks && pair.is(2, "BLOCKS")) {
    s.inBlocks = true;
    s.inBlockHeader = false;
  } else if (!s.inEntities && pair.is(2, "ENTITIES")) {
    s.inEntities = true;
  }
}

void TakePair(DxfReadState& s, const DxfPair& pair) {
  // Most pairs are an entity's fields: codes that no structural stage looks
  // at outside the tables and block headers. They go straight to the entity.
  // The value of $INSUNITS is the one header value of another code.
  const bool structural = pair.code == 0 || pair.code == 1 || pair.code == 2 || pair.code == 3 || pair.code == 9 ||
                          s.afterInsUnits || s.afterLtScale;
  // A stage that starts to look at another group code needs that code, or a flag of its own, in
  // this test; otherwise its pairs take the short way and never reach it. A 10 inside an entity,
  // for example, goes directly to TakeEntityPair, and a 40 outside blocks, entities and objects is
  // dropped.
  if (!structural && !s.inLayerTable && !s.inViewTable && !s.inBlockHeader && !s.inLtypeTable) {
    if (s.inBlockBody || s.inEntities) {
      TakeEntityPair(s, pair);
    } else if (s.kinds.inObjects) {
      TakeObjectsPair(s, pair);
    }
    return;
  }
  TakeHeaderPair(s, pair);
  TakeLayerTablePair(s, pair);
  TakeViewTablePair(s, pair);
  TakeLtypeTablePair(s, pair);
  TakeTableKindPair(s, pair);
  TakeMarkerPair(s, pair);
  TakeBlockHeaderPair(s, pair);
  // The flags are read afresh here, after the marker and block header stages have changed them.
  if (s.inBlockBody || s.inEntities) TakeEntityPair(s, pair);
  TakeBlockStartPair(s, pair);
  TakeSectionPair(s, pair);
  TakeObjectsPair(s, pair);
}
