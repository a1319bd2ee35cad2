#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <ostream>
#include <string>

// A layer, linetype or block name as the records hold it: one pointer to a
// text kept once per process however many records name it. A big drawing has
// a million records and a few dozen names; a QString per field would cost
// each record 24 bytes a name, this costs 8.
//
// Names are interned: two names of the same text share their text, so
// comparing them compares pointers. The text lives while any name holds it.
// Copies are cheap (a reference count; none at all for the empty name and the
// defaults "0", "BYLAYER" and "CONTINUOUS"), and names may be made and
// dropped on any thread.
class SharedName {
 public:
  SharedName() noexcept;
  // The defaults of a record's fields, copied without counting.
  static SharedName layerZero() noexcept;   // "0"
  static SharedName byLayer() noexcept;     // "BYLAYER"
  static SharedName continuous() noexcept;  // "CONTINUOUS"
  SharedName(const QString& text);  // NOLINT: a name converts from its text
  SharedName(const char* text) : SharedName(QString::fromUtf8(text)) {}  // NOLINT
  SharedName(const SharedName& other) noexcept : node_(other.node_) { retain(); }
  SharedName(SharedName&& other) noexcept : node_(other.node_) { other.node_ = emptyNode(); }
  ~SharedName() { release(); }
  SharedName& operator=(const SharedName& other) noexcept;
  SharedName& operator=(SharedName&& other) noexcept;
  SharedName& operator=(const QString& text) { return *this = SharedName(text); }

  const QString& str() const noexcept { return node_->text; }
  operator const QString&() const noexcept { return node_->text; }  // NOLINT: reads as its text

  bool isEmpty() const noexcept { return node_->text.isEmpty(); }
  qsizetype size() const noexcept { return node_->text.size(); }
  QString toUpper() const { return node_->text.toUpper(); }
  QByteArray toUtf8() const { return node_->text.toUtf8(); }
  std::string toStdString() const { return node_->text.toStdString(); }

  friend bool operator==(const SharedName& a, const SharedName& b) noexcept { return a.node_ == b.node_; }
  friend bool operator==(const SharedName& a, const QString& b) noexcept { return a.node_->text == b; }
  friend bool operator==(const SharedName& a, const char* b) { return a.node_->text == QString::fromUtf8(b); }
  friend QString operator+(const SharedName& a, const QString& b) { return a.node_->text + b; }
  friend QString operator+(const QString& a, const SharedName& b) { return a + b.node_->text; }

  // How many distinct texts are held now (for tests).
  static qsizetype heldTexts();

 private:
  struct Node {
    QString text;
    std::atomic<int> refs{0};
    bool immortal = false;
  };
  struct Table;
  static Table& table() noexcept;
  explicit SharedName(Node* node) noexcept : node_(node) {}
  static Node* emptyNode() noexcept;
  void retain() const noexcept {
    if (!node_->immortal) node_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept;

  Node* node_;
};
Q_DECLARE_TYPEINFO(SharedName, Q_RELOCATABLE_TYPE);

// For test failures.
inline void PrintTo(const SharedName& name, std::ostream* out) { *out << '"' << name.toUtf8().toStdString() << '"'; }
