// Tables keyed by a fixed 8.3 name, for the alias scheme of one directory:
// open addressing over the names' 16 bytes, no allocation per name.
#ifndef QUAVRIX_PLATFORM_DOS_NAME_TABLE_H_
#define QUAVRIX_PLATFORM_DOS_NAME_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dos/dos_name.h"

// A fixed name's 16 bytes as two words: a hash and an equality each take a
// few instructions, whatever the name.
struct NameWords {
  uint64_t low;
  uint64_t high;
};

inline NameWords wordsOf(const DosName& name) {
  NameWords words;
  std::memcpy(&words, &name, sizeof words);
  return words;
}

inline size_t hashWords(const NameWords& words) {
  uint64_t h = (words.low ^ 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
  h = (h ^ (h >> 32) ^ words.high) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

// Slots keyed by a fixed name (a Slot's `key`; an empty key is a free
// slot), sized for `expected` names. It grows when three quarters full.
template <typename Slot>
class NameTable {
 public:
  explicit NameTable(size_t expected) {
    size_t capacity = 16;
    while (capacity * 3 < expected * 4) capacity *= 2;
    slots_.resize(capacity);
  }

  // The name's slot, made as Slot{name} when the name is new (*added says).
  Slot& at(const DosName& name, bool* added) {
    const NameWords key = wordsOf(name);
    size_t slot = slotOf(key);
    *added = slots_[slot].key.size == 0;
    if (!*added) return slots_[slot];
    if ((size_ + 1) * 4 > slots_.size() * 3) {
      grow();
      slot = slotOf(key);
    }
    ++size_;
    slots_[slot] = Slot{name};
    return slots_[slot];
  }

  bool contains(const DosName& name) const {
    return slots_[slotOf(wordsOf(name))].key.size != 0;
  }

 private:
  // The key's slot, or the free slot where it would go.
  size_t slotOf(const NameWords& key) const {
    size_t mask = slots_.size() - 1;
    size_t slot = hashWords(key) & mask;
    for (;;) {
      const Slot& at = slots_[slot];
      if (at.key.size == 0) return slot;
      const NameWords held = wordsOf(at.key);
      if (held.low == key.low && held.high == key.high) return slot;
      slot = (slot + 1) & mask;
    }
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& entry : old) {
      if (entry.key.size != 0) slots_[slotOf(wordsOf(entry.key))] = entry;
    }
  }

  std::vector<Slot> slots_;  // a key of size 0 is a free slot
  size_t size_ = 0;
};

// A set of fixed names.
class NameSet {
 public:
  explicit NameSet(size_t expected) : table_(expected) {}
  // False when the name is in the set already.
  bool insert(const DosName& name) {
    bool added = false;
    table_.at(name, &added);
    return added;
  }
  bool contains(const DosName& name) const { return table_.contains(name); }

 private:
  struct Slot {
    DosName key;
  };
  NameTable<Slot> table_;
};

#endif  // QUAVRIX_PLATFORM_DOS_NAME_TABLE_H_
