/*
 * Plays a whole host in memory: names map to shared nodes that hold content, owner, locks and a
 * version count, with directories kept apart as a set of paths. Folder and file handles work
 * straight on those maps, so a change made through one handle is seen by the others, except in a
 * file opened for reading, which keeps a copy. Operations that can fail first pass through Count,
 * mostly by way of Perform, which numbers them, runs the hook and picks a planned failure. They do
 * so before they touch the maps, so a failed step leaves the files as they were.
 */
#include "platform/fake/platform.h"

#include <algorithm>
#include <utility>

#include "errors/platform_codes.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

// What the host would say it was doing.
HostOperation HostOperationOf(Operation operation) {
  // Several operations share one answer, since a host reports them alike: truncating is reported
  // as a write, and both ways of putting a file in place as a rename.
  switch (operation) {
    case Operation::kOpen:
      return HostOperation::kOpen;
    case Operation::kRead:
      return HostOperation::kRead;
    case Operation::kClose:
      return HostOperation::kClose;
    case Operation::kCreate:
      return HostOperation::kCreate;
    case Operation::kWrite:
    case Operation::kTruncate:
      return HostOperation::kWrite;
    case Operation::kSync:
      return HostOperation::kFlush;
    case Operation::kLock:
      return HostOperation::kLock;
    case Operation::kCommit:
    case Operation::kExchange:
      return HostOperation::kRename;
    case Operation::kConsoleWrite:
      return HostOperation::kWriteOutput;
    case Operation::kKeyboardRead:
      return HostOperation::kReadKeyboard;
    case Operation::kLookAt:
      return HostOperation::kLookAt;
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return HostOperation::kLookAt;
}

// The folder part of `name`: empty for a bare name, the root for a name in
// it.
std::string ParentOf(const PathSyntax& syntax, const std::string& name) {
  // With "/a/b" the last part starts at 3 and the parent is "/a", without its separator. With "/a"
  // it starts at 1 and the separator stays, since dropping it would leave the empty name of the
  // current folder.
  const std::size_t start = LastComponentStart(syntax, name);
  if (start == 0) return {};
  if (start == 1 || (start == 2 && name[1] == ':')) return name.substr(0, start);
  return name.substr(0, start - 1);
}

std::string Leaf(const PathSyntax& syntax, const std::string& name) {
  return name.substr(LastComponentStart(syntax, name));
}

// The syntax decides which characters separate, so a backslash is an ordinary letter of a name
// where the syntax does not list it.
bool IsSeparator(const PathSyntax& syntax, char c) {
  return syntax.separators.find(c) != std::string_view::npos;
}

// `path` with "." parts dropped and ".." parts taken back where they can
// be, its separators as "/": what the path finally names.
std::string Normalized(const PathSyntax& syntax, std::string_view path, bool fold_case) {
  // Works on the text alone and follows no link: "a/./b/../c" becomes "a/c" whatever "b" is. The
  // result serves for comparing and is not a key of the file map.
  std::string start;
  if (!path.empty() && IsSeparator(syntax, path.front())) {
    start = "/";
  } else if (syntax.drive_letters && LastComponentStart(syntax, path.substr(0, 2)) == 2) {
    // The drive letter is folded even when `fold_case` is false. "c:x" and "C:/x" stay different,
    // because the separator after the drive is kept in the start.
    start = UpperCased(std::string(path.substr(0, 2)));
    path.remove_prefix(2);
    if (!path.empty() && IsSeparator(syntax, path.front())) start += '/';
  }
  std::vector<std::string> parts;
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !IsSeparator(syntax, path[end])) ++end;
    const std::string part(path.substr(0, end));
    // The last part has no separator after it, so `end + 1` would run one past the end of the
    // path; the minimum stops it there.
    path.remove_prefix(std::min(end + 1, path.size()));
    // Empty parts come from doubled or trailing separators, so "a//b/" equals "a/b". The folder
    // comparisons below count on this, as folder paths may end in a separator.
    if (part.empty() || part == ".") continue;
    // A ".." with no ordinary part before it cannot be taken back and is kept: "../../x" stays as
    // it is.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    parts.push_back(fold_case ? UpperCased(part) : part);
  }
  std::string normal = start;
  for (std::size_t i = 0; i < parts.size(); ++i) normal += (i == 0 ? "" : "/") + parts[i];
  return normal;
}

// Whether two spellings name one path; when `fold_case`, also one that
// differs in the case of a to z.
bool SamePath(const PathSyntax& syntax, std::string_view a, std::string_view b, bool fold_case) {
  return Normalized(syntax, a, fold_case) == Normalized(syntax, b, fold_case);
}

}  // namespace

// Feeds the console from the bytes queued in the platform. The position is the platform's too, so
// bytes added to the queue later are read on from where reading stopped.
class FakePlatform::QueuedKeyboard : public KeyboardBytes {
 public:
  explicit QueuedKeyboard(FakePlatform& platform) : platform_(platform) {}

