#pragma once

#include <QList>
#include <algorithm>
#include <initializer_list>
#include <type_traits>

// The points of one ring of a TRings, read in place.
template <class Point>
class RingOf {
 public:
  RingOf(Point* points, qsizetype count) : points_(points), count_(count) {}
  qsizetype size() const { return count_; }
  bool isEmpty() const { return count_ == 0; }
  Point& operator[](qsizetype i) const { return points_[i]; }
  Point& at(qsizetype i) const { return points_[i]; }
  Point& first() const { return points_[0]; }
  Point& last() const { return points_[count_ - 1]; }
  Point& front() const { return first(); }
  Point& back() const { return last(); }
  Point* begin() const { return points_; }
  Point* end() const { return points_ + count_; }
  QList<std::remove_const_t<Point>> toList() const { return {begin(), end()}; }
  friend bool operator==(const RingOf& a, const RingOf& b) {
    return a.count_ == b.count_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  Point* points_;
  qsizetype count_;
};

// Closed rings of points, held end to end in one array: a band of half a
// million four-cornered pieces is two allocations, not half a million. Reads
// like a list of point lists; a ring is added whole.
template <class Point>
class RingsOf {
 public:
  using Ring = RingOf<const Point>;

  RingsOf() = default;
  RingsOf(std::initializer_list<QList<Point>> rings) {
    for (const QList<Point>& ring : rings) push_back(ring);
  }

  qsizetype size() const { return ends_.size(); }
  bool isEmpty() const { return ends_.isEmpty(); }
  qsizetype pointCount() const { return points_.size(); }
  Ring operator[](qsizetype i) const { return {points_.constData() + startOf(i), ends_[i] - startOf(i)}; }
  Ring at(qsizetype i) const { return (*this)[i]; }
  Ring first() const { return (*this)[0]; }
  Ring last() const { return (*this)[size() - 1]; }

  void push_back(const QList<Point>& ring) { append(ring.constData(), ring.size()); }
  void push_back(std::initializer_list<Point> ring) { append(ring.begin(), static_cast<qsizetype>(ring.size())); }
  void push_back(Ring ring) { append(ring.begin(), ring.size()); }
  void squeeze() {
    ends_.squeeze();
    points_.squeeze();
  }

  // Every point of every ring, in order: for what is done to each alike.
  const QList<Point>& points() const { return points_; }
  QList<Point>& points() { return points_; }

  class const_iterator {
   public:
    const_iterator(const RingsOf* rings, qsizetype i) : rings_(rings), i_(i) {}
    Ring operator*() const { return (*rings_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return i_ != other.i_; }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const RingsOf* rings_;
    qsizetype i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const RingsOf& a, const RingsOf& b) { return a.ends_ == b.ends_ && a.points_ == b.points_; }

 private:
  qsizetype startOf(qsizetype i) const { return i == 0 ? 0 : ends_[i - 1]; }
  void append(const Point* points, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) points_.push_back(points[i]);
    ends_.push_back(points_.size());
  }

  QList<Point> points_;
  QList<qsizetype> ends_;  // where each ring ends in points_
};
