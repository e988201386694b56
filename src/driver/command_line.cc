/*
 * Cuts the command tail of a run into its arguments. The tail is trimmed first, then
 * TailAfterQuietFlag may take the leading flag off, and SplitCommandLine cuts what is left into an
 * ArgumentList. The list charges its slots to the run's TextStore and gives that charge back when
 * destroyed, so the store must outlive it.
 */
#include "driver/command_line.h"

#include "errors/fatal_error.h"

namespace syllabra {
namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return IsBlankOrTab(c) || c == ','; }

}  // namespace

std::string TrimCommandTail(std::string_view tail) {
  std::size_t start = 0;
  while (start < tail.size() && IsBlankOrTab(tail[start])) ++start;
  return std::string(tail.substr(start));
}

std::optional<std::string_view> TailAfterQuietFlag(std::string_view tail) {
  constexpr std::string_view kQuietFlag = "--quiet";
  if (!tail.starts_with(kQuietFlag)) return std::nullopt;
  const std::string_view rest = tail.substr(kQuietFlag.size());
  // The flag must end at a separator or at the end of the tail, so "--quietly" is no flag. The
  // view returned still begins with that separator, which SplitCommandLine skips.
  if (!rest.empty() && !IsSeparator(rest.front())) return std::nullopt;
  return rest;
}

ArgumentList::ArgumentList(TextStore& store)
    : store_(store),
      slots_{StoredText(store), StoredText(store), StoredText(store), StoredText(store)} {
  store_.Take(TextStore::CostOfSlotList(kMaxArgs + 1));
}

ArgumentList::~ArgumentList() { store_.Give(TextStore::CostOfSlotList(kMaxArgs + 1)); }

const std::string& ArgumentList::argument(int k) const { return slots_.at(k).value(); }

bool ArgumentList::IsOption(int k) const {
  const std::string& text = argument(k);
  return !text.empty() && (text[0] == '/' || text[0] == '-') && !rooted_paths_.at(k);
}

void ArgumentList::Add(std::string argument, bool is_rooted_path) {
  const int k = count_ + 1;
  slots_.at(k).Assign(std::move(argument));
  rooted_paths_.at(k) = is_rooted_path;
  // Counted only once the text is stored: when Assign raises, count() still tells the arguments
  // before it.
  count_ = k;
}

void SplitCommandLine(std::string_view tail, ArgumentList& arguments,
                      const PathSyntax& path_syntax) {
  std::size_t position = 0;
  for (;;) {
    while (position < tail.size() && IsSeparator(tail[position])) ++position;
    if (position == tail.size()) return;
    const std::size_t start = position;
    while (position < tail.size() && !IsSeparator(tail[position])) ++position;
    // Checked after the word is cut, so that the message can quote it whole.
    if (arguments.count() == ArgumentList::kMaxArgs) {
      RaiseUserError("Too many options specified.",
                     "too many arguments: '" + std::string(tail.substr(start, position - start)) +
                         "' is a fourth; at most 3 are allowed");
    }
    const std::string_view argument = tail.substr(start, position - start);
    arguments.Add(std::string(argument), IsRootedPath(path_syntax, argument));
  }
}

}  // namespace syllabra
