/*
 * Turns key names, typed text and whole key scripts into pairs of character and scan code.
 * ParseKeyScript cuts a script into lines, LineReader cuts a line into quoted texts, bracketed
 * names and words, and ReadLine appends the items they stand for in order. A bracketed name goes
 * through KeyItem to NamedBiosKey, and quoted typing through TypedBiosKeys to ScanCodeOfCharacter.
 * A fault travels back as a problem text, to which the line number is added at the top. The key
 * tables are constant, and no state is kept between calls.
 */
#include "graphics/display/key_script.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "platform/codepage.h"

namespace vimra::platform::display {

namespace {

// A key's pair packed as character * 256 + scan code; Lost where the PC's
// keyboard service reports nothing for the combination.
constexpr int Lost = -1;
// An extended key has character 0, so its packed pair is the scan code itself.
constexpr int Ext(int scan) { return scan; }
// Enter, for example, is 13 * 256 + 28 = 3356, which Unpack takes apart into 13 and 28 again.
constexpr int Chr(int character, int scan) { return character * 256 + scan; }

// One named key with its answer for each modifier. An empty alias means there is none, and
// NamedBiosKey checks for that before comparing.
struct KeyRow {
  std::string_view name;
  std::string_view alias;
  std::array<int, 4> pairs;  // indexed by KeyModifier: none, Shift, Ctrl, Alt
};

// Shift leaves the grey keys as they are; what the keyboard service has no
// code for is Lost.
constexpr std::array<KeyRow, 17> FixedKeys{{
    {"Up", "", {Ext(72), Ext(72), Lost, Lost}},
    {"Down", "", {Ext(80), Ext(80), Lost, Lost}},
    {"Left", "", {Ext(75), Ext(75), Ext(115), Lost}},
    {"Right", "", {Ext(77), Ext(77), Ext(116), Lost}},
    {"Home", "", {Ext(71), Ext(71), Ext(119), Lost}},
    {"End", "", {Ext(79), Ext(79), Ext(117), Lost}},
    {"PgUp", "PageUp", {Ext(73), Ext(73), Ext(132), Lost}},
    {"PgDn", "PageDown", {Ext(81), Ext(81), Ext(118), Lost}},
    // Shift-Ins pastes, as Ctrl-V does, and comes as that key; Ctrl-Ins
    // (copy) is the enhanced keyboard's code.
    {"Ins", "Insert", {Ext(82), Chr(22, 47), Ext(146), Lost}},
    {"Del", "Delete", {Ext(83), Ext(83), Lost, Lost}},
    {"Enter", "Return", {Chr(13, 28), Chr(13, 28), Chr(10, 28), Lost}},
    {"Esc", "Escape", {Chr(27, 1), Chr(27, 1), Chr(27, 1), Lost}},
    {"Backspace", "", {Chr(8, 14), Chr(8, 14), Chr(127, 14), Lost}},
    {"Tab", "", {Chr(9, 15), Ext(15), Lost, Lost}},
    {"Space", "", {Chr(32, 57), Chr(32, 57), Chr(32, 57), Chr(32, 57)}},
    {"F11", "", {Ext(133), Ext(135), Ext(137), Ext(139)}},
    {"F12", "", {Ext(134), Ext(136), Ext(138), Ext(140)}},
}};

constexpr std::string_view LetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
// The scan code of the first letter in each row above; the letters after it count on by one.
constexpr int LetterRowScans[] = {16, 30, 44};

// The US layout, row by row from the scan code the row starts at; the
// second string is the same keys with Shift.
struct KeyboardRow {
  int firstScan;
  std::string_view plain;
  std::string_view shifted;
};
// A key's scan code is firstScan plus its place in the string, so both strings of a row must keep
// the same order. The fourth row starts with the backslash at 43, which puts z at 44, in step with
// LetterRowScans.
constexpr std::array<KeyboardRow, 5> UsRows{{
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {57, " ", " "},
}};

// Compares without regard to case. The casts are needed because tolower is undefined for a
// negative char, which a byte above 127 may be.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool StartsWithName(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

std::optional<BiosKey> Unpack(int pair) {
  // Tested before the division: -1 would otherwise come apart as character 0 and scan code 255, a
  // key that looks real.
  if (pair == Lost) return std::nullopt;
  return BiosKey{static_cast<std::uint8_t>(pair / 256), static_cast<std::uint8_t>(pair % 256)};
}

// Expects a lower-case letter and answers 0 for anything else. The s is at place 1 in the second
// row, which gives 30 + 1 = 31.
int LetterScan(char lower) {
  for (std::size_t row = 0; row < std::size(LetterRows); ++row) {
    const std::size_t at = LetterRows[row].find(lower);
    if (at != std::string_view::npos) return LetterRowScans[row] + static_cast<int>(at);
  }
  return 0;
}

// Takes 1 to 10 only, a range the caller checks; F11 and F12 do not follow on from these codes and
// stand in FixedKeys. Shift-F3 is 84 + 3 - 1 = 86.
std::optional<BiosKey> FunctionKey(int number, KeyModifier modifier) {
  constexpr std::array<int, 4> firstScan = {59, 84, 94, 104};
  return Unpack(Ext(firstScan[static_cast<std::size_t>(modifier)] + number - 1));
}

// --- reading a script ----------------------------------------------------------

ScriptItem Item(ScriptItem::Kind kind) {
  ScriptItem item;
  item.kind = kind;
  return item;
}

// The kind is left as ScriptItem sets it, so that default has to stay Key for typed text to be
// typed.
ScriptItem KeyOf(BiosKey key) {
  ScriptItem item;
  item.key = key;
  return item;
}

// A cursor over one line. It keeps a view, so the line must outlive it. MoreTokens comes before
// each token: it steps over the blanks and makes sure there is a character for Peek to look at.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  // Steps over blanks; false at the end of the line or at a comment.
  bool MoreTokens() {
    while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t')) ++at_;
    return at_ < line_.size() && line_[at_] != '#';
  }
  // Reads without a check, so it may be called only after MoreTokens has answered true.
  char Peek() const { return line_[at_]; }

