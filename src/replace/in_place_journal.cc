/*
 * Keeps a file's old content recoverable while the file is overwritten where it stands. The
 * constructor must finish before the first byte of the file changes, since the journal is then the
 * copy that outlives a crash. After the write, the journal is removed by Discard or the
 * destructor, unless Keep was called. A later run hands the open file to RestoreFromJournal, which
 * compares it with the recorded size and hash to choose between putting the old content back and
 * merely dropping the journal.
 */
#include "replace/in_place_journal.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "replace/file_steps.h"

namespace syllabra {
namespace {

constexpr std::string_view kMagic = "compile journal ";

// FNV-1a: enough to tell the new content from a cut or mixed one.
std::uint64_t Hash(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : bytes) {
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // change the hash. The product wraps modulo 2^64.
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  }
  return hash;
}

// The journal's first line names the file, the old content's size and the
// new content's size and hash; the old content follows.
struct Header {
  FileIdentity identity;
  std::uint64_t old_size = 0;
  std::uint64_t new_size = 0;
  std::uint64_t new_hash = 0;
};

// For device 5, file 77, 3 old bytes and 4 new ones, the line is "compile journal 5 77 3 4 " and
// then the hash. Parse reads the numbers in this same order.
std::string LineOf(const Header& header) {
  return std::string(kMagic) + std::to_string(header.identity.device) + " " +
         std::to_string(header.identity.file) + " " + std::to_string(header.old_size) + " " +
         std::to_string(header.new_size) + " " + std::to_string(header.new_hash) + "\n";
}

// The header of a whole journal, and the old content after it; nothing for
// anything else.
std::optional<std::pair<Header, std::string_view>> Parse(std::string_view journal) {
  const std::size_t end = journal.find('\n');
  if (!journal.starts_with(kMagic) || end == std::string_view::npos) return std::nullopt;
  std::array<std::uint64_t, 5> numbers{};
  const char* at = journal.data() + kMagic.size();
  const char* const line_end = journal.data() + end;
  for (std::uint64_t& number : numbers) {
    const auto [next, error] = std::from_chars(at, line_end, number);
    if (error != std::errc()) return std::nullopt;
    // Steps over one separator. At the line's end it stays put, so a line with too few numbers
    // fails on the next, empty conversion.
    at = next == line_end ? next : next + 1;
  }
  const Header header{{numbers[0], numbers[1]}, numbers[2], numbers[3], numbers[4]};
  const std::string_view old = journal.substr(end + 1);
  // A journal cut short or with bytes added fails here. The view returned points into `journal`,
  // which must outlive it.
  if (header.old_size != old.size()) return std::nullopt;
  return std::pair{header, old};
}

[[noreturn]] void Refuse(const std::string& path, std::string reason) {
  RaiseHostFailure(kAccessDenied,
                   HostFailure::Refusal(HostOperation::kCreate, path, std::move(reason)));
}

}  // namespace

InPlaceJournal::InPlaceJournal(Folder& folder, const FileIdentity& identity, std::string_view old,
                               std::string_view replacement, const std::string& path)
    : folder_(folder), name_(JournalFileName(identity)) {
  {
    const auto journal = folder_.CreatePrivate(name_);
    if (!journal) {
      Refuse(path,
             "it can only be written in place, and its folder takes no journal of its old "
             "content to put it back after a crash");
    }
    const Header header{identity, old.size(), replacement.size(), Hash(replacement)};
    WriteWhole(*journal, LineOf(header) + std::string(old), path);
    // Synced before it is named, so that a journal found under its name is whole even after a
    // power loss.
    journal->Sync();
    journal->Close();
    if (!NameNewFile(folder_, *journal, name_, path)) {
      kept_ = true;  // it is not this run's
      Refuse(path, "the journal '" + folder_.path() + name_ +
                       "' of an interrupted write stands beside it, and it is not the "
                       "running user's own");
    }
  }
  // A constructor that raises destroys nothing: the journal goes here.
  try {
    folder_.Sync();
  } catch (const FatalError&) {
    folder_.Remove(name_);
    throw;
  }
}

InPlaceJournal::~InPlaceJournal() { Discard(); }

void InPlaceJournal::Discard() {
  // Setting the flag afterwards makes a second call, such as the destructor's after an explicit
  // Discard, do nothing.
  if (!kept_) folder_.Remove(name_);
  kept_ = true;
}

bool RestoreFromJournal(Folder& folder, WritableFile& file, const FileIdentity& identity,
                        const std::string& path) {
  const std::string name = JournalFileName(identity);
  const Entry entry = folder.LookAt(name);
  if (entry.kind != EntryKind::kRegular || !entry.owned_by_runner || entry.links != 1) {
    return false;
  }
  std::string journal;
  {
    const auto opened = folder.OpenExisting(name, EntryKind::kRegular);
    // The name may have passed to another file since the look; the checks above hold only for the
    // entry looked at.
    if (opened->identity() != entry.identity) return false;
    journal = ReadContent(*opened);
  }
  const auto parsed = Parse(journal);
  if (!parsed || parsed->first.identity != identity) return false;
  const auto& [header, old] = *parsed;
  // A journal left after the new content was whole puts nothing back.
  const std::string now = ReadContent(file);
  const bool complete = now.size() == header.new_size && Hash(now) == header.new_hash;
  if (!complete) {
    WriteWhole(file, old, path);
    // The cut-off write may have made the file longer: with 3 old bytes over a file of 5, the last
    // 2 must go.
    file.Truncate(old.size());
    file.Sync();
  }
  // Comes after the sync: removed earlier, a crash could lose the old content for good. If a step
  // above raises, the journal stays for another try.
  folder.Remove(name);
  return !complete;
}

}  // namespace syllabra
