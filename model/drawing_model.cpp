#include "model/drawing_model.h"

void ClearDrawingModel(DrawingModel& model) {
  // Assigning a fresh model releases the memory, which clear() would keep.
  model = DrawingModel{};
}
