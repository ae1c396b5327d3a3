// The workbench as a program: its start-up when it cannot go on (the reason
// on standard error, in UTF-8, and a non-zero exit status), and what a
// window closed in the middle of the work keeps.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Start {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Contents(const char* file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Start RunVimra(const std::string& environment, const std::string& arguments = "") {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " " + VIMRA + " " + arguments +
                              " >start-out.txt 2>start-err.txt </dev/null";
  const int raw = std::system(command.c_str());
  return Start{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Contents("start-out.txt"), Contents("start-err.txt")};
}

TEST(VimraStart, WhatCannotStartSaysWhyOnStandardErrorAndFails) {
  struct Case {
    const char* what;
    std::string keys;  // the key script, when there is one
    std::string environment;
    std::string arguments;
    std::string message;
  } cases[] = {
      {"a settings file named on the command line that is missing", "", "VIMRA_DISPLAY=headless", "MANGLER",
       "'MANGLER.SET' findes ikke !\n"},
      {"a key that is no key", "<F1>\n\n<F13>\n", "VIMRA_DISPLAY=headless VIMRA_KEYS=start.keys", "",
       "Fejl i grafik : \"start.keys: tastescriptets linje 3: der er ingen tast <F13>\".\n"},
      {"a character code page 865 lacks", "<Enter>\n\"pris 5 €\"\n", "VIMRA_DISPLAY=headless VIMRA_KEYS=start.keys",
       "", "Fejl i grafik : \"start.keys: tastescriptets linje 2: '€' kan ikke tastes: tegnet findes ikke i code page "
       "865\".\n"},
      {"a window without a desktop", "", "VIMRA_DISPLAY=window SDL_VIDEODRIVER=", "", "Fejl i grafik : \"intet vindue: "},
  };
  for (const Case& c : cases) {
    if (!c.keys.empty()) std::ofstream("start.keys", std::ios::binary) << c.keys;
    const Start start = RunVimra(c.environment, c.arguments);
    EXPECT_EQ(start.status, 1) << c.what;
    // The graphics library may say something of its own first.
    EXPECT_NE(start.err.find(c.message), std::string::npos) << c.what << ": " << start.err;
    EXPECT_EQ(start.out.find("findes"), std::string::npos) << c.what;
  }
}

// What is typed into a line is the model's before the line is left: a
// window closed in the middle of it keeps it with the rest.
TEST(VimraClose, AWindowClosedInTheMiddleOfALineKeepsTheLine) {
  const std::string home = "closed-mid-line";
  std::filesystem::remove_all(home);
  ASSERT_EQ(std::system(("bash '" VIMRA_SOURCE "/scripts/prepare-workspace' " + home + " >/dev/null").c_str()), 0);
  std::ofstream(home + "/session.keys", std::ios::binary) << "<Space> \"m\" \"m\" \"r\" \"X := 1\" <Close>\n";
  const std::string command = "cd " + home +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY VIMRA_DISPLAY=headless VIMRA_KEYS=session.keys " +
                              VIMRA + " >/dev/null 2>&1 </dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Contents((home + "/MODELLER/GENDANNET.mod").c_str()), "X := 1\r\n");
  // Closed in the library, the workbench still gives its home free.
  EXPECT_FALSE(std::filesystem::exists(home + "/VIMRAII.LCK"));
}

// Address space for the libraries and little more: wherever the memory runs
// out the program says so, or the loader does, and no start dies of it
// before main. The limits step through the few megabytes where the
// libraries have just been loaded, wherever that is on this machine. Just
// above the last limit at which the loader cannot map them, it can die
// silently itself while it sets up the first thread, before any of the
// program runs; a death there with nothing said is the loader's.
TEST(VimraStart, TooLittleAddressSpaceIsSaidNotDiedOf) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit tried";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit tried";
#endif
#endif
  constexpr int LoaderBand = 128;  // KB above the last limit the loader refused
  int said = 0;
  int loaderRefused = 0;
  for (int kilobytes = 16384; kilobytes <= 40960; kilobytes += 64) {
    const std::string command = "ulimit -v " + std::to_string(kilobytes) +
                                " && exec env -u DISPLAY -u WAYLAND_DISPLAY VIMRA_DISPLAY=headless " + VIMRA +
                                " >start-out.txt 2>start-err.txt </dev/null";
    const int raw = std::system(command.c_str());
    const std::string out = Contents("start-out.txt");
    const std::string err = Contents("start-err.txt");
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 127) loaderRefused = kilobytes;
    const bool loaderDied = WIFSIGNALED(raw) && out.empty() && err.empty() && loaderRefused > 0 &&
                            kilobytes <= loaderRefused + LoaderBand;
    if (!loaderDied) {
      ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) < 128) << kilobytes << " KB: " << err;
    }
    if (out.find("For lidt lager.") != std::string::npos || err.find("For lidt lager.") != std::string::npos)
      ++said;
  }
  EXPECT_GT(said, 0);
}

// A closed window asks in the strip: no puts back what the question covered
// and the editing goes on; yes keeps the model and ends.
TEST(VimraClose, AClosedWindowAsksAndOnlyYesEnds) {
  const std::string home = std::filesystem::absolute("close-asks").string();
  std::filesystem::remove_all(home);
  ASSERT_EQ(std::system(("bash '" VIMRA_SOURCE "/scripts/prepare-workspace' " + home + " >/dev/null").c_str()), 0);
  std::ofstream(home + "/session.keys", std::ios::binary)
      << "<Space> \"m\" \"m\" \"r\" \"X := 1\" shot \"" << home << "/before.png\"\n"
      << "<Close> shot \"" << home << "/asking.png\" \"n\" shot \"" << home << "/after.png\"\n"
      << "\"2\" <Close> \"j\" \"3\"\n";
  const std::string command = "cd " + home +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY VIMRA_DISPLAY=headless VIMRA_KEYS=session.keys " +
                              VIMRA + " >/dev/null 2>&1 </dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const std::string before = Contents((home + "/before.png").c_str());
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(Contents((home + "/after.png").c_str()), before);
  EXPECT_NE(Contents((home + "/asking.png").c_str()), before);
  EXPECT_EQ(Contents((home + "/MODELLER/GENDANNET.mod").c_str()), "X := 12\r\n");
}

// A file grown beyond ulimit -f is a failed write with its message, not the
// end of the program: here the recovery of a model larger than the limit.
TEST(VimraClose, AFileBeyondTheSizeLimitIsAFailedWriteNotADeath) {
  const std::string home = std::filesystem::absolute("size-limit").string();
  std::filesystem::remove_all(home);
  ASSERT_EQ(std::system(("bash '" VIMRA_SOURCE "/scripts/prepare-workspace' " + home + " >/dev/null").c_str()), 0);
  std::string keys = "<Space> \"m\" \"m\" \"r\"\n";
  for (int i = 0; i < 30; ++i) keys += "\"X" + std::to_string(10 + i) + " := 1234567890 + 1234567890 + 1234567890\" <Enter>\n";
  std::ofstream(home + "/session.keys", std::ios::binary) << keys << "<Close> \"j\"\n";
  const std::string command = "cd " + home +
                              " && ulimit -f 1 && env -u DISPLAY -u WAYLAND_DISPLAY VIMRA_DISPLAY=headless "
                              "VIMRA_KEYS=session.keys " + VIMRA + " >/dev/null 2>err.txt </dev/null";
  const int raw = std::system(("bash -c '" + command + "'").c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_NE(Contents((home + "/err.txt").c_str()).find("kunne ikke skrives"), std::string::npos)
      << Contents((home + "/err.txt").c_str());
}

}  // namespace
