// The lexer: one model text into tokens with their line and column, and the
// two small parser routines every compiler routine uses, Expect and SkipLine.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace vimra::lang {

// Token codes. The numbers are fixed: compiled nodes carry the operator and
// function codes.
enum TokenCode : std::uint8_t {
  TokIllegal = 0,
  TokEnd = 1,  // character 26
  TokSemicolon = 2,
  TokComma = 3,
  TokColon = 4,
  TokLeftParen = 5,
  TokRightParen = 6,
  TokLeftBracket = 7,
  TokRightBracket = 8,
  TokMinus = 9,
  TokPlus = 10,
  TokSlash = 11,
  TokStar = 12,
  TokPower = 13,
  TokEqual = 14,
  TokGreater = 15,
  TokGreaterEqual = 16,
  TokLess = 17,
  TokLessEqual = 18,
  TokNotEqual = 19,
  TokAssign = 20,
  TokNegate = 21,  // unary minus; only in nodes
  TokMod = 22,
  TokDiv = 23,
  TokAnd = 24,
  TokOr = 25,
  TokNot = 26,
  TokIf = 27,
  TokThen = 28,
  TokElse = 29,
  TokEndIf = 30,
  TokRepeat = 31,
  TokUntil = 32,
  TokWhile = 33,
  TokDo = 34,
  TokEndWhile = 35,
  TokFor = 36,
  TokTo = 37,
  TokStep = 38,
  TokNext = 39,
  TokStop = 40,
  TokClearScreen = 41,
  TokArray = 42,
  TokRead = 43,
  TokWrite = 44,
  TokFunc = 45,
  TokEndFunc = 46,
  TokReturn = 47,
  TokNull = 48,
  TokNumber = 49,  // PI too
  TokRange = 50,   // ..
  TokIdentifier = 51,
  TokCall = 52,    // user function call; only in the compiler
  TokEvent = 53,   // H0..H9
  TokString = 54,
  TokComment = 55,  // never returned
  TokSin = 56,
  TokCos = 57,
  TokTan = 58,
  TokAtn = 59,
  TokLn = 60,
  TokLog = 61,
  TokExp = 62,
  TokSqr = 63,
  TokAbs = 64,
  TokInt = 65,
  TokRound = 66,
  TokFrak = 67,
  TokFak = 68,
  TokSize = 69,
  TokRandom = 70,
  TokSgn = 71,
  TokIntegrate = 72,
  TokEuler = 73,
  TokRk2 = 74,
  TokRk4 = 75,
  TokInterpolate = 76,
  TokFit = 77,
  TokCoeff = 78,
  TokCoeff4 = 79,  // COEFF with four arguments; only in the compiler
};

inline constexpr std::uint8_t EndOfText = 26;
inline constexpr std::uint8_t LineFeed = 10;
inline constexpr std::uint8_t CarriageReturn = 13;
inline constexpr std::size_t NameLength = 15;
inline constexpr std::size_t MessageLength = 40;

using Name = platform::ShortString<NameLength>;

// One compile error; a text's errors form a list that always ends in one
// unfilled record, so a text without errors has a list of one record.
struct CompileError {
  std::uint16_t line = 0;
  std::uint16_t column = 0;
  platform::ShortString<MessageLength> message;
  CompileError* next = nullptr;
};

// The lexer's view of one text. The text is read up to its character 26, or
// up to its end when it has none: past either, the lexer sees only 26.
struct ScanState {
  std::string_view text;
  std::size_t position = 0;  // index of the next character to read
  std::uint8_t ch = LineFeed;
  std::uint16_t line = 0;
  std::uint16_t column = 0;
  std::uint16_t tokenLine = 0;
  std::uint16_t tokenColumn = 0;
  std::uint8_t token = TokIllegal;
  Name tokenText;
  bool newLineBefore = false;
};

struct CompileContext;

void StartScan(CompileContext& ctx, std::string_view text);
void NextChar(CompileContext& ctx);
void NextToken(CompileContext& ctx);
void ReportError(CompileContext& ctx, std::string_view message, bool atToken);
void Expect(CompileContext& ctx, std::uint8_t code, bool missing);
void SkipLine(CompileContext& ctx, std::string_view message, bool atToken);

// The text Expect puts before " mangler." or " forventet.".
std::string_view DisplayText(std::uint8_t code, bool missing);

}  // namespace vimra::lang
