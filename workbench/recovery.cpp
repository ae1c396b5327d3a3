#include "workbench/recovery.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "graphics/display/display.h"
#include "platform/dos.h"
#include "platform/safe_files.h"
#include "platform/danish_case.h"
#include "screen/fatal_stop.h"
#include "screen/keyboard.h"
#include "screen/memory.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/help_window.h"
#include "workbench/library_view.h"
#include "lang/model_files.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench/text_editor.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// Left in the home directory (or, when that takes nothing, in the user's
// data directory) when a model was kept, so that the next start can say
// where it is: one line for each model kept, its directory and name.
constexpr std::string_view NoticeFile = "VIMRAII.GEN";
// GENDANNET, then GENDANNE2 ... GENDANN99: a recovery never takes the name
// of an older one.
constexpr int RecoveryNames = 99;

std::string RecoveryName(int n) {
  const std::string name = RecoveryModelName;
  if (n == 1) return name;
  const std::string number = std::to_string(n);
  return name.substr(0, name.size() - number.size()) + number;
}

bool AnyFileOf(const lang::ModelFileNamesRecord& files) {
  return platform::NameExists(files.model) || platform::NameExists(files.values) ||
         platform::NameExists(files.parameters) || platform::NameExists(files.animation);
}

// The library first; then the places the user finds without it.
std::vector<std::string> RecoveryDirectories() {
  std::vector<std::string> directories = {LibraryDirectory(), Session().startup.HomeDirectory};
  if (const std::string data = platform::UserDataDirectory(); !data.empty()) directories.push_back(data);
  return directories;
}

std::vector<std::string> NoticeFiles() {
  std::vector<std::string> notices = {Session().startup.HomeDirectory + std::string(NoticeFile)};
  if (const std::string data = platform::UserDataDirectory(); !data.empty())
    notices.push_back(data + std::string(NoticeFile));
  return notices;
}

bool WriteNoticeLines(const std::string& notice, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  const platform::NewFile file{notice, bytes};
  return platform::ReplaceFileSet(std::span(&file, 1));
}

// Adds the kept model to the first notice that takes it.
void WriteNotice(const std::string& keptName) {
  for (const std::string& notice : NoticeFiles()) {
    std::vector<std::string> lines;
    platform::ReadTextLines(notice, lines);
    lines.push_back(keptName);
    const std::size_t slash = notice.find_last_of('/');
    if (slash != std::string::npos && !platform::MakeDirectory(notice.substr(0, slash + 1))) continue;
    if (WriteNoticeLines(notice, lines)) return;
  }
  platform::WriteStderrLine("Vimra II: besked om den gemte model kunne ikke skrives (" + keptName + ").");
}

// The directory part of a kept name, with its final slash, and its model name.
std::pair<std::string, std::string> SplitKeptName(const std::string& kept) {
  const std::size_t slash = kept.find_last_of("/\\");
  if (slash == std::string::npos) return {LibraryDirectory(), kept};
  return {kept.substr(0, slash + 1), kept.substr(slash + 1)};
}

}  // namespace

std::string LibraryDirectory() {
  const std::string& library = settings::Settings().modelLibrary;
  if (library.empty()) return Session().startup.HomeDirectory;
  if (library.front() == '/' || library.front() == '\\') return library + "/";
  return Session().startup.HomeDirectory + library + "/";
}

namespace {

// A recovery kept when the browser's page was hidden (directory and name);
// per process, as the page.
std::string keptWhileHidden;

// The kept model's name, empty when none was kept.
std::string KeepUnsaved() {
  if (!HasUnsavedWork()) return {};
  for (const std::string& directory : RecoveryDirectories()) {
    if (!platform::MakeDirectory(directory)) continue;
    for (int n = 1; n <= RecoveryNames; ++n) {
      const std::string name = RecoveryName(n);
      const lang::ModelFileNamesRecord files = lang::ModelFileNames(directory + name);
      if (AnyFileOf(files)) continue;
      if (!platform::ReplaceFileSet(ModelFileSet(files))) break;
      WriteNotice(directory + name);
      if (directory != LibraryDirectory())
        platform::WriteStderrLine("Vimra II: modellen er gemt som " + name + " i " + directory);
      return directory + name;
    }
  }
  platform::WriteStderrLine("Vimra II: den ikke gemte model kunne ikke skrives nogen steder og er tabt.");
  return {};
}

// Removes a kept model's files and its line in the notice.
void TakeBack(const std::string& kept) {
  const lang::ModelFileNamesRecord files = lang::ModelFileNames(kept);
  for (const std::string& file : {files.model, files.values, files.parameters, files.animation})
    platform::DeleteFile(file);
  for (const std::string& notice : NoticeFiles()) {
    std::vector<std::string> lines;
    if (!platform::FileExists(notice) || !platform::ReadTextLines(notice, lines)) continue;
    const std::size_t before = lines.size();
    std::erase(lines, kept);
    if (lines.size() == before) continue;
    if (lines.empty()) platform::DeleteFile(notice);
    else WriteNoticeLines(notice, lines);
  }
}

}  // namespace

bool KeepUnsavedModel() { return !KeepUnsaved().empty(); }

bool HasUnsavedWork() {
  // A line being typed is in the editor, not yet in its buffer.
  if (StoreEditedLine()) Session().model.Unsaved = true;
  return Session().model.Unsaved && HasModel();
}

void CompleteInterruptedWrites() {
  std::vector<std::string> directories = RecoveryDirectories();
  for (const std::string& directory : directories)
    if (platform::NameExists(directory)) platform::CompleteFileSets(directory);
}

