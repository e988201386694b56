/*
 * Answers lookups by translating in both directions. A client's position becomes a line and byte
 * column through ClientPositions, the language features work on the document's lines, and the
 * places they give are turned back into the client's encoding. Text bound for display goes from
 * Latin-1 to UTF-8. A position that has no place in the document gives an empty answer and not an
 * error. Semantic tokens take no position: they are computed for all lines, with type numbers that
 * index the legend.
 */
#include "lsp/lookup_replies.h"

#include "lsp/document_positions.h"
#include "lsp/language_features.h"
#include "lsp/rule_tokens.h"
#include "text/latin1.h"

namespace syllabra::lsp {
namespace {

// The index of the type of `kind` in the legend; -1 for a token that the
// diagnostic marks.
int TokenType(TokenKind kind) {
  // The numbers are indexes into TokenTypeLegend(), so both must change together: kSeparator gives
  // 3, which is "keyword" there. With no default case, a compiler can warn when a new kind is not
  // handled.
  switch (kind) {
    case TokenKind::kComment:
      return 0;
    case TokenKind::kPattern:
      return 1;
    case TokenKind::kBracket:
    case TokenKind::kPunctuation:
      return 2;
    case TokenKind::kSeparator:
      return 3;
    case TokenKind::kPhoneme:
      return 4;
    case TokenKind::kLetter:
      return 5;
    case TokenKind::kDigit:
      return 6;
    case TokenKind::kUnknownPair:
    case TokenKind::kLoneLetter:
      return -1;
  }
  return -1;
}

}  // namespace

std::optional<std::string> HoverAt(const OpenDocument& document, PositionEncoding encoding,
                                   const std::optional<Position>& position) {
  const auto place = ClientPositions(document, encoding).PlaceOf(position);
  const auto text = place ? HoverText(document.lines, place->line, place->column) : std::nullopt;
  if (!text) return std::nullopt;
  return Latin1AsUtf8(*text);
}

std::vector<CompletionItem> CompletionItemsAt(const OpenDocument& document,
                                              PositionEncoding encoding,
                                              const std::optional<Position>& position) {
  const ClientPositions positions(document, encoding);
  const auto place = positions.PlaceOf(position);
  if (!place) return {};
  std::vector<CompletionItem> items;
  const std::string& line = document.lines[place->line];
  // The edit replaces the bytes from `start` up to the cursor. When a letter that begins a name
  // stands before column 7, that is 6 to 7, so accepting the item does not double the letter.
  const std::size_t start = CompletionStart(line, place->column);
  for (const Completion& item : CompletionsAt(line, place->column)) {
    items.push_back({item.label,
                     item.kind == Completion::Kind::kPhonemeName ? CompletionItemKind::kConstant
                                                                 : CompletionItemKind::kText,
                     Latin1AsUtf8(item.detail),
                     {positions.OnLine(place->line, start, place->column), item.label}});
  }
  return items;
}

const std::vector<std::string>& TokenTypeLegend() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::vector<std::string> kTokenTypes = {
      "comment", "string", "operator", "keyword", "function", "variable", "number"};
  return kTokenTypes;
}

std::vector<std::size_t> SemanticTokensOf(const OpenDocument& document, PositionEncoding encoding) {
  // Five numbers per token: lines since the previous token, characters since its start (or since
  // the line's start on a new line), length, type and modifiers. Tokens at 0:0, 0:4 and 2:1 begin
  // with 0,0 then 0,4 then 2,1. The numbers are unsigned, so tokens must come in rising order.
  std::vector<std::size_t> data;
  Position previous;
  for (std::size_t line = 0; line < document.lines.size(); ++line) {
    for (const Token& token : TokensOfLine(document.lines[line])) {
      const int type = TokenType(token.kind);
      // A skipped token leaves `previous` alone, so the next one is measured from the last token
      // that was really sent.
      if (type < 0) continue;
      // Token offsets are bytes within the line. Both ends are converted, because the length must
      // be in the client's units too.
      const std::size_t start = document.text.LineStart(line) + token.start;
      const Position from = document.text.PositionOf(start, encoding);
      const Position to = document.text.PositionOf(start + token.length, encoding);
      data.push_back(from.line - previous.line);
      data.push_back(from.line == previous.line ? from.character - previous.character
                                                : from.character);
      data.push_back(to.character - from.character);
      data.push_back(static_cast<std::size_t>(type));
      data.push_back(0);
      previous = from;
    }
  }
  return data;
}

std::vector<DocumentSymbol> DocumentSymbolsOf(const OpenDocument& document,
                                              PositionEncoding encoding) {
  const ClientPositions positions(document, encoding);
  std::vector<DocumentSymbol> symbols;
  for (const Symbol& symbol : SymbolsOf(document.lines)) {
    symbols.push_back({Latin1AsUtf8(symbol.name),
                       positions.OnLine(symbol.line, 0, document.lines[symbol.line].size())});
  }
  return symbols;
}

std::optional<Location> DefinitionAt(const std::string& uri, const OpenDocument& document,
                                     PositionEncoding encoding,
                                     const std::optional<Position>& position) {
  const ClientPositions positions(document, encoding);
  const auto place = positions.PlaceOf(position);
  // Only an earlier rule counts as the definition, so the first rule with a given pattern has none
  // and gives an empty answer.
  const auto line = place ? DefinitionOf(document.lines, place->line) : std::nullopt;
  if (!line) return std::nullopt;
  return positions.WholeLine(uri, *line);
}

std::vector<Location> ReferencesAt(const std::string& uri, const OpenDocument& document,
                                   PositionEncoding encoding,
                                   const std::optional<Position>& position) {
  const ClientPositions positions(document, encoding);
  std::vector<Location> locations;
  if (const auto place = positions.PlaceOf(position)) {
    for (const std::size_t line : ReferencesOf(document.lines, place->line)) {
      locations.push_back(positions.WholeLine(uri, line));
    }
  }
  return locations;
}

}  // namespace syllabra::lsp
