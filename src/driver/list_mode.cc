#include "driver/list_mode.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driver/echoed_lines.h"
#include "driver/exit_status.h"
#include "driver/rebuild_check.h"
#include "errors/diagnostic.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "object/object_listing.h"
#include "text/line_end.h"

namespace syllabra {
namespace {

// The start of a file, at most one byte more than the lister takes.
struct FileStart {
  std::string bytes;
  bool end_seen = false;
};

// Reads as much of the file as the lister takes. A file that cannot be
// read is reported here, and the other files are still listed; only the
// failures of opening and reading this file are taken here, any other
// ends the run where the listing mode ends it.
std::optional<FileStart> ReadFileStart(Files& files, const std::string& name, Console& console) {
  try {
    const auto file = files.OpenForReading(name);
    FileStart start;
    start.bytes.resize(kLargestListedFile + 1);
    std::size_t filled = 0;
    while (filled < start.bytes.size()) {
      const std::size_t count = file->Read(std::span<char>(start.bytes).subspan(filled));
      if (count == 0) break;
      filled += count;
    }
    start.end_seen = filled <= kLargestListedFile;
    start.bytes.resize(std::min(filled, kLargestListedFile));
    file->Close();
    return start;
  } catch (const FatalError& error) {
    console.WriteDiagnostic(
        FatalErrorDiagnostic(error, {}, console.StyleOfDiagnostics(), InputFileKind::kObject));
    return std::nullopt;
  }
}

// Lists one file; gives whether the listing compiles back to its bytes.
bool ListOneFile(const std::string& name, const FileStart& file, Console& console) {
  ObjectListing listing = ListObjectFile(name, file.bytes, file.end_seen, ListingStyle::kReadable);
  std::vector<std::string> problems;
  for (const ListingProblem& problem : listing.problems) {
    problems.push_back("offset " + std::to_string(problem.offset) + ": " + problem.text);
  }
  if (!file.end_seen) {
    problems.push_back("offset " + std::to_string(kLargestListedFile) + ": the file goes on past " +
                       std::to_string(kLargestListedFile) +
                       " bytes, more than any object file holds; the rest is not read");
  }
  if (problems.empty()) {
    // Compiling the listing is the proof; where the readable form does not
    // fit in the text store, the shortest form may.
    RebuildResult result =
        RebuildFromListing(listing.rebuild, listing.header + listing.body, file.bytes);
    if (result.out_of_store) {
      ObjectListing shortest =
          ListObjectFile(name, file.bytes, file.end_seen, ListingStyle::kShortest);
      const RebuildResult again =
          RebuildFromListing(shortest.rebuild, shortest.header + shortest.body, file.bytes);
      if (again.same_bytes) {
        listing = std::move(shortest);
        result = again;
      }
    }
    if (!result.same_bytes) problems.push_back(result.failure);
  }

  std::string text = listing.header;
  if (!problems.empty()) {
    text += "; not an exact round trip: " + std::to_string(problems.size()) +
            (problems.size() == 1 ? " problem" : " problems") + ", shown on standard error";
    text += kLineEnd;
  }
  text += listing.body;
  console.Write(EchoedLines(console, text));
  if (!problems.empty()) {
    console.Flush();
    for (const std::string& problem : problems) {
      console.WriteDiagnostic(
          DiagnosticLine(name, Severity::kError, problem, console.StyleOfDiagnostics()));
    }
  }
  return problems.empty();
}

}  // namespace

int RunListMode(Platform& platform, const ModeFlags& flags) {
  Console& console = platform.console();
  int status = kListExact;
  bool listed_one = false;
  for (const FileArgument& argument : flags.files) {
    const std::string& name = argument.name;
    const std::optional<FileStart> file = ReadFileStart(platform.files(), name, console);
    if (!file) {
      status = kListUnreadable;
      continue;
    }
    if (IsSourceText(file->bytes)) {
      console.WriteDiagnostic(DiagnosticLine(name, Severity::kError,
                                             "this is a source file, not an object file",
                                             console.StyleOfDiagnostics()));
      status = std::max(status, kListInexact);
      continue;
    }
    // An empty line between two listings.
    if (listed_one) console.Write(kLineEnd);
    listed_one = true;
    if (!ListOneFile(name, *file, console)) status = std::max(status, kListInexact);
  }
  return status;
}

}  // namespace syllabra
