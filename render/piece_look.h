#pragma once

// What a piece made by the break-down takes from the figure it comes from:
// its block, layer, linetype, colour and space, and its true colour and
// linetype scale where both kinds have them.
template <class Source, class Piece>
void TakeLookOf(const Source& source, Piece& piece) {
  piece.bname = source.bname;
  piece.layer = source.layer;
  piece.ltype = source.ltype;
  piece.color = source.color;
  piece.code67 = source.code67;
  if constexpr (requires { source.trueColor; piece.trueColor; }) piece.trueColor = source.trueColor;
  if constexpr (requires { source.ltScale; piece.ltScale; }) {
    piece.ltScale = static_cast<decltype(piece.ltScale)>(source.ltScale);
  }
}
