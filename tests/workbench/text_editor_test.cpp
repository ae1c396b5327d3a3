#include "workbench/text_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "graphics/bgi/graphics.h"
#include "screen/line_input.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "workbench/help_window.h"
#include "workbench/library_view.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/recovery.h"
#include "workbench/session.h"
#include "workbench/text_buffer.h"
#include "workbench/workbench_state.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

// --- the text operations, on buffers ---------------------------------------

// A buffer that holds exactly these bytes; the rest is filled with a byte no
// text has, so that whatever reads or moves what lies behind the end mark
// shows in the result.
TextBuffer Raw(std::string_view bytes) {
  TextBuffer buffer;
  buffer.fill('@');
  for (std::size_t i = 0; i < std::min(bytes.size(), buffer.size()); ++i)
    buffer[i] = static_cast<std::uint8_t>(bytes[i]);
  return buffer;
}

// The text with its end mark, or the whole buffer when it has none.
std::string Contents(const TextBuffer& buffer) { return std::string(TextView(buffer)); }

std::string Repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

std::string Chars(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

// A fixed mix of the keys, count of them after "r", so that a failure
// repeats.
std::string KeyMix(std::span<const std::string> keys, int count, std::uint32_t seed) {
  std::string script = "\"r\" ";
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    script += keys[(seed >> 16) % keys.size()];
  }
  return script;
}

TEST(TextBuffer, LineEndFindsTheCrOrRepairsALostEnd) {
  const std::string twoLines = "ab\r\ncd\r\n\x1a";
  struct Case {
    const char* what;
    std::string text;
    int position;
    int end;
    std::string after;  // the text afterwards
  } cases[] = {
      {"first line", twoLines, 1, 3, twoLines},
      {"at the CR itself", twoLines, 3, 3, twoLines},
      {"second line", twoLines, 5, 7, twoLines},
      {"the end mark: the CR in front of it", twoLines, 9, 7, twoLines},
      {"before position 1", twoLines, -4, 3, twoLines},
      {"the empty text", "\r\n\x1a", 3, 1, "\r\n\x1a"},
      // An end mark without CR LF in front: CR LF 26 go two before it.
      {"end mark without its CR LF", "abcd\x1a", 1, 3, "ab\r\n\x1a"},
      {"end mark at 1", "\x1a", 1, 1, "\r\n\x1a"},
      // Neither CR nor end mark up to 2000: the end is put at 1998.
      {"no end at all", Chars(2000, 'a'), 1, 1998, Chars(1997, 'a') + "\r\n\x1a"},
      {"beyond the buffer", Chars(2000, 'a'), 2500, 1998, Chars(1997, 'a') + "\r\n\x1a"},
      // A CR at 1999 has no room for its LF and the end mark behind it.
      {"CR too late", Chars(1998, 'a') + "\r\n", 1, 1998, Chars(1997, 'a') + "\r\n\x1a"},
      {"the last CR that fits", Chars(1997, 'a') + "\r\n\x1a", 5, 1998, Chars(1997, 'a') + "\r\n\x1a"},
  };
  for (const Case& c : cases) {
    TextBuffer buffer = Raw(c.text);
    EXPECT_EQ(LineEnd(buffer, c.position), c.end) << c.what;
    EXPECT_EQ(Contents(buffer), c.after) << c.what;
  }
}

TEST(TextBuffer, LineStartIsOneAfterTheLineFeedBefore) {
  const TextBuffer buffer = Raw("ab\r\ncd\r\n\r\nef\r\n\x1a");
  struct Case {
    int position;
    int start;
  } cases[] = {{1, 1}, {3, 1}, {4, 5}, {5, 5}, {7, 5}, {9, 9}, {11, 11}, {0, 1}, {-3, 1}};
  for (const Case& c : cases) EXPECT_EQ(LineStart(buffer, c.position), c.start) << c.position;
  // A LF in the very last byte has no position after it in the buffer.
  EXPECT_EQ(LineStart(Raw(Chars(1999, 'a') + "\n"), 3000), 2000);
}

TEST(TextBuffer, TextEndSkipsTrailingEmptyLinesAndRestoresALostEnd) {
  struct Case {
    std::string text;
    int end;
    bool cut;
    std::string after;
  } cases[] = {
      {"\r\n\x1a", 1, false, "\r\n\x1a"},
      {"ab\r\n\x1a", 3, false, "ab\r\n\x1a"},
      {"ab\r\ncde\r\n\x1a", 8, false, "ab\r\ncde\r\n\x1a"},
      {"ab\r\n\r\n\r\n\x1a", 3, false, "ab\r\n\r\n\r\n\x1a"},
      {Chars(2000, 'a'), 1998, true, Chars(1997, 'a') + "\r\n\x1a"},
  };
  for (const Case& c : cases) {
    TextBuffer buffer = Raw(c.text);
    bool cut = !c.cut;
    EXPECT_EQ(TextEnd(buffer, cut), c.end) << c.text.size();
    EXPECT_EQ(cut, c.cut) << c.text.size();
    EXPECT_EQ(Contents(buffer), c.after) << c.text.size();
  }
}

TEST(TextBuffer, LoadLineTakesTheLineUpToItsCr) {
  struct Case {
    const char* what;
    std::string text;
    int lineStart;
    std::string lineText;
    int startAfter;
    int nextStart;
    int line;
  } cases[] = {
      {"first line", "ab\r\ncd\r\n\x1a", 1, "ab", 1, 5, 1},
      {"second line", "ab\r\ncd\r\n\x1a", 5, "cd", 5, 9, 2},
      {"an empty line", "ab\r\n\r\ncd\r\n\x1a", 5, "", 5, 7, 2},
      {"the empty line after the text", "ab\r\ncd\r\n\x1a", 9, "", 9, 9, 3},
      {"a line longer than a typed one", Chars(300, 'x') + "\r\n\x1a", 1, Chars(300, 'x'), 1, 303, 1},
      // The end found (and put back) in front of the line: what is left of
      // it is the empty line after the text.
      {"a position behind a lost end", Chars(2000, 'a'), 1999, "", 2000, 2000, 2},
  };
  for (const Case& c : cases) {
    TextBuffer buffer = Raw(c.text);
    EditorState s{buffer};
    s.lineStart = c.lineStart;
    LoadLine(s);
    EXPECT_EQ(s.lineText, c.lineText) << c.what;
    EXPECT_EQ(s.lineStart, c.startAfter) << c.what;
    EXPECT_EQ(s.nextStart, c.nextStart) << c.what;
    EXPECT_EQ(CountLines(s), c.line) << c.what;
    EXPECT_EQ(IsAfterText(s), c.lineStart == 9 || c.lineStart == 1999) << c.what;
  }
}