  // Ends at a blank and nothing else. A # inside a word belongs to the word, as in shot a#1.png;
  // it opens a comment only where a token would begin.
  std::string_view Word() {
    const std::size_t start = at_;
    while (at_ < line_.size() && line_[at_] != ' ' && line_[at_] != '\t') ++at_;
    return line_.substr(start, at_ - start);
  }

  // Reads up to the closing character; false when the line ends first.
  bool Delimited(char close, std::string_view& inside) {
    // Steps over the opening character, on which the cursor stands when this is called.
    const std::size_t start = ++at_;
    const std::size_t end = line_.find(close, start);
    if (end == std::string_view::npos) return false;
    inside = line_.substr(start, end - start);
    at_ = end + 1;
    return true;
  }

  // A text in double quotes, where \" and \\ stand for " and \; with
  // controls, \n \r and \t stand for a line feed, a carriage return and a
  // tab as well (a clipboard's text has them, typed text has keys for them).
  bool Quoted(std::string& text, bool controls = false) {
    text.clear();
    for (++at_; at_ < line_.size(); ++at_) {
      const char c = line_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      // A backslash before a character that is not escaped here stays in the text: without
      // controls, \n is typed as a backslash and an n.
      if (c == '\\' && at_ + 1 < line_.size()) {
        const char escaped = line_[at_ + 1];
        if (escaped == '"' || escaped == '\\') {
          ++at_;
        } else if (controls && (escaped == 'n' || escaped == 'r' || escaped == 't')) {
          ++at_;
          text += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : '\t';
          continue;
        }
      }
      // Adds the character at the cursor, not c: after \" the cursor has moved on to the quote,
      // which is added here without being taken for the end of the text.
      text += line_[at_];
    }
    return false;
  }

 private:
  std::string_view line_;
  std::size_t at_ = 0;
};

// The length of the UTF-8 sequence a byte begins; 0 for a byte that begins
// none.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  // Bytes from 0x80 to 0xBF continue a sequence and cannot begin one.
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 0;
}

