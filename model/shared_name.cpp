#include "model/shared_name.h"

#include <QHash>
#include <array>
#include <mutex>

// The held texts, and the four that are never dropped. Made once and kept to
// the end of the process: a name in a static object may be dropped after
// every other static object has gone.
struct SharedName::Table {
  std::mutex lock;
  QHash<QString, Node*> nodes;
  std::array<Node*, 4> immortal{};
};

SharedName::Table& SharedName::table() noexcept {
  static Table* made = [] {
    auto* t = new Table;
    const std::array<QString, 4> texts = {QString(), QStringLiteral("0"), QStringLiteral("BYLAYER"),
                                          QStringLiteral("CONTINUOUS")};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      auto* node = new Node;
      node->text = texts[i];
      node->immortal = true;
      t->immortal[i] = node;
      t->nodes.insert(texts[i], node);
    }
    return t;
  }();
  return *made;
}

SharedName::Node* SharedName::emptyNode() noexcept { return table().immortal[0]; }

SharedName::SharedName() noexcept : node_(emptyNode()) {}

SharedName SharedName::layerZero() noexcept { return SharedName(table().immortal[1]); }
SharedName SharedName::byLayer() noexcept { return SharedName(table().immortal[2]); }
SharedName SharedName::continuous() noexcept { return SharedName(table().immortal[3]); }

SharedName::SharedName(const QString& text) {
  if (text.isEmpty()) {
    node_ = emptyNode();
    return;
  }
  Table& t = table();
  const std::lock_guard hold(t.lock);
  const auto found = t.nodes.constFind(text);
  if (found != t.nodes.cend()) {
    node_ = found.value();
    retain();
    return;
  }
  node_ = new Node;
  node_->text = text;
  node_->refs.store(1, std::memory_order_relaxed);
  t.nodes.insert(text, node_);
}

SharedName& SharedName::operator=(const SharedName& other) noexcept {
  if (node_ != other.node_) {
    other.retain();
    release();
    node_ = other.node_;
  }
  return *this;
}

SharedName& SharedName::operator=(SharedName&& other) noexcept {
  std::swap(node_, other.node_);
  return *this;
}

void SharedName::release() noexcept {
  Node* node = node_;
  if (node->immortal) return;
  int refs = node->refs.load(std::memory_order_relaxed);
  while (refs > 1) {
    if (node->refs.compare_exchange_weak(refs, refs - 1, std::memory_order_release, std::memory_order_relaxed)) return;
  }
  // Perhaps the last holder. The count drops to zero only under the lock, and
  // a lookup takes a text up again only under it, so no one finds a node
  // that is being dropped.
  Table& t = table();
  const std::lock_guard hold(t.lock);
  if (node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    t.nodes.remove(node->text);
    delete node;
  }
}

qsizetype SharedName::heldTexts() {
  Table& t = table();
  const std::lock_guard hold(t.lock);
  return t.nodes.size();
}
