/*
 * Cuts a text into tokens, one at a time and on demand. NextChar keeps one character of lookahead
 * in ctx.scan.ch together with line and column; NextToken picks a scan routine by that character
 * and leaves the result in token and tokenText, where the parser reads it. StartScan must come
 * first, and ctx.currentError must point at a record before NextToken is called, since it writes
 * the position there. Expect, SkipLine and ReportError build on this to check symbols, give up a
 * line and collect messages.
 */
#include "lang/lexer.h"

#include <iterator>
#include <string_view>

#include "lang/compile_context.h"
#include "lang/compiled_model.h"
#include "platform/danish_case.h"
#include "platform/heap.h"

namespace vimra::lang {

namespace {

using platform::UpCaseDanish;

// Keywords 1..28 give the codes 22..49, functions 1..23 the codes 56..78.
// Arrays of characters, not of views: a table of pointers would need
// writable storage for their relocation.
constexpr char Keywords[28][12]{
    "MOD",  "DIV",  "AND",   "OR",   "NOT",   "IF",   "THEN",     "ELSE",  "ENDIF", "REPEAT",
    "UNTIL", "WHILE", "DO",  "ENDWHILE", "FOR", "TO", "STEP",     "NEXT",  "STOP",  "CLEARSCREEN",
    "ARRAY", "READ", "WRITE", "FUNC", "ENDFUNC", "RETURN", "NULL", "PI",
};
// The place in the table decides the code, so a name put in the middle shifts the codes of those
// behind it. Rows of 12 just hold INTERPOLATE with its closing zero.
constexpr char Functions[23][12]{
    "SIN", "COS", "TAN",   "ATN",   "LN",  "LOG",       "EXP", "SQR",  "ABS",  "INT",  "ROUND", "FRAK",
    "FAK", "SIZE", "RANDOM", "SGN", "INTEGRATE", "EULER", "RK2", "RK4", "INTERPOLATE", "FIT", "COEFF",
};

// The single-character tokens at the position of their code; the blank only
// keeps code 16 free for >=.
constexpr std::string_view SymbolChars = "\x1a;,:()[]-+/*^=> <";

constexpr std::string_view PiText = "3.141592653589";

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// A character that may start a name (after upper-casing).
bool IsNameStart(std::uint8_t u) { return (u >= 'A' && u <= 'Z') || u == 146 || u == 157 || u == 143 || u == '_'; }

// Digits may follow but not open a name; NextToken sends a leading digit to ScanNumber.
bool IsNameChar(std::uint8_t u) { return IsNameStart(u) || IsDigit(u); }

// Text is stored in upper case, which makes keywords and names independent of case. ScanString
// uses this too, so string texts are upper-cased as well.
void AppendChar(CompileContext& ctx) {
  ctx.scan.tokenText.Append(static_cast<char>(UpCaseDanish(ctx.scan.ch)));
  NextChar(ctx);
}

void ScanNumber(CompileContext& ctx) {
  ScanState& s = ctx.scan;
  s.token = TokNumber;
  if (s.ch == '.') {
    NextChar(ctx);
    if (s.ch == '.') {
      NextChar(ctx);
      s.token = TokRange;
      return;
    }
    // .5 is stored as 0.5; the digits are added by the loop below.
    s.tokenText.Assign("0.");
  }
  while (IsDigit(s.ch)) AppendChar(ctx);
  if (s.ch == '.') {
    NextChar(ctx);
    if (s.ch == '.') {
      // 1..5: leave both dots for the range token that follows.
      --s.position;
      --s.column;
      return;
    }
    s.tokenText.Append('.');
    while (IsDigit(s.ch)) AppendChar(ctx);
  }
  // The first call takes the E, the second the sign or first digit after it: in 1E-5 the loop is
  // left with the 5.
  if (UpCaseDanish(s.ch) == 'E') {
    AppendChar(ctx);
    AppendChar(ctx);
    while (IsDigit(s.ch)) AppendChar(ctx);
  }
}

void ScanWord(CompileContext& ctx) {
  ScanState& s = ctx.scan;
  while (IsNameChar(UpCaseDanish(s.ch))) AppendChar(ctx);
  const std::string_view word = s.tokenText.View();
  // Keywords are tried first, then events, then functions; what is left is an identifier. Counting
  // k down to 1 ends the loop without wrapping the unsigned index. MOD has k = 1 and gets 22.
  for (std::size_t k = std::size(Keywords); k >= 1; --k) {
    if (std::string_view(Keywords[k - 1]) == word) {
      s.token = static_cast<std::uint8_t>(21 + k);
      // PI, the last keyword, shares its code with numbers, so its name is replaced by digits and
      // the parser sees a constant.
      if (s.token == TokNumber) s.tokenText.Assign(PiText);
      return;
    }
  }
  // Exactly H and one digit: H1 is an event, H12 an identifier. The text keeps the digit.
  if (word.size() == 2 && word[0] == 'H' && IsDigit(static_cast<std::uint8_t>(word[1]))) {
    s.token = TokEvent;
    return;
  }
  for (std::size_t j = std::size(Functions); j >= 1; --j) {
    if (std::string_view(Functions[j - 1]) == word) {
      s.token = static_cast<std::uint8_t>(55 + j);
      return;
    }
  }
  s.token = TokIdentifier;
}

// The quotes are not stored. A string without a closing quote runs on over line ends to the end of
// the text.
void ScanString(CompileContext& ctx) {
  ScanState& s = ctx.scan;
  s.token = TokString;
  NextChar(ctx);
  while (s.ch != '\'' && s.ch != EndOfText) AppendChar(ctx);
  if (s.ch == '\'') NextChar(ctx);
}

void ScanSymbol(CompileContext& ctx) {
  ScanState& s = ctx.scan;
  const std::size_t at = SymbolChars.find(static_cast<char>(s.ch));
  // The place in SymbolChars plus one is the code: the semicolon at place 1 gives 2. An unknown
  // character is still stepped over below, so NextToken's loop moves on.
  s.token = at == std::string_view::npos ? static_cast<std::uint8_t>(TokIllegal) : static_cast<std::uint8_t>(at + 1);
  NextChar(ctx);
  if (s.token == TokColon && s.ch == '=') {
    s.token = TokAssign;
    NextChar(ctx);
  } else if ((s.token == TokGreater || s.token == TokLess) && s.ch == '=') {
    s.token = s.token == TokGreater ? TokGreaterEqual : TokLessEqual;
    NextChar(ctx);
  } else if (s.token == TokLess && s.ch == '>') {
    s.token = TokNotEqual;
    NextChar(ctx);
  } else if (s.token == TokSlash && s.ch == '/') {
    s.token = TokComment;
    while (s.ch != LineFeed && s.ch != EndOfText) NextChar(ctx);
  }
}

}  // namespace

// Resets the whole scan state but reads nothing; a call of NextToken must follow to get the first
// token.
void StartScan(CompileContext& ctx, std::string_view text) {
  ctx.scan = ScanState{};
  ctx.scan.text = text;
}

void NextChar(CompileContext& ctx) {
  ScanState& s = ctx.scan;
  // The end of the text is final: nothing behind it is ever read.
  if (s.ch == EndOfText) return;
  // A line feed is counted when it is left, not when it is read, so it still belongs to the line
  // it ends. The column goes to 0 here and to 1 just below.
  if (s.ch == LineFeed) {
    ++s.line;
    s.column = 0;
    s.newLineBefore = true;
  }
  ++s.column;
  s.ch = s.position < s.text.size() ? static_cast<std::uint8_t>(s.text[s.position]) : EndOfText;
  ++s.position;
}

void NextToken(CompileContext& ctx) {
  ScanState& s = ctx.scan;
  // ReportError cannot signal a full arena itself, so the check on each token is what stops the
  // text.
  if (ctx.model->arena.memoryFlag == 0) throw CompileAbort{OutOfMemory};
  s.newLineBefore = false;
  // Sets the position for errors not tied to a token: just behind the previous token, where a
  // missing symbol should have stood. This must be done before blanks are skipped.
  ctx.currentError->line = s.line;
  ctx.currentError->column = s.column;
  do {
    s.tokenText.Assign("");
    while (s.ch == LineFeed || s.ch == CarriageReturn || s.ch == ' ') NextChar(ctx);
    s.tokenLine = s.line;
    s.tokenColumn = s.column;
    const std::uint8_t u = UpCaseDanish(s.ch);
    if (IsDigit(u) || u == '.') ScanNumber(ctx);
    else if (IsNameStart(u)) ScanWord(ctx);
    else if (s.ch == '\'') ScanString(ctx);
    else ScanSymbol(ctx);
    if (s.token == TokIllegal) ReportError(ctx, "Illegalt tegn.", true);
  } while (s.token == TokIllegal || s.token == TokComment);
}

// Fills the current record and then hangs an empty one behind it for the next error, so after a
// successful call the last record in the list holds no message.
void ReportError(CompileContext& ctx, std::string_view message, bool atToken) {
  CompileError* current = ctx.currentError;
  current->message.Assign(message);
  if (atToken && ctx.scan.ch != EndOfText) {
    current->line = ctx.scan.tokenLine;
    current->column = ctx.scan.tokenColumn;
  }
  // Without room for the next record the list stays as it is; the next
  // token then ends the text for lack of memory.
  CompileError* fresh = platform::HeapNew<CompileError>(ctx.model->arena);
  if (!fresh) return;
  // The fresh record inherits the position, so a second error before the next token still has a
  // place to point at.
  fresh->line = current->line;
  fresh->column = current->column;
  current->next = fresh;
  ctx.currentError = fresh;
}

std::string_view DisplayText(std::uint8_t code, bool missing) {
  switch (code) {
    case TokComma: return "\",\"";
    case TokColon: return "\":\"";
    case TokLeftParen: return "\"(\"";
    case TokRightParen: return "\")\"";
    case TokLeftBracket: return "\"[\"";
    case TokRightBracket: return "\"]\"";
    case TokAssign: return "\":=\"";
    case TokEndIf: return "\"ENDIF\"";
    case TokUntil: return "\"UNTIL\"";
    case TokEndWhile: return "\"ENDWHILE\"";
    case TokTo: return "\"TO\"";
    case TokEndFunc: return "\"ENDFUNC\"";
    case TokNumber: return "Konstant";
    case TokRange: return "\"..\"";
    case TokIdentifier: return missing ? "Funktions-navn" : "Identifier";
    case TokString: return "Filnavn";
    default: return "??";
  }
}

// On a mismatch the token stays current and the parser goes on as if the symbol had been there. A
// missing bracket gives the message ")" mangler. or ")" forventet., depending on missing.
void Expect(CompileContext& ctx, std::uint8_t code, bool missing) {
  if (ctx.scan.token == code) {
    NextToken(ctx);
    return;
  }
  std::string message(DisplayText(code, missing));
  message += missing ? " mangler." : " forventet.";
  ReportError(ctx, message, false);
}

void SkipLine(CompileContext& ctx, std::string_view message, bool atToken) {
  // Reported before skipping, while the scan still stands at the offending token. The loop stops
  // on the line feed without passing it, so NextToken passes it and sets newLineBefore.
  ReportError(ctx, message, atToken);
  while (ctx.scan.ch != LineFeed && ctx.scan.ch != EndOfText) NextChar(ctx);
  NextToken(ctx);
}

}  // namespace vimra::lang