// A key in angle brackets: a name with an optional modifier, one of the
// special items, or a raw pair "character,scan".
bool KeyItem(std::string_view name, ScriptItem& item, std::string& problem) {
  // The special names and the raw pair are tried before the modifiers, because Ctrl-Break would
  // otherwise be read as Ctrl with a key called Break.
  if (SameName(name, "PrintScreen") || SameName(name, "PrtSc")) {
    item = Item(ScriptItem::Kind::PrintScreen);
    return true;
  }
  if (SameName(name, "Close")) {
    item = Item(ScriptItem::Kind::Close);
    return true;
  }
  item = Item(ScriptItem::Kind::Key);
  // Ctrl-Break is the pair 0, 0, which a fresh BiosKey already holds, so there is nothing to fill
  // in.
  if (SameName(name, "Ctrl-Break")) return true;
  if (const std::size_t comma = name.find(','); comma != std::string_view::npos) {
    int parts[2] = {-1, -1};
    const std::string_view texts[2] = {name.substr(0, comma), name.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
      // At most three characters are read, so value cannot overflow. Breaking off leaves -1 in
      // parts, which is reported below.
      if (texts[i].empty() || texts[i].size() > 3) break;
      int value = 0;
      // A character that is no digit sets value to 1000, and digits after it only make it larger,
      // so it ends above 255: x12 goes 1000, 10001, 100012.
      for (char c : texts[i]) value = std::isdigit(static_cast<unsigned char>(c)) ? value * 10 + (c - '0') : 1000;
      parts[i] = value <= 255 ? value : -1;
    }
    if (parts[0] < 0 || parts[1] < 0) {
      problem = "en rå tast er to tal 0-255, som <0,59>";
      return false;
    }
    item.key = {static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1])};
    return true;
  }
  KeyModifier modifier = KeyModifier::None;
  std::string_view base = name;
  constexpr std::pair<std::string_view, KeyModifier> prefixes[] = {
      {"Shift-", KeyModifier::Shift}, {"Ctrl-", KeyModifier::Ctrl}, {"Alt-", KeyModifier::Alt}};
  // Each prefix is compared with the whole name, so just one modifier can be taken off.
  // Ctrl-Shift-A leaves Shift-A as the base, which NamedBiosKey does not know, and the item is
  // refused.
  for (const auto& [prefix, kind] : prefixes) {
    if (StartsWithName(name, prefix)) {
      modifier = kind;
      base = name.substr(prefix.size());
    }
  }
  // <a> and <Shift-a> are refused in favour of quoted text, while <Ctrl-a> and <Alt-1> go on,
  // since text cannot express them.
  const bool typed = base.size() == 1 && std::isalnum(static_cast<unsigned char>(base[0])) &&
                     (modifier == KeyModifier::None || modifier == KeyModifier::Shift);
  if (typed) {
    problem = "et bogstav eller et ciffer alene skrives som tekst, i anførselstegn";
    return false;
  }
  const std::optional<BiosKey> key = NamedBiosKey(base, modifier);
  if (!key) {
    problem = "der er ingen tast <" + std::string(name) + ">";
    return false;
  }
  item.key = *key;
  return true;
}

// Seconds with at most three decimals, as whole milliseconds.
bool Seconds(std::string_view text, std::int64_t& milliseconds) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // There must be digits on both sides of a point, so .5 and 1. are refused. Six digits before it
  // keep the sum far from overflowing.
  if (whole.empty() || whole.size() > 6 || fraction.size() > 3 || (point != std::string_view::npos && fraction.empty()))
    return false;
  std::int64_t value = 0;
  for (char c : whole) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  std::int64_t thousandths = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    // Missing decimals count as zeros: 1.5 reads 5, 0, 0 and gives 500 thousandths, so 1500
    // milliseconds in all.
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    thousandths = thousandths * 10 + (c - '0');
  }
  milliseconds = value * 1000 + thousandths;
  return true;
}

