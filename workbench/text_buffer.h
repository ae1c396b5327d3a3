// Operations on a model text in its 2000-byte buffer, one line at a time.
// Positions count from 1, as the user counts lines and columns; nothing here
// reads or writes outside the buffer, whatever the positions it is given,
// and nothing here draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/model_state.h"

namespace vimra::workbench {

inline constexpr int TextSize = static_cast<int>(lang::TextBufferSize);
inline constexpr std::uint8_t CarriageReturn = 13;
inline constexpr std::uint8_t LineFeed = 10;
inline constexpr std::uint8_t EndMark = 26;
// A line is typed up to 255 characters, but two lines are joined only up to
// 254. A longer line, from a file written elsewhere, is held whole as it is.
inline constexpr int MaxLineLength = 255;
inline constexpr int MaxJoinedLength = 254;

// What undoing an edit puts back: the bytes it changed, from where the
// change began.
struct UndoStep {
  int offset = 0;  // from 0
  std::string bytes;
};

// The edits of one visit, oldest first. shown is the text as the last
// recorded edit left it, the line being edited counted in.
struct UndoHistory {
  TextBuffer shown{};
  std::vector<UndoStep> steps;
  std::size_t size = 0;  // bytes held in steps
};

// The history keeps at most this many bytes; beyond it, the oldest edits go.
inline constexpr std::size_t UndoLimit = std::size_t{1} << 20;

// One visit of the editor to one text.
struct EditorState {
  TextBuffer& text;
  int top = 1;        // the first line shown
  int rows = 1;       // lines shown
  int columns = 1;    // characters shown per line
  int line = 1;       // the current line's number
  int lineStart = 1;  // its first character
  int nextStart = 1;  // two after its CR; equal to lineStart on the empty line after the text
  std::string lineText{};  // the whole line, however long
  int cursor = 0;     // in lineText, 0 before the first character
  bool changed = false;
  std::uint8_t keyChar = 0;  // the key that ended the last line input
  std::uint8_t keyScan = 0;
  UndoHistory history{};
};

// The position of the CR ending the line that holds the position. A text
// found without its end (no CR before the end mark, or neither up to 2000)
// gets CR LF 26 two before where the scan stopped, and that is the answer.
int LineEnd(TextBuffer& text, int position);
// One after the nearest LF at or before the position, or 1.
int LineStart(const TextBuffer& text, int position);
// One after the last character that is neither CR nor LF before the end
// mark. A text without an end mark gets CR LF 26 at 1998 and cut is set:
// its end was lost.
int TextEnd(TextBuffer& text, bool& cut);

// The current line's number, counted from the LFs in front of it.
int CountLines(const EditorState& s);
// lineText and nextStart from lineStart.
void LoadLine(EditorState& s);
// lineText into the buffer in place of the line loaded; the rest of the text
// moves along, and what is pushed beyond 2000 is lost.
void StoreLine(EditorState& s);
// The current line is the empty one after the last line of the text: it
// gets a place in the buffer only when something is typed on it.
bool IsAfterText(const EditorState& s);

enum class JoinResult {
  Joined,
  TooLong,  // the two lines would exceed MaxJoinedLength; nothing changed
  NoLine,   // there is no line to join with
};

// Each of these stores the current line first.
// The next line moves up behind this one; the cursor stays.
JoinResult JoinNextLine(EditorState& s);
// This line moves up behind the previous one, which becomes current, with
// the cursor at the join.
JoinResult JoinPreviousLine(EditorState& s);
// The part after the cursor begins a new line below; nextStart is that line.
void SplitLine(EditorState& s);
// The last line that is not empty becomes current, the cursor at its end.
void GoToTextEnd(EditorState& s, bool& cut);

// What a paste did.
struct PasteOutcome {
  bool pasted = false;  // anything went in
  bool cut = false;     // not all of it fitted: only whole lines went in, or nothing
  int replaced = 0;     // "?" in what went in that stand for other characters
};
// Lines (cp865, without line ends) go in at the cursor, the first joined to
// the part of the line before it and the last to the part after it; the
// cursor ends behind what went in. A line that would grow beyond
// MaxLineLength goes on in a line of its own, and so does a paste beyond
// that column of a line longer already. Of lines that do not all fit in
// the buffer, the whole ones that fit go in. The current line is stored
// first and loaded anew.
PasteOutcome PasteLines(EditorState& s, const std::vector<std::string>& lines, const std::vector<int>& replaced,
                        bool endsWithLineEnd);

// The text as it stands now is where undoing begins: the history is
// emptied (a new visit, a model deleted, recalled or loaded).
void StartUndoHistory(EditorState& s);
// What changed since the last edit recorded, the line being edited counted
// in, becomes one edit. Only where lineStart, nextStart and lineText
// describe one line (after LoadLine, or after the line editor).
void RecordEdit(EditorState& s);
// The last edit is undone, after recording what was not yet; the cursor
// goes to where it began, that line loaded. False when there is none.
bool UndoEdit(EditorState& s);

// For drawing: where line n begins, 0 when the text ends before it; and the
// characters of a line up to its CR.
int FindLine(const TextBuffer& text, int n);
std::string_view LineAt(const TextBuffer& text, int start);

}  // namespace vimra::workbench
