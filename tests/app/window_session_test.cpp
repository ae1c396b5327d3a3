// The workbench in a real window: the program is started on the desktop,
// typed into through the X server's test extension as a user types, and its
// window is photographed at fixed points of the session. Each photograph
// must equal, pixel for pixel, the screenshot the same session gives
// headless with a key script, so the window path (keys from the desktop,
// frames on the screen) is known to show what the headless path shows.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graphics/png.h"
#include "platform/real6.h"
#include "views/view_settings.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A sanitized build of the program is slower to open its window and to
// draw; the deadlines are far beyond what either build needs.
constexpr auto WindowDeadline = 60s;
constexpr auto PictureDeadline = 20s;
constexpr auto ExitDeadline = 20s;
constexpr auto HeadlessDeadline = 60s;
// What a key costs the program at most before the next one is typed. Keys
// queue, so this only keeps the session at a human pace.
constexpr auto KeyPause = 100ms;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A shell command's standard output; nullopt when it failed. Every command
// given here runs under timeout(1), so none can hold the test up.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string text;
  char buffer[512];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// The program as a child process, in its own directory and environment.
// Whatever way a test leaves, a child still running is killed, so that no
// window and no process outlives a failed test.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Kill(); }

  // changes: NAME=VALUE settings over the test's own environment; NAME=
  // removes one. Everything is made ready before the fork, so that the
  // child does no more than it safely can before it becomes the program.
  bool Start(const std::string& program, const std::filesystem::path& directory,
             const std::vector<std::string>& changes, const std::filesystem::path& output) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    for (const std::string& change : changes) {
      const std::string prefix = change.substr(0, change.find('=') + 1);
      std::erase_if(environment, [&](const std::string& e) { return e.starts_with(prefix); });
      if (change.size() > prefix.size()) environment.push_back(change);
    }
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out = std::filesystem::absolute(output).string();
    const std::string where = directory.string();
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || chdir(where.c_str()) != 0) _exit(126);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
    return true;
  }

  pid_t Pid() const { return pid_; }

  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    pid_ = 0;
    if (done > 0) status_ = status;
    return false;
  }

  // The raw wait status once the program ended within the deadline.
  std::optional<int> Ended(Clock::duration deadline) {
    const auto until = Clock::now() + deadline;
    while (Running()) {
      if (Clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
    return status_;
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  std::optional<int> status_;
};

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, row by row
};

// --- the window dump ------------------------------------------------------------------------

// A window dump: a header of 25 numbers of 32 bits, most significant byte
// first, then the window's name, the colour map and the pixels. Only what a
// true-colour screen gives is read: ZPixmap with 24 or 32 bits a pixel, the
// colours found through the masks. The pixels' byte order is the header's.
std::string ParseXwd(const std::string& bytes, Picture& picture) {
  constexpr std::size_t HeaderFields = 25;
  if (bytes.size() < HeaderFields * 4) return "the dump is shorter than its header";
  const auto field = [&](std::size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + n * 4;
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
  };
  const std::uint32_t headerSize = field(0), version = field(1), format = field(2), width = field(4),
                      height = field(5), byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                      visualClass = field(13), redMask = field(14), greenMask = field(15), blueMask = field(16),
                      colourCount = field(19);
  constexpr std::uint32_t ZPixmap = 2, TrueColor = 4, DirectColor = 5, MsbFirst = 1;
  constexpr std::uint32_t ColourEntrySize = 12;
  if (version != 7) return "dump version " + std::to_string(version);
  if (format != ZPixmap) return "pixmap format " + std::to_string(format);
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return std::to_string(bitsPerPixel) + " bits a pixel";
  if (visualClass != TrueColor && visualClass != DirectColor) return "visual class " + std::to_string(visualClass);
  if (redMask == 0 || greenMask == 0 || blueMask == 0) return "a colour mask is empty";
  const std::uint32_t pixelBytes = bitsPerPixel / 8;
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || bytesPerLine < width * pixelBytes)
    return "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " with " +
           std::to_string(bytesPerLine) + " bytes a line";
  const std::uint64_t start = std::uint64_t{headerSize} + std::uint64_t{colourCount} * ColourEntrySize;
  if (start + std::uint64_t{bytesPerLine} * height > bytes.size()) return "the dump ends inside its pixels";

  const auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>(top == 255 ? value : value * 255 / top);
  };
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.rgb.assign(std::size_t{width} * height * 3, 0);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = data + std::size_t{y} * bytesPerLine + std::size_t{x} * pixelBytes;
      std::uint32_t pixel = 0;
      for (std::uint32_t i = 0; i < pixelBytes; ++i) {
        const std::uint32_t b = byteOrder == MsbFirst ? p[i] : p[pixelBytes - 1 - i];
        pixel = pixel << 8 | b;
      }
      std::uint8_t* out = &picture.rgb[(std::size_t{y} * width + x) * 3];
      out[0] = channel(pixel, redMask);
      out[1] = channel(pixel, greenMask);
      out[2] = channel(pixel, blueMask);
    }
  }
  return {};
}

