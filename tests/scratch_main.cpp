// Every test program runs in a new folder of its own under the system's
// temporary folder, wherever it was started from: the cases write models,
// table files, settings and pictures by relative names, and none of that
// belongs in the folder of whoever started the program (a checkout, say).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string scratchFolder;
pid_t testProcess = 0;

// Also at an exit from inside a case (the program's own end runs exit), but
// never in a forked child, whose parent still works in the folder.
void RemoveScratchFolder() {
  if (getpid() != testProcess || std::getenv("VIMRA_KEEP_SCRATCH") != nullptr) return;
  std::error_code error;
  if (chdir("/") == 0) std::filesystem::remove_all(scratchFolder, error);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::error_code error;
  scratchFolder = (std::filesystem::temp_directory_path(error) / "vimra-test-XXXXXX").string();
  if (error || mkdtemp(scratchFolder.data()) == nullptr || chdir(scratchFolder.c_str()) != 0) {
    std::perror("a scratch folder for the tests");
    return 2;
  }
  testProcess = getpid();
  std::atexit(RemoveScratchFolder);
  return RUN_ALL_TESTS();
}
