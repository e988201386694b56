// Protocol transcripts: each file under transcripts/ holds what a client
// sends ("-->" a message, "==>" raw bytes) and what the server must answer
// ("<--"), in order, the exit status ("exit N"), the folders and files that
// exist on the in-memory host ("folder PATH", "given PATH BYTES"), the
// host's path syntax where it is not POSIX's ("paths windows"), and the
// files it must hold at the end ("file PATH BYTES") or must not ("no-file
// PATH"). Raw bytes and a file's bytes take the escapes \r \n \\ and \xNN.
// An expected message matches when every field it names has that value;
// arrays match element by element and in length. The server sends nothing
// that is not expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_program.h"
#include "lsp/message_reader.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

using Json = nlohmann::json;

// The length counts the bytes of the body, not its characters, so text beyond ASCII is framed
// right; "{}" gets a length of 2.
std::string Framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Unescaped(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'x' && i + 2 < text.size()) {
      bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
      continue;
    }
    bytes += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return bytes;
}

// "PATH BYTES" cut at its first blank: the path holds none (its blanks are
// written \x20).
std::pair<std::string, std::string> PathAndBytes(const std::string& text) {
  const std::size_t blank = std::min(text.find(' '), text.size());
  return {Unescaped(text.substr(0, blank)),
          Unescaped(text.substr(std::min(blank + 1, text.size())))};
}

// Whether `actual` has every field of `expected`, with its value.
bool Matches(const Json& expected, const Json& actual) {
  // Extra fields in the answer are ignored at every depth: {"id":1} matches
  // {"id":1,"result":null}, and {} matches any object.
  if (expected.is_object()) {
    if (!actual.is_object()) return false;
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key) || !Matches(value, actual.at(key))) return false;
    }
    return true;
  }
  // An expected [] matches only an empty array, though objects inside an array may still carry
  // more fields than expected.
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (!Matches(expected[i], actual[i])) return false;
    }
    return true;
  }
  return expected == actual;
}

std::vector<Json> Messages(const std::string& stream) {
  std::size_t position = 0;
  lsp::MessageReader reader(
      [&](std::span<char> buffer) {
        const std::size_t count = std::min(buffer.size(), stream.size() - position);
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
        position += count;
        return count;
      },
      std::size_t{1} << 24);
  std::vector<Json> messages;
  Json message;
  while (reader.Next(message) == lsp::MessageReader::Status::kMessage) {
    messages.push_back(std::move(message));
  }
  return messages;
}

class Transcript : public testing::TestWithParam<std::string> {};

TEST_P(Transcript, ServerAnswersAsWritten) {
  std::ifstream file(std::string(LSP_TRANSCRIPTS) + "/" + GetParam());
  ASSERT_TRUE(file) << GetParam();
  std::string input;
  std::vector<Json> expected;
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::string>> given;
  std::vector<std::pair<std::string, std::optional<std::string>>> files;
  int status = 0;
  bool windows_paths = false;
  std::string line;
  while (std::getline(file, line)) {
    if (line.starts_with("--> ")) {
      input += Framed(line.substr(4));
    } else if (line.starts_with("==> ")) {
      input += Unescaped(line.substr(4));
    } else if (line.starts_with("<-- ")) {
      expected.push_back(Json::parse(line.substr(4)));
    } else if (line.starts_with("exit ")) {
      status = std::stoi(line.substr(5));
    } else if (line == "paths windows") {
      windows_paths = true;
    } else if (line.starts_with("folder ")) {
      folders.push_back(line.substr(7));
    } else if (line.starts_with("given ")) {
      given.push_back(PathAndBytes(line.substr(6)));
    } else if (line.starts_with("file ")) {
      files.push_back(PathAndBytes(line.substr(5)));
    } else if (line.starts_with("no-file ")) {
      files.emplace_back(Unescaped(line.substr(8)), std::nullopt);
    }
  }
  FakePlatform fake;
  fake.SetArguments({"--lsp"});
  if (windows_paths) fake.SetPathSyntax(kWindowsPathSyntax);
  for (const std::string& folder : folders) fake.AddDirectory(folder);
  for (const auto& [path, bytes] : given) fake.AddFile(path, bytes);
  fake.QueueKeyboardInput(input);
  EXPECT_EQ(RunProgram(fake), status);
  const std::vector<Json> actual = Messages(fake.console_bytes());
  for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    ASSERT_LT(i, actual.size()) << "missing: " << expected[i].dump();
    ASSERT_LT(i, expected.size()) << "not expected: " << actual[i].dump();
    EXPECT_TRUE(Matches(expected[i], actual[i]))
        << "expected " << expected[i].dump() << "\n  actual " << actual[i].dump();
  }
  for (const auto& [path, bytes] : files) {
    SCOPED_TRACE(path);
    EXPECT_EQ(fake.file(path), bytes);
  }
  EXPECT_EQ(
      fake.diagnostic_bytes(),
      status == 0 ? "" : "compile: error: --lsp: the session ended without a shutdown request\n");
}

std::vector<std::string> TranscriptNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(LSP_TRANSCRIPTS)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order; sorting keeps the order of the tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Files, Transcript, testing::ValuesIn(TranscriptNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // A test name may hold only letters, digits and underscores and must be
                           // unique, so transcript names must differ before their first dot, and
                           // not just in punctuation.
                           std::string name = info.param.substr(0, info.param.find('.'));
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace syllabra