// How many times the window shows the picture's size: the window opens at a
// whole multiple of it. 0 when it is no whole multiple.
int Scale(const Picture& shown, const Picture& picture) {
  if (picture.width <= 0 || shown.width % picture.width != 0) return 0;
  const int times = shown.width / picture.width;
  return times > 0 && shown.height == picture.height * times ? times : 0;
}

// The window's picture at the size of the reference, one pixel of each
// square of its whole scale.
Picture AtSizeOf(const Picture& shown, const Picture& reference) {
  const int times = Scale(shown, reference);
  if (times <= 1) return shown;
  Picture small{reference.width, reference.height, {}};
  small.rgb.reserve(reference.rgb.size());
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y * times) * shown.width + x * times) * 3;
      small.rgb.insert(small.rgb.end(), shown.rgb.begin() + static_cast<std::ptrdiff_t>(at),
                       shown.rgb.begin() + static_cast<std::ptrdiff_t>(at + 3));
    }
  return small;
}

// Empty when the window shows the picture, each of its pixels a square of
// the window's whole scale; otherwise what differs.
std::string Difference(const Picture& shown, const Picture& expected) {
  const int times = Scale(shown, expected);
  if (times == 0)
    return "the window is " + std::to_string(shown.width) + " x " + std::to_string(shown.height) + ", the picture " +
           std::to_string(expected.width) + " x " + std::to_string(expected.height);
  std::size_t differing = 0;
  std::string first;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * shown.width + x) * 3;
      const std::size_t from = (static_cast<std::size_t>(y / times) * expected.width + x / times) * 3;
      if (shown.rgb[at] == expected.rgb[from] && shown.rgb[at + 1] == expected.rgb[from + 1] &&
          shown.rgb[at + 2] == expected.rgb[from + 2])
        continue;
      if (differing++ == 0) {
        std::ostringstream s;
        s << "first at " << x << "," << y << ": window " << int{shown.rgb[at]} << "/" << int{shown.rgb[at + 1]} << "/"
          << int{shown.rgb[at + 2]} << ", picture " << int{expected.rgb[from]} << "/" << int{expected.rgb[from + 1]}
          << "/" << int{expected.rgb[from + 2]};
        first = s.str();
      }
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ, " + first;
}

// --- the session ----------------------------------------------------------------------------

// One step of the session: what is typed, as the key script says it and as
// xdotool types it, and the screenshot the program shows afterwards, if any.
struct SessionStep {
  std::string script;
  std::string xdotool;
  std::string shot;
  bool pause = false;  // the section opens only when the keys rest 1.5 s
};

// Past the title screen into the model system, one window (F12), down to
// MODEL, a line typed there and the editing left, then the question whether
// to go back with an unsaved model; yes, and the program is left. The
// pictures are taken where no cursor blinks: the window's blink would not
// keep step with the headless one.
const std::vector<SessionStep>& Session() {
  static const std::vector<SessionStep> steps = {
      {"<Space>", "key space", ""},
      {"\"m\"", "key m", ""},
      {"<F12>", "key F12", "one-window.png"},
      {"<Down>", "key Down", "", true},
      {"\"r\"", "key r", ""},
      {"\"X := 1\"", "type --delay 40 'X := 1'", ""},
      {"<Esc>", "key Escape", "model.png"},
      {"<Esc>", "key Escape", "leave.png"},
      {"\"j\"", "key j", ""},
      {"\"f\"", "key f", ""},
      {"\"j\"", "key j", ""},
  };
  return steps;
}

