#ifndef COMPILE_ERRORS_TEXT_STORE_H_
#define COMPILE_ERRORS_TEXT_STORE_H_

#include <cstddef>
#include <string>

namespace syllabra {

// The synthesizer's 32,768-byte text memory, kept as a budget: every text of
// a run and every list of text slots is charged here, and a text that does
// not fit ends the run with error 14. The texts themselves live in ordinary
// strings; this class only counts.
class TextStore {
 public:
  static constexpr std::size_t kCapacity = 32768;

  // A text of n characters costs n + 2 bytes while held; an empty one, none.
  static constexpr std::size_t CostOfText(std::size_t length) {
    return length == 0 ? 0 : length + 2;
  }
  // A list of slots costs 4 bytes a slot plus 2.
  static constexpr std::size_t CostOfSlotList(std::size_t slots) { return 4 * slots + 2; }

  // Charges `bytes`; raises error 14 when they do not fit, charging nothing.
  void Take(std::size_t bytes);
  // Returns `bytes` charged earlier, so that their room is used again.
  void Give(std::size_t bytes);

  std::size_t used() const { return used_; }
  std::size_t free() const { return kCapacity - used_; }
  // The length of the longest text that would still fit.
  std::size_t LongestFittingText() const { return free() > 2 ? free() - 2 : 0; }

 private:
  std::size_t used_ = 0;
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
  void Assign(std::string value);

  const std::string& value() const { return value_; }
  bool empty() const { return value_.empty(); }

 private:
  TextStore* store_;
  std::string value_;
};

}  // namespace syllabra

#endif  // COMPILE_ERRORS_TEXT_STORE_H_
