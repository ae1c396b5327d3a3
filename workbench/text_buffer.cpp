#include "workbench/text_buffer.h"
#include "workbench/model_state.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vimra::workbench {

namespace {

// Outside the buffer there is nothing but the end.
std::uint8_t At(const TextBuffer& text, int p) {
  return p >= 1 && p <= TextSize ? text[static_cast<std::size_t>(p - 1)] : EndMark;
}

void Put(TextBuffer& text, int p, std::uint8_t c) {
  if (p >= 1 && p <= TextSize) text[static_cast<std::size_t>(p - 1)] = c;
}

void PutTextEnd(TextBuffer& text, int p) {
  Put(text, p, CarriageReturn);
  Put(text, p + 1, LineFeed);
  Put(text, p + 2, EndMark);
}

void PutLineText(TextBuffer& text, int p, std::string_view line) {
  for (char c : line) Put(text, p++, static_cast<std::uint8_t>(c));
}

// The bytes from position from to the buffer's end move to begin at to.
// Moving right, the last ones fall off the buffer; moving left, the end of
// the buffer is filled with end marks, so that a text that had lost its end
// finds one there.
void MoveRest(TextBuffer& text, int from, int to) {
  from = std::clamp(from, 1, TextSize + 1);
  to = std::clamp(to, 1, TextSize + 1);
  if (from == to) return;
  const int count = TextSize + 1 - std::max(from, to);
  if (count > 0) {
    std::memmove(text.data() + (to - 1), text.data() + (from - 1), static_cast<std::size_t>(count));
  }
  if (to < from) {
    std::fill(text.begin() + (to - 1 + std::max(count, 0)), text.end(), EndMark);
  }
}

int StoredLength(const EditorState& s) { return static_cast<int>(s.lineText.size()); }

}  // namespace

int LineEnd(TextBuffer& text, int position) {
  int p = std::clamp(position, 1, TextSize);
  for (;; ++p) {
    const std::uint8_t c = At(text, p);
    // A CR without room behind it for its LF and the end mark cannot end a
    // line of a whole text.
    if (c == CarriageReturn && p <= TextSize - 2) return p;
    if (c == EndMark) {
      if (At(text, p - 2) == CarriageReturn) return p - 2;
      break;
    }
    if (p >= TextSize) break;
  }
  const int at = std::clamp(p - 2, 1, TextSize - 2);
  PutTextEnd(text, at);
  return at;
}

int LineStart(const TextBuffer& text, int position) {
  for (int p = std::min(position, TextSize); p >= 1; --p) {
    if (At(text, p) == LineFeed) return std::min(p + 1, TextSize);
  }
  return 1;
}

int TextEnd(TextBuffer& text, bool& cut) {
  cut = false;
  int mark = 0;
  for (int p = 1; p <= TextSize && mark == 0; ++p) {
    if (At(text, p) == EndMark) mark = p;
  }
  if (mark == 0) {
    cut = true;
    PutTextEnd(text, TextSize - 2);
    mark = TextSize;
  }
  int q = mark - 1;
  while (q >= 1 && (At(text, q) == CarriageReturn || At(text, q) == LineFeed)) --q;
  return q + 1;
}

int CountLines(const EditorState& s) {
  int lines = 1;
  const int last = std::min(s.lineStart, TextSize);
  for (int p = 1; p <= last; ++p) {
    if (At(s.text, p) == LineFeed) ++lines;
  }
  return lines;
}

void LoadLine(EditorState& s) {
  s.lineStart = std::clamp(s.lineStart, 1, TextSize);
  const int end = LineEnd(s.text, s.lineStart);
  // The text (perhaps only now repaired) ends in front of this position:
  // what is left is the empty line after it.
  if (end < s.lineStart) s.lineStart = end + 2;
  s.nextStart = end + 2;
  // The line is taken whole: a part left behind would be lost when the line
  // is stored again.
  const int length = std::max(end - s.lineStart, 0);
  s.lineText.assign(reinterpret_cast<const char*>(s.text.data()) + (s.lineStart - 1), static_cast<std::size_t>(length));
}

bool IsAfterText(const EditorState& s) { return s.nextStart <= s.lineStart; }