// Chooses by a token's first character: a quote is typing, < is a key, anything else a command
// word. Items are appended as they are read, so after a failure the vector holds those before the
// fault; the caller throws them away.
bool ReadLine(LineReader& reader, std::vector<ScriptItem>& items, std::string& problem) {
  while (reader.MoreTokens()) {
    if (reader.Peek() == '"') {
      std::string text;
      if (!reader.Quoted(text)) {
        problem = "teksten mangler sit sidste anførselstegn";
        return false;
      }
      std::string lost;
      const std::vector<BiosKey> keys = TypedBiosKeys(text, &lost);
      // One character that cannot be typed fails the line, though TypedBiosKeys has gone on past
      // it; a script that skipped it would send the program other input than was written.
      if (!lost.empty()) {
        problem = "'" + lost + "' kan ikke tastes: tegnet findes ikke i code page 865";
        return false;
      }
      for (const BiosKey key : keys) items.push_back(KeyOf(key));
      continue;
    }
    if (reader.Peek() == '<') {
      std::string_view name;
      if (!reader.Delimited('>', name)) {
        problem = "tastens navn mangler sit >";
        return false;
      }
      ScriptItem item;
      if (!KeyItem(name, item, problem)) return false;
      items.push_back(item);
      continue;
    }
    const std::string_view word = reader.Word();
    if (SameName(word, "wait")) {
      ScriptItem item = Item(ScriptItem::Kind::Wait);
      // MoreTokens also moves the cursor to the argument, so it must run before Word, which would
      // otherwise stop at the blank and return nothing.
      if (!reader.MoreTokens() || !Seconds(reader.Word(), item.milliseconds)) {
        problem = "wait skal have sekunder, som wait 1.5";
        return false;
      }
      items.push_back(item);
    } else if (SameName(word, "shot")) {
      ScriptItem item = Item(ScriptItem::Kind::Shot);
      if (!reader.MoreTokens()) {
        problem = "shot skal have et filnavn, som shot start.png";
        return false;
      }
      if (reader.Peek() == '"') {
        if (!reader.Quoted(item.path) || item.path.empty()) {
          problem = "filnavnet mangler sit sidste anførselstegn";
          return false;
        }
      } else {
        item.path = std::string(reader.Word());
      }
      items.push_back(item);
    } else if (SameName(word, "clipboard")) {
      // Any text at all: what a paste cannot take is the program's to answer.
      ScriptItem item = Item(ScriptItem::Kind::Clipboard);
      // The text may be empty here, unlike a shot's name.
      if (!reader.MoreTokens() || reader.Peek() != '"' || !reader.Quoted(item.path, true)) {
        problem = "clipboard skal have en tekst i anførselstegn, som clipboard \"x := 2\\n\"";
        return false;
      }
      items.push_back(item);
    } else {
      problem = "ukendt ord '" + std::string(word) + "' (tekst skrives i anførselstegn)";
      return false;
    }
  }
  return true;
}

}  // namespace

// Looks in FixedKeys first, then among the function keys, then among single letters and digits. No
// value means either an unknown name or a combination marked Lost. F11 and F12 have to be found in
// the table, because the function key branch turns away numbers above 10.
std::optional<BiosKey> NamedBiosKey(std::string_view name, KeyModifier modifier) {
  const auto index = static_cast<std::size_t>(modifier);
  for (const KeyRow& row : FixedKeys)
    if (SameName(name, row.name) || (!row.alias.empty() && SameName(name, row.alias))) return Unpack(row.pairs[index]);
  if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    // A character that is no digit gives 99, and a digit after it only raises that, so F1x and Fx1
    // both fall outside 1 to 10.
    for (char c : name.substr(1)) number = std::isdigit(static_cast<unsigned char>(c)) ? number * 10 + (c - '0') : 99;
    if (number >= 1 && number <= 10) return FunctionKey(number, modifier);
    return std::nullopt;
  }
  if (name.size() != 1) return std::nullopt;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  if (c >= 'a' && c <= 'z') {
    const int scan = LetterScan(c);
    // In the order of KeyModifier. For q, with scan code 16, the characters are 113 plain, 81 with
    // Shift and 17 with Ctrl; with Alt the character is 0.
    const std::array<int, 4> pairs = {Chr(c, scan), Chr(c - 'a' + 'A', scan), Chr(c - 'a' + 1, scan), Ext(scan)};
    return Unpack(pairs[index]);
  }
  if (c >= '0' && c <= '9') {
    // The digit row runs 1 .. 9, 0; Alt gives 120 .. 129 in that order.
    const int position = c == '0' ? 9 : c - '1';
    // The key 1 has position 0, so scan code 2 and Alt code 120; the key 0 has position 9, so 11
    // and 129.
    const std::array<int, 4> pairs = {Chr(c, 2 + position), Lost, Lost, Ext(120 + position)};
    return Unpack(pairs[index]);
  }
  return std::nullopt;
}