  std::size_t ReadSome(std::span<char> buffer) override {
    // Counted even when the queue is used up, so a read that finds the end of input can be made to
    // fail as well.
    platform_.Perform(Operation::kKeyboardRead);
    const std::string& bytes = platform_.keyboard_bytes_;
    std::size_t& position = platform_.keyboard_position_;
    const std::size_t count = std::min(buffer.size(), bytes.size() - position);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
    position += count;
    return count;
  }

 private:
  FakePlatform& platform_;
};

// An open input file reads from a copy of the content taken at opening, while its state comes from
// the live node. A change made meanwhile therefore shows in state() but not in the bytes read.
class FakePlatform::FakeInputFile : public InputFile {
 public:
  FakeInputFile(FakePlatform& platform, std::string name, NodeRef node)
      : platform_(platform),
        name_(std::move(name)),
        node_(std::move(node)),
        content_(node_->content),
        identity_{1, node_->number} {}

  std::size_t Read(std::span<char> buffer) override {
    // Raises before the position moves, so a failed read loses no bytes.
    platform_.Perform(Operation::kRead, name_);
    const std::size_t count = std::min(buffer.size(), content_.size() - position_);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
  }

  // Gives up nothing; the call exists to be counted and to fail on demand.
  void Close() override { platform_.Perform(Operation::kClose, name_); }

  std::string name() const override { return name_; }

  std::optional<FileIdentity> identity() override { return identity_; }

  std::optional<FileState> state() override {
    platform_.Perform(Operation::kLookAt, name_);
    return platform_.StateOf(node_);
  }

  void Lock() override { platform_.Perform(Operation::kLock, name_); }

  // As Windows' share modes: while kept out, the file opens for no writing,
  // this program's own included.
  void KeepWritersOut(bool kept_out) override { node_->writers_kept_out = kept_out; }

 private:
  FakePlatform& platform_;
  std::string name_;
  // Must stay declared ahead of the content and the identity, which are initialised from it. It
  // also keeps the node alive after its name is removed.
  NodeRef node_;
  std::string content_;  // as it was when the file was opened
  FileIdentity identity_;
  std::size_t position_ = 0;
};

// Interrupts count as held for as long as such an object lives. A counter rather than a flag lets
// holds overlap and end in any order.
class FakePlatform::FakeHeldInterrupts : public HeldInterrupts {
 public:
  explicit FakeHeldInterrupts(FakePlatform& platform) : platform_(platform) {
    ++platform_.interrupts_held_;
  }
  ~FakeHeldInterrupts() override { --platform_.interrupts_held_; }
  // A copy would lower the counter a second time without having raised it.
  FakeHeldInterrupts(const FakeHeldInterrupts&) = delete;
  FakeHeldInterrupts& operator=(const FakeHeldInterrupts&) = delete;

 private:
  FakePlatform& platform_;
};

// A file open to be written: an existing one, written in place, or a new
// one under a temporary name that goes unless it is put in place.
class FakePlatform::FakeWritableFile : public WritableFile {
 public:
  FakeWritableFile(FakePlatform& platform, NodeRef node, std::string path, std::string temporary)
      : platform_(platform),
        node_(std::move(node)),
        path_(std::move(path)),
        temporary_(std::move(temporary)) {}

  ~FakeWritableFile() override {
    // Releases only a lock taken through this handle; one that the node has from elsewhere stays.
    if (locked_) node_->locked = false;
    // Removes the name, not the node, so other holders of the node still have it. After an
    // exchange this name holds the displaced file, which goes with it.
    if (!temporary_.empty()) platform_.files_.erase(temporary_);
  }
  FakeWritableFile(const FakeWritableFile&) = delete;
  FakeWritableFile& operator=(const FakeWritableFile&) = delete;

  // The node number identifies the file across renames and hard links; the device part is 1
  // throughout.
  FileIdentity identity() override { return {1, node_->number}; }
  std::uint64_t Size() override { return node_->content.size(); }
  FileState state() override { return platform_.StateOf(node_); }

  std::size_t ReadAt(std::span<char> buffer, std::uint64_t offset) override {
    platform_.Perform(Operation::kRead, path_);
    const std::string& content = node_->content;
    // Besides answering 0 at the end, this keeps the subtraction below from wrapping round for an
    // offset beyond the content.
    if (offset >= content.size()) return 0;
    const std::size_t count = std::min<std::size_t>(buffer.size(), content.size() - offset);
    std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
    return count;
  }

