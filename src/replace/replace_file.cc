#include "replace/replace_file.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "replace/file_steps.h"
#include "replace/in_place_journal.h"
#include "text/limits.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

// As the kernel's own limit.
constexpr int kMostLinks = 40;
// How often a name is settled again when what stands under it changed
// between the look and the use.
constexpr int kMostAttempts = 3;

bool IsAbsolute(const PathSyntax& syntax, std::string_view path) {
  return !path.empty() && (syntax.separators.find(path.front()) != std::string_view::npos ||
                           LastComponentStart(syntax, path.substr(0, 2)) == 2);
}

// A part of a path between separators, with the separator that follows it
// (none after the last).
struct Component {
  std::string name;
  std::string separator;
};

// The parts of `path`; "." for a path of none.
std::vector<Component> Components(const PathSyntax& syntax, std::string_view path) {
  std::vector<Component> parts;
  while (!path.empty()) {
    const std::size_t end = std::min(path.find_first_of(syntax.separators), path.size());
    if (end > 0) parts.push_back({std::string(path.substr(0, end)), {}});
    if (end < path.size() && !parts.empty()) parts.back().separator = path[end];
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  if (parts.empty()) parts.push_back({".", {}});
  return parts;
}

// The entry of `folder` that `name` stands for: itself when it exists as
// spelled, else the first in byte order that differs only in the case of a
// to z, as DOS finds names.
std::string MatchCase(Folder& folder, std::string name, Entry& entry) {
  entry = folder.LookAt(name);
  if (entry.kind != EntryKind::kMissing || name == "." || name == "..") return name;
  std::string best;
  for (std::string& candidate : folder.Names()) {
    if (SameButForCase(candidate, name) && (best.empty() || candidate < best)) {
      best = std::move(candidate);
    }
  }
  if (best.empty()) return name;
  entry = folder.LookAt(best);
  return best;
}

// Where a name leads, found one folder at a time through opened folders,
// with every symbolic link judged before it is followed.
struct Location {
  std::unique_ptr<Folder> folder;
  std::string name;
  Entry entry;
  std::vector<std::string> names_on_the_way;
};

// Whose words a path on the walk is: the name as given, which is matched
// in case and begins where the files begin it, or the text of a link,
// followed from the link's own folder exactly as written.
enum class PathWords { kAsGiven, kLinkText };

class Walk {
 public:
  Walk(Files& files, const std::string& given) : files_(files), given_(given) {}

  Location Settle() {
    Location at;
    std::string_view rest;
    at.folder = ToParent(files_.OpenStart(given_, rest), rest, PathWords::kAsGiven, at.name);
    at.names_on_the_way.push_back(given_);
    at.name = MatchCase(*at.folder, at.name, at.entry);
    while (at.entry.kind == EntryKind::kSymbolicLink) {
      Judge(*at.folder, at.entry);
      if (at.folder->LinkLeadsToDevice(at.name)) {
        at.entry.kind = EntryKind::kDevice;
        break;
      }
      std::string text = at.folder->ReadLink(at.name);
      at.folder = ToParent(std::move(at.folder), text, PathWords::kLinkText, at.name);
      at.names_on_the_way.push_back(std::move(text));
      at.entry = at.folder->LookAt(at.name);
    }
    return at;
  }

 private:
  // The folder that holds the last part of `path`, which `last` is set to.
  std::unique_ptr<Folder> ToParent(std::unique_ptr<Folder> folder, std::string_view path,
                                   PathWords words, std::string& last) {
    if (words == PathWords::kLinkText && IsAbsolute(files_.path_syntax(), path)) {
      folder = files_.OpenStart(path, path);
    }
    std::vector<Component> parts = Components(files_.path_syntax(), path);
    last = std::move(parts.back().name);
    parts.pop_back();
    for (Component& part : parts) folder = Descend(std::move(folder), std::move(part), words);
    return folder;
  }

  std::unique_ptr<Folder> Descend(std::unique_ptr<Folder> folder, Component part, PathWords words) {
    Entry entry;
    if (words == PathWords::kAsGiven) {
      part.name = MatchCase(*folder, std::move(part.name), entry);
    } else {
      entry = folder->LookAt(part.name);
    }
    if (entry.kind != EntryKind::kSymbolicLink) return OpenFolder(*folder, part);
    Judge(*folder, entry);
    const std::string text = folder->ReadLink(part.name);
    std::string last;
    folder = ToParent(std::move(folder), text, PathWords::kLinkText, last);
    return Descend(std::move(folder), {std::move(last), std::move(part.separator)},
                   PathWords::kLinkText);
  }

  // A folder on the way that is missing, or no folder, is reported for the
  // name as given: that is where the user looks.
  std::unique_ptr<Folder> OpenFolder(Folder& folder, const Component& part) {
    const std::string separator = part.separator.empty()
                                      ? std::string(1, files_.path_syntax().separators.front())
                                      : part.separator;
    try {
      return folder.OpenFolder(part.name, folder.path() + part.name + separator);
    } catch (const FatalError& error) {
      if (error.kind() != ErrorKind::kHostFailure) throw;
      HostFailure failure = error.host_failure();
      failure.path = given_;
      throw FatalError(error.number(), std::move(failure));
    }
  }

  // A link in a shared folder is followed only when it belongs to the user
  // running the program or to the folder's owner: anyone else may have set
  // it there to turn the write at a file of theirs choosing.
  void Judge(Folder& folder, const Entry& link) {
    if (++hops_ > kMostLinks)
      RefuseWrite(given_, "Too many levels of symbolic links", kBadFileName);
    if (link.owned_by_runner || link.owned_by_folder_owner || !folder.ProtectsLinks()) return;
    RefuseWrite(given_, "it is a symbolic link in the shared folder '" + folder.path() +
                            "' that belongs to another user");
  }

  Files& files_;
  const std::string& given_;
  int hops_ = 0;
};

// In a shared folder an existing file is written only when it belongs to
// the user running the program or to the folder's owner, and written in
// place only when it has no other link: what the system's protections do
// for a file being created (protected_regular, protected_fifos,
// protected_hardlinks), for the files that this program opens as they
// stand.
void JudgeInSharedFolder(Folder& folder, const Entry& entry, const std::string& path) {
  if (!folder.ProtectsFiles()) return;
  if (!entry.owned_by_runner && !entry.owned_by_folder_owner) {
    RefuseWrite(path, "it belongs to another user, in the shared folder '" + folder.path() +
                          "', where only the user's own files and the folder owner's are written");
  }
}

void JudgeInPlaceInSharedFolder(Folder& folder, const Entry& entry, const std::string& path) {
  if (folder.ProtectsFiles() && entry.links > 1) {
    RefuseWrite(path, "it has another link, and in the shared folder '" + folder.path() +
                          "' a file with another link is not written in place");
  }
}

// Puts `old` back as the whole content of `file`, as far as the host lets
// it: the failure reported is the one that made this necessary. Gives
// whether it is back whole.
bool PutBack(WritableFile& file, std::string_view old) {
  try {
    if (file.WriteAt(old, 0) != old.size()) return false;
    file.Truncate(old.size());
    file.Sync();
    return true;
  } catch (const FatalError&) {  // the first failure is reported
    return false;
  }
}

// The file stays the same file, with its links, owner and permissions; its
// lock keeps a second run out until its content is whole again.
void WriteInPlace(Files& files, const Location& at, WritableFile& file, std::string_view bytes,
                  const std::string& path, const ReplacementRules& rules) {
  JudgeInPlaceInSharedFolder(*at.folder, at.entry, path);
  // A rewrite's caller holds the lock already, and a second lock of the
  // same file would wait for it for ever.
  if (!rules.rewrite) file.Lock();
  const std::uint64_t size = file.Size();
  if (size > kMostWrittenInPlace) {
    RefuseWrite(path,
                "it can only be written in place (it has another link, or a rename would change "
                "it), and at more than " +
                    MostWrittenInPlaceWords() +
                    " it is too large to be held to be put back on a failure");
  }
  const std::string old = ReadWhole(file, size);
  // Interrupts are held until the journal is gone again, so that none
  // leaves it behind.
  const auto held = files.HoldInterrupts();
  InPlaceJournal journal(*at.folder, at.entry.identity, old, bytes, path);
  // The last look comes just before the first write.
  if (rules.at_replacement) {
    rules.at_replacement({*at.folder, at.name, at.entry, at.names_on_the_way, path}, file);
  }
  try {
    WriteWhole(file, bytes, path);
    if (old.size() > bytes.size()) file.Truncate(bytes.size());
    file.Sync();
  } catch (const FatalError&) {
    // Where the old content could not be put back, the journal stays for
    // the next run to put it back from.
    if (!PutBack(file, old)) journal.Keep();
    throw;
  }
  // The file is closed quietly: the sync has confirmed every write, so a
  // failing close has nothing left to report, and the old bytes could no
  // longer be put back.
}

// Removes what runs killed before their rename left in `folder`: temporary
// files of the runner's own, with one link, that no live run holds locked.
void RemoveLeftTemporaries(Folder& folder) {
  for (const std::string& name : folder.Names()) {
    if (!IsTemporaryFileName(name)) continue;
    const Entry entry = folder.LookAt(name);
    if (entry.kind == EntryKind::kRegular && entry.links == 1 && entry.owned_by_runner) {
      folder.RemoveIfAbandoned(name, entry.identity);
    }
  }
}

// A file of that name appeared meanwhile when this gives false.
bool WriteNew(Files& files, Location& at, std::string_view bytes, const std::string& path) {
  const auto file = at.folder->CreateTemporary(at.name, nullptr);
  if (!file) RefuseWrite(path, "the folder takes no new file");
  WriteWhole(*file, bytes, path);
  file->Sync();
  file->Close();
  std::unique_ptr<WritableFile> claimed;
  if (!NameNewFile(*at.folder, *file, at.name, path, &claimed)) return false;
  if (!claimed) return true;
  // A file system that renames nothing over the claim: the claimed file
  // itself is written, and goes again on a failure.
  const auto held = files.HoldInterrupts();
  try {
    WriteWhole(*claimed, bytes, path);
    claimed->Sync();
    claimed->Close();
  } catch (const FatalError&) {
    claimed.reset();
    at.folder->Remove(at.name);
    throw;
  }
  return true;
}

enum class Outcome {
  kReplaced,
  kChanged,        // the name leads elsewhere now: it is settled again
  kRenameRefused,  // the name cannot be renamed over: the file is written in place
};

// Puts back under the name what the exchange took out of it. A file that
// took the name meanwhile, while the new one stood there, is newer than
// both, and keeps it: false then.
bool ExchangeBack(Folder& folder, WritableFile& file, const std::string& name,
                  const FileIdentity& ours) {
  const Entry back = folder.ExchangeBack(file, name);
  if (back.kind == EntryKind::kMissing || back.identity == ours) return true;
  folder.ExchangeBack(file, name);
  return false;
}

// Puts the complete new file `file` in the place of `existing`, which the
// name led to when it was settled, if it still does.
Outcome PutInPlace(Files& files, const Location& at, WritableFile& file, WritableFile& existing,
                   const FileIdentity& ours, const ReplacementRules& rules,
                   const std::string& path) {
  const ReplacementTarget target{*at.folder, at.name, at.entry, at.names_on_the_way, path};
  // From the exchange until what it took out has been judged, an interrupt
  // would leave the judgement half made.
  const auto held = files.HoldInterrupts();
  const std::optional<Entry> out = at.folder->ExchangeWith(file, at.name);
  if (!out) {
    // No exchange here: the last look comes just before the rename, and
    // what a writer does between the two is lost.
    if (rules.at_replacement) rules.at_replacement(target, existing);
    if (at.folder->LookAt(at.name).identity != at.entry.identity) return Outcome::kChanged;
    return at.folder->RenameOver(file, at.name) ? Outcome::kReplaced : Outcome::kRenameRefused;
  }
  if (out->kind == EntryKind::kMissing) return Outcome::kChanged;
  if (out->identity != at.entry.identity) {
    ExchangeBack(*at.folder, file, at.name, ours);
    return Outcome::kChanged;
  }
  if (rules.at_replacement) {
    try {
      rules.at_replacement(target, existing);
    } catch (const FatalError&) {
      if (!ExchangeBack(*at.folder, file, at.name, ours)) {
        RefuseWrite(path,
                    "it changed since it was read, and another file took its place meanwhile, "
                    "which stays");
      }
      throw;
    }
  }
  // What was exchanged out goes, before interrupts are let through: a
  // name of the program's own is left standing no longer than it must.
  at.folder->RemoveExchanged(file);
  return Outcome::kReplaced;
}

// Puts back what a run cut off while it wrote `existing` in place left in
// its journal, under the file's lock (which a rewrite's caller holds).
bool HasJournal(const Location& at) {
  return at.folder->LookAt(JournalFileName(at.entry.identity)).kind != EntryKind::kMissing;
}

void RestoreIfCutOff(const Location& at, WritableFile& existing, const std::string& path,
                     bool locked) {
  if (!HasJournal(at)) return;
  JudgeInSharedFolder(*at.folder, at.entry, path);
  JudgeInPlaceInSharedFolder(*at.folder, at.entry, path);
  if (!locked) existing.Lock();
  RestoreFromJournal(*at.folder, existing, at.entry.identity, path);
}

// The file changed between the look and the opening when this gives false.
bool WriteExisting(Files& files, Location& at, std::string_view bytes, const std::string& path,
                   const ReplacementRules& rules) {
  const auto existing = at.folder->OpenExisting(at.name, EntryKind::kRegular);
  if (existing->identity() != at.entry.identity) return false;
  RestoreIfCutOff(at, *existing, path, rules.rewrite);
  RemoveLeftTemporaries(*at.folder);
  if (at.entry.links == 1) {
    if (const auto file = at.folder->CreateTemporary(at.name, existing.get())) {
      WriteWhole(*file, bytes, path);
      file->Sync();
      const FileIdentity ours = file->identity();
      file->Close();
      switch (PutInPlace(files, at, *file, *existing, ours, rules, path)) {
        case Outcome::kReplaced:
          return true;
        case Outcome::kChanged:
          return false;
        case Outcome::kRenameRefused:
          break;
      }
    }
  }
  WriteInPlace(files, at, *existing, bytes, path, rules);
  return true;
}

}  // namespace