// The shots are named by their whole path: the program changes into the
// model library, and a relative name would follow it there.
std::string KeyScript(const std::filesystem::path& shots) {
  std::string text;
  for (const SessionStep& step : Session()) {
    if (step.pause) text += step.script + "\nwait 2\n";
    else text += step.script + "\n";
    if (!step.shot.empty()) text += "shot \"" + (shots / step.shot).string() + "\"\n";
  }
  return text;
}

// A fresh workspace: the help files, the settings and the model library.
testing::AssertionResult PrepareWorkspace(const std::filesystem::path& directory) {
  std::filesystem::remove_all(directory);
  const std::string command = std::string("bash '") + VIMRA_SOURCE + "/scripts/prepare-workspace' '" +
                              directory.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return testing::AssertionFailure() << "prepare-workspace failed";
  if (!std::filesystem::exists(directory / "VIMRAII.SET"))
    return testing::AssertionFailure() << "the workspace has no VIMRAII.SET";
  return testing::AssertionSuccess();
}

// The desktop's libraries keep memory past their own shutdown, some of it
// in a graphics driver that is unloaded before the leak checker of a
// sanitized build looks, so that no suppression can name it: the checker
// would end the program with an error for memory that is not its own. The
// window's run goes without it; the headless run of the same session keeps
// it for everything the program itself allocates.
std::string WithoutLeakCheck() {
  std::string options = "detect_leaks=0";
  if (const char* given = std::getenv("ASAN_OPTIONS"); given && *given) options = std::string(given) + ":" + options;
  return options;
}

class WindowSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X desktop (DISPLAY is not set)";
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    if (!HaveTool("xwd")) GTEST_SKIP() << "xwd is not installed";
  }

  // The window of the child, once it is shown; 0 when it never came.
  // Under a window manager, which puts the window into a frame of its own,
  // xdotool finds it by its name only.
  static unsigned long FindWindow(Child& child, bool framed = false) {
    const auto until = Clock::now() + WindowDeadline;
    const std::string search = "timeout 5 xdotool search --sync --all --onlyvisible " +
                               (framed ? std::string() : "--pid " + std::to_string(child.Pid())) +
                               " --name '^Vimra II$' 2>/dev/null";
    while (Clock::now() < until && child.Running()) {
      if (const std::optional<std::string> found = Output(search)) {
        const unsigned long id = std::strtoul(found->c_str(), nullptr, 10);
        if (id != 0) return id;
      }
    }
    return 0;
  }

  // Keys go through the test extension to the window with the focus, as a
  // user's keys do: the focus is put on the program's window first, each
  // time, so that nothing typed can reach another window.
  static testing::AssertionResult Type(unsigned long window, const std::string& what) {
    const std::string command = "timeout 10 xdotool windowfocus --sync " + std::to_string(window) + " " + what +
                                " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return testing::AssertionFailure() << "xdotool " << what << " failed";
    return testing::AssertionSuccess();
  }

  // Photographs the window until it shows the expected picture or the
  // deadline passes; the last dump is kept for a look when it does not.
  static testing::AssertionResult ShowsPicture(Child& child, unsigned long window, const std::string& name,
                                               const Picture& expected) {
    const std::string dump = "window-" + std::filesystem::path(name).stem().string() + ".xwd";
    const std::string command =
        "timeout 10 xwd -id " + std::to_string(window) + " -silent >'" + dump + "' 2>/dev/null";
    const auto until = Clock::now() + PictureDeadline;
    std::string problem = "no dump was made";
    do {
      if (!child.Running()) return testing::AssertionFailure() << "the program ended before " << name;
      if (std::system(command.c_str()) == 0) {
        Picture shown;
        problem = ParseXwd(ReadText(dump), shown);
        if (problem.empty()) {
          problem = Difference(shown, expected);
          if (problem.empty()) return testing::AssertionSuccess();
        }
      }
      std::this_thread::sleep_for(100ms);
    } while (Clock::now() < until);
    return testing::AssertionFailure() << "the window does not show " << name << " (" << dump << "): " << problem;
  }
};