  std::size_t WriteAt(std::string_view bytes, std::uint64_t offset) override {
    platform_.Perform(Operation::kWrite, path_);
    std::string& content = node_->content;
    // A device takes bytes in the order they come: the offset is ignored, no disk space is used
    // and the version stays the same.
    if (node_->kind == EntryKind::kDevice) {
      content += bytes;
      return bytes.size();
    }
    // Only what grows the file takes room on the disk.
    const std::size_t covered = content.size() > offset ? content.size() - offset : 0;
    // Capping the room at the size of the write keeps `covered + room` from overflowing when the
    // free space is the largest value.
    const std::size_t room =
        platform_.free_space_ > bytes.size() ? bytes.size() : platform_.free_space_;
    // A full disk gives a short count and no error, so callers must compare it with what they
    // asked for. With 10 bytes of content, 6 bytes written at offset 8 and 3 bytes free, 2 are
    // covered and 3 find room: 5 are stored, the file grows to 13 and no space is left.
    const std::size_t stored = std::min(bytes.size(), covered + room);
    if (stored > covered) platform_.free_space_ -= stored - covered;
    // When the offset lies beyond the old end, the gap is filled with zero bytes.
    if (content.size() < offset + stored) content.resize(offset + stored);
    std::copy_n(bytes.begin(), stored, content.begin() + static_cast<std::ptrdiff_t>(offset));
    ++node_->version;
    return stored;
  }

  void Truncate(std::uint64_t size) override {
    platform_.Perform(Operation::kTruncate, path_);
    // Shrinking gives the space back, so a later write can use it. At the largest value nothing is
    // added, as the sum would wrap round to a small number.
    if (node_->content.size() > size &&
        platform_.free_space_ != std::numeric_limits<std::size_t>::max()) {
      platform_.free_space_ += node_->content.size() - size;
    }
    node_->content.resize(size);
    ++node_->version;
  }

  void Sync() override { platform_.Perform(Operation::kSync, path_); }

  void Lock() override {
    // Comes first so that a planned failure leaves neither flag set.
    platform_.Perform(Operation::kLock, path_);
    locked_ = true;
    node_->locked = true;
  }

  // Only gives up the lock: a temporary name stays until the file is placed or destroyed. Clearing
  // the flag keeps the destructor from undoing a lock that another handle takes on the node later.
  void Close() override {
    if (locked_) node_->locked = false;
    locked_ = false;
  }

  const NodeRef& node() const { return node_; }
  const std::string& temporary() const { return temporary_; }
  // The file took a lasting name: its temporary one is gone.
  void Placed() {
    // An empty temporary name tells the destructor that there is nothing to remove; without this
    // the node would be erased under a name it no longer uses.
    temporary_.clear();
    // A temporary file is created with its node locked. From here on the node is locked only if
    // Lock was called through this handle.
    node_->locked = locked_;
  }
  // The file took a lasting name, and its temporary one holds what stood
  // there, until the file is gone.
  void Exchanged() { node_->locked = locked_; }

 private:
  FakePlatform& platform_;
  NodeRef node_;
  std::string path_;
  std::string temporary_;  // its name while it has no lasting one
  // Whether this handle took the lock. The node's own flag can also be set by CreateTemporary or
  // SetLockedByAnotherRun.
  bool locked_ = false;
};

// A folder is no more than a path that names are appended to, and its contents are looked up in
// the platform's maps at each call. Handles to one folder therefore agree, and an open handle goes
// stale in nothing but its path.
class FakePlatform::FakeFolder : public Folder {
 public:
  FakeFolder(FakePlatform& platform, std::string path)
      : platform_(platform), path_(std::move(path)) {}

  const std::string& path() const override { return path_; }

  // Both protections follow from one setting: a folder given to SetSharedFolder has them and
  // another has not.
  bool ProtectsLinks() override { return Shared().has_value(); }
  bool ProtectsFiles() override { return Shared().has_value(); }

  Entry LookAt(std::string_view name) override {
    const std::string path = PathOf(name);
    platform_.Perform(Operation::kLookAt, path);
    // Directories are asked first because they are not in the file map. They have no node, so they
    // are reported with an empty identity, one link and both ownership marks set.
    if (name == "." || name == ".." || platform_.IsDirectory(path, false)) {
      return {EntryKind::kDirectory, {}, 1, true, true};
    }
    const auto stored = platform_.StoredName(path);
    // A missing name is an ordinary answer here, the default Entry, and not a failure. A symbolic
    // link is reported as itself and is not followed.
    if (!stored) return {};
    return EntryOf(platform_.files_.at(*stored));
  }

  std::vector<std::string> Names() override {
    platform_.Perform(Operation::kLookAt, path_);
    const PathSyntax& syntax = platform_.path_syntax_;
    // The set sorts the names and merges doubles, as files and directories are gathered from two
    // places.
    std::set<std::string> names;
    const auto add = [&](const std::string& stored) {
      // Takes direct children alone: for the folder "/a/", the stored "/a/b" has the parent "/a"
      // and matches, while "/a/b/c" has "/a/b" and does not.
      if (SamePath(syntax, ParentOf(syntax, stored), path_, false)) {
        names.insert(Leaf(syntax, stored));
      }
    };
    for (const auto& [stored, node] : platform_.files_) add(stored);
    for (const std::string& directory : platform_.directories_) add(directory);
    return {names.begin(), names.end()};
  }

  std::string ReadLink(std::string_view name) override {
    platform_.Perform(Operation::kLookAt, PathOf(name));
    // The entry must exist, or Node throws. For an entry that is no link the text is empty, since
    // only AddSymbolicLink sets it.
    return Node(name)->link_text;
  }

