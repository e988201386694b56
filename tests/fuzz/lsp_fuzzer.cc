// compile --lsp on any input, on the fake platform. The input is cut at
// each byte 0x00 into message bodies, each framed as the client would send
// it; bytes after a 0x01 are sent raw, unframed. The server never crashes,
// writes only well-framed JSON, and answers every request it took exactly
// once, up to the exit, wherever the requests it takes can be told.
#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "driver/run_program.h"
#include "fuzz/fuzz_check.h"
#include "lsp/message_reader.h"
#include "platform/fake/platform.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

using Json = nlohmann::json;

std::string Framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// The messages among the framed bodies that must be answered, by id, up
// to an exit: every object with an id of a number or a string, but for a
// response (a result or an error without a method). False when that cannot
// be told: a body that is no JSON is read past to the next Content-Length
// header, which may stand inside it.
bool CountRequests(std::string_view body, std::map<std::string, int>& requests, bool& open) {
  if (!open) return true;
  Json message = Json::parse(body, nullptr, false);
  // Half a surrogate pair stands for the replacement character.
  if (std::string text(body); message.is_discarded() && lsp::ReplaceLoneSurrogates(text)) {
    message = Json::parse(text, nullptr, false);
  }
  if (message.is_discarded()) {
    return UpperCased(std::string(body)).find("CONTENT-LENGTH:") == std::string::npos;
  }
  if (!message.is_object()) return true;
  const auto method = message.find("method");
  const bool has_method = method != message.end() && method->is_string();
  if (has_method && method->get<std::string>() == "exit") {
    open = false;
    return true;
  }
  const auto id = message.find("id");
  if (id == message.end() || !(id->is_number_integer() || id->is_string())) return true;
  if (!has_method && (message.contains("result") || message.contains("error"))) return true;
  ++requests[id->dump()];
  return true;
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace syllabra;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t raw_start = input.find('\x01');
  const std::string_view framed = input.substr(0, raw_start);
  std::string stream;
  std::map<std::string, int> requests;
  bool open = true;
  bool exact = raw_start == std::string_view::npos;
  for (std::size_t at = 0; at <= framed.size();) {
    const std::size_t end = std::min(framed.find('\0', at), framed.size());
    const std::string_view body = framed.substr(at, end - at);
    stream += Framed(body);
    exact = CountRequests(body, requests, open) && exact;
    at = end + 1;
  }
  if (raw_start != std::string_view::npos) stream += input.substr(raw_start + 1);

  FakePlatform fake;
  fake.SetArguments({"--lsp"});
  fake.QueueKeyboardInput(stream);
  const int status = RunProgram(fake);
  FUZZ_CHECK(status == 0 || status == 1);

  const std::string& output = fake.console_bytes();
  std::size_t position = 0;
  lsp::MessageReader reader(
      [&](std::span<char> buffer) {
        const std::size_t count = std::min(buffer.size(), output.size() - position);
        std::copy_n(output.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
        position += count;
        return count;
      },
      std::size_t{1} << 26);
  std::map<std::string, int> answers;
  Json message;
  for (;;) {
    const auto read = reader.Next(message);
    if (read == lsp::MessageReader::Status::kEnd) break;
    FUZZ_CHECK(read == lsp::MessageReader::Status::kMessage);
    FUZZ_CHECK(message.is_object());
    const auto id = message.find("id");
    if (id != message.end() && !id->is_null()) ++answers[id->dump()];
  }
  if (exact) FUZZ_CHECK(answers == requests);
  return 0;
}