// No value tells the caller that the press gives no key here, as with a plain letter, whose
// character comes as typed text instead. A name such as å is two bytes in UTF-8, so it counts as
// neither letter nor digit, and NamedBiosKey finds nothing for it.
std::optional<BiosKey> BiosKeyForPageKey(std::string_view name, bool shift, bool ctrl, bool alt, bool altGraph) {
  const bool letter = name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]));
  const bool digit = name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]));
  if (letter || digit) {
    // AltGr, or Ctrl with Alt, types the national keyboard's characters.
    if (alt && !ctrl && !altGraph) return NamedBiosKey(name, KeyModifier::Alt);
    // Ctrl with a digit falls through to no value.
    if (ctrl && !alt && !altGraph && letter) return NamedBiosKey(name, KeyModifier::Ctrl);
    return std::nullopt;
  }
  // The space bar types its character, whatever is held.
  if (name == " " || SameName(name, "Space")) return std::nullopt;
  // Just one modifier counts, Alt before Ctrl before Shift: Ctrl-Shift-F5 is answered as Ctrl-F5,
  // scan code 94 + 5 - 1 = 98.
  const KeyModifier modifier = alt || altGraph ? KeyModifier::Alt
                               : ctrl          ? KeyModifier::Ctrl
                               : shift         ? KeyModifier::Shift
                                               : KeyModifier::None;
  return NamedBiosKey(name, modifier);
}

std::uint8_t ScanCodeOfCharacter(std::uint8_t character) {
  // Enter, Backspace and Tab must be settled here, before the control characters below: 13 would
  // otherwise be taken for Ctrl-M and get the scan code of m, 50.
  switch (character) {
    case 134: case 143: return 26;  // å Å, where [ is on a US keyboard
    case 145: case 146: return 39;  // æ Æ
    case 155: case 157: return 40;  // ø Ø
    case 13: return 28;
    case 27: return 1;
    case 8: return 14;
    case 9: return 15;
    default: break;
  }
  // Characters 1 to 26 are Ctrl with a letter: 3 is Ctrl-C, and c is at place 2 in the row from
  // 44, which gives 46.
  if (character >= 1 && character <= 26) return static_cast<std::uint8_t>(LetterScan(static_cast<char>('a' + character - 1)));
  for (const KeyboardRow& row : UsRows) {
    for (const std::string_view keys : {row.plain, row.shifted}) {
      // The question mark is at place 10 in the shifted row from 43, so it gets 53, the code of
      // the slash key it shares.
      const std::size_t at = keys.find(static_cast<char>(character));
      if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstScan + static_cast<int>(at));
    }
  }
  // Characters that have no key in these tables keep their character and get scan code 0.
  return 0;
}

// Makes one key of each character that code page 865 has: å arrives as two bytes, becomes 134 and
// gets scan code 26. Characters it lacks are left out, and the first of them is put in lost if the
// caller gave an empty string for it.
std::vector<BiosKey> TypedBiosKeys(std::string_view utf8, std::string* lost) {
  std::vector<BiosKey> keys;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = Utf8Length(static_cast<unsigned char>(utf8[at]));
    const bool whole = length != 0 && at + length <= utf8.size();
    // A stray or cut-off byte is passed over alone, so reading picks up again at the next byte and
    // the loop moves on each time.
    if (!whole) length = 1;
    const std::string_view character = utf8.substr(at, length);
    at += length;
    const std::string cp865 = whole ? Utf8ToCp865(character) : std::string();
    // A question mark from the conversion counts as a character the code page lacks, unless a
    // question mark was what was typed.
    if (cp865.size() != 1 || (cp865 == "?" && character != "?")) {
      if (lost && lost->empty()) *lost = std::string(character);
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(cp865[0]);
    keys.push_back({byte, ScanCodeOfCharacter(byte)});
  }
  return keys;
}

bool ParseKeyScript(std::string_view text, std::vector<ScriptItem>& items, std::string& error) {
  // Collected apart and moved to items only when the last line has been read, so a faulty script
  // leaves the caller's vector as it was.
  std::vector<ScriptItem> read;
  int lineNumber = 0;
  while (!text.empty()) {
    // Blank lines and comments count too, so the number in the message is the one an editor shows.
    ++lineNumber;
    const std::size_t end = text.find('\n');
    // Without a line feed, end is npos and substr takes the rest, so a last line needs no line
    // end.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Drops the carriage return of a DOS line end, which would otherwise become part of the line's
    // last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineReader reader(line);
    std::string problem;
    if (!ReadLine(reader, read, problem)) {
      error = "tastescriptets linje " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
  }
  items = std::move(read);
  return true;
}

}  // namespace vimra::platform::display