void StoreLine(EditorState& s) {
  const int length = StoredLength(s);
  const std::string_view line(s.lineText.data(), static_cast<std::size_t>(length));
  if (IsAfterText(s)) {
    // Nothing typed leaves the text as it is, however often the user passes.
    if (length == 0) return;
    MoveRest(s.text, s.lineStart, s.lineStart + length + 2);
    PutLineText(s.text, s.lineStart, line);
    Put(s.text, s.lineStart + length, CarriageReturn);
    Put(s.text, s.lineStart + length + 1, LineFeed);
  } else {
    MoveRest(s.text, s.nextStart - 2, s.lineStart + length);
    PutLineText(s.text, s.lineStart, line);
  }
  s.nextStart = s.lineStart + length + 2;
}

JoinResult JoinNextLine(EditorState& s) {
  StoreLine(s);
  // Removing the CR LF in front of the end mark would cost the text its form.
  if (IsAfterText(s) || s.nextStart > TextSize || At(s.text, s.nextStart) == EndMark) return JoinResult::NoLine;
  const int nextEnd = LineEnd(s.text, s.nextStart);
  if (nextEnd < s.nextStart) return JoinResult::NoLine;
  if (StoredLength(s) + nextEnd - s.nextStart > MaxJoinedLength) return JoinResult::TooLong;
  MoveRest(s.text, s.nextStart, s.nextStart - 2);
  LoadLine(s);
  s.changed = true;
  return JoinResult::Joined;
}

JoinResult JoinPreviousLine(EditorState& s) {
  if (s.lineStart <= 1) return JoinResult::NoLine;
  StoreLine(s);
  const int previousStart = LineStart(s.text, s.lineStart - 3);
  const int previousLength = std::max(s.lineStart - 2 - previousStart, 0);
  // From the empty line after the text there is nothing to join: the cursor
  // only goes to the end of the last line.
  if (!IsAfterText(s)) {
    if (previousLength + StoredLength(s) > MaxJoinedLength) return JoinResult::TooLong;
    MoveRest(s.text, s.lineStart, s.lineStart - 2);
    s.changed = true;
  }
  s.lineStart = previousStart;
  s.line = std::max(s.line - 1, 1);
  s.cursor = previousLength;
  LoadLine(s);
  return JoinResult::Joined;
}

void SplitLine(EditorState& s) {
  StoreLine(s);
  const int cut = std::clamp(s.cursor, 0, StoredLength(s));
  const int at = s.lineStart + cut;
  MoveRest(s.text, at, at + 2);
  Put(s.text, at, CarriageReturn);
  Put(s.text, at + 1, LineFeed);
  s.lineText.resize(static_cast<std::size_t>(cut));
  s.nextStart = at + 2;
  s.changed = true;
}

void GoToTextEnd(EditorState& s, bool& cut) {
  StoreLine(s);
  const int end = TextEnd(s.text, cut);
  s.lineStart = LineStart(s.text, end - 1);
  LoadLine(s);
  s.cursor = std::max(end - s.lineStart, 0);
  s.line = CountLines(s);
}

PasteOutcome PasteLines(EditorState& s, const std::vector<std::string>& lines, const std::vector<int>& replaced,
                        bool endsWithLineEnd) {
  PasteOutcome outcome;
  StoreLine(s);
  bool damaged = false;
  TextEnd(s.text, damaged);
  int mark = 1;
  while (mark < TextSize && At(s.text, mark) != EndMark) ++mark;
  const bool afterText = IsAfterText(s);
  const int lineLength = afterText ? 0 : std::max(s.nextStart - 2 - s.lineStart, 0);
  const int head = std::clamp(s.cursor, 0, lineLength);
  const int tail = lineLength - head;
  const int at = s.lineStart + head;

  // The bytes that go in, line by line; each source line goes in whole or
  // not at all.
  std::string insertion;
  int column = head;
  int kept = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    const bool ended = !last || endsWithLineEnd;
    std::string piece;
    int pieceColumn = column;
    for (const char c : lines[i]) {
      if (pieceColumn >= MaxLineLength) {
        piece += "\r\n";
        pieceColumn = 0;
      }
      piece += c;
      ++pieceColumn;
    }
    if (ended) {
      piece += "\r\n";
      pieceColumn = 0;
    } else if (pieceColumn + tail > MaxLineLength) {
      // The rest of the current line would make the last line too long.
      piece += "\r\n";
      pieceColumn = 0;
    }
    // After the text, what goes in needs its line end, to keep the text's
    // form; the line end is counted, but the cursor stays in front of it.
    const int closing = afterText && pieceColumn != 0 ? 2 : 0;
    if (mark + static_cast<int>(insertion.size() + piece.size()) + closing > TextSize) {
      outcome.cut = true;
      break;
    }
    insertion += piece;
    column = pieceColumn;
    outcome.replaced += i < replaced.size() ? replaced[i] : 0;
    ++kept;
  }
  if (damaged) outcome.cut = true;
  if (kept == 0 || insertion.empty()) return outcome;
  const int cursorAt = at + static_cast<int>(insertion.size());
  if (afterText && column != 0) insertion += "\r\n";
  MoveRest(s.text, at, at + static_cast<int>(insertion.size()));
  PutLineText(s.text, at, insertion);
  outcome.pasted = true;
  s.changed = true;
  s.lineStart = LineStart(s.text, cursorAt - 1);
  s.line = CountLines(s);
  LoadLine(s);
  s.cursor = cursorAt - s.lineStart;
  return outcome;
}