TEST(TextBuffer, StoreLineMovesTheRestOfTheText) {
  struct Case {
    const char* what;
    std::string text;
    int lineStart;
    std::string lineText;
    std::string after;
    int nextStart;
  } cases[] = {
      {"shorter", "abc\r\nde\r\n\x1a", 1, "x", "x\r\nde\r\n\x1a", 4},
      {"longer", "a\r\nb\r\n\x1a", 1, "abc", "abc\r\nb\r\n\x1a", 6},
      {"emptied", "a\r\nb\r\n\x1a", 4, "", "a\r\n\r\n\x1a", 6},
      {"the empty text", "\r\n\x1a", 1, "x := 1", "x := 1\r\n\x1a", 9},
      // Typing on the empty line after the text appends a line; passing it
      // by appends nothing, and it stays the line after the text.
      {"appended", "a\r\n\x1a", 4, "b", "a\r\nb\r\n\x1a", 7},
      {"passed by", "a\r\n\x1a", 4, "", "a\r\n\x1a", 4},
  };
  for (const Case& c : cases) {
    TextBuffer buffer = Raw(c.text);
    EditorState s{buffer};
    s.lineStart = c.lineStart;
    LoadLine(s);
    s.lineText = c.lineText;
    StoreLine(s);
    EXPECT_EQ(Contents(buffer), c.after) << c.what;
    EXPECT_EQ(s.nextStart, c.nextStart) << c.what;
    // Storing again is storing the same.
    StoreLine(s);
    EXPECT_EQ(Contents(buffer), c.after) << c.what;
  }
}

TEST(TextBuffer, WhatIsPushedBeyondTheBufferIsLostAndTheEndComesBack) {
  // 1998 bytes: a short first line and one long one.
  TextBuffer buffer = Raw("b\r\n" + Chars(1992, 'c') + "\r\n\x1a");
  EditorState s{buffer};
  LoadLine(s);
  s.lineText = Chars(10, 'b');
  StoreLine(s);
  EXPECT_EQ(Contents(buffer).size(), lang::TextBufferSize);  // no end mark left
  EXPECT_EQ(Contents(buffer).substr(0, 14), Chars(10, 'b') + "\r\ncc");
  EXPECT_EQ(buffer.back(), 'c');

  // The long line is found cut at 1998, where the end goes back.
  s.lineStart = s.nextStart;
  LoadLine(s);
  EXPECT_EQ(s.lineStart, 13);
  EXPECT_EQ(s.nextStart, 2000);
  EXPECT_EQ(Contents(buffer), Chars(10, 'b') + "\r\n" + Chars(1985, 'c') + "\r\n\x1a");
}

TEST(TextBuffer, AFullLineTypedAtTheEndOfAFullBufferStaysInside) {
  TextBuffer buffer = Raw(Repeat("abcdefgh\r\n", 199) + "\x1a");
  EditorState s{buffer};
  s.lineStart = 1991;
  LoadLine(s);
  ASSERT_TRUE(IsAfterText(s));
  s.lineText = Chars(MaxLineLength, 'z');
  StoreLine(s);
  EXPECT_EQ(Contents(buffer), Repeat("abcdefgh\r\n", 199) + Chars(10, 'z'));

  bool cut = false;
  EXPECT_EQ(TextEnd(buffer, cut), 1998);
  EXPECT_TRUE(cut);
  EXPECT_EQ(Contents(buffer), Repeat("abcdefgh\r\n", 199) + Chars(7, 'z') + "\r\n\x1a");
}

TEST(TextBuffer, JoiningKeepsLinesWithinTheLimit) {
  enum Direction { Next, Previous };
  const std::string twoLines = "ab\r\ncd\r\n\x1a";
  struct Case {
    const char* what;
    Direction direction;
    std::string text;
    int lineStart;
    int line;
    JoinResult result;
    std::string after;
    std::string lineText;  // of the current line afterwards
    int cursor;
    int lineAfter;
  } cases[] = {
      {"next", Next, twoLines, 1, 1, JoinResult::Joined, "abcd\r\n\x1a", "abcd", 1, 1},
      {"next, up to 254", Next, Chars(127, 'a') + "\r\n" + Chars(127, 'b') + "\r\n\x1a", 1, 1, JoinResult::Joined,
       Chars(127, 'a') + Chars(127, 'b') + "\r\n\x1a", Chars(127, 'a') + Chars(127, 'b'), 1, 1},
      {"next, 255 is too long", Next, Chars(128, 'a') + "\r\n" + Chars(127, 'b') + "\r\n\x1a", 1, 1,
       JoinResult::TooLong, Chars(128, 'a') + "\r\n" + Chars(127, 'b') + "\r\n\x1a", Chars(128, 'a'), 1, 1},
      {"next from the last line", Next, twoLines, 5, 2, JoinResult::NoLine, twoLines, "cd", 1, 2},
      {"next from after the text", Next, twoLines, 9, 3, JoinResult::NoLine, twoLines, "", 1, 3},
      {"previous", Previous, twoLines, 5, 2, JoinResult::Joined, "abcd\r\n\x1a", "abcd", 2, 1},
      {"previous, an empty one", Previous, "\r\ncd\r\n\x1a", 3, 2, JoinResult::Joined, "cd\r\n\x1a", "cd", 0, 1},
      {"previous from line 1", Previous, twoLines, 1, 1, JoinResult::NoLine, twoLines, "ab", 1, 1},
      {"previous, 255 is too long", Previous, Chars(127, 'a') + "\r\n" + Chars(128, 'b') + "\r\n\x1a", 130, 2,
       JoinResult::TooLong, Chars(127, 'a') + "\r\n" + Chars(128, 'b') + "\r\n\x1a", Chars(128, 'b'), 1, 2},
      // From the line after the text there is nothing to join: the cursor
      // only goes up to the end of the last line.
      {"previous from after the text", Previous, twoLines, 9, 3, JoinResult::Joined, twoLines, "cd", 2, 2},
  };
  for (const Case& c : cases) {
    TextBuffer buffer = Raw(c.text);
    EditorState s{buffer};
    s.lineStart = c.lineStart;
    s.line = c.line;
    s.cursor = 1;
    LoadLine(s);
    const JoinResult result = c.direction == Next ? JoinNextLine(s) : JoinPreviousLine(s);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(Contents(buffer), c.after) << c.what;
    EXPECT_EQ(s.lineText, c.lineText) << c.what;
    EXPECT_EQ(s.cursor, c.cursor) << c.what;
    EXPECT_EQ(s.line, c.lineAfter) << c.what;
    EXPECT_EQ(s.changed, c.after != c.text) << c.what;
  }
}

TEST(TextBuffer, AJoinTakesTheLineAsEditedNotAsStored) {
  // Ctrl-S emptied the line in the line editor; the buffer still has it.
  TextBuffer buffer = Raw("ab\r\ncd\r\n\x1a");
  EditorState s{buffer};
  LoadLine(s);
  s.lineText.clear();
  EXPECT_EQ(JoinNextLine(s), JoinResult::Joined);
  EXPECT_EQ(Contents(buffer), "cd\r\n\x1a");
  EXPECT_EQ(s.lineText, "cd");
  EXPECT_EQ(s.nextStart, 5);
}