TEST_F(WindowSession, TheWindowShowsWhatTheHeadlessSessionShows) {
  const std::filesystem::path headless = std::filesystem::absolute("window-session-headless");
  const std::filesystem::path desktop = std::filesystem::absolute("window-session-window");
  ASSERT_TRUE(PrepareWorkspace(headless));
  ASSERT_TRUE(PrepareWorkspace(desktop));

  // The same session headless gives the pictures the window must show.
  std::ofstream(headless / "session.keys") << KeyScript(headless);
  {
    Child child;
    ASSERT_TRUE(child.Start(VIMRA, headless, {"VIMRA_DISPLAY=headless", "VIMRA_KEYS=session.keys"},
                            headless / "output.txt"));
    const std::optional<int> status = child.Ended(HeadlessDeadline);
    ASSERT_TRUE(status) << "the headless session did not end; its output: " << ReadText(headless / "output.txt");
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "the headless session ended with " << DescribeStatus(*status) << ": " << ReadText(headless / "output.txt");
  }
  std::vector<Picture> expected;
  for (const SessionStep& step : Session()) {
    if (step.shot.empty()) continue;
    Picture picture;
    ASSERT_TRUE(vimra::platform::ReadPng((headless / step.shot).string(), picture.width, picture.height, picture.rgb))
        << step.shot << " was not written";
    expected.push_back(std::move(picture));
  }
  // Each picture is one stage of the session: none may equal the one before.
  for (std::size_t i = 1; i < expected.size(); ++i) ASSERT_NE(expected[i].rgb, expected[i - 1].rgb) << i;

  // The keys come from the desktop only, not from a key script the test's
  // environment may name.
  Child child;
  ASSERT_TRUE(child.Start(VIMRA, desktop, {"VIMRA_DISPLAY=window", "VIMRA_KEYS=", "ASAN_OPTIONS=" + WithoutLeakCheck()},
                          desktop / "output.txt"));
  const unsigned long window = FindWindow(child);
  ASSERT_NE(window, 0UL) << "no window came; the program's output: " << ReadText(desktop / "output.txt");

  // The window opens at the largest whole multiple of the picture's size
  // that fits the desktop (twice 640 x 480 on the 1600 x 1200 of
  // scripts/test). Each photograph must match it pixel for pixel.
  std::size_t picture = 0;
  for (const SessionStep& step : Session()) {
    ASSERT_TRUE(Type(window, step.xdotool));
    std::this_thread::sleep_for(step.pause ? 2s : KeyPause);
    if (!step.shot.empty()) {
      ASSERT_TRUE(ShowsPicture(child, window, step.shot, expected[picture++]));
    }
  }

  const std::optional<int> status = child.Ended(ExitDeadline);
  ASSERT_TRUE(status) << "the program did not end after f j";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << "the program ended with " << DescribeStatus(*status) << ": " << ReadText(desktop / "output.txt");
}

// --- closing: the window manager and the signals -----------------------------------------

// The session headless: each step's script, the shots taken where the
// steps name one; the pictures in the steps' order.
testing::AssertionResult HeadlessPictures(const std::filesystem::path& home, const std::vector<SessionStep>& steps,
                                          std::vector<Picture>& pictures) {
  std::string script;
  for (const SessionStep& step : steps) {
    script += step.script + (step.pause ? "\nwait 2\n" : "\n");
    if (!step.shot.empty()) script += "shot \"" + (home / step.shot).string() + "\"\n";
  }
  std::ofstream(home / "session.keys") << script;
  Child child;
  if (!child.Start(VIMRA, home, {"VIMRA_DISPLAY=headless", "VIMRA_KEYS=session.keys"}, home / "output.txt"))
    return testing::AssertionFailure() << "no headless start";
  if (!child.Ended(HeadlessDeadline)) return testing::AssertionFailure() << "the headless session did not end";
  for (const SessionStep& step : steps) {
    if (step.shot.empty()) continue;
    Picture picture;
    if (!vimra::platform::ReadPng((home / step.shot).string(), picture.width, picture.height, picture.rgb))
      return testing::AssertionFailure() << step.shot << " was not written";
    pictures.push_back(std::move(picture));
  }
  return testing::AssertionSuccess();
}

// openbox on the desktop, once it manages windows. Alt-F4 is its close, as
// on most desktops; Super-F4 closes too, without Alt.
testing::AssertionResult StartWindowManager(Child& manager, const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory / "config/openbox");
  std::ofstream(directory / "config/openbox/rc.xml")
      << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><keyboard>"
         "<keybind key=\"A-F4\"><action name=\"Close\"/></keybind>"
         "<keybind key=\"W-F4\"><action name=\"Close\"/></keybind>"
         "</keyboard></openbox_config>\n";
  if (!manager.Start("/usr/bin/openbox", directory, {"XDG_CONFIG_HOME=" + (directory / "config").string()},
                     directory / "openbox.txt"))
    return testing::AssertionFailure() << "openbox did not start";
  const auto until = Clock::now() + WindowDeadline;
  while (!Output("timeout 5 xdotool search --classname openbox 2>/dev/null") && Clock::now() < until)
    std::this_thread::sleep_for(100ms);
  if (!manager.Running()) return testing::AssertionFailure() << ReadText(directory / "openbox.txt");
  return testing::AssertionSuccess();
}