  std::unique_ptr<Folder> OpenFolder(std::string_view name, std::string shown) override {
    const std::string path = PathOf(name);
    platform_.Perform(Operation::kLookAt, path);
    if (name != "." && name != ".." && !platform_.IsDirectory(path, false)) {
      RaisePlatformFailure(kCodePathNotFound, HostOperation::kCreate, path);
    }
    // `name` served for the check alone; the new folder works under `shown`. As names are appended
    // to it directly, `shown` must end in its separator.
    return std::make_unique<FakeFolder>(platform_, std::move(shown));
  }

  bool LinkLeadsToDevice(std::string_view name) override {
    const std::string& text = Node(name)->link_text;
    // The link's text is looked up as a whole path, not joined to this folder, and one step is
    // followed: a link to a link to a device gives false.
    const auto stored = platform_.StoredName(text);
    return stored && platform_.files_.at(*stored)->kind == EntryKind::kDevice;
  }

  std::unique_ptr<WritableFile> OpenExisting(std::string_view name, EntryKind kind) override {
    const std::string path = PathOf(name);
    platform_.Perform(Operation::kCreate, path);
    NodeRef node;
    if (kind == EntryKind::kDevice) {
      node = Node(name);
      // A device may be reached through a link, one step as in LinkLeadsToDevice. For other kinds
      // a link is refused below, so a write does not pass through it by surprise.
      if (node->kind == EntryKind::kSymbolicLink) {
        node = platform_.files_.at(platform_.StoredName(node->link_text).value());
      }
    } else if (const auto stored = platform_.StoredName(path)) {
      node = platform_.files_.at(*stored);
      // Read-only is noted by name and not on the node, so another hard link to the same file can
      // still be opened.
      if (platform_.read_only_.count(*stored) != 0) {
        RaisePlatformFailure(kCodeAccessDenied, HostOperation::kCreate, path);
      }
    }
    // An entry that is gone by now is refused with the same code as one that may not be written.
    if (!node || node->kind == EntryKind::kSocket || node->kind == EntryKind::kSymbolicLink ||
        node->writers_kept_out) {
      RaisePlatformFailure(kCodeAccessDenied, HostOperation::kCreate, path);
    }
    // The empty temporary name marks a file that already has a lasting one, so the handle's end
    // does not remove it.
    return std::make_unique<FakeWritableFile>(platform_, std::move(node), path, std::string());
  }

  std::unique_ptr<WritableFile> CreateTemporary(std::string_view name,
                                                const WritableFile* old) override {
    platform_.Perform(Operation::kCreate, PathOf(name));
    // Stays null when there is no old file, as the cast of a null pointer gives null.
    const auto* like = dynamic_cast<const FakeWritableFile*>(old);
    // Null tells the caller to write the old file in place, because a new file could not keep what
    // belongs to it.
    if (like != nullptr && like->node()->kept_only_in_place) return nullptr;
    if (ClosedToNewFiles()) {
      // As the host's: a file to take another's place may still be
      // written in place instead.
      if (like != nullptr) return nullptr;
      RaisePlatformFailure(kCodeAccessDenied, HostOperation::kCreate, PathOf(name));
    }
    // Like the host's, the temporary name is one that no file has yet: a
    // file that happens to be called so is not written into, nor removed.
    std::string temporary;
    // The counter belongs to the platform and moves on with each try, so the loop ends at the
    // first free name and later files start from fresh numbers.
    do {
      temporary = PathOf(TemporaryFileName(0, platform_.temporaries_made_++));
    } while (platform_.FindFile(temporary));
    NodeRef node = platform_.NewNode(EntryKind::kRegular);
    node->locked = true;  // as a live run's new file is
    platform_.files_[temporary] = node;
    // Failures of this file are reported under the name it is meant for, not under the temporary
    // one.
    return std::make_unique<FakeWritableFile>(platform_, std::move(node), PathOf(name),
                                              std::move(temporary));
  }

  std::unique_ptr<WritableFile> CreatePrivate(std::string_view name) override {
    // Asked before CreateTemporary, which would raise here for want of an old file. A closed
    // folder thus gives null, and no operation is counted.
    if (ClosedToNewFiles()) return nullptr;
    return CreateTemporary(name, nullptr);
  }

  void Sync() override { platform_.Perform(Operation::kSync, path_); }

  Naming LinkNew(WritableFile& file, std::string_view name) override {
    const std::string path = PathOf(name);
    // Uses Count and not Perform because two of the codes are answers for the caller to act on,
    // and not failures to raise.
    if (const auto code = platform_.Count(Operation::kCommit)) {
      // The codes of a file system that neither renames without replacing
      // nor links: a rename over a claim of the name does.
      if (*code == kCodeInvalidFunction || *code == kCodeAccessDenied) {
        return Naming::kNotSupported;
      }
      RaisePlatformFailure(*code, HostOperation::kRename, path);
    }
    // Directories are asked too, since a name taken by one is not in the file map.
    if (platform_.StoredName(path) || platform_.IsDirectory(path, false)) return Naming::kTaken;
    Place(dynamic_cast<FakeWritableFile&>(file), path);
    return Naming::kNamed;
  }

