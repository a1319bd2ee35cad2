#pragma once

#include "platform/progress_indicator.h"

#include <QProgressBar>
#include <algorithm>

// The window's progress bar as the readers and builders drive it.
class ProgressBarIndicator final : public ProgressIndicator {
public:
  explicit ProgressBarIndicator(QProgressBar& bar) : bar_(bar) {}
  void setMaximum(int maximum) override { bar_.setMaximum(maximum); }
  void setPosition(int position) override { bar_.setValue(std::min(position, bar_.maximum())); position_ = position; }
  int position() const override { return position_; }

private:
  QProgressBar& bar_;
  int position_ = 0;
};