// The window's size on the desktop, and the desktop's; nullopt when xdotool
// cannot tell.
std::optional<std::pair<int, int>> Geometry(const std::string& what) {
  const std::optional<std::string> text = Output("timeout 5 xdotool " + what + " 2>/dev/null");
  if (!text) return std::nullopt;
  int width = 0, height = 0;
  if (what.starts_with("getdisplaygeometry")) {
    if (std::sscanf(text->c_str(), "%d %d", &width, &height) != 2) return std::nullopt;
  } else {
    const std::size_t w = text->find("WIDTH="), h = text->find("HEIGHT=");
    if (w == std::string::npos || h == std::string::npos) return std::nullopt;
    width = std::atoi(text->c_str() + w + 6);
    height = std::atoi(text->c_str() + h + 7);
  }
  return std::pair{width, height};
}

// Until the window has the size, or the deadline passes.
bool BecomesSize(unsigned long window, std::pair<int, int> size) {
  const auto until = Clock::now() + PictureDeadline;
  do {
    if (Geometry("getwindowgeometry --shell " + std::to_string(window)) == size) return true;
    std::this_thread::sleep_for(100ms);
  } while (Clock::now() < until);
  return false;
}

// Into MODEL, where the strip offers Alt-F4.
const std::vector<SessionStep> IntoModel = {
    {"<Space>", "key space", ""}, {"\"m\"", "key m", ""}, {"<Down>", "key Down", "", true}};

TEST_F(WindowSession, UnderAWindowManagerAltF4OpensTheHelpAndAClosedWindowAsks) {
  if (!HaveTool("openbox")) GTEST_SKIP() << "openbox is not installed";
  const std::filesystem::path headless = std::filesystem::absolute("window-manager-headless");
  const std::filesystem::path desktop = std::filesystem::absolute("window-manager-window");
  ASSERT_TRUE(PrepareWorkspace(headless));
  ASSERT_TRUE(PrepareWorkspace(desktop));
  Child manager;
  ASSERT_TRUE(StartWindowManager(manager, desktop));

  // The user holds Alt a moment, as a hand does, while F4 is pressed.
  std::vector<SessionStep> steps = IntoModel;
  const std::vector<SessionStep> closing = {
      {"<Alt-F4>", "keydown Alt_L sleep 0.3 key F4 sleep 0.5 keyup Alt_L", "help.png"},
      {"\"x\"", "key x", ""},
      {"<Close>", "key super+F4", "asking.png"},
      {"\"n\"", "key n", "model.png"},
      {"<Close>", "key super+F4", ""},
      {"\"j\"", "key j", ""},
  };
  steps.insert(steps.end(), closing.begin(), closing.end());
  std::vector<Picture> expected;
  ASSERT_TRUE(HeadlessPictures(headless, steps, expected));

  Child child;
  ASSERT_TRUE(child.Start(VIMRA, desktop, {"VIMRA_DISPLAY=window", "VIMRA_KEYS=", "ASAN_OPTIONS=" + WithoutLeakCheck()},
                          desktop / "output.txt"));
  const unsigned long window = FindWindow(child, true);
  ASSERT_NE(window, 0UL) << "no window came; the program's output: " << ReadText(desktop / "output.txt");
  std::size_t picture = 0;
  for (const SessionStep& step : steps) {
    ASSERT_TRUE(Type(window, step.xdotool));
    std::this_thread::sleep_for(step.pause ? 2s : KeyPause);
    if (!step.shot.empty()) {
      ASSERT_TRUE(ShowsPicture(child, window, step.shot, expected[picture++]));
    }
  }
  const std::optional<int> status = child.Ended(ExitDeadline);
  ASSERT_TRUE(status) << "the program did not end after the close and j";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status);
}