  // Takes the name by putting an empty file there, which RenameOver can then replace. Null means
  // the name is taken. The claim has no temporary name, so it outlives its handle.
  std::unique_ptr<WritableFile> Claim(std::string_view name) override {
    const std::string path = PathOf(name);
    platform_.Perform(Operation::kCreate, path);
    if (platform_.StoredName(path) || platform_.IsDirectory(path, false)) return nullptr;
    if (ClosedToNewFiles()) RaisePlatformFailure(kCodeAccessDenied, HostOperation::kCreate, path);
    NodeRef node = platform_.NewNode(EntryKind::kRegular);
    platform_.files_[path] = node;
    platform_.NoteCreated(path);
    return std::make_unique<FakeWritableFile>(platform_, std::move(node), path, std::string());
  }

  bool RenameOver(WritableFile& file, std::string_view name) override {
    const std::string path = PathOf(name);
    platform_.Perform(Operation::kCommit, path);
    // Replaces under the spelling already stored. Using the asked spelling could leave two entries
    // for one path, such as "a/b" and "a//b".
    const std::string stored = platform_.StoredName(path).value_or(path);
    // A refusal is an answer and raises nothing; the new file still has its temporary name.
    if (platform_.rename_refused_.count(stored) != 0) return false;
    Place(dynamic_cast<FakeWritableFile&>(file), stored);
    return true;
  }

  std::optional<Entry> ExchangeWith(WritableFile& file, std::string_view name) override {
    const std::string path = PathOf(name);
    // There are three outcomes besides a raised failure: nothing when the exchange is not
    // possible, an empty Entry when no file has the name, and otherwise the entry of the file that
    // was displaced.
    if (const auto code = platform_.Count(Operation::kExchange)) {
      // The codes of a file system that cannot exchange: a rename does.
      if (*code == kCodeInvalidFunction || *code == kCodeAccessDenied) return std::nullopt;
      RaisePlatformFailure(*code, HostOperation::kRename, path);
    }
    const auto stored = platform_.StoredName(path);
    if (!stored) return Entry{};
    if (platform_.rename_refused_.count(*stored) != 0) return std::nullopt;
    auto& fake = dynamic_cast<FakeWritableFile&>(file);
    // Both names exist throughout, so the lasting name is at no moment without a file.
    std::swap(platform_.files_.at(*stored), platform_.files_.at(fake.temporary()));
    platform_.NoteCreated(*stored);
    fake.Exchanged();
    // Describes what the swap really displaced, which lets the caller find out that the file is
    // not the one it looked at before.
    return EntryOf(platform_.files_.at(fake.temporary()));
  }

  Entry ExchangeBack(WritableFile& file, std::string_view name) override {
    const std::string path = PathOf(name);
    platform_.Perform(Operation::kExchange, path);
    auto& fake = dynamic_cast<FakeWritableFile&>(file);
    // If the name was removed since the exchange, this makes an empty entry for it, so that the
    // swap can still put the old file back. The empty node then lands under the temporary name and
    // is erased below.
    NodeRef& under_name = platform_.files_[platform_.StoredName(path).value_or(path)];
    std::swap(under_name, platform_.files_.at(fake.temporary()));
    if (!under_name) platform_.files_.erase(platform_.StoredName(path).value_or(path));
    NodeRef& back = platform_.files_.at(fake.temporary());
    if (!back) {
      platform_.files_.erase(fake.temporary());
      return {};
    }
    // The new file is under its temporary name again, so it goes with its handle unless it is
    // placed after all.
    return EntryOf(back);
  }

  void RemoveExchanged(WritableFile& file) override {
    auto& fake = dynamic_cast<FakeWritableFile&>(file);
    // Drops the displaced file first; Placed then clears the temporary name by which it is found.
    platform_.files_.erase(fake.temporary());
    fake.Placed();
  }

  bool Remove(std::string_view name) override {
    const auto stored = platform_.StoredName(PathOf(name));
    return stored && platform_.files_.erase(*stored) == 1;
  }

  bool RemoveIfAbandoned(std::string_view name, const FileIdentity& identity) override {
    // Looks the name up afresh, since it may stand for another file than when the identity was
    // taken; the comparison below catches that.
    const auto stored = platform_.StoredName(PathOf(name));
    if (!stored) return false;
    const NodeRef& node = platform_.files_.at(*stored);
    // All three must hold before a leftover is removed: no live run has it locked, it belongs to
    // the runner, and it is still the very file the caller looked at.
    if (node->locked || node->owner != kRunner || identity != FileIdentity{1, node->number}) {
      return false;
    }
    platform_.files_.erase(*stored);
    return true;
  }

 private:
  // Adds no separator: the path must be empty, end in one, or be a bare drive such as "C:".
  std::string PathOf(std::string_view name) const { return path_ + std::string(name); }

