// The help files of the data folder: hjaelp.hlp (one section per section of
// the model system) and operfunk.hlp (the operators and functions of the
// model language), as the help window reads and shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lang/compile_context.h"
#include "lang/compiled_model.h"
#include "lang/lexer.h"
#include "platform/heap.h"
#include "workbench/help_window.h"
#include "workbench/model_services.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"
#include "data_files.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

using namespace testing;

// The help window has room for 23 lines; a section keeps to 22 (a screen
// of 200 lines shows the first 20).
constexpr std::size_t MostLines = 22;
// The help window takes 50 characters of a line and shows the first 38.
static_assert(MostColumns <= HelpLineLength);

struct HelpFile {
  std::string name;  // hjaelp.hlp
  std::string sections;  // the characters after "//" of its section lines
};

const HelpFile Files[] = {{"hjaelp.hlp", "01234567"}, {"operfunk.hlp", "0"}};

std::string ReadDataFile(const std::string& name) { return ReadBytes(DataFolder + name); }

// The lines after the line "//" + c up to the next line "//" or the end.
std::vector<std::string> Section(const std::vector<std::string>& lines, char c) {
  std::vector<std::string> section;
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != std::string("//") + c) ++i;
  for (++i; i < lines.size() && lines[i] != "//"; ++i) section.push_back(lines[i]);
  return section;
}

TEST(HelpFiles, HoldEverySectionTheWorkbenchOpens) {
  for (const HelpFile& file : Files) {
    SCOPED_TRACE(file.name);
    const std::string bytes = ReadDataFile(file.name);
    ASSERT_FALSE(bytes.empty()) << "missing in " << DataFolder;
    const std::vector<std::string> lines = SplitCrLfLines(bytes);
    for (const char c : file.sections) {
      const std::string sectionLine = std::string("//") + c;
      int count = 0;
      for (const std::string& line : lines) count += line == sectionLine;
      // A second section line of the same name would never be shown.
      EXPECT_EQ(count, 1) << sectionLine;
      const std::vector<std::string> section = Section(lines, c);
      EXPECT_FALSE(section.empty()) << sectionLine << " is empty";
      // A section line inside a section: the "//" before it is missing, and
      // the window would show the next section's text as well.
      for (const std::string& line : section) EXPECT_FALSE(IsSectionLine(line)) << sectionLine << " runs into " << line;
    }
  }
}

TEST(HelpFiles, SectionsFitTheHelpWindow) {
  for (const HelpFile& file : Files) {
    const std::vector<std::string> lines = SplitCrLfLines(ReadDataFile(file.name));
    for (const char c : file.sections) {
      SCOPED_TRACE(file.name + " //" + c);
      const std::vector<std::string> section = Section(lines, c);
      EXPECT_LE(section.size(), MostLines);
      for (const std::string& line : section) EXPECT_LE(line.size(), MostColumns) << line;
    }
  }
}

TEST(HelpFiles, AreCodePage865TextWithCrLfLines) {
  for (const HelpFile& file : Files) {
    SCOPED_TRACE(file.name);
    const std::string bytes = ReadDataFile(file.name);
    ASSERT_FALSE(bytes.empty());
    // Character 26 would end the file for the help window.
    EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
    EXPECT_TRUE(bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0) << "the last line has no CR LF";
    const std::vector<std::string> lines = SplitCrLfLines(bytes);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(line[i]);
        // 16 stands for the arrow 26, and only at the start of a line.
        const bool arrow = c == 16 && i == 0;
        EXPECT_TRUE(arrow || (c >= 32 && c != 127 && c != 255))
            << "character " << int(c) << " in line " << n + 1 << ", column " << i + 1;
        // A letter encoded as UTF-8 is two bytes that cp865 shows as a box
        // character and a letter: the file was not converted.
        if (i + 1 < line.size()) {
          const auto next = static_cast<std::uint8_t>(line[i + 1]);
          EXPECT_FALSE(c >= 0xC2 && c <= 0xDF && next >= 0x80 && next <= 0xBF)
              << "UTF-8 in line " << n + 1 << ", column " << i + 1;
        }
      }
    }
  }
  // The section names carry Danish letters: VÆRDIER with Æ as 146.
  EXPECT_NE(ReadDataFile("hjaelp.hlp").find("V\x92RDIER"), std::string::npos);
}

TEST(HelpFiles, HelpWindowReadsTheSectionsAsWritten) {
  // The help window reads from the home directory, which this case's own
  // session names.
  const testing::OwnSession session;
  Session().startup.HomeDirectory = DataFolder;
  for (const HelpFile& file : Files) {
    const std::vector<std::string> lines = SplitCrLfLines(ReadDataFile(file.name));
    const std::string stem = file.name.substr(0, file.name.size() - 3);  // "hjaelp."
    for (const char c : file.sections) {
      SCOPED_TRACE(stem + c);
      const std::vector<std::string> section = Section(lines, c);
      ClearHelpLines();
      ASSERT_EQ(ReadHelpSection(stem + c), static_cast<int>(section.size()));
      for (std::size_t i = 0; i < section.size(); ++i) {
        std::string shown = section[i];
        if (!shown.empty() && shown[0] == '\x10') shown[0] = '\x1a';
        EXPECT_EQ(Session().help.HelpLines[i], shown);
      }
    }
  }
}

// The keys of the editor beyond the line editor's own are named in the
// help of each of its sections.
TEST(HelpFiles, TheEditorsSectionHelpNamesUndo) {
  const std::vector<std::string> lines = SplitCrLfLines(ReadDataFile("hjaelp.hlp"));
  for (const char c : {'1', '2', '7'}) {
    const std::vector<std::string> section = Section(lines, c);
    EXPECT_TRUE(std::any_of(section.begin(), section.end(),
                            [](const std::string& line) { return line.starts_with("Ctrl-Z "); }))
        << c;
  }
}

// operfunk.hlp is the list of operators and functions (Alt-F4 in the
// editor): read with the model language's own lexer, it names all of them.
TEST(HelpFiles, OperatorListNamesEveryOperatorAndFunction) {
  const std::vector<std::string> section = Section(SplitCrLfLines(ReadDataFile("operfunk.hlp")), '0');
  ASSERT_FALSE(section.empty());
  std::string text;
  for (const std::string& line : section) text += line + "\r\n";
  text += '\x1a';

  lang::CompiledModel model;
  lang::CompileContext ctx;
  ctx.model = &model;
  ctx.currentError = platform::HeapNew<lang::CompileError>(model.arena);
  ASSERT_NE(ctx.currentError, nullptr);
  lang::StartScan(ctx, text);
  std::set<int> tokens;
  bool pi = false;
  for (int guard = 0; guard < 10000; ++guard) {
    lang::NextToken(ctx);
    if (ctx.scan.token == lang::TokEnd) break;
    tokens.insert(ctx.scan.token);
    pi = pi || (ctx.scan.token == lang::TokNumber && ctx.scan.tokenText.View() == "3.141592653589");
  }
  for (int code = lang::TokMinus; code <= lang::TokNot; ++code) {
    if (code == lang::TokNegate) continue;  // the lexer reads every - as 9
    EXPECT_TRUE(tokens.count(code)) << "operator code " << code;
  }
  for (int code = lang::TokSin; code <= lang::TokCoeff; ++code) EXPECT_TRUE(tokens.count(code)) << "function code " << code;
  EXPECT_TRUE(pi) << "PI";
}

}  // namespace
}  // namespace vimra::workbench