TEST(TextBuffer, SplitLeavesThePartBeforeTheCursor) {
  struct Case {
    std::string text;
    int lineStart;
    int cursor;
    std::string after;
    std::string lineText;
    int nextStart;
  } cases[] = {
      {"abcd\r\n\x1a", 1, 2, "ab\r\ncd\r\n\x1a", "ab", 5},
      {"abcd\r\n\x1a", 1, 0, "\r\nabcd\r\n\x1a", "", 3},
      {"abcd\r\n\x1a", 1, 4, "abcd\r\n\r\n\x1a", "abcd", 7},
      {"abcd\r\n\x1a", 1, 9, "abcd\r\n\r\n\x1a", "abcd", 7},
      {"ab\r\n\x1a", 5, 0, "ab\r\n\r\n\x1a", "", 7},  // after the text
  };
  for (const Case& c : cases) {
    TextBuffer buffer = Raw(c.text);
    EditorState s{buffer};
    s.lineStart = c.lineStart;
    LoadLine(s);
    s.cursor = c.cursor;
    SplitLine(s);
    EXPECT_EQ(Contents(buffer), c.after) << c.text << " " << c.cursor;
    EXPECT_EQ(s.lineText, c.lineText) << c.text << " " << c.cursor;
    EXPECT_EQ(s.nextStart, c.nextStart) << c.text << " " << c.cursor;
    EXPECT_TRUE(s.changed);
  }
}

TEST(TextBuffer, TheEndOfTheTextIsTheEndOfItsLastLineThatIsNotEmpty) {
  struct Case {
    std::string text;
    int line;
    int lineStart;
    std::string lineText;
    int cursor;
  } cases[] = {
      {"ab\r\ncde\r\n\r\n\r\n\x1a", 2, 5, "cde", 3},
      {"ab\r\n\x1a", 1, 1, "ab", 2},
      {"\r\n\x1a", 1, 1, "", 0},
  };
  for (const Case& c : cases) {
    TextBuffer buffer = Raw(c.text);
    EditorState s{buffer};
    LoadLine(s);
    bool cut = true;
    GoToTextEnd(s, cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(s.line, c.line) << c.text;
    EXPECT_EQ(s.lineStart, c.lineStart) << c.text;
    EXPECT_EQ(s.lineText, c.lineText) << c.text;
    EXPECT_EQ(s.cursor, c.cursor) << c.text;
    EXPECT_EQ(Contents(buffer), c.text);
  }
}

TEST(TextBuffer, LinesForDrawingEndWithTheText) {
  const TextBuffer buffer = Raw("ab\r\n\r\ncd\r\n\x1a");
  struct Case {
    int n;
    int start;
    std::string_view text;
  } cases[] = {{1, 1, "ab"}, {2, 5, ""}, {3, 7, "cd"}, {4, 0, ""}, {9, 0, ""}, {0, 0, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindLine(buffer, c.n), c.start) << c.n;
    EXPECT_EQ(LineAt(buffer, c.start), c.text) << c.n;
  }
  // A text without end stops at the buffer's end.
  const TextBuffer endless = Raw(Chars(2000, 'a'));
  EXPECT_EQ(LineAt(endless, 1).size(), lang::TextBufferSize);
  EXPECT_EQ(FindLine(endless, 2), 0);
}

// --- the editor, by keys ---------------------------------------------------

class TextEditorTest : public testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    Session().sections.CurrentSection = ModelSection;
    screen::SetWindowTitle(1, SectionNames[ModelSection]);
    screen::SelectWindow(1, false);
    screen::FrameWindow();
  }

  // Types the keys into the editor on the text, from its viewing state;
  // true when they ran out before the editor returned.
  static bool Edit(std::string_view keys, TextBuffer& text = Session().model.ModelText) {
    Keys(keys);
    return RunsOut([&] { TextEditor(text, false); });
  }

  struct EditCase {
    const char* what;
    std::string text;  // "" for the empty text
    std::string keys;
    std::string after;
  };
  // Each text edited by its keys in insert mode, into what it became.
  template <std::size_t N>
  static void ExpectEdits(const EditCase (&cases)[N]) {
    for (const EditCase& c : cases) {
      SetText(Session().model.ModelText, (c.text.empty() ? std::string("\r\n") : c.text) + "\x1a");
      Session().input.insertMode = true;
      EXPECT_TRUE(Edit(c.keys)) << c.what;
      EXPECT_EQ(Text(Session().model.ModelText), c.after) << c.what;
    }
  }

  // Pixels of the colour in a text row of the current window.
  static int InkInRow(int row, int colour) {
    int ink = 0;
    for (int y = (row - 1) * screen::Screen().cellHeight; y < row * screen::Screen().cellHeight; ++y)
      for (int x = 0; x < screen::WindowWidth(); ++x) ink += platform::bgi::GetPixel(x, y) == colour;
    return ink;
  }
};