void RefuseReplacement(const ReplacementTarget& target, std::string reason) {
  RefuseWrite(target.given, std::move(reason));
}

std::string ReadContent(WritableFile& file) { return ReadWhole(file, file.Size()); }

void RestoreInterruptedWrite(Files& files, const std::string& name) {
  const Location at = Walk(files, name).Settle();
  // A file with no journal is not opened to be written: it may be one
  // that is only read.
  if (at.entry.kind != EntryKind::kRegular || !HasJournal(at)) return;
  const auto existing = at.folder->OpenExisting(at.name, EntryKind::kRegular);
  if (existing->identity() == at.entry.identity) RestoreIfCutOff(at, *existing, name, false);
}

Entry LookAtTarget(Files& files, const std::string& name) {
  return Walk(files, name).Settle().entry;
}

void ReplaceFile(Files& files, const std::string& name, std::string_view bytes,
                 const ReplacementRules& rules) {
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    Location at = Walk(files, name).Settle();
    switch (at.entry.kind) {
      case EntryKind::kMissing:
        if (rules.rewrite) RefuseWrite(name, "it is gone since it was read (deleted or renamed)");
        if (WriteNew(files, at, bytes, name)) return;
        break;
      case EntryKind::kRegular:
        JudgeInSharedFolder(*at.folder, at.entry, name);
        if (rules.before) rules.before({*at.folder, at.name, at.entry, at.names_on_the_way, name});
        if (WriteExisting(files, at, bytes, name, rules)) return;
        break;
      case EntryKind::kDevice: {
        if (rules.rewrite) RefuseWrite(name, "it is not a regular file");
        JudgeInSharedFolder(*at.folder, at.entry, name);
        const auto device = at.folder->OpenExisting(at.name, EntryKind::kDevice);
        WriteWhole(*device, bytes, name);
        device->Close();
        return;
      }
      case EntryKind::kDirectory:
      case EntryKind::kSocket:
      case EntryKind::kSymbolicLink:
        // The host's own refusal: a directory or a socket cannot be
        // opened to be written.
        at.folder->OpenExisting(at.name, at.entry.kind);
        RefuseWrite(name, "it is not a file");
    }
  }
  RefuseWrite(name, "it kept changing while it was being replaced");
}

}  // namespace syllabra
