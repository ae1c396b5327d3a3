/*
 * Queues keystrokes in the BIOS key buffer, runs the line editor on them and checks the text,
 * cursor, flags and ending key that come back. Each case must queue its keys, an exit key last,
 * before it calls the fixture's edit helper, which gathers the results in one value. The editor
 * draws in a real graphics window, so the fixture opens one for each case. The last case checks
 * the fatal stop's message and exit code instead.
 */
#include "screen/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "graphics/bios.h"
#include "platform/dos.h"
#include "screen/fatal_stop.h"
#include "screen/keyboard.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "screen/windows.h"

namespace vimra::screen {
namespace {

namespace bgi = platform::bgi;
using platform::BiosKey;

// Keys as the BIOS gives them: characters, or {0, scan code}.
void Type(const std::vector<BiosKey>& keys) {
  for (const BiosKey& key : keys) platform::PushBiosKey(key);
}

BiosKey Char(char c) { return BiosKey{static_cast<std::uint8_t>(c), 0}; }
BiosKey Scan(std::uint8_t scan) { return BiosKey{0, scan}; }
const BiosKey Enter{13, 28};
const BiosKey Esc{27, 1};
const BiosKey Backspace{8, 14};

class LineInput : public ::testing::Test {
 protected:
  // The key queue and the pending scan code outlive a case, so both are cleared first, or a
  // leftover key would be read as this case's input. The window calls need graphics mode to be
  // open already.
  void SetUp() override {
    MachineKind = IbmPc;
    platform::ClearBiosKeys();
    Screen().pendingScanCode = 0;
    int driver = bgi::VGA;
    int mode = 2;
    bgi::InitGraph(driver, mode, "");
    ASSERT_EQ(bgi::GraphResult(), bgi::grOk);
    DefineWindow(1, 0, 639, 0, 479);
    SetWindowColours(1, 15, 0);
    SelectWindow(1, false);
    ResetTextStyle();
    // GoogleTest builds a new fixture for each case, so exit keys a case adds do not reach the
    // next one.
    exitCharacters.set(13);
    exitCharacters.set(27);
  }
  void TearDown() override {
    platform::ClearBiosKeys();
    bgi::CloseGraph();
  }

  struct Outcome {
    std::string text;
    int cursor;
    LineEditResult key;
    bool changed;
    bool insert;
  };

  Outcome Edit(std::string text, int cursor, bool insert, int maxLength = 30, int width = 20, bool replace = false) {
    LineField field{.text = text,
                    .cursor = cursor,
                    .insertMode = insert,
                    .maxLength = maxLength,
                    .width = width,
                    .exitCharacters = exitCharacters,
                    .exitScanCodes = exitScanCodes,
                    .replaceOnFirstKey = replace};
    const LineEditResult key = EditLine(field);
    return Outcome{field.text, field.cursor, key, field.changed, field.insertMode};
  }

  KeySet exitCharacters;
  KeySet exitScanCodes;
};

TEST_F(LineInput, TypingInsertsOrOverwritesAtTheCursor) {
  Type({Char('X'), Enter});
  auto out = Edit("ABC", 3, false);
  EXPECT_EQ(out.text, "ABCX");
  EXPECT_EQ(out.cursor, 4);
  EXPECT_TRUE(out.changed);
  EXPECT_EQ(out.key.character, 13);
  // Enter was queued with scan code 28, but a key that has a character reports scan code 0.
  EXPECT_EQ(out.key.scanCode, 0);

  Type({Char('X'), Enter});
  out = Edit("ABC", 1, true);
  EXPECT_EQ(out.text, "AXBC");
  EXPECT_EQ(out.cursor, 2);

  Type({Char('X'), Esc});
  out = Edit("ABC", 1, false);
  EXPECT_EQ(out.text, "AXC");
  EXPECT_EQ(out.key.character, 27);
}

TEST_F(LineInput, AFullTextDropsItsLastCharacterForAnInsertOnly) {
  Type({Char('X'), Enter});
  EXPECT_EQ(Edit("ABC", 1, true, 3).text, "AXB");
  // At the end of a full text the inserted X would itself be the fourth character, so it is the
  // one dropped and nothing counts as changed.
  Type({Char('X'), Enter});
  auto out = Edit("ABC", 3, true, 3);
  EXPECT_EQ(out.text, "ABC");
  EXPECT_FALSE(out.changed);
  // Typing over a full text keeps its last character.
  Type({Char('X'), Enter});
  EXPECT_EQ(Edit("ABC", 1, false, 3).text, "AXC");
}

TEST_F(LineInput, TheFirstKeyReplacesAnOfferedText) {
  Type({Char('7'), Enter});
  EXPECT_EQ(Edit("12.5", 4, true, 30, 20, true).text, "7");
  // Right and Left come first, so the offer is kept: the cursor goes 3, 4, 3 and the 0 lands
  // between "12." and "5".
  Type({Scan(77), Scan(75), Char('0'), Enter});
  EXPECT_EQ(Edit("12.5", 3, true, 30, 20, true).text, "12.05");
}

TEST_F(LineInput, EditingKeysAndTheEdges) {
  // Backspace takes the B and moves the cursor to 1, then Del takes the C under it.
  Type({Backspace, Scan(83), Enter});
  auto out = Edit("ABCD", 2, true);
  EXPECT_EQ(out.text, "AD");
  EXPECT_EQ(out.cursor, 1);

  Type({Char(19), Enter});  // Ctrl-S cuts the rest of the text
  EXPECT_EQ(Edit("ABCD", 1, true).text, "A");

  Type({Char(9), Char('X'), Enter});  // Tab moves 8 on, to the end
  EXPECT_EQ(Edit("ABCD", 0, true).text, "ABCDX");

  // Backspace at the start is refused, or ends the input when it is an exit key.
  Type({Backspace, Enter});
  out = Edit("AB", 0, true);
  EXPECT_EQ(out.text, "AB");
  EXPECT_EQ(out.key.character, 13);
  exitCharacters.set(8);
  // No Enter follows, so Backspace itself has to end the input.
  Type({Backspace});
  out = Edit("AB", 0, true);
  EXPECT_EQ(out.key.character, 8);
}

TEST_F(LineInput, InsToggleEndsTheInputWhenItIsAnExitKey) {
  exitScanCodes.set(82);
  Type({Scan(82)});
  auto out = Edit("AB", 1, true);
  // The toggle takes effect before the input ends, so insert mode comes back switched off.
  EXPECT_FALSE(out.insert);
  EXPECT_EQ(out.key.character, 0);
  EXPECT_EQ(out.key.scanCode, 82);
}

TEST_F(LineInput, ALongTextScrollsSoThatTheCursorStaysInTheField) {
  Type({Enter});
  const std::string text(30, 'a');
  Edit(text, 30, true, 40, 10);
  // The cursor at 30 is then 8 past the scroll position, inside the field's width of 10.
  EXPECT_EQ(Screen().scrollPosition, 22);
}

TEST(FatalStopDeathTest, SaysSoOnStandardOutputAndEndsWithCodeZero) {
  // The statement runs in a child process, so redirecting stdout there leaves the test program's
  // own output alone.
  EXPECT_EXIT(
      {
        std::freopen("fatal.txt", "w", stdout);
        FatalStop("For lidt lager.");
      },
      ::testing::ExitedWithCode(0), "");
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes("fatal.txt", bytes));
  EXPECT_EQ(bytes, "Programmet er stoppet.\n\xc3\x85rsag : For lidt lager.\n");
}

}  // namespace
}  // namespace vimra::screen