  bool ClosedToNewFiles() const {
    return std::any_of(platform_.closed_folders_.begin(), platform_.closed_folders_.end(),
                       [&](const std::string& folder) {
                         return SamePath(platform_.path_syntax_, folder, path_, false);
                       });
  }

  // The owner of this folder, if it is a shared one.
  std::optional<int> Shared() const {
    for (const auto& [folder, owner] : platform_.shared_folders_) {
      if (SamePath(platform_.path_syntax_, folder, path_, false)) return owner;
    }
    return std::nullopt;
  }

  Entry EntryOf(const NodeRef& node) const {
    // The last mark compares the file's owner with the folder's. In a folder that is not shared
    // the runner stands in as owner, so both marks then agree.
    return {node->kind,
            {1, node->number},
            platform_.LinkCount(node),
            node->owner == kRunner,
            node->owner == Shared().value_or(kRunner)};
  }

  // For names known to be there: a missing one throws instead of giving null.
  const NodeRef& Node(std::string_view name) const {
    return platform_.files_.at(platform_.StoredName(PathOf(name)).value());
  }

  void Place(FakeWritableFile& file, const std::string& path) {
    // The handle holds the node too, so erasing its temporary name does not destroy it. What stood
    // at `path` loses that name but lives on under its other links or open handles.
    platform_.files_.erase(file.temporary());
    platform_.files_[path] = file.node();
    platform_.NoteCreated(path);
    file.Placed();
  }

  FakePlatform& platform_;
  std::string path_;
};
FakePlatform::FakePlatform(std::string command_tail)
    : command_tail_(std::move(command_tail)),
      keyboard_source_(std::make_unique<QueuedKeyboard>(*this)),
      console_(*this, *keyboard_source_, OutputHolding::kWrittenThrough) {}

FakePlatform::~FakePlatform() = default;

FakePlatform::NodeRef FakePlatform::NewNode(EntryKind kind, std::string content) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->content = std::move(content);
  // Numbers are not reused, so a file made anew under an old name has another identity.
  node->number = ++nodes_made_;
  return node;
}

void FakePlatform::AddFile(const std::string& name, std::string content, int owner) {
  // Setting files up counts no operation and meets no planned failure. The folders above the name
  // are added so that lookups of them succeed.
  const std::string parent = ParentOf(path_syntax_, name);
  if (!parent.empty()) AddDirectory(parent);
  NodeRef node = NewNode(EntryKind::kRegular, std::move(content));
  node->owner = owner;
  files_[name] = std::move(node);
}

void FakePlatform::AddDirectory(const std::string& name) {
  // Adds the folder and its parents: "/a/b" gives "/a/b", "/a" and "/". It stops at the first one
  // known, whose own parents were added along with it.
  for (std::string path = name; !path.empty() && directories_.count(path) == 0;
       path = ParentOf(path_syntax_, path)) {
    directories_.insert(path);
    if (ParentOf(path_syntax_, path) == path) break;  // the root
  }
}

void FakePlatform::SetReadOnly(const std::string& name) { read_only_.insert(name); }

void FakePlatform::AddHardLink(const std::string& existing, const std::string& name) {
  // Both names share one node, and with it content, identity and lock; LinkCount then gives 2 for
  // a file that had one name.
  files_[name] = files_.at(existing);
}

void FakePlatform::AddSymbolicLink(const std::string& name, std::string text, int owner) {
  const std::string parent = ParentOf(path_syntax_, name);
  if (!parent.empty()) AddDirectory(parent);
  NodeRef node = NewNode(EntryKind::kSymbolicLink);
  node->link_text = std::move(text);
  node->owner = owner;
  files_[name] = std::move(node);
}

void FakePlatform::AddDevice(const std::string& name, int owner) {
  const std::string parent = ParentOf(path_syntax_, name);
  if (!parent.empty()) AddDirectory(parent);
  files_[name] = NewNode(EntryKind::kDevice);
  files_[name]->owner = owner;
}

void FakePlatform::SetSharedFolder(const std::string& name, int owner) {
  AddDirectory(name);
  shared_folders_[name] = owner;
}

void FakePlatform::SetKeptOnlyInPlace(const std::string& name) {
  // Set on the node, so it follows the file through renames and links. A refused rename, in
  // contrast, is noted by name and holds for whatever file stands there.
  files_.at(name)->kept_only_in_place = true;
}

void FakePlatform::SetRenameRefused(const std::string& name) { rename_refused_.insert(name); }

void FakePlatform::SetClosedToNewFiles(const std::string& folder) {
  AddDirectory(folder);
  closed_folders_.insert(folder);
}

void FakePlatform::SetLockedByAnotherRun(const std::string& name) {
  files_.at(name)->locked = true;
}

void FakePlatform::ChangeContent(const std::string& name, std::string content) {
  const NodeRef& node = files_.at(StoredName(name).value());
  // The node stays and its version rises, as when another program writes the file: the same
  // identity with a different state.
  node->content = std::move(content);
  ++node->version;
}