// The window opens at the largest whole multiple of the picture that fits
// the desktop; Alt-Enter fills the screen and gives the window back; a size
// the user gave it is the size of the next start, kept in the user's own
// data directory.
TEST_F(WindowSession, TheWindowOpensAtAWholeScaleAltEnterFillsTheScreenAndItsSizeIsKept) {
  if (!HaveTool("openbox")) GTEST_SKIP() << "openbox is not installed";
  const std::filesystem::path desktop = std::filesystem::absolute("window-size");
  ASSERT_TRUE(PrepareWorkspace(desktop));
  Child manager;
  ASSERT_TRUE(StartWindowManager(manager, desktop));
  const std::optional<std::pair<int, int>> screen = Geometry("getdisplaygeometry");
  ASSERT_TRUE(screen);
  const std::vector<std::string> environment = {"VIMRA_DISPLAY=window", "VIMRA_KEYS=",
                                                "XDG_DATA_HOME=" + (desktop / "data").string(),
                                                "ASAN_OPTIONS=" + WithoutLeakCheck()};
  const std::filesystem::path kept = desktop / "data/vimra/vindue.txt";
  {
    Child child;
    ASSERT_TRUE(child.Start(VIMRA, desktop, environment, desktop / "output.txt"));
    const unsigned long window = FindWindow(child, true);
    ASSERT_NE(window, 0UL) << ReadText(desktop / "output.txt");
    const std::optional<std::pair<int, int>> opened = Geometry("getwindowgeometry --shell " + std::to_string(window));
    ASSERT_TRUE(opened);
    const int times = opened->first / 640;
    EXPECT_EQ(*opened, std::pair(640 * times, 480 * times));
    if (screen->first >= 1600 && screen->second >= 1200) {
      EXPECT_GE(times, 2);
    }
    ASSERT_TRUE(Type(window, "key alt+Return"));
    EXPECT_TRUE(BecomesSize(window, *screen));
    ASSERT_TRUE(Type(window, "key alt+Return"));
    EXPECT_TRUE(BecomesSize(window, *opened));
    // A window nobody resized leaves no file.
    for (const char* key : {"key space", "key f", "key j"}) {
      ASSERT_TRUE(Type(window, key));
      std::this_thread::sleep_for(KeyPause);
    }
    ASSERT_TRUE(child.Ended(ExitDeadline));
    EXPECT_FALSE(std::filesystem::exists(kept));
  }
  {
    Child child;
    ASSERT_TRUE(child.Start(VIMRA, desktop, environment, desktop / "output.txt"));
    const unsigned long window = FindWindow(child, true);
    ASSERT_NE(window, 0UL) << ReadText(desktop / "output.txt");
    ASSERT_EQ(std::system(("timeout 5 xdotool windowsize " + std::to_string(window) + " 800 600").c_str()), 0);
    ASSERT_TRUE(BecomesSize(window, {800, 600}));
    for (const char* key : {"key space", "key f", "key j"}) {
      ASSERT_TRUE(Type(window, key));
      std::this_thread::sleep_for(KeyPause);
    }
    ASSERT_TRUE(child.Ended(ExitDeadline));
    EXPECT_EQ(ReadText(kept.string()), "VINDUE:800x600\r\n");
  }
  Child child;
  ASSERT_TRUE(child.Start(VIMRA, desktop, environment, desktop / "output.txt"));
  const unsigned long window = FindWindow(child, true);
  ASSERT_NE(window, 0UL) << ReadText(desktop / "output.txt");
  EXPECT_TRUE(BecomesSize(window, {800, 600}));
}

