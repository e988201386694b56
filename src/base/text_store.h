#ifndef COMPILE_BASE_TEXT_STORE_H_
#define COMPILE_BASE_TEXT_STORE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "text/limits.h"

namespace syllabra {

// The synthesizer's text memory of kTextStoreBytes, kept as a budget: every text of
// a run and every list of text slots is charged here, and a text that does
// not fit ends the run with error 14. The texts themselves live in ordinary
// strings; this class only counts.
class TextStore {
 public:
  static constexpr std::size_t kCapacity = kTextStoreBytes;

  // A store of the synthesizer's size; a larger one only measures what a
  // run would need (the formatter's proof), and is never a run's own.
  explicit TextStore(std::size_t capacity = kCapacity) : capacity_(capacity) {}

  static constexpr std::size_t CostOfText(std::size_t length) { return CostOfStoredText(length); }
  // A list of slots costs 4 bytes a slot plus 2.
  static constexpr std::size_t CostOfSlotList(std::size_t slots) { return 4 * slots + 2; }

  // Charges `bytes`; raises error 14 when they do not fit, charging nothing.
  void Take(std::size_t bytes) {
    if (bytes > free()) RaiseOutOfRoom();
    used_ += bytes;
    if (used_ > high_water_) high_water_ = used_;
  }
  // Returns `bytes` charged earlier, so that their room is used again.
  void Give(std::size_t bytes) { used_ -= bytes; }

  std::size_t used() const { return used_; }
  std::size_t free() const { return capacity_ - used_; }
  // The most that was ever charged at once.
  std::size_t high_water() const { return high_water_; }
  // The length of the longest text that would still fit.
  std::size_t LongestFittingText() const {
    return free() > kStoredTextOverhead ? free() - kStoredTextOverhead : 0;
  }

 private:
  [[noreturn]] static void RaiseOutOfRoom();

  std::size_t capacity_;
  std::size_t used_ = 0;
  std::size_t high_water_ = 0;
};

// The room of a text charged to a TextStore for as long as this is held, for
// a text kept elsewhere: a copy that the program's code never needs to make.
class TextCharge {
 public:
  // Raises error 14 when `bytes` do not fit.
  TextCharge(TextStore& store, std::size_t bytes) : store_(store), bytes_(bytes) {
    store_.Take(bytes_);
  }
  ~TextCharge() { store_.Give(bytes_); }
  TextCharge(const TextCharge&) = delete;
  TextCharge& operator=(const TextCharge&) = delete;

 private:
  TextStore& store_;
  std::size_t bytes_;
};

// A text whose room is charged to a TextStore for as long as it is held.
class StoredText {
 public:
  explicit StoredText(TextStore& store) : store_(&store) {}
  StoredText(TextStore& store, std::string value);
  ~StoredText();

  StoredText(StoredText&& other) noexcept;
  StoredText& operator=(StoredText&& other) noexcept;
  StoredText(const StoredText&) = delete;
  StoredText& operator=(const StoredText&) = delete;

  // Replaces the text, reusing the room of the old one. Raises error 14 when
  // the new text does not fit; the old text stays then.
  void Assign(std::string&& value) {
    Recharge(value.size());
    // A swap, not a move: moving a short text into a string keeps that
    // string's old buffer, so a slot would hold the room of the longest line
    // it ever held. The old buffer goes with `value`.
    value_.swap(value);
  }
  void Assign(const std::string& value) { Assign(std::string(value)); }
  // The same, copying into the text's own buffer, which allocates nothing
  // when the new text is no longer than the room the old one had.
  void AssignCopy(std::string_view value);

  const std::string& value() const { return value_; }
  bool empty() const { return value_.empty(); }

 private:
  // Charges or gives back the difference to a text of `new_length`; raises
  // error 14, charging nothing, when it does not fit.
  void Recharge(std::size_t new_length) {
    const std::size_t old_cost = TextStore::CostOfText(value_.size());
    const std::size_t new_cost = TextStore::CostOfText(new_length);
    if (new_cost > old_cost) {
      store_->Take(new_cost - old_cost);
    } else {
      store_->Give(old_cost - new_cost);
    }
  }

  TextStore* store_;
  std::string value_;
};

}  // namespace syllabra

#endif  // COMPILE_BASE_TEXT_STORE_H_
