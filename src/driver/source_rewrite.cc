#include "driver/source_rewrite.h"

#include <cstddef>
#include <utility>

#include "driver/held_source.h"
#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "replace/file_steps.h"
#include "replace/replace_file.h"

namespace syllabra {
namespace {

// How often the source is opened again when another run replaced it while
// this one waited for its lock.
constexpr int kMostOpenings = 5;

[[noreturn]] void Refuse(const std::string& name, std::string reason) {
  RaiseHostFailure(kAccessDenied,
                   HostFailure::Refusal(HostOperation::kOpen, name, std::move(reason)));
}

// What the source's name leads to before it is opened, for a refusal that
// comes before the opening: opening a FIFO waits for a writer. A name that
// cannot be settled is left to the opening, which reports it in its own
// words.
std::optional<Entry> LookBeforeOpening(Files& files, const std::string& name) {
  try {
    return LookAtTarget(files, name);
  } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): the opening reports it
    return std::nullopt;
  }
}

constexpr const char* kNotARegularFile = "only a regular file is rewritten, and it is none";

bool IsOtherThanAFile(EntryKind kind) {
  return kind == EntryKind::kDevice || kind == EntryKind::kDirectory || kind == EntryKind::kSocket;
}

}  // namespace

std::string ReadWhole(InputFile& file) {
  std::string bytes;
  char buffer[1 << 14];
  for (std::size_t got = 0; (got = file.Read(buffer)) != 0;) bytes.append(buffer, got);
  return bytes;
}

SourceRewrite::SourceRewrite(Files& files, std::string name)
    : files_(files), name_(std::move(name)) {
  for (int opening = 1;; ++opening) {
    const std::optional<Entry> before = LookBeforeOpening(files_, name_);
    if (before && IsOtherThanAFile(before->kind)) Refuse(name_, kNotARegularFile);
    // What a run cut off in an in-place write of it left is put back first.
    if (before && before->kind == EntryKind::kRegular) RestoreInterruptedWrite(files_, name_);
    file_ = files_.OpenForReading(name_);
    if (const auto opened = file_->state(); !opened || opened->kind != EntryKind::kRegular) {
      Refuse(name_, kNotARegularFile);
    }
    file_->Lock();
    read_ = file_->state().value();
    // Another run, or an editor, may have put another file in its place
    // while this one waited for the lock: the name must still lead to the
    // file locked.
    const Entry now = LookAtTarget(files_, name_);
    if (now.kind == EntryKind::kRegular && now.identity == read_.identity) break;
    if (read_.links == 0 && now.kind == EntryKind::kMissing) Refuse(name_, "it has been deleted");
    if (now.kind != EntryKind::kRegular || opening == kMostOpenings) {
      Refuse(name_, "it kept changing while it was opened");
    }
  }
  original_ = HoldSource(*file_, name_);
  file_->KeepWritersOut(true);
}

void SourceRewrite::Replace(std::string_view replacement) {
  // Let in again for the replacement's own writes; from here to the
  // replacement the look at it finds another writer's change.
  file_->KeepWritersOut(false);
  ReplacementRules rules;
  rules.rewrite = true;
  rules.before = [&](const ReplacementTarget& target) {
    if (target.entry.identity != read_.identity) {
      RefuseReplacement(target, "it changed since it was read: another file has its name now");
    }
  };
  rules.at_replacement = [&](const ReplacementTarget& target, WritableFile& replaced) {
    const FileState now = replaced.state();
    if (now.size != read_.size || now.modified != read_.modified ||
        ReadContent(replaced) != original_) {
      RefuseReplacement(target, "it changed since it was read");
    }
  };
  ReplaceFile(files_, name_, replacement, rules);
}

}  // namespace syllabra