namespace {

// The text as it would be with the line stored, the buffer untouched.
TextBuffer WithLineStored(const EditorState& s) {
  TextBuffer copy = s.text;
  EditorState line{copy};
  line.lineStart = s.lineStart;
  line.nextStart = s.nextStart;
  line.lineText = s.lineText;
  StoreLine(line);
  return copy;
}

}  // namespace

void StartUndoHistory(EditorState& s) {
  s.history.shown = WithLineStored(s);
  s.history.steps.clear();
  s.history.size = 0;
}

void RecordEdit(EditorState& s) {
  UndoHistory& h = s.history;
  const TextBuffer now = WithLineStored(s);
  if (now == h.shown) return;
  // Both texts fill the whole buffer, so what lies between the bytes they
  // share at both ends has one length in each; behind the end mark too,
  // where a deleted model waits for its recall.
  std::size_t first = 0;
  while (now[first] == h.shown[first]) ++first;
  std::size_t last = now.size();
  while (last > first && now[last - 1] == h.shown[last - 1]) --last;
  h.steps.push_back({static_cast<int>(first),
                     std::string(reinterpret_cast<const char*>(h.shown.data()) + first, last - first)});
  h.size += last - first;
  h.shown = now;
  std::size_t dropped = 0;
  while (h.size > UndoLimit && dropped + 1 < h.steps.size()) h.size -= h.steps[dropped++].bytes.size();
  h.steps.erase(h.steps.begin(), h.steps.begin() + static_cast<std::ptrdiff_t>(dropped));
}

bool UndoEdit(EditorState& s) {
  RecordEdit(s);
  UndoHistory& h = s.history;
  if (h.steps.empty()) return false;
  int at = 1;
  // A text that had lost its end got it back at the next look, before the
  // user saw it: undoing goes on to one that stands as it is.
  for (bool stands = false; !stands && !h.steps.empty();) {
    UndoStep step = std::move(h.steps.back());
    h.steps.pop_back();
    h.size -= step.bytes.size();
    std::copy(step.bytes.begin(), step.bytes.end(), h.shown.begin() + step.offset);
    at = step.offset + 1;
    TextBuffer probe = h.shown;
    EditorState look{probe};
    look.lineStart = LineStart(probe, at - 1);
    LoadLine(look);
    bool cut = false;
    TextEnd(probe, cut);
    stands = probe == h.shown;
  }
  s.text = h.shown;
  s.lineStart = LineStart(s.text, at - 1);
  s.line = CountLines(s);
  LoadLine(s);
  s.cursor = std::max(at - s.lineStart, 0);
  s.changed = true;
  // Only the oldest text can still have needed its end, and mending it is
  // no edit of the user's.
  h.shown = s.text;
  return true;
}

int FindLine(const TextBuffer& text, int n) {
  if (n < 1) return 0;
  int start = 1;
  for (int k = 1; k < n; ++k) {
    int p = start;
    while (p <= TextSize && At(text, p) != LineFeed && At(text, p) != EndMark) ++p;
    if (At(text, p) != LineFeed || p >= TextSize) return 0;
    start = p + 1;
  }
  return At(text, start) == EndMark ? 0 : start;
}

std::string_view LineAt(const TextBuffer& text, int start) {
  if (start < 1 || start > TextSize) return {};
  int p = start;
  while (p <= TextSize && At(text, p) != CarriageReturn && At(text, p) != LineFeed && At(text, p) != EndMark) ++p;
  return {reinterpret_cast<const char*>(text.data()) + (start - 1), static_cast<std::size_t>(p - start)};
}

}  // namespace vimra::workbench