void KeepModelAndEnd() {
  KeepUnsavedModel();
  platform::Halt(0);
}

namespace {

// What the question in the strip draws over, put back when the answer is no:
// the strip's pixels, the windows and the graphics library's drawing state,
// since the question may come in the middle of any drawing.
struct ScreenUnderQuestion {
  std::array<screen::WindowRecord, screen::WindowCount + 1> windows;
  screen::WindowRecord current;
  int currentNumber = 0;
  platform::bgi::GraphicsState drawing;
  std::vector<std::uint8_t> strip;
};

int StripTop() { return screen::ScreenMaxY() - 5 * screen::Screen().cellHeight + 1; }

void SaveScreen(ScreenUnderQuestion& saved) {
  namespace bgi = platform::bgi;
  saved.windows = screen::Screen().windowTable;
  saved.current = screen::Screen().currentWindow;
  saved.currentNumber = screen::Screen().currentWindowNo;
  const bgi::GraphicsState& state = bgi::State();
  saved.drawing.viewport = state.viewport;
  saved.drawing.colour = state.colour;
  saved.drawing.bkColour = state.bkColour;
  saved.drawing.fillPattern = state.fillPattern;
  saved.drawing.fillColour = state.fillColour;
  saved.drawing.linePattern = state.linePattern;
  saved.drawing.lineThickness = state.lineThickness;
  saved.drawing.text = state.text;
  screen::UseFullScreenViewport();
  saved.strip.resize(bgi::ImageSize(0, StripTop(), screen::ScreenMaxX(), screen::ScreenMaxY()));
  if (!saved.strip.empty()) bgi::GetImage(0, StripTop(), screen::ScreenMaxX(), screen::ScreenMaxY(), saved.strip.data());
}

void RestoreScreen(const ScreenUnderQuestion& saved) {
  namespace bgi = platform::bgi;
  screen::UseFullScreenViewport();
  if (!saved.strip.empty()) bgi::PutImage(0, StripTop(), saved.strip.data(), bgi::CopyPut);
  screen::Screen().windowTable = saved.windows;
  screen::Screen().currentWindow = saved.current;
  screen::Screen().currentWindowNo = saved.currentNumber;
  const bgi::GraphicsState& d = saved.drawing;
  bgi::SetViewPort(d.viewport.x1, d.viewport.y1, d.viewport.x2, d.viewport.y2, d.viewport.clip);
  bgi::SetColor(d.colour);
  bgi::SetBkColor(d.bkColour);
  bgi::SetFillStyle(d.fillPattern, d.fillColour);
  bgi::SetLineStyle(bgi::UserBitLn, d.linePattern, d.lineThickness);
  bgi::SetTextJustify(d.text.horiz, d.text.vert);
  bgi::SetTextStyle(d.text.font, d.text.direction, d.text.charSize);
}

}  // namespace

void AskToEnd() {
  ScreenUnderQuestion saved;
  SaveScreen(saved);
  // The strip's place whatever the screen shows: the main menu has none.
  screen::DefineWindow(3, 0, screen::ScreenMaxX(), StripTop(), screen::ScreenMaxY());
  screen::SetWindowColours(3, settings::TextColour(), settings::BackgroundColour());
  screen::SelectWindow(3, false);
  screen::ResetTextStyle();
  screen::ClearWindow(0);
  screen::WriteAt(3, 2, "Skal Vimra II forlades ? (j/n)", false, false);
  const std::uint8_t answer = screen::GetKey();
  // An extended key must not leave its scan code for the next reader.
  if (answer == 0) screen::GetKey();
  if (platform::UpCaseDanish(static_cast<char>(answer)) == 'J') KeepModelAndEnd();
  RestoreScreen(saved);
}

void InstallRecovery() {
  platform::display::SetCloseHook(AskToEnd);
  platform::display::SetEndHook(KeepModelAndEnd);
  platform::display::CatchEndSignals();
  // A browser's tab may be closed without a chance to write anything: the
  // model is kept whenever the page is hidden, and taken back if the user
  // returns to it, when it is still in the program.
  platform::display::SetPageHooks([] { keptWhileHidden = KeepUnsaved(); },
                                  [] {
                                    if (!keptWhileHidden.empty()) TakeBack(keptWhileHidden);
                                    keptWhileHidden.clear();
                                  });
  screen::InstallOutOfMemoryEnd([] {
    KeepUnsavedModel();
    screen::FatalStop("For lidt lager.");
  });
}

void ShowRecoveryNotice() {
  std::vector<std::string> kept;
  for (const std::string& notice : NoticeFiles()) {
    std::vector<std::string> lines;
    if (!platform::FileExists(notice) || !platform::ReadTextLines(notice, lines)) continue;
    platform::DeleteFile(notice);
    for (const std::string& line : lines)
      if (!line.empty()) kept.push_back(line);
  }
  for (const std::string& line : kept) {
    const auto [directory, name] = SplitKeptName(line);
    ClearHelpLines();
    SetHelpLine(1, " Sidst blev vinduet lukket, f\x9br");
    SetHelpLine(2, " modellen var gemt. Den ligger nu i");
    if (directory == LibraryDirectory()) {
      SetHelpLine(3, " modelbiblioteket som " + name + ".");
    } else {
      // The end of a long directory tells more than its start.
      constexpr std::size_t Room = 36;
      SetHelpLine(3, " " + (directory.size() > Room ? ".." + directory.substr(directory.size() - Room + 2) : directory));
      SetHelpLine(4, " som " + name + ".");
    }
    SetHelpLine(5, "  Tryk en taste.");
    ShowHelp("7", false);
  }
}

}  // namespace vimra::workbench
