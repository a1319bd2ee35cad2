#include "model/drawing_model.h"

#include <atomic>

void ClearDrawingModel(DrawingModel& model) {
  // Assigning a fresh model releases the memory, which clear() would keep.
  model = DrawingModel{};
}

void StampNewFigures(DrawingModel& model) {
  static std::atomic<quint64> lastStamp{0};
  model.figuresStamp = ++lastStamp;
}
