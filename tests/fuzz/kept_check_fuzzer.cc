// The server's check kept from one change to the next, against the same
// text opened anew and checked whole, after every change of an edit
// script. The first input byte b: its lowest bit picks the encoding of
// positions (UTF-16, or UTF-8), and the text to begin with is what
// follows, up to the first 0xFE, 1 + 40 * (b >> 1) times over (at most
// 20,000 bytes), so that a short input reaches the rule limit and fills
// the text store. Each further record, ended by 0xFE, is one change: a
// byte for its line, one for its character, one whose top three bits say
// how many lines further it ends and whose low five bits its character
// there, then the text it puts in, a byte each, but 0xFD for U+20AC and
// 0xFC for U+1F600, characters that are no byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/fake/platform.h"
#include "support/replayed_document.h"

namespace syllabra {
namespace {

constexpr char kEnd = '\xFE';
constexpr std::size_t kMostTextBytes = 20000;
constexpr int kMostChanges = 32;

std::u32string Inserted(std::string_view bytes) {
  std::u32string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte == 0xFD ? U'\u20AC' : byte == 0xFC ? U'\U0001F600' : char32_t{byte};
  }
  return text;
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace syllabra;
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = static_cast<unsigned char>(input[0]);
  const auto encoding = first & 1 ? lsp::PositionEncoding::kUtf8 : lsp::PositionEncoding::kUtf16;
  std::string_view rest = input.substr(1);
  const std::string_view body = rest.substr(0, rest.find(kEnd));
  rest.remove_prefix(std::min(rest.size(), body.size() + 1));
  std::string text;
  for (std::size_t copies = 1 + 40 * (first >> 1); copies > 0 && text.size() < kMostTextBytes;
       --copies) {
    text += body;
    if (body.empty()) break;
  }
  FakePlatform fake;
  lsp::ReplayedDocument replayed(fake, text, encoding);
  for (int change = 0; change < kMostChanges && rest.size() >= 3; ++change) {
    const std::string_view record = rest.substr(0, rest.find(kEnd));
    rest.remove_prefix(std::min(rest.size(), record.size() + 1));
    if (record.size() < 3) continue;
    const auto line = static_cast<unsigned char>(record[0]);
    const auto span = static_cast<unsigned char>(record[2]);
    const lsp::Position from{line, static_cast<unsigned char>(record[1])};
    const lsp::Position to{from.line + (span >> 5), span & 31u};
    const std::string differs = replayed.Change(from, to, Inserted(record.substr(3)));
    if (!differs.empty()) std::fprintf(stderr, "%s\n", differs.c_str());
    FUZZ_CHECK(differs.empty());
  }
  return 0;
}