// Ctrl-C in the terminal asks as a closed window does; SIGTERM and SIGHUP
// keep the unsaved model and release the lock, without asking.
TEST_F(WindowSession, CtrlCAsksAndSigtermOrSighupKeepTheModelAndEnd) {
  // A line typed in MODEL, the editing and the model system left.
  std::vector<SessionStep> steps = IntoModel;
  const std::vector<SessionStep> typed = {
      {"\"r\"", "key r", ""},    {"\"X := 1\"", "type --delay 40 'X := 1'", ""},
      {"<Esc>", "key Escape", ""}, {"<Esc>", "key Escape", ""},
      {"\"j\"", "key j", "menu.png"},
  };
  steps.insert(steps.end(), typed.begin(), typed.end());
  const std::filesystem::path headless = std::filesystem::absolute("window-signal-headless");
  ASSERT_TRUE(PrepareWorkspace(headless));
  std::vector<SessionStep> asking = steps;
  asking.push_back({"<Close>", "", "asking.png"});
  std::vector<Picture> expected;
  ASSERT_TRUE(HeadlessPictures(headless, asking, expected));

  for (const int signal : {SIGTERM, SIGHUP}) {
    const std::filesystem::path desktop = std::filesystem::absolute("window-signal-" + std::to_string(signal));
    ASSERT_TRUE(PrepareWorkspace(desktop));
    Child child;
    ASSERT_TRUE(child.Start(VIMRA, desktop,
                            {"VIMRA_DISPLAY=window", "VIMRA_KEYS=", "ASAN_OPTIONS=" + WithoutLeakCheck()},
                            desktop / "output.txt"));
    const unsigned long window = FindWindow(child);
    ASSERT_NE(window, 0UL) << ReadText(desktop / "output.txt");
    for (const SessionStep& step : steps) {
      ASSERT_TRUE(Type(window, step.xdotool));
      std::this_thread::sleep_for(step.pause ? 2s : KeyPause);
    }
    ASSERT_TRUE(ShowsPicture(child, window, "menu.png", expected[0]));
    kill(child.Pid(), SIGINT);
    ASSERT_TRUE(ShowsPicture(child, window, "asking.png", expected[1]));
    ASSERT_TRUE(Type(window, "key n"));
    ASSERT_TRUE(ShowsPicture(child, window, "menu.png", expected[0]));
    kill(child.Pid(), signal);
    const std::optional<int> status = child.Ended(ExitDeadline);
    ASSERT_TRUE(status) << "signal " << signal << " did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status);
    EXPECT_EQ(ReadText(desktop / "MODELLER/GENDANNET.mod"), "X := 1\r\n") << signal;
    EXPECT_FALSE(std::filesystem::exists(desktop / "VIMRAII.LCK")) << signal;
  }
}

// --- a push while the model runs ------------------------------------------------------

