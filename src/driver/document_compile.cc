#include "driver/document_compile.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/rule_syntax_error.h"
#include "driver/command_line.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "object/object_layout.h"
#include "object/write_object_file.h"
#include "platform/memory/text_input_file.h"
#include "platform/memory/unattended_console.h"
#include "source/compile_all.h"
#include "source/exception_table.h"
#include "source/load_source.h"
#include "text/latin1.h"

namespace syllabra {
namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// `text` as lines of a message: no control byte, no blank at either end of
// a line, no empty line. A report's CR LF, its bell and the cursor's
// moves go; what the lines say stays.
std::string MessageLines(std::string_view text) {
  std::string lines;
  std::string line;
  const auto end_line = [&] {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) {
      if (!lines.empty()) lines += '\n';
      lines.append(line, first, line.find_last_not_of(' ') + 1 - first);
    }
    line.clear();
  };
  for (const char c : text) {
    if (c == '\n') {
      end_line();
    } else if (!IsControl(static_cast<unsigned char>(c))) {
      line += c;
    }
  }
  end_line();
  return lines;
}

// A report in the synthesizer's bytes as UTF-8, without the C1 controls,
// which are no text either.
std::string ReportAsText(std::string_view report) {
  std::string bytes;
  for (const char c : report) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 || byte > 0x9F) bytes += c;
  }
  return Latin1AsUtf8(bytes);
}

std::string FirstLine(std::string_view text) {
  return std::string(text.substr(0, text.find('\n')));
}

lsp::CompileOutcome Failed(const lsp::CompileRequest& request, std::string_view report,
                           std::string_view diagnostic) {
  return {false, MessageLines(request.source_name + ": no object written\n" + ReportAsText(report) +
                              "\n" + FirstLine(diagnostic))};
}

// Which file on disk the document is, if it has been saved: the one file
// the object may never replace.
std::optional<FileIdentity> DocumentFile(Files& files, const std::string& name) {
  try {
    return files.OpenForReading(name)->identity();
  } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): a document never saved
    return std::nullopt;
  }
}

}  // namespace

lsp::CompileOutcome CompileDocument(Files& files, const lsp::CompileRequest& request) {
  TextStore store;
  CompileContext context;
  try {
    ArgumentList arguments(store);
    ExceptionTable table(store);
    arguments.Add(request.source_name, false);
    if (request.layout.chain_mode) arguments.Add("/C", false);
    if (request.layout.autoload_mode) arguments.Add("/A", false);
    const StoredText source(store, request.source_name);
    const StoredText object(store, request.object_name);

    TextInputFile input(request.text, request.source_name);
    context.place.file = request.source_name;
    RunEndingSink sink;
    LoadLines(input, table, store, sink, context.place);
    UnattendedConsole console;
    const int ram_used =
        CompileAll(table, {source.value(), object.value(), request.layout.autoload_mode}, context,
                   store, console);
    const std::string bytes = ObjectFileBytes(table, request.layout, context.foreign_characters);
    WriteObjectFile(files, request.object_name, DocumentFile(files, request.source_name), bytes);

    std::string message = request.object_name + " written: " + std::to_string(bytes.size()) +
                          " bytes. Total RAM used: " + std::to_string(ram_used) + " bytes.";
    if (context.foreign_characters && request.layout.autoload_mode) {
      message += " Foreign character support enabled.";
    }
    return {true, MessageLines(message)};
  } catch (const RuleSyntaxError& error) {
    return Failed(request, SyntaxErrorReport(error), SyntaxErrorDiagnostic(error, {}));
  } catch (const FatalError& error) {
    return Failed(request, FatalErrorReport(error), FatalErrorDiagnostic(error, context.place, {}));
  }
}

}  // namespace syllabra