TEST_F(TextEditorTest, KeysEditTheText) {
  const std::string lines40 = [] {
    std::string s;
    for (int i = 1; i <= 40; ++i) s += "L" + std::to_string(i) + "\r\n";
    return s;
  }();
  auto down = [](int n) { return Repeat("<Down> ", n); };
  const EditCase cases[] = {
      {"typing into the empty text", "", "\"r\" \"x := 1\" <Esc>", "x := 1\r\n"},
      {"R starts editing too", "ab\r\n", "\"R\" \"x\" <Esc>", "xab\r\n"},
      {"Down on the last line, then typing, appends a line", "a\r\n", "\"r\" <Down> \"b\" <Esc>", "a\r\nb\r\n"},
      {"Down beyond the text adds no empty lines", "a\r\n", "\"r\" <Down> <Down> <Down> \"b\" <Esc>", "a\r\nb\r\n"},
      {"passing the line after the text leaves nothing", "a\r\n", "\"r\" <Down> <Down> <Up> <Up> <Esc>", "a\r\n"},
      {"Up on line 1 goes to the last line that is not empty", "a\r\nb\r\n\r\n\r\n", "\"r\" <Up> \"X\" <Esc>",
       "a\r\nXb\r\n\r\n\r\n"},
      {"Left at the start of line 1 goes to the end of the last line", "ab\r\ncd\r\n\r\n", "\"r\" <Left> \"X\" <Esc>",
       "ab\r\ncdX\r\n\r\n"},
      {"Left at the start of a line goes to the end of the one above", "ab\r\ncd\r\n", "\"r\" <Down> <Left> \"X\" <Esc>",
       "abX\r\ncd\r\n"},
      {"Right at the end of a line goes to the start of the next", "ab\r\ncd\r\n",
       "\"r\" <Right> <Right> <Right> \"X\" <Esc>", "ab\r\nXcd\r\n"},
      {"Up and Down keep the column", "abc\r\ndef\r\n", "\"r\" <Right> <Right> <Down> \"X\" <Up> \"Y\" <Esc>",
       "abcY\r\ndeXf\r\n"},
      {"Backspace at the start of line 1 does nothing", "ab\r\n", "\"r\" <Backspace> \"X\" <Esc>", "Xab\r\n"},
      {"Backspace at the start of line 2 joins it to line 1", "ab\r\ncd\r\n", "\"r\" <Down> <Backspace> \"X\" <Esc>",
       "abXcd\r\n"},
      {"Backspace inside a line deletes a character", "ab\r\n", "\"r\" <Right> <Backspace> <Esc>", "b\r\n"},
      {"Enter in insert mode splits the line", "abcd\r\n", "\"r\" <Right> <Right> <Enter> \"X\" <Esc>",
       "ab\r\nXcd\r\n"},
      {"Enter in overwrite mode only moves on", "ab\r\ncd\r\n", "\"r\" <Ins> <Right> <Enter> \"X\" <Ins> <Esc>",
       "ab\r\nXd\r\n"},
      {"Ctrl-S on an empty line pulls the next one up", "\r\ncd\r\n", "\"r\" <Ctrl-S> \"X\" <Esc>", "Xcd\r\n"},
      {"Ctrl-S on a line that is not empty only cuts its rest", "abcd\r\nef\r\n", "\"r\" <Right> <Ctrl-S> \"X\" <Esc>",
       "aX\r\nef\r\n"},
      // Ctrl-S at the start empties the line, which then takes the next one.
      {"Ctrl-S at the start of a line", "abcd\r\nef\r\n", "\"r\" <Ctrl-S> \"X\" <Esc>", "Xef\r\n"},
      {"Del at the end of a line joins the next", "ab\r\ncd\r\n", "\"r\" <Right> <Right> <Del> \"X\" <Esc>",
       "abXcd\r\n"},
      {"Ctrl-E goes to the end of the last line that is not empty", "ab\r\ncd\r\n\r\n", "\"r\" <Ctrl-E> \"X\" <Esc>",
       "ab\r\ncdX\r\n\r\n"},
      {"End does the same", "ab\r\ncd\r\n", "\"r\" <End> \"X\" <Esc>", "ab\r\ncdX\r\n"},
      {"Home goes to the start of the text", "ab\r\ncd\r\n", "\"r\" <Down> <Right> <Home> \"X\" <Esc>",
       "Xab\r\ncd\r\n"},
      {"an edit on a line below the window", lines40, "\"r\" " + down(35) + "\"X\" <Esc>",
       lines40.substr(0, lines40.find("L36")) + "X" + lines40.substr(lines40.find("L36"))},
      {"Up from line 1 to the last of many lines", lines40, "\"r\" <Up> \"X\" <Esc>",
       lines40.substr(0, lines40.find("L40")) + "XL40\r\n"},
      {"Home after scrolling", lines40, "\"r\" <Up> <Home> \"X\" <Esc>", "X" + lines40},
      {"other keys are no edits", "ab\r\n", "\"r\" <Alt-F2> <F1> <PgDn> <Ctrl-Left> \"X\" <Esc>", "Xab\r\n"},
      {"a new phase starts on line 1", "ab\r\ncd\r\n", "\"r\" <Down> <Esc> \"r\" \"X\" <Esc>", "Xab\r\ncd\r\n"},
  };
  ExpectEdits(cases);
}

