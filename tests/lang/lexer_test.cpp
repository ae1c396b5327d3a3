/*
 * Feeds small texts to the scanner and compares the tokens, messages and positions that come out.
 * ScanAll does the work for most tests: it sets up a context, calls StartScan once and then
 * NextToken until the end token, and flattens the result into a string that is easy to compare.
 * The last test asks DisplayText directly for the wording used in messages.
 */
#include "lang/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_helpers.h"
#include "lang/compile_context.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace vimra::lang {
namespace {

using testing::Messages;
using testing::Text;

// Scans a whole text and prints every token as code, its text for numbers,
// names and strings, and "^" when a line break came before it (the text
// begins with one, which is not shown).
struct Scan {
  std::string tokens;
  std::vector<std::string> errors;
  // Line and column of the tokens, in the same order as they appear in the string; the end token
  // is not included.
  std::vector<std::pair<int, int>> positions;
};

// With addEnd false the text is merely converted to code page 865, which lets a test decide itself
// whether and where an end mark stands.
Scan ScanAll(std::string_view utf8, bool addEnd = true) {
  static std::string text;
  text = addEnd ? Text(utf8) : platform::Utf8ToCp865(utf8);
  static CompiledModel model;
  CompileContext ctx;
  ctx.model = &model;
  // The head of the error list is kept in first, because Messages reads the list from there once
  // scanning is over.
  CompileError* first = platform::HeapNew<CompileError>(model.arena);
  ctx.currentError = first;
  StartScan(ctx, text);
  Scan scan;
  // The bound makes a scanner that never reaches TokEnd fail a comparison instead of hanging the
  // test.
  for (int guard = 0; guard < 1000; ++guard) {
    NextToken(ctx);
    if (ctx.scan.token == TokEnd) break;
    if (!scan.tokens.empty()) scan.tokens += ' ';
    if (ctx.scan.newLineBefore && !scan.tokens.empty()) scan.tokens += '^';
    scan.tokens += std::to_string(ctx.scan.token);
    const std::uint8_t t = ctx.scan.token;
    if (t == TokNumber || t == TokIdentifier || t == TokString || t == TokEvent)
      scan.tokens += ":" + platform::Cp865ToUtf8(ctx.scan.tokenText.View());
    scan.positions.emplace_back(ctx.scan.tokenLine, ctx.scan.tokenColumn);
  }
  scan.errors = Messages(first);
  return scan;
}

struct TokenCase {
  const char* text;
  const char* tokens;
};

TEST(Lexer, TokenSequences) {
  const TokenCase cases[] = {
      {"x:=2", "51:X 20 49:2"},
      {"x := 2", "51:X 20 49:2"},
      {"1..5", "49:1 50 49:5"},
      {".5", "49:0.5"},
      {"..", "50"},
      {"2.5e-3", "49:2.5E-3"},
      {"3e x", "49:3E  51:X"},
      {"pi", "49:3.141592653589"},
      {"h3 H10 HX H0", "53:H3 51:H10 51:HX 53:H0"},
      {"sin coeff integrate rk4 size", "56 78 72 75 69"},
      {"mod div and or not if then else endif", "22 23 24 25 26 27 28 29 30"},
      {"a<=b a>=b a<>b a<b a>b a=b", "51:A 18 51:B 51:A 16 51:B 51:A 19 51:B 51:A 17 51:B 51:A 15 51:B 51:A 14 51:B"},
      {"; , : ( ) [ ] - + / * ^", "2 3 4 5 6 7 8 9 10 11 12 13"},
      {"'data.tab'", "54:DATA.TAB"},
      {"æble ÆBLE _x1", "51:ÆBLE 51:ÆBLE 51:_X1"},
      {"abcdefghijklmnopqrst", "51:ABCDEFGHIJKLMNO"},
      {"x // a comment\ny", "51:X ^51:Y"},
      {"3.", "49:3."},
      {"1.2.3", "49:1.2 49:0.3"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(ScanAll(c.text).tokens, c.tokens) << c.text;
}

TEST(Lexer, IllegalCharactersAreReportedWhereTheyStand) {
  const Scan scan = ScanAll("x\n\ty ü");
  EXPECT_EQ(scan.tokens, "51:X ^51:Y");
  EXPECT_EQ(scan.errors, (std::vector<std::string>{"2:1 Illegalt tegn.", "2:4 Illegalt tegn."}));
}

TEST(Lexer, PositionsCountFromOneAndCarriageReturnIsAColumn) {
  const Scan scan = ScanAll("ab cd\n  e");
  ASSERT_EQ(scan.positions.size(), 3u);
  EXPECT_EQ(scan.positions[0], std::make_pair(1, 1));
  EXPECT_EQ(scan.positions[1], std::make_pair(1, 4));
  EXPECT_EQ(scan.positions[2], std::make_pair(2, 3));
}

TEST(Lexer, StopsAtTheEndMarkAndAtTheEndOfATextWithoutOne) {
  EXPECT_EQ(ScanAll(std::string("a\x1a b", 4), false).tokens, "51:A");
  EXPECT_EQ(ScanAll("a b", false).tokens, "51:A 51:B");
  EXPECT_EQ(ScanAll("x //", false).tokens, "51:X");
  EXPECT_EQ(ScanAll("'never closed", false).tokens, "54:NEVER CLOSED");
  // The explicit length keeps the zero byte and the b behind it; a zero byte is reported as
  // illegal and is not taken for the end mark.
  EXPECT_EQ(ScanAll(std::string("a\0b", 3), false).errors, std::vector<std::string>{"1:2 Illegalt tegn."});
}

TEST(Lexer, ExpectNamesWhatIsMissing) {
  EXPECT_EQ(DisplayText(TokRightParen, true), "\")\"");
  EXPECT_EQ(DisplayText(TokIdentifier, true), "Funktions-navn");
  EXPECT_EQ(DisplayText(TokIdentifier, false), "Identifier");
  EXPECT_EQ(DisplayText(TokString, false), "Filnavn");
  EXPECT_EQ(DisplayText(TokPlus, false), "??");
}

}  // namespace
}  // namespace vimra::lang