void FakePlatform::Remove(const std::string& name) { files_.erase(StoredName(name).value()); }

void FakePlatform::Rename(const std::string& from, const std::string& to) {
  // The node is held here while its old name is erased, and the new name is set last, so renaming
  // a file to its own name does not lose it.
  NodeRef node = files_.at(StoredName(from).value());
  files_.erase(StoredName(from).value());
  files_[StoredName(to).value_or(to)] = std::move(node);
}

// Holds for the next operation of this kind and is then used up; a second call before that
// replaces the code.
void FakePlatform::FailNext(Operation operation, int code) { fail_next_[operation] = code; }

void FakePlatform::FailAt(std::size_t operation_number, int code) {
  // The number counts operations of every kind together. It is passed once, so the failure comes
  // once though the setting stays.
  fail_at_ = {operation_number, code};
}

std::optional<std::string> FakePlatform::file(const std::string& name) const {
  const auto stored = StoredName(name);
  if (!stored) return std::nullopt;
  const NodeRef& node = files_.at(*stored);
  // A link has no content of its own and gives nothing. For a device the answer is what was
  // written to it.
  if (node->kind == EntryKind::kSymbolicLink) return std::nullopt;
  return node->content;
}

std::vector<std::string> FakePlatform::file_names() const {
  std::vector<std::string> names;
  for (const auto& [name, node] : files_) names.push_back(name);
  return names;
}

std::size_t FakePlatform::operation_count(Operation operation) const {
  const auto found = operation_counts_.find(operation);
  return found == operation_counts_.end() ? 0 : found->second;
}

std::vector<std::string> FakePlatform::Arguments() {
  // Arguments given as a list win over the command tail, which is split at blanks and tabs with no
  // regard to quotes.
  if (arguments_) return *arguments_;
  std::vector<std::string> words;
  std::size_t position = 0;
  for (;;) {
    while (position < command_tail_.size() &&
           (command_tail_[position] == ' ' || command_tail_[position] == '\t')) {
      ++position;
    }
    // Asked after the blanks are skipped, so blanks at the end make no empty word: " a  b " gives
    // "a" and "b".
    if (position == command_tail_.size()) return words;
    const std::size_t start = position;
    while (position < command_tail_.size() && command_tail_[position] != ' ' &&
           command_tail_[position] != '\t') {
      ++position;
    }
    words.push_back(command_tail_.substr(start, position - start));
  }
}

std::optional<int> FakePlatform::Count(Operation operation) {
  // Operations are counted whether they succeed or fail, so numbers taken from one run point at
  // the same steps in an identical second run.
  const std::size_t number = operation_count_++;
  ++operation_counts_[operation];
  // Runs before the failures are looked up and before the operation acts, so a hook can change the
  // files under the caller or plan a failure for this very step.
  if (hook_) hook_(number, operation);
  // Asked first; a failure waiting for this kind of operation is not used up and stays for the
  // next one.
  if (fail_at_ && fail_at_->first == number) return fail_at_->second;
  const auto next = fail_next_.find(operation);
  if (next == fail_next_.end()) return std::nullopt;
  const int code = next->second;
  fail_next_.erase(next);
  return code;
}

void FakePlatform::Perform(Operation operation, const std::string& path) {
  if (const auto code = Count(operation)) {
    RaisePlatformFailure(*code, HostOperationOf(operation), path);
  }
}

std::optional<std::string> FakePlatform::StoredName(const std::string& name) const {
  // The exact spelling wins; the search after it also finds "a/./b" for "a/b", but heeds case. The
  // result is a key of the file map, fit for `at`.
  if (files_.count(name) != 0) return name;
  for (const auto& [stored, node] : files_) {
    if (SamePath(path_syntax_, stored, name, false)) return stored;
  }
  return std::nullopt;
}

std::uint64_t FakePlatform::LinkCount(const NodeRef& node) const {
  // Counts the names bound to the node, a temporary one included. It is 0 for a file still open
  // after its last name was removed.
  return static_cast<std::uint64_t>(std::count_if(
      files_.begin(), files_.end(), [&](const auto& entry) { return entry.second == node; }));
}

FileState FakePlatform::StateOf(const NodeRef& node) const {
  // The version lets two states differ even when a write left the size as it was.
  return {{1, node->number},
          node->kind,
          LinkCount(node),
          node->content.size(),
          static_cast<std::int64_t>(node->version)};
}

// A name matches as spelled, or else an entry that differs only in the case
// of a to z, as DOS finds names.
std::optional<std::string> FakePlatform::FindFile(const std::string& name) const {
  // Tried first so that a file spelled exactly so is preferred to one that differs in case.
  if (auto stored = StoredName(name)) return stored;
  for (const auto& [stored, node] : files_) {
    if (SamePath(path_syntax_, stored, name, true)) return stored;
  }
  return std::nullopt;
}

bool FakePlatform::IsDirectory(const std::string& name, bool fold_case) const {
  return std::any_of(directories_.begin(), directories_.end(), [&](const std::string& d) {
    return SamePath(path_syntax_, d, name, fold_case);
  });
}