TEST_F(TextEditorTest, ALineHolds255CharactersButJoinsOnlyTo254) {
  SetText(Session().model.ModelText, "\r\nb\r\n\x1a");
  // The 256th character does not fit; the join with the next line is
  // refused (message 12), and so is the one from below (message 13). The
  // key after each refusal answers the message.
  EXPECT_TRUE(Edit("\"r\" \"" + Chars(256, 'a') + "\" <Del> <Alt-F2> <Down> <Left> <Backspace> <Alt-F2> <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), Chars(255, 'a') + "\r\nb\r\n");

  SetText(Session().model.ModelText, "\r\nb\r\n\x1a");
  EXPECT_TRUE(Edit("\"r\" \"" + Chars(253, 'a') + "\" <Del> <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), Chars(253, 'a') + "b\r\n");
}

TEST_F(TextEditorTest, ALineLongerThanATypedOneIsHeldWholeAndScrolledSideways) {
  const std::string longLine = Chars(200, 'a') + Chars(200, 'b');
  const std::string text = "x\r\n" + longLine + "\r\ny\r\n";
  // Through it and past it by every key that moves, wrapping around.
  SetText(Session().model.ModelText, text + "\x1a");
  Session().model.Unsaved = false;
  EXPECT_TRUE(Edit("\"r\" <Down> <End> <Home> <Down> <Down> <Up> <Left> <Right> <Left> <Up> <Up> <Left> <Tab> "
                   "<Shift-Tab> <Down> <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), text);
  EXPECT_FALSE(Session().model.Unsaved);

  // Edited at both ends, it keeps every character between; the field
  // scrolled to show the line's end.
  EXPECT_TRUE(Edit("\"r\" <Down> \"S\" <Down> <Left> <Left> \"E\" <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), "x\r\nS" + longLine + "E\r\ny\r\n");
  EXPECT_GT(screen::Screen().scrollPosition, 402 - screen::WindowWidth() / screen::Screen().cellWidth);

  // Joined with neither neighbour (messages 13 and 12); typed over and
  // deleted in as any line.
  EXPECT_TRUE(Edit("\"r\" <Down> <Backspace> <Alt-F2> <Ins> \"T\" <Ins> <Del> <Up> <Del> <Alt-F2> <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), "x\r\nT" + longLine.substr(1) + "E\r\ny\r\n");
}

TEST_F(TextEditorTest, ATextTooLongForItsBufferLosesItsEnd) {
  // 1998 bytes; five more characters push the last line's CR LF and the
  // end mark out of the buffer. Ctrl-E finds the end lost (message 11) and
  // puts it back at 1998.
  const std::string text = Repeat("abcdefgh\r\n", 199) + "abcde\r\n\x1a";
  SetText(Session().model.ModelText, text);
  EXPECT_TRUE(Edit("\"r\" \"XXXXX\" <Ctrl-E> <Alt-F2> <Esc>"));
  const std::string after = Contents(Session().model.ModelText);
  EXPECT_EQ(after.size(), lang::TextBufferSize);
  EXPECT_EQ(after.substr(0, 15), "XXXXXabcdefgh\r\n");
  EXPECT_EQ(after.substr(1985), "abcdefgh\r\nab\r\n\x1a");
}

TEST_F(TextEditorTest, NoTypingTakesTheTextOutOfItsBuffer) {
  // Long typing against the buffer's end, mixed with every key that moves,
  // joins, splits, cuts or deletes; a fixed sequence, so a failure repeats.
  const std::string longRun = "\"" + Chars(60, 'k') + "\" ";
  const std::string keys[] = {"\"abcdefghij\" ", longRun, longRun, longRun, longRun, "<Enter> ", "<Enter> ",
                              "<Backspace> ", "<Del> ", "<Ctrl-S> ", "<Ctrl-E> ", "<End> ", "<Home> ", "<Up> ",
                              "<Down> ", "<Down> ", "<Left> ", "<Right> ", "<Tab> ", "<Ins> ", "<Esc> \"r\" "};
  const std::string script = KeyMix(keys, 3000, 12345) + "<Esc>";
  SetText(Session().model.ModelText, Repeat("abcdefgh\r\n", 150) + "\x1a");
  EXPECT_TRUE(Edit(script));
  // Nothing but typed characters and line ends came into the text.
  const std::string_view text = TextView(Session().model.ModelText);
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    ASSERT_TRUE(c >= 32 || c == 13 || c == 10) << i << ": " << int{c};
  }
  // The next look for the end finds or restores it.
  bool cut = false;
  TextEnd(Session().model.ModelText, cut);
  EXPECT_EQ(TextView(Session().model.ModelText).back(), 26);
}

TEST_F(TextEditorTest, CtrlZUndoesTheEditsOneByOneBackToTheTextOfTheVisit) {
  const EditCase cases[] = {
      {"what is typed on the line being edited", "ab\r\n", "\"r\" \"xy\" <Ctrl-Z> <Esc>", "ab\r\n"},
      {"one line's typing a step", "a\r\nb\r\n", "\"r\" \"1\" <Down> \"2\" <Down> \"3\" <Ctrl-Z> <Esc>",
       "1a\r\nb2\r\n"},
      {"two steps", "a\r\nb\r\n", "\"r\" \"1\" <Down> \"2\" <Down> \"3\" <Ctrl-Z> <Ctrl-Z> <Esc>",
       "1a\r\nb\r\n"},
      {"no further back than the text of the visit", "a\r\nb\r\n",
       "\"r\" \"1\" <Down> \"2\" " + Repeat("<Ctrl-Z> ", 4) + "<Esc>", "a\r\nb\r\n"},
      {"a split", "abcd\r\n", "\"r\" <Right> <Right> <Enter> <Ctrl-Z> <Esc>", "abcd\r\n"},
      {"a join", "ab\r\ncd\r\n", "\"r\" <Down> <Backspace> <Ctrl-Z> <Esc>", "ab\r\ncd\r\n"},
      {"a paste", "ab\r\n", "\"r\" clipboard \"1\\n2\" <Ctrl-V> <Ctrl-Z> <Esc>", "ab\r\n"},
      {"the cursor goes where the edit undone began", "a\r\nbcd\r\n",
       "\"r\" <Down> <Right> \"X\" <Down> <Ctrl-Z> \"Q\" <Esc>", "a\r\nbQcd\r\n"},
      {"in a later editing phase", "ab\r\n", "\"r\" \"x\" <Esc> \"r\" <Ctrl-Z> <Esc>", "ab\r\n"},
      {"from the viewing state, which it leaves for editing", "ab\r\n", "\"r\" \"x\" <Esc> <Ctrl-Z> \"y\" <Esc>",
       "yab\r\n"},
      {"F7 is undone by F7 alone", "ab\r\n", "\"r\" \"x\" <Down> <F7> <Ctrl-Z> <Esc>", "\r\n"},
  };
  ExpectEdits(cases);

  // Back through any mix of edits, across phases and up to the buffer's
  // end, the whole buffer is as it was, the bytes it had lost included.
  const std::string longRun = "\"" + Chars(60, 'k') + "\" ";
  const std::string keys[] = {"\"abcdefghij\" ", longRun, longRun, "<Enter> ", "<Backspace> ", "<Del> ",
                              "<Ctrl-S> ", "<End> ", "<Home> ", "<Up> ", "<Down> ", "<Left> ", "<Right> ",
                              "<Ins> ", "<Esc> \"r\" ", "clipboard \"p\\nq\" <Ctrl-V> "};
  const std::string script = KeyMix(keys, 300, 4711);
  SetText(Session().model.ModelText, Repeat("abcdefgh\r\n", 190) + "\x1a");
  const TextBuffer before = Session().model.ModelText;
  EXPECT_TRUE(Edit(script + Repeat("<Ctrl-Z> ", 700) + "<Esc>"));
  EXPECT_TRUE(Session().model.ModelText == before);
}

TEST_F(TextEditorTest, AChangedTextIsUnsavedAndNotCompiledWhenEditingEnds) {
  struct Case {
    const char* keys;
    bool changed;
  } cases[] = {
      {"\"r\" <Down> <Up> <Esc>", false},
      {"\"r\" \"x\" <Backspace> <Esc>", true},  // a change undone is a change
      {"\"r\" \"x\" <Esc>", true},
  };
  for (const Case& c : cases) {
    SetText(Session().model.ModelText, "a\r\n\x1a");
    Session().model.Unsaved = false;
    Session().model.Compiled = true;
    Session().model.ModelStatus = 2;
    EXPECT_TRUE(Edit(c.keys)) << c.keys;
    EXPECT_EQ(Session().model.Unsaved, c.changed) << c.keys;
    EXPECT_EQ(Session().model.Compiled, !c.changed) << c.keys;
    EXPECT_EQ(Session().model.ModelStatus, 0) << c.keys;
  }
}

TEST_F(TextEditorTest, TheViewingStateHandsNavigationKeysBack) {
  struct Case {
    const char* keys;
    std::uint8_t character;
    std::uint8_t scan;
  } cases[] = {
      {"<Esc>", 27, 0},
      {"\"x\" <F1> <Up>", 0, ScanUp},  // no edit key
      {"<Down>", 0, ScanDown},
      {"<F12>", 0, ScanF12},
      {"\"r\" <Esc> <Ctrl-F2>", 0, ScanCtrlF2},
      {"\"r\" <Home> <Esc> <Home>", 0, ScanHome},  // Home in editing is the text's start
  };
  for (const Case& c : cases) {
    SetText(Session().model.ModelText, "a\r\n\x1a");
    EXPECT_FALSE(Edit(c.keys)) << c.keys;
    EXPECT_EQ(Session().key.LastChar, c.character) << c.keys;
    EXPECT_EQ(Session().key.LastScan, c.scan) << c.keys;
    EXPECT_EQ(Text(Session().model.ModelText), "a\r\n") << c.keys;
  }
}

TEST_F(TextEditorTest, EditingStartsAtOnceAfterAFailedCompileOrAPendingKey) {
  SetText(Session().model.ModelText, "a\r\n\x1a");
  Session().model.ModelStatus = 0;
  Session().model.ShowErrorsOnEntry = true;
  EXPECT_TRUE(Edit("\"x\" <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), "xa\r\n");
  EXPECT_FALSE(Session().model.ShowErrorsOnEntry);

  // A key typed while the model system waited to open the section.
  Session().key.LastChar = 'r';
  Session().key.LastScan = 0;
  Session().key.KeyPending = true;
  EXPECT_TRUE(Edit("\"y\" <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), "yxa\r\n");
}

TEST_F(TextEditorTest, F7DeletesTheModelAndF7AgainBringsItBack) {
  SetText(Session().model.ModelText, "m := 1\r\n\x1a");
  SetText(Session().model.ValuesText, "v := 2\r\n\x1a");
  Session().viewSettings.xName.Assign("t");
  Session().model.ModelName = "PENDUL";
  SetText(Session().model.Animation, "KUGLE 0, 0, 1\r\n\x1a");

  EXPECT_TRUE(Edit("<F7> <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), "\r\n");
  // A model written in the deleted one's place has no animation of its own.
  EXPECT_EQ(Text(Session().model.Animation), "\r\n");
  EXPECT_EQ(Text(Session().model.ValuesText), "\r\n");
  EXPECT_TRUE(Session().viewSettings.xName.Empty());
  EXPECT_EQ(Session().model.ViewSettingsBackup.xName.View(), "t");
  EXPECT_EQ(Session().model.ModelStatus, 1);
  EXPECT_TRUE(Session().model.ModelName.empty());
  EXPECT_TRUE(Session().model.Unsaved);
  // Only the heads went: the rest waits behind the end mark.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Session().model.ModelText.data()) + 3, 6), "= 1\r\n\x1a");

  EXPECT_TRUE(Edit("\"r\" <F7> <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), "m := 1\r\n");
  EXPECT_EQ(Text(Session().model.ValuesText), "v := 2\r\n");
  EXPECT_EQ(Session().viewSettings.xName.View(), "t");
  EXPECT_EQ(Text(Session().model.Animation), "KUGLE 0, 0, 1\r\n");
  EXPECT_EQ(Session().model.ModelStatus, 0);

  // Twice in one phase, from the editing itself.
  EXPECT_TRUE(Edit("\"r\" <Down> <F7> <F7> <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), "m := 1\r\n");
  EXPECT_EQ(Session().viewSettings.xName.View(), "t");
}

TEST_F(TextEditorTest, F7AfterTypingIntoTheEmptyModelDeletesAgain) {
  SetText(Session().model.ModelText, "m := 1\r\n\x1a");
  SetText(Session().model.ValuesText, "v := 2\r\n\x1a");
  EXPECT_TRUE(Edit("<F7> \"x\" <F7> <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), "\r\n");
  EXPECT_EQ(Text(Session().model.ValuesText), "\r\n");
  EXPECT_FALSE(HasModel());
  // What a recall would bring back now is the typed text.
  EXPECT_EQ(Session().model.SavedModelHead, (std::array<std::uint8_t, 3>{'x', 13, 10}));
}

TEST_F(TextEditorTest, SaveAndLoadEndTheEditingWithTheLineStored) {
  // Each key's questions are put away unanswered.
  for (const char* key : {"<F8> <Esc>", "<F9> \"n\" <Esc>"}) {
    SetText(Session().model.ModelText, "a\r\n\x1a");
    Session().model.Unsaved = false;
    // The key after it is read in the viewing state, where it edits nothing.
    EXPECT_FALSE(Edit(std::string("\"r\" \"x\" ") + key + " \"y\" <Esc>")) << key;
    EXPECT_EQ(Text(Session().model.ModelText), "xa\r\n") << key;
    EXPECT_TRUE(Session().model.Unsaved) << key;
  }
}

TEST_F(TextEditorTest, TheEditingHelpStaysOpenWithAltF9UntilAskedAgain) {
  SetText(Session().model.ModelText, "a\r\n\x1a");
  EXPECT_TRUE(Edit("\"r\" <Alt-F9>"));
  EXPECT_TRUE(Session().help.HelpShown);
  EXPECT_EQ(Session().help.HelpKey, ScanAltF9);
  // Every key on the list's grid of rows and columns.
  EXPECT_TRUE(MatchesFixture("editing-help.png"));
  // A screen of 200 lines holds 20 of them: there the clipboard's keys
  // take the lines in between, and the last line still shows.
  const int helpLines = Session().startup.HelpWindowLines;
  Session().startup.HelpWindowLines = 19;
  EXPECT_TRUE(Edit("\"r\" <Alt-F9> <Alt-F9>"));
  Session().startup.HelpWindowLines = helpLines;
  ASSERT_TRUE(Session().help.HelpShown);
  const screen::WindowRecord& help = screen::Screen().windowTable[4];
  screen::UseFullScreenViewport();
  int ink = 0;
  for (int y = help.innerY + 19 * screen::Screen().cellHeight; y < help.innerY + 20 * screen::Screen().cellHeight; ++y)
    for (int x = help.innerX; x < help.innerX + help.innerWidth; ++x) ink += platform::bgi::GetPixel(x, y) != 0;
  screen::UseWindowViewport();
  EXPECT_GT(ink, 0);
  // Asked again, from a new visit, it closes; no key is lost.
  EXPECT_TRUE(Edit("\"r\" <Alt-F9> \"x\" <Esc>"));
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_EQ(Text(Session().model.ModelText), "xa\r\n");
  // Alt-F3 after Alt-F9 closes it too.
  EXPECT_TRUE(Edit("\"r\" <Alt-F9> <Alt-F3> \"y\" <Esc>"));
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_EQ(Text(Session().model.ModelText), "yxa\r\n");

  // Alt-F3 alone shows it until the next key, which does nothing else,
  // in editing and in viewing alike.
  EXPECT_TRUE(Edit("\"r\" <Alt-F3> \"q\" \"z\" <Esc> <Alt-F3> <Esc> <Alt-F3> <Up> \"r\" \"w\" <Esc>"));
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_EQ(Text(Session().model.ModelText), "wzyxa\r\n");
}

// The clipboard item of a key script: its text with \n, \r, \t and \" as
// the script writes them.
std::string Clipboard(std::string_view utf8) {
  std::string item = "clipboard \"";
  for (const char c : utf8) {
    switch (c) {
      case '\n': item += "\\n"; break;
      case '\r': item += "\\r"; break;
      case '\t': item += "\\t"; break;
      case '"': item += "\\\""; break;
      case '\\': item += "\\\\"; break;
      default: item += c; break;
    }
  }
  return item + "\" ";
}

TEST_F(TextEditorTest, APasteGoesInAtTheCursorAsLinesOfCodePage865) {
  const std::string filled = Repeat("abcdefgh\r\n", 198);  // the end mark at 1981: 19 bytes free
  // Message 11 is broken at the help window's width; its first line tells.
  const std::string tooLong = " Teksten er for lang - noget er";
  struct Case {
    const char* what;
    std::string text;
    std::string moves;      // before the paste
    std::string clipboard;  // UTF-8
    std::string keys;       // after the paste (none after a message: it stays up)
    std::string after;
    std::string message;    // the first line of the message, if any
  } cases[] = {
      {"inside a line, its rest behind the last line", "abcd\r\n", "<Right> <Right>", "1\n2", "\"X\" <Esc>",
       "ab1\r\n2Xcd\r\n", ""},
      {"every kind of line end; Danish letters", "\r\n", "", "\xc3\xa6\xc3\xb8\xc3\xa5\r\n\xc3\x86\xc3\x98\xc3\x85\rz\n",
       "<Esc>", "\x91\x9b\x86\r\n\x92\x9d\x8f\r\nz\r\n\r\n", ""},
      // A CR alone ends a line as in a file, and takes nothing after it along.
      {"lone CRs", "\r\n", "", "1\r2\r\r3\r", "<Esc>", "1\r\n2\r\n\r\n3\r\n\r\n", ""},
      {"tabs to the next column of 8", "ab\r\n", "<Right> <Right>", "\tx\ty", "<Esc>",
       "ab" + Chars(6, ' ') + "x" + Chars(7, ' ') + "y\r\n", ""},
      {"on the empty line after the text the line gets its end", "a\r\n", "<Down>", "b", "\"c\" <Esc>", "a\r\nbc\r\n",
       ""},
      {"characters code page 865 lacks become ?", "\r\n", "", "1 \xe2\x82\xac 2 \xe2\x98\xba\x01\xff", "",
       "1 ? 2 ???\r\n", " 4 tegn findes ikke i tegns\x91ttet -"},
      {"a line too long goes on in the next", "\r\n", "", Chars(300, 'a'), "<Esc>",
       Chars(255, 'a') + "\r\n" + Chars(45, 'a') + "\r\n", ""},
      {"behind a line longer than a typed one", Chars(300, 'a') + "\r\n", "<Left>", "b", "<Esc>",
       Chars(300, 'a') + "\r\nb\r\n", ""},
      {"the whole lines that fit", filled, "", "1234567\n89012345678\n", "", "1234567\r\n" + filled,
       tooLong},
      {"nothing fits", filled, "", Chars(30, 'x'), "", filled, tooLong},
      {"cut and replaced, in one message", filled, "", "\xe2\x82\xac\n" + Chars(30, 'x'), "",
       "?\r\n" + filled, tooLong},
      {"a clipboard larger than any text", "\r\n", "", Repeat("x\n", 1500), "", Repeat("x\r\n", 665) + "\r\n",
       tooLong},
      {"an empty clipboard changes nothing", "ab\r\n", "", "", "\"X\" <Esc>", "Xab\r\n", ""},
  };
  for (const Case& c : cases) {
    SetText(Session().model.ModelText, c.text + "\x1a");
    Session().input.insertMode = true;
    ClearHelpLines();
    EXPECT_TRUE(Edit("\"r\" " + c.moves + " " + Clipboard(c.clipboard) + "<Ctrl-V> " + c.keys)) << c.what;
    EXPECT_EQ(Text(Session().model.ModelText), c.after) << c.what;
    EXPECT_EQ(Session().help.HelpLines[1], c.message) << c.what;
    EXPECT_LE(Contents(Session().model.ModelText).size(), lang::TextBufferSize) << c.what;
  }
  // Shift-Ins pastes as Ctrl-V does.
  SetText(Session().model.ModelText, "\r\n\x1a");
  EXPECT_TRUE(Edit("\"r\" " + Clipboard("x := 1\ny := 2\n") + "<Shift-Ins> \"z\" <Esc>"));
  EXPECT_EQ(Text(Session().model.ModelText), "x := 1\r\ny := 2\r\nz\r\n");
  EXPECT_TRUE(Session().model.Unsaved);
}

TEST_F(TextEditorTest, CtrlInsCopiesTheWholeTextAndAPasteBringsItBack) {
  const std::string text = "X := 1 { \x91\x9b\x86\x92\x9d\x8f }\r\n\r\nV := X * 2\r\n\r\n";
  SetText(Session().model.ModelText, text + "\x1a");
  // The line being edited counts as it stands.
  EXPECT_TRUE(Edit("\"r\" \"Y\" <Ctrl-Ins> <Esc>"));
  std::string copied;
  ASSERT_TRUE(platform::display::GetClipboardText(copied));
  EXPECT_EQ(copied, "YX := 1 { \xc3\xa6\xc3\xb8\xc3\xa5\xc3\x86\xc3\x98\xc3\x85 }\n\nV := X * 2");

  SetText(Session().model.ValuesText, "\r\n\x1a");
  EXPECT_TRUE(Edit("\"r\" <Ctrl-V> <Esc>", Session().model.ValuesText));
  EXPECT_EQ(Text(Session().model.ValuesText), "Y" + text.substr(0, text.size() - 2));
}

TEST_F(TextEditorTest, TheTextIsDrawnLineByLineInTheColourOfItsState) {
  SetText(Session().model.ModelText, "abc\r\n\r\nde\r\n\x1a");
  TextEditor(Session().model.ModelText, true);
  const int text = settings::TextColour();
  EXPECT_GT(InkInRow(1, text), 0);
  EXPECT_EQ(InkInRow(2, text), 0);
  EXPECT_GT(InkInRow(3, text), 0);
  EXPECT_EQ(InkInRow(4, text), 0);

  // While editing, in the edit colour; the end of the text clears the rows
  // below it.
  SetText(Session().model.ModelText, "abc\r\n\x1a");
  EXPECT_TRUE(Edit("\"r\" <F1>"));
  const int edit = settings::EditColour();
  EXPECT_GT(InkInRow(1, edit), 0);
  EXPECT_EQ(InkInRow(3, text) + InkInRow(3, edit), 0);
}

TEST_F(TextEditorTest, BesideAHelpThatStaysAWholeWidthWindowShowsHalfLines) {
  settings::SingleLayout();
  Session().sections.WindowMode = 2;
  screen::SelectWindow(1, false);
  screen::FrameWindow();
  const int columns = screen::WindowWidth() / screen::Screen().cellWidth;
  // Lines of the whole width, as many as the buffer holds; the last of
  // them is below the help window, which covers only the top of the right
  // half.
  const int row = static_cast<int>(lang::TextBufferSize) / (columns + 2);
  SetText(Session().model.ModelText, Repeat(Chars(columns, 'w') + "\r\n", row) + "\x1a");
  auto ink = [&](bool rightHalf) {
    int n = 0;
    const int half = (columns / 2 + 1) * screen::Screen().cellWidth;
    for (int y = (row - 1) * screen::Screen().cellHeight; y < row * screen::Screen().cellHeight; ++y)
      for (int x = rightHalf ? half : 0; x < (rightHalf ? screen::WindowWidth() : half); ++x)
        n += platform::bgi::GetPixel(x, y) == settings::EditColour();
    return n;
  };

  EXPECT_TRUE(Edit("\"r\" <Alt-F9>"));
  ASSERT_TRUE(Session().help.HelpShown);
  const screen::WindowRecord& help = screen::Screen().windowTable[4];
  ASSERT_LT(help.outerY + help.outerHeight,
            screen::Screen().currentWindow.innerY + (row - 1) * screen::Screen().cellHeight);
  EXPECT_GT(ink(false), 0);
  EXPECT_EQ(ink(true), 0);
  // Drawn again while the help is open (scrolled to the end and back), the
  // lines stay cut to the left half.
  EXPECT_TRUE(Edit("\"r\" <End> <Home> <Esc> \"r\""));
  EXPECT_GT(ink(false), 0);
  EXPECT_EQ(ink(true), 0);

  // Closed, the help gives the whole width back.
  EXPECT_TRUE(Edit("\"r\" <Alt-F9>"));
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_GT(ink(true), 0);
}

// --- the animation text, in the same editor --------------------------------

// The spring of the example models with its animation text, loaded from a
// library of the case's own and compiled.
class AnimationEditor : public testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    LoadExample("FJEDER", {"fjeder.mod", "fjeder.vrd", "fjeder.par", "fjeder.ani"});
    ASSERT_TRUE(HasAnimation());
    CompileModel();
    ASSERT_TRUE(Session().model.Compiled);
  }

  static bool Edit(std::string_view keys) {
    Keys(keys);
    return RunsOut([] { TextEditor(Session().model.Animation, false); });
  }
};

TEST_F(AnimationEditor, TakesTheKeysPasteAndUndoOfTheOtherTextsAndLeavesTheModelCompiled) {
  struct Case {
    const char* what;
    std::string keys;
    std::string after;
  } cases[] = {
      {"typing and a split", "\"r\" \"KUGLE X, 0, 0.1\" <Enter> <Esc>", "KUGLE X, 0, 0.1\r\nPUNKT 0, 0\r\n"},
      {"a paste", "\"r\" clipboard \"SPOR 0, X\\n\" <Ctrl-V> <Esc>", "SPOR 0, X\r\nPUNKT 0, 0\r\n"},
      {"an edit undone", "\"r\" <Down> \"SPOR 0, X\" <Ctrl-Z> <Esc>", "PUNKT 0, 0\r\n"},
      {"a split and a join", "\"r\" <Enter> <Backspace> <Esc>", "PUNKT 0, 0\r\n"},
  };
  const TextBuffer model = Session().model.ModelText;
  for (const Case& c : cases) {
    SetText(Session().model.Animation, "PUNKT 0, 0\r\n\x1a");
    Session().model.Unsaved = false;
    Session().input.insertMode = true;
    EXPECT_TRUE(Edit(c.keys)) << c.what;
    EXPECT_EQ(Text(Session().model.Animation), c.after) << c.what;
    EXPECT_TRUE(Session().model.Unsaved) << c.what;
    // The model's run and its picture in GRAF stay.
    EXPECT_TRUE(Session().model.Compiled) << c.what;
    EXPECT_EQ(Session().model.ModelStatus, screen::NoMessage) << c.what;
  }
  EXPECT_TRUE(Session().model.ModelText == model);
}

TEST_F(AnimationEditor, F7DeletesAndRecallsTheWholeModelFromHereToo) {
  const std::string animation = Text(Session().model.Animation);
  const std::string model = Text(Session().model.ModelText);
  EXPECT_TRUE(Edit("<F7>"));
  EXPECT_EQ(Text(Session().model.Animation), "\r\n");
  EXPECT_FALSE(HasModel());
  EXPECT_FALSE(Session().model.Compiled);
  EXPECT_EQ(Session().model.ModelStatus, screen::NoModel);
  EXPECT_TRUE(Edit("<F7>"));
  EXPECT_EQ(Text(Session().model.Animation), animation);
  EXPECT_EQ(Text(Session().model.ModelText), model);
  EXPECT_EQ(Session().model.ModelStatus, screen::NoMessage);
}

TEST_F(AnimationEditor, ErrorsShowAsTheModelsWhenEditingEndsAndTheEditingGoesOnAtTheFirst) {
  const std::string faulty = "PUNKT 0, 0\r\nKUGLE Y, 0, 0.1\r\n";
  struct Case {
    const char* what;
    std::string keys;
    std::string after;
    bool errorsShown;
  } cases[] = {
      // The cursor stands on the Y: X goes in before it, Del takes it.
      {"mended at the cursor", "\"r\" <Esc> \"X\" <Del> <Esc>", "PUNKT 0, 0\r\nKUGLE X, 0, 0.1\r\n", false},
      {"ESC again on the same text ends the editing", "\"r\" <Esc> <Esc>", faulty, true},
      // Mended in a later phase, the errors' window goes with them.
      {"mended later", "\"r\" <Esc> <Esc> \"r\" <Down>" + Repeat(" <Right>", 6) + " \"X\" <Del> <Esc>",
       "PUNKT 0, 0\r\nKUGLE X, 0, 0.1\r\n", false},
  };
  for (const Case& c : cases) {
    SetText(Session().model.Animation, faulty + "\x1a");
    Session().input.insertMode = true;
    EXPECT_TRUE(Edit(c.keys)) << c.what;
    EXPECT_EQ(Text(Session().model.Animation), c.after) << c.what;
    EXPECT_EQ(Session().help.HelpShown, c.errorsShown) << c.what;
    CloseHelp();
  }

  // A model with errors of its own says nothing of its animation here.
  SetText(Session().model.ModelText, "X := (\r\n\x1a");
  Session().model.Compiled = false;
  SetText(Session().model.Animation, faulty + "\x1a");
  EXPECT_FALSE(Edit("\"r\" <Esc> <Esc>"));
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_EQ(Session().model.ModelStatus, screen::NoMessage);
}

TEST_F(AnimationEditor, AnAnimationTextWithErrorsNeverKeepsTheModelFromRunning) {
  // Two seconds of the spring, 100 steps.
  std::string values = Text(Session().model.ValuesText);
  values.replace(values.find("T := 0"), 6, "T := 0 [.. 2]");
  SetText(Session().model.ValuesText, values + "\x1a");
  SetText(Session().model.Animation, "KUGLE Y, 0, 0.1\r\n\x1a");
  Session().model.Compiled = false;
  EXPECT_TRUE(Section(GraphSection, "<F1>"));
  EXPECT_TRUE(Session().model.Compiled);
  EXPECT_EQ(TheRun().stepNumber, 100);
}

TEST_F(AnimationEditor, AWindowClosedWhileALineIsTypedKeepsTheAnimationWithTheModel) {
  platform::display::SetCloseHook([] {
    KeepUnsavedModel();
    throw testing::ScriptEnded{};
  });
  Session().model.Unsaved = false;
  EXPECT_TRUE(Edit("\"r\" \"// ny \""));
  platform::display::SetCloseHook(testing::ThrowScriptEnded);
  const lang::ModelFileNamesRecord kept = lang::ModelFileNames(LibraryDirectory() + RecoveryModelName);
  std::string animation;
  EXPECT_TRUE(platform::ReadFileBytes(kept.animation, animation));
  EXPECT_TRUE(animation.starts_with("// ny // Loddet i fjederen")) << animation;
  for (const std::string& file : {kept.model, kept.values, kept.parameters, kept.animation}) platform::DeleteFile(file);
  platform::DeleteFile(Session().startup.HomeDirectory + "VIMRAII.GEN");
}

TEST_F(AnimationEditor, ScreensOfTheSpringsTextAndOfAnErrorAtItsLineAndColumn) {
  EXPECT_TRUE(Section(ChoiceSection, "\"a\" shot animation-editor.png"));
  EXPECT_TRUE(MatchesFixture("animation-editor.png", true));
  // LYSRØD misspelt, on the ball's line.
  std::string text = Text(Session().model.Animation);
  text.replace(text.find("LYSR\x9d"), 6, "LYSRUD");
  SetText(Session().model.Animation, text + "\x1a");
  EXPECT_TRUE(Section(AnimationSection, "\"r\" <Esc> shot animation-error.png"));
  EXPECT_TRUE(MatchesFixture("animation-error.png", true));
}

}  // namespace
}  // namespace vimra::workbench
