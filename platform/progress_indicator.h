#pragma once

// What long operations drive: a bar with a maximum and a position.
class ProgressIndicator {
public:
  virtual ~ProgressIndicator() = default;
  virtual void setMaximum(int maximum) = 0;
  virtual void setPosition(int position) = 0;
  virtual int position() const = 0;
};

// Keeps the values only; for tools and tests.
class StoredProgress final : public ProgressIndicator {
public:
  void setMaximum(int maximum) override { maximum_ = maximum; }
  void setPosition(int position) override { position_ = position; }
  int position() const override { return position_; }
  int maximum() const { return maximum_; }

private:
  int maximum_ = 0;
  int position_ = 0;
};
