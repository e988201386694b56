#include "text/unified_diff.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace syllabra {
namespace {

using Index = std::ptrdiff_t;

// The lines of `text`, each with its "\n"; the last may have none.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

// How far the search for a shortest edit goes before it settles for a good
// one: as diff does, the square root of the size, but at least 4096 edits.
Index CostLimit(std::size_t size) {
  Index limit = 1;
  for (std::size_t rest = size; rest > 3; rest >>= 2) limit <<= 1;
  return std::max<Index>(limit, 4096);
}

// A shortest edit from one sequence of line numbers to another, as the
// lines of each that it removes and adds. The divide and conquer of Myers'
// "An O(ND) difference algorithm and its variations", section 4b: the
// middle of an edit is found from both ends at once in two arrays of
// diagonals, each as long as the two sequences together, and the halves
// are compared in turn.
class ShortestEdit {
 public:
  ShortestEdit(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
      : a_(a),
        b_(b),
        removed_(a.size()),
        added_(b.size()),
        offset_(static_cast<Index>(b.size()) + 1),
        forward_(a.size() + b.size() + 3),
        backward_(a.size() + b.size() + 3),
        cost_limit_(CostLimit(a.size() + b.size())) {
    Compare(0, static_cast<Index>(a.size()), 0, static_cast<Index>(b.size()));
  }

  const std::vector<bool>& removed() const { return removed_; }
  const std::vector<bool>& added() const { return added_; }

 private:
  struct Point {
    Index x;
    Index y;
  };

  // Marks the edit of a[x_low, x_high) into b[y_low, y_high).
  void Compare(Index x_low, Index x_high, Index y_low, Index y_high) {
    // The second half is taken in the loop, so that the depth of the
    // recursion stays that of the first halves.
    for (;;) {
      while (x_low < x_high && y_low < y_high && a_[x_low] == b_[y_low]) {
        ++x_low;
        ++y_low;
      }
      while (x_low < x_high && y_low < y_high && a_[x_high - 1] == b_[y_high - 1]) {
        --x_high;
        --y_high;
      }
      if (x_low == x_high) {
        for (Index y = y_low; y < y_high; ++y) added_[y] = true;
        return;
      }
      if (y_low == y_high) {
        for (Index x = x_low; x < x_high; ++x) removed_[x] = true;
        return;
      }
      const Point middle = Middle(x_low, x_high, y_low, y_high);
      Compare(x_low, middle.x, y_low, middle.y);
      x_low = middle.x;
      y_low = middle.y;
    }
  }

  // The furthest x reached on diagonal k (x - y) from the start, and from
  // the end.
  Index& Forward(Index k) { return forward_[static_cast<std::size_t>(k + offset_)]; }
  Index& Backward(Index k) { return backward_[static_cast<std::size_t>(k + offset_)]; }

  // A point that a shortest edit of a[x_low, x_high) into b[y_low, y_high)
  // passes through, strictly between the two corners, when the two differ
  // at both ends. Past the cost limit, the point of either search that got
  // furthest instead.
  Point Middle(Index x_low, Index x_high, Index y_low, Index y_high) {
    const Index lowest = x_low - y_high;  // the diagonals of the rectangle
    const Index highest = x_high - y_low;
    const Index forward_start = x_low - y_low;
    const Index backward_start = x_high - y_high;
    // Whether the two searches meet after one more step forward than back.
    const bool odd = ((forward_start - backward_start) & 1) != 0;
    Index forward_min = forward_start;
    Index forward_max = forward_start;
    Index backward_min = backward_start;
    Index backward_max = backward_start;
    Forward(forward_start) = x_low;
    Backward(backward_start) = x_high;
    constexpr Index kNowhereForward = -1;
    constexpr Index kNowhereBackward = std::numeric_limits<Index>::max();
    for (Index cost = 1;; ++cost) {
      // One more edit from the start: the diagonals reached widen by one
      // on each side, or narrow where they meet the rectangle's edge, so
      // that they keep the parity of the cost.
      if (forward_min > lowest) {
        Forward(--forward_min - 1) = kNowhereForward;
      } else {
        ++forward_min;
      }
      if (forward_max < highest) {
        Forward(++forward_max + 1) = kNowhereForward;
      } else {
        --forward_max;
      }
      for (Index k = forward_max; k >= forward_min; k -= 2) {
        const Index from_below = Forward(k - 1);
        const Index from_above = Forward(k + 1);
        Index x = from_below < from_above ? from_above : from_below + 1;
        Index y = x - k;
        while (x < x_high && y < y_high && a_[x] == b_[y]) {
          ++x;
          ++y;
        }
        Forward(k) = x;
        if (odd && backward_min <= k && k <= backward_max && Backward(k) <= x) return {x, y};
      }
      // And one more from the end.
      if (backward_min > lowest) {
        Backward(--backward_min - 1) = kNowhereBackward;
      } else {
        ++backward_min;
      }
      if (backward_max < highest) {
        Backward(++backward_max + 1) = kNowhereBackward;
      } else {
        --backward_max;
      }
      for (Index k = backward_max; k >= backward_min; k -= 2) {
        const Index from_below = Backward(k - 1);
        const Index from_above = Backward(k + 1);
        Index x = from_below < from_above ? from_below : from_above - 1;
        Index y = x - k;
        while (x > x_low && y > y_low && a_[x - 1] == b_[y - 1]) {
          --x;
          --y;
        }
        Backward(k) = x;
        if (!odd && forward_min <= k && k <= forward_max && x <= Forward(k)) return {x, y};
      }
      if (cost >= cost_limit_) {
        return Furthest(x_low, x_high, y_low, y_high, forward_min, forward_max, backward_min,
                        backward_max);
      }
    }
  }

  // Of the points the two searches have reached, the one that leaves the
  // least to compare: the furthest along from the start, or from the end.
  Point Furthest(Index x_low, Index x_high, Index y_low, Index y_high, Index forward_min,
                 Index forward_max, Index backward_min, Index backward_max) {
    Point forward_best{x_low, y_low};
    for (Index k = forward_max; k >= forward_min; k -= 2) {
      Index x = std::min(Forward(k), x_high);
      Index y = x - k;
      if (y > y_high) {
        x = y_high + k;
        y = y_high;
      }
      if (x + y > forward_best.x + forward_best.y) forward_best = {x, y};
    }
    Point backward_best{x_high, y_high};
    for (Index k = backward_max; k >= backward_min; k -= 2) {
      Index x = std::max(Backward(k), x_low);
      Index y = x - k;
      if (y < y_low) {
        x = y_low + k;
        y = y_low;
      }
      if (x + y < backward_best.x + backward_best.y) backward_best = {x, y};
    }
    const Index forward_gain = forward_best.x + forward_best.y - (x_low + y_low);
    const Index backward_gain = x_high + y_high - (backward_best.x + backward_best.y);
    return forward_gain >= backward_gain ? forward_best : backward_best;
  }

  const std::vector<std::uint32_t>& a_;
  const std::vector<std::uint32_t>& b_;
  std::vector<bool> removed_;
  std::vector<bool> added_;
  Index offset_;
  std::vector<Index> forward_;
  std::vector<Index> backward_;
  Index cost_limit_;
};

// Which lines of `a` go and which of `b` come. A line that the other text
// does not hold at all goes or comes whatever else is done, so only the
// others are compared: a formatter's change of every line end costs no
// search at all.
struct LineChanges {
  std::vector<bool> removed;
  std::vector<bool> added;
};

LineChanges CompareLines(const std::vector<std::string_view>& a,
                         const std::vector<std::string_view>& b) {
  struct Counts {
    std::uint32_t number;
    std::size_t in_a = 0;
    std::size_t in_b = 0;
  };
  std::unordered_map<std::string_view, Counts> lines;
  const auto count = [&](std::string_view line) -> Counts& {
    return lines.try_emplace(line, Counts{static_cast<std::uint32_t>(lines.size())}).first->second;
  };
  for (const std::string_view line : a) ++count(line).in_a;
  for (const std::string_view line : b) ++count(line).in_b;

  LineChanges changes{std::vector<bool>(a.size(), true), std::vector<bool>(b.size(), true)};
  std::vector<std::uint32_t> kept_a;
  std::vector<std::size_t> place_a;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Counts& counts = lines.at(a[i]);
    if (counts.in_b == 0) continue;
    kept_a.push_back(counts.number);
    place_a.push_back(i);
  }
  std::vector<std::uint32_t> kept_b;
  std::vector<std::size_t> place_b;
  for (std::size_t j = 0; j < b.size(); ++j) {
    const Counts& counts = lines.at(b[j]);
    if (counts.in_a == 0) continue;
    kept_b.push_back(counts.number);
    place_b.push_back(j);
  }
  const ShortestEdit edit(kept_a, kept_b);
  for (std::size_t i = 0; i < kept_a.size(); ++i) changes.removed[place_a[i]] = edit.removed()[i];
  for (std::size_t j = 0; j < kept_b.size(); ++j) changes.added[place_b[j]] = edit.added()[j];
  return changes;
}

// A run of removed lines of `a` and the added lines of `b` at its place.
struct Change {
  std::size_t a_start;
  std::size_t a_end;
  std::size_t b_start;
  std::size_t b_end;
};

std::vector<Change> Changes(const LineChanges& lines) {
  const std::size_t a_size = lines.removed.size();
  const std::size_t b_size = lines.added.size();
  std::vector<Change> changes;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a_size || j < b_size) {
    // Lines kept on both sides are the same line, in step.
    if (i < a_size && j < b_size && !lines.removed[i] && !lines.added[j]) {
      ++i;
      ++j;
      continue;
    }
    Change change{i, i, j, j};
    while (change.a_end < a_size && lines.removed[change.a_end]) ++change.a_end;
    while (change.b_end < b_size && lines.added[change.b_end]) ++change.b_end;
    changes.push_back(change);
    i = change.a_end;
    j = change.b_end;
  }
  return changes;
}