NameLookup::Kind FakePlatform::KindOf(const std::string& stored) const {
  NodeRef node = files_.at(stored);
  // A link is followed to what it finally names; a dangling one is a file
  // to be written.
  for (int hops = 0; node->kind == EntryKind::kSymbolicLink && hops < 40; ++hops) {
    if (IsDirectory(node->link_text, false)) return NameLookup::Kind::kDirectory;
    const auto target = StoredName(node->link_text);
    if (!target) return NameLookup::Kind::kFile;
    node = files_.at(*target);
  }
  return node->kind == EntryKind::kDevice ? NameLookup::Kind::kStream : NameLookup::Kind::kFile;
}

std::vector<NameLookup::Match> FakePlatform::Matches(const std::string& name) {
  if (name.empty()) return {};
  if (IsDirectory(name, false)) return {{name, NameLookup::Kind::kDirectory}};
  // Gives back the name as asked for, not the stored spelling; the matches by case below give the
  // stored one.
  if (const auto stored = StoredName(name)) return {{name, KindOf(*stored)}};
  // Every entry of the folder as spelled whose last part differs only in
  // case, in byte order.
  const std::string folder = ParentOf(path_syntax_, name);
  const std::string part = Leaf(path_syntax_, name);
  std::vector<Match> matches;
  const auto consider = [&](const std::string& entry, NameLookup::Kind kind) {
    if (ParentOf(path_syntax_, entry) == folder &&
        SameButForCase(Leaf(path_syntax_, entry), part)) {
      matches.push_back({entry, kind});
    }
  };
  for (const auto& [entry, node] : files_) consider(entry, KindOf(entry));
  for (const std::string& entry : directories_) consider(entry, NameLookup::Kind::kDirectory);
  // Files and directories were gathered one after the other, so their names have to be put in one
  // order.
  std::sort(matches.begin(), matches.end(),
            [](const Match& a, const Match& b) { return a.name < b.name; });
  return matches;
}

int FakePlatform::MissingCode(const std::string& name) const {
  const std::string parent = ParentOf(path_syntax_, name);
  // Tells a missing file from a missing folder: a bare name lies in the current folder, which is
  // taken to exist.
  return parent.empty() || IsDirectory(parent) ? kCodeFileNotFound : kCodePathNotFound;
}

std::optional<FatalError> FakePlatform::WriteOutput(std::string_view bytes) {
  // The failure is returned and not raised, as the console's output buffer expects, and none of
  // the bytes are kept.
  if (const auto code = Count(Operation::kConsoleWrite)) {
    return PlatformFailure(*code, HostOperationOf(Operation::kConsoleWrite));
  }
  console_bytes_ += bytes;
  return std::nullopt;
}

void FakePlatform::HideCursorAtLineStart() {
  cursor_hidden_ = true;
  ++cursor_moves_;
}

std::unique_ptr<InputFile> FakePlatform::OpenForReading(const std::string& name) {
  Perform(Operation::kOpen, name);
  // Asked before the file lookup, which does not know directories and would report the name as
  // missing.
  if (IsDirectory(name)) RaisePlatformFailure(kCodeAccessDenied, HostOperation::kOpen, name);
  auto found = FindFile(name);
  NodeRef node = found ? files_.at(*found) : nullptr;
  // A link is followed to the file it names.
  for (int hops = 0; node && node->kind == EntryKind::kSymbolicLink && hops < 40; ++hops) {
    found = FindFile(node->link_text);
    node = found ? files_.at(*found) : nullptr;
  }
  if (!node || node->kind == EntryKind::kSymbolicLink) {
    RaisePlatformFailure(MissingCode(name), HostOperation::kOpen, name);
  }
  // The open file carries the name found at the end of the links, in its stored spelling, and not
  // the name asked for.
  return std::make_unique<FakeInputFile>(*this, *found, std::move(node));
}

std::unique_ptr<Folder> FakePlatform::OpenStart(std::string_view path, std::string_view& rest) {
  rest = path;
  std::size_t start = 0;
  // The start keeps its separator because names are appended to it directly: "/a/b" gives "/" and
  // "a/b". With drive letters "C:/x" gives "C:/" and "x", and "C:x" gives "C:" and "x". A relative
  // path gives an empty start. `rest` is a view into `path` and must not outlive its characters.
  if (!path.empty() && IsSeparator(path_syntax_, path.front())) {
    start = 1;
  } else if (path_syntax_.drive_letters &&
             LastComponentStart(path_syntax_, path.substr(0, 2)) == 2) {
    start = path.size() > 2 && IsSeparator(path_syntax_, path[2]) ? 3 : 2;
  }
  rest.remove_prefix(start);
  return std::make_unique<FakeFolder>(*this, std::string(path.substr(0, start)));
}

std::unique_ptr<HeldInterrupts> FakePlatform::HoldInterrupts() {
  // The hold lasts until the caller destroys the object.
  return std::make_unique<FakeHeldInterrupts>(*this);
}

}  // namespace syllabra
