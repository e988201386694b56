#ifndef COMPILE_BASE_RESIZE_SPAN_H_
#define COMPILE_BASE_RESIZE_SPAN_H_

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace syllabra {

// Makes elements [first, first + removed) of `items` room for `added`
// elements, to be assigned anew. The elements after them move only when
// the two counts differ, so that a change of one line of a long document
// moves none.
template <typename T>
void ResizeSpan(std::vector<T>& items, std::size_t first, std::size_t removed, std::size_t added) {
  const auto at = items.begin() + static_cast<std::ptrdiff_t>(first + std::min(removed, added));
  if (removed > added) {
    items.erase(at, at + static_cast<std::ptrdiff_t>(removed - added));
  } else if (added > removed) {
    std::vector<T> made(added - removed);
    items.insert(at, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
  }
}

}  // namespace syllabra

#endif  // COMPILE_BASE_RESIZE_SPAN_H_