// A hunk's range as diff writes it: the first line and the count, the
// count left out when it is 1, and an empty range named by the line
// before it.
std::string Range(std::size_t start, std::size_t count) {
  std::string range = std::to_string(count == 0 ? start : start + 1);
  // Built in steps: g++ 12 at -O3 misreads "," + text as an overlapping copy.
  if (count != 1) {
    range += ',';
    range += std::to_string(count);
  }
  return range;
}

// `path` as git writes it in a header: in C quotes where a blank, a
// control character, a quote or a backslash would end or bend it.
std::string HeaderPath(const std::string& path) {
  const bool plain = std::none_of(path.begin(), path.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 127 || c == '"' || c == '\\';
  });
  if (plain) return path;
  std::string quoted = "\"";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
      case '\\':
        quoted += '\\';
        quoted += c;
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      default:
        if (byte < ' ' || byte == 127) {
          quoted += '\\';
          quoted += static_cast<char>('0' + (byte >> 6));
          quoted += static_cast<char>('0' + ((byte >> 3) & 7));
          quoted += static_cast<char>('0' + (byte & 7));
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        std::size_t context) {
  if (before == after) return {};
  const std::vector<std::string_view> a = Lines(before);
  const std::vector<std::string_view> b = Lines(after);
  const std::vector<Change> changes = Changes(CompareLines(a, b));

  std::string diff = "--- " + HeaderPath("a/" + std::string(name)) + "\n+++ " +
                     HeaderPath("b/" + std::string(name)) + "\n";
  const auto line = [&](char mark, std::string_view text) {
    diff += mark;
    diff += text;
    if (!text.ends_with('\n')) diff += "\n\\ No newline at end of file\n";
  };
  for (std::size_t first = 0; first < changes.size();) {
    // A hunk holds the changes whose unchanged lines between them would
    // all be shown as context anyway.
    std::size_t last = first;
    while (last + 1 < changes.size() &&
           changes[last + 1].a_start - changes[last].a_end <= 2 * context) {
      ++last;
    }
    // Unchanged lines are in step, so the context is as long on both sides.
    const std::size_t lead =
        std::min(context, changes[first].a_start - (first == 0 ? 0 : changes[first - 1].a_end));
    const std::size_t trail =
        std::min(context, (last + 1 == changes.size() ? a.size() : changes[last + 1].a_start) -
                              changes[last].a_end);
    const std::size_t a_start = changes[first].a_start - lead;
    const std::size_t b_start = changes[first].b_start - lead;
    const std::size_t a_end = changes[last].a_end + trail;
    const std::size_t b_end = changes[last].b_end + trail;
    diff +=
        "@@ -" + Range(a_start, a_end - a_start) + " +" + Range(b_start, b_end - b_start) + " @@\n";
    std::size_t i = a_start;
    for (std::size_t k = first; k <= last; ++k) {
      const Change& change = changes[k];
      for (; i < change.a_start; ++i) line(' ', a[i]);
      for (; i < change.a_end; ++i) line('-', a[i]);
      for (std::size_t j = change.b_start; j < change.b_end; ++j) line('+', b[j]);
    }
    for (; i < a_end; ++i) line(' ', a[i]);
    first = last + 1;
  }
  return diff;
}

}  // namespace syllabra
