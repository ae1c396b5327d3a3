// The screen opened headless once per test program, each case in a session
// of its own with the workbench started as the program starts it, and keys
// typed from a script. The end of a script ends what is running by throwing
// ScriptEnded out of its key wait.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "graphics/display/display.h"
#include "platform/dos.h"
#include "graphics/png.h"
#include "screen/keyboard.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "workbench/library_view.h"
#include "workbench/main_menu.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench::testing {

struct ScriptEnded {};

inline void ThrowScriptEnded() { throw ScriptEnded{}; }

// A text as the editor keeps it: CR LF line ends and the end mark.
inline std::string EditorText(std::string_view lines) {
  std::string text;
  for (const char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text + "\r\n\x1a";
}

// The session the screen was opened in, once per test program; between
// cases the workbench rests in it.
inline SessionRecord& OpenedSession() {
  static SessionRecord opened;
  return opened;
}

// A case that needs the workbench's records but no screen works in a
// session of its own while this lives.
struct OwnSession {
  SessionRecord record;
  OwnSession() { UseSession(record); }
  ~OwnSession() { UseSession(OpenedSession()); }
  OwnSession(const OwnSession&) = delete;
  OwnSession& operator=(const OwnSession&) = delete;
};

class WorkbenchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool opened = false;
    if (opened) return;
    opened = true;
    setenv("VIMRA_DISPLAY", "headless", 1);
    unsetenv("VIMRA_KEYS");
    // A recovery that gives way to the user's data directory stays in the
    // test's own scratch directory.
    setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "data-home").c_str(), 1);
    UseSession(OpenedSession());
    screen::StartLowLevelServices();
    settings::PrepareGraphicsDrivers();
    settings::SetDefaultSettings();
    settings::ComputeLayoutMargins();
    settings::OpenScreen();
    platform::display::SetCloseHook(ThrowScriptEnded);
  }

  void SetUp() override { StartNewSession(); }

  // The cases' sessions end with them; the screen's own stays for the exit.
  void TearDown() override { UseSession(OpenedSession()); }

  // A new session on the open screen, as a second start in the process
  // makes one: its screen and settings as the opening left them, the rest
  // fresh, and the workbench started in it.
  void StartNewSession() {
    session = std::make_unique<SessionRecord>();
    session->screen = OpenedSession().screen;
    session->settings = OpenedSession().settings;
    UseSession(*session);
    settings::SetDefaultSettings();
    // The reviewed pictures were drawn as fast as the machine goes; the
    // cases about the pace set one of their own.
    settings::Settings().pace = 0;
    ASSERT_TRUE(platform::display::LoadKeyScript(""));
    // No picture of an earlier case may stand in for one of this case.
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().extension() == ".png") std::filesystem::remove(entry.path());
    // Each case starts on a clean screen, as the program does.
    for (int n = 1; n <= screen::WindowCount; ++n) {
      screen::DefineWindow(n, 0, screen::ScreenMaxX(), 0, screen::ScreenMaxY());
      screen::SetWindowTitle(n, "");
    }
    screen::SelectWindow(5, false);
    platform::bgi::SetBkColor(0);
    platform::bgi::ClearViewPort();
    StartWorkbench(false);
  }

  std::unique_ptr<SessionRecord> session;

  static void Keys(std::string_view script) { ASSERT_TRUE(platform::display::LoadKeyScript(script)); }

  // Runs the routine until it returns or the key script runs out.
  template <class Routine>
  static bool RunsOut(Routine routine) {
    try {
      routine();
    } catch (const ScriptEnded&) {
      return true;
    }
    return false;
  }

  // The screen as a PNG beside the test's own output, for a look by eye.
  static void Shot(const std::string& name) { platform::display::SaveScreenshot(name); }

  // Whether the screen equals the reviewed picture in the fixtures folder;
  // fromScript: the picture a script's shot item took under that name,
  // else the screen as it is now. A missing fixture is written there
  // (review it, then keep it).
  static bool MatchesFixture(const std::string& name, bool fromScript = false) {
    const std::string path = std::string(VIMRA_FIXTURES) + "/workbench/fixtures/" + name;
    if (!fromScript) platform::display::SaveScreenshot(name);
    int width = 0, height = 0, expectedWidth = 0, expectedHeight = 0;
    std::vector<std::uint8_t> actual, expected;
    if (!platform::ReadPng(path, expectedWidth, expectedHeight, expected)) {
      platform::MakeDirectory(std::string(VIMRA_FIXTURES) + "/workbench/fixtures");
      std::filesystem::copy_file(name, path, std::filesystem::copy_options::overwrite_existing);
      ADD_FAILURE() << "no fixture yet; wrote " << path << " for review";
      return false;
    }
    if (!platform::ReadPng(name, width, height, actual)) return false;
    return width == expectedWidth && height == expectedHeight && actual == expected;
  }

  // The text of a buffer up to and without its end mark.
  static std::string Text(const TextBuffer& text) {
    std::string_view view = TextView(text);
    if (!view.empty() && view.back() == 26) view.remove_suffix(1);
    return std::string(view);
  }
};

// Every case works in a library directory of its own, entered as the model
// system enters the library of the settings.
class LibraryTest : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    home_ = std::filesystem::current_path();
    std::filesystem::remove_all("bibliotek");
    std::filesystem::create_directory("bibliotek");
    settings::Settings().modelLibrary = "bibliotek";
    EnterModelSystem(SystemPurpose::Building);
    ASSERT_EQ(std::filesystem::current_path(), home_ / "bibliotek");
  }

  void TearDown() override {
    if (!home_.empty()) std::filesystem::current_path(home_);
    WorkbenchTest::TearDown();
  }

  // Files of the example models copied into the library, and the model
  // named loaded from them as DISK loads a model.
  static void LoadExample(std::string_view name, std::initializer_list<std::string_view> files) {
    const std::filesystem::path models = std::filesystem::path(VIMRA_FIXTURES) / ".." / "data" / "models";
    for (const std::string_view file : files) std::filesystem::copy_file(models / file, file);
    Session().input.workString = std::string(name);
    ModelFileAction(FileAction::LoadQuietly);
  }

  // The section in window 1, from the model-system loop, with the keys
  // until they run out (false: the loop ended first).
  static bool Section(int section, std::string_view keys) {
    Session().sections.CurrentSection = section;
    Keys(keys);
    Session().key.LastChar = 32;
    Session().key.LastScan = 0;
    return RunsOut([] { ModelSystemLoop(false); });
  }

  static void Put(const std::string& name, std::string_view bytes) {
    ASSERT_TRUE(platform::WriteFileBytes(name, bytes)) << name;
  }

  static std::string Contents(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadFileBytes(name, bytes)) << name;
    return bytes;
  }

  std::filesystem::path home_;
};

}  // namespace vimra::workbench::testing