// The user's guide's spring with its push as event 1, and only V drawn: the
// push is a jump of V by 0.5, a sixth of the axis.
void WriteSpring(const std::filesystem::path& library) {
  std::ofstream(library / "SKUB.vrd", std::ios::binary)
      << "M := 0.5\r\nK := 20\r\nX := 0.1\r\nV := 0\r\nT := 0 [.. 10]\r\nDT := 0.02\r\nH1: V := V + 0.5\r\n";
  std::ofstream(library / "SKUB.mod", std::ios::binary) << "X, V := RK4(V, -K / M * X, T)\r\nT := T + DT\r\n";
  vimra::views::ViewSettingsRecord view;
  vimra::views::ResetViewSettings(view);
  view.xName.Assign("T");
  view.yNames[0].Assign("V");
  view.xMax = vimra::platform::Real6::FromInt(10);
  view.yMin[0] = vimra::platform::Real6::FromDouble(-1.5);
  view.yMax[0] = vimra::platform::Real6::FromDouble(1.5);
  const auto bytes = vimra::views::ViewSettingsToBytes(view);
  std::ofstream(library / "SKUB.par", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Where the curve of V (curve 1, yellow in the example settings) stands in
// the GRAF window on the left: its first and last columns, and the column
// where it moves further than a step of the swing can go, in a line or
// in a leap from the last column. -1 for none.
struct CurveSpan {
  int first = -1, last = -1, jump = -1;
};

CurveSpan FindCurve(const Picture& picture) {
  // Below the legend, above the x axis's labels, left of the other window.
  constexpr int Top = 40, Bottom = 380, Right = 318;
  // A drawn curve moves on from one column to the next; the push moves V
  // by a sixth of the axis, some 60 pixels.
  constexpr int JumpPixels = 20;
  CurveSpan span;
  int lastHigh = -1, lastLow = -1;
  for (int x = 0; x < std::min(Right, picture.width); ++x) {
    int high = -1, low = -1;
    for (int y = Top; y < std::min(Bottom, picture.height); ++y) {
      const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
      if (p[0] != 0xFF || p[1] != 0xFF || p[2] != 0x55) continue;
      if (high < 0) high = y;
      low = y;
    }
    if (high < 0) continue;
    if (span.first < 0) span.first = x;
    const bool leap = span.last == x - 1 && std::max(high - lastLow, lastHigh - low) > JumpPixels;
    if (span.jump < 0 && (leap || low - high > 2 * JumpPixels)) span.jump = x;
    span.last = x;
    lastHigh = high;
    lastLow = low;
  }
  return span;
}

std::string Describe(const CurveSpan& span) {
  return "curve from column " + std::to_string(span.first) + " to " + std::to_string(span.last) + ", jump at " +
         std::to_string(span.jump);
}

TEST_F(WindowSession, HAnd1PressedASecondAfterF1PushTheSpringWhileItIsDrawn) {
  const std::filesystem::path headless = std::filesystem::absolute("window-push-headless");
  const std::filesystem::path desktop = std::filesystem::absolute("window-push-window");
  for (const std::filesystem::path& directory : {headless, desktop}) {
    ASSERT_TRUE(PrepareWorkspace(directory));
    WriteSpring(directory / "MODELLER");
  }
  // Into the model system, the spring loaded in MODEL, GRAF from the menu.
  const std::vector<SessionStep> steps = {
      {"<Space>", "key space", ""}, {"\"m\"", "key m", ""},          {"\"m\"", "key m", ""},
      {"<F9>", "key F9", ""},       {"\"SKUB\"", "type SKUB", ""},    {"<Enter>", "key Return", ""},
      {"<Home>", "key Home", ""},   {"\"g\"", "key g", ""},           {"<F1>", "key F1", ""},
  };

  // Headless, at the same pace of the example settings, the push comes
  // exactly one second after F1: the picture to measure the window by.
  std::string script;
  for (const SessionStep& step : steps) script += step.script + "\n";
  script += "wait 1 \"h\" \"1\" wait 10 shot \"" + (headless / "pushed.png").string() + "\" <Close>\n";
  std::ofstream(headless / "push.keys") << script;
  {
    Child child;
    ASSERT_TRUE(child.Start(VIMRA, headless, {"VIMRA_DISPLAY=headless", "VIMRA_KEYS=push.keys"}, headless / "output.txt"));
    ASSERT_TRUE(child.Ended(HeadlessDeadline)) << ReadText(headless / "output.txt");
  }
  Picture reference;
  ASSERT_TRUE(vimra::platform::ReadPng((headless / "pushed.png").string(), reference.width, reference.height,
                                       reference.rgb));
  const CurveSpan expected = FindCurve(reference);
  ASSERT_GT(expected.jump, expected.first) << Describe(expected);
  ASSERT_LT(expected.jump, expected.last) << Describe(expected);

  Child child;
  ASSERT_TRUE(child.Start(VIMRA, desktop, {"VIMRA_DISPLAY=window", "VIMRA_KEYS=", "ASAN_OPTIONS=" + WithoutLeakCheck()},
                          desktop / "output.txt"));
  const unsigned long window = FindWindow(child);
  ASSERT_NE(window, 0UL) << "no window came; the program's output: " << ReadText(desktop / "output.txt");
  for (const SessionStep& step : steps) {
    ASSERT_TRUE(Type(window, step.xdotool));
    std::this_thread::sleep_for(KeyPause);
  }
  std::this_thread::sleep_for(1s - KeyPause);
  ASSERT_TRUE(Type(window, "key h"));
  ASSERT_TRUE(Type(window, "key 1"));

  // The run takes five seconds at its pace; the window is photographed
  // until the curve stands as far as the headless one.
  const std::string dump = "window-pushed.xwd";
  const std::string command = "timeout 10 xwd -id " + std::to_string(window) + " -silent >'" + dump + "' 2>/dev/null";
  CurveSpan shown;
  const auto until = Clock::now() + 5s + PictureDeadline;
  do {
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(child.Running()) << ReadText(desktop / "output.txt");
    Picture picture;
    if (std::system(command.c_str()) == 0 && ParseXwd(ReadText(dump), picture).empty())
      shown = FindCurve(AtSizeOf(picture, reference));
  } while (shown.last < expected.last && Clock::now() < until);
  ASSERT_EQ(shown.first, expected.first) << Describe(shown);
  ASSERT_EQ(shown.last, expected.last) << Describe(shown) << " (" << dump << ")";
  // Inside the drawn part and near where a second puts it: keys typed by
  // hand reach the run while it is drawn.
  EXPECT_GT(shown.jump, shown.first) << Describe(shown);
  EXPECT_LT(shown.jump, shown.last) << Describe(shown);
  EXPECT_NEAR(shown.jump, expected.jump, (expected.last - expected.first) / 10) << Describe(shown);
  child.Kill();
}

}  // namespace
