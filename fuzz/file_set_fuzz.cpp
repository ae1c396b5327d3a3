// Arbitrary bytes as the marker of a set that a process left behind, beside
// a few files of its set, a file of the user's and an old model, in a folder
// of this run's own. Whatever the marker says, the start looks at it without
// harm to anything outside the folder, and leaves no marker of a process
// that is gone.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "platform/safe_files.h"

namespace {

namespace fs = std::filesystem;

// Beyond any process id, so the set's process counts as gone.
const std::string Token = "2147483648-1";

// A folder of this run's own, so that runs side by side never meet; gone
// when the run ends.
struct RunFolder {
  fs::path path;
  RunFolder() {
    std::random_device random;
    for (;;) {
      path = fs::temp_directory_path() / ("vimra-file-set-fuzz-" + std::to_string(random()));
      std::error_code ec;
      if (fs::create_directory(path, ec)) return;
      if (ec) std::abort();
    }
  }
  ~RunFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void Put(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const RunFolder folders;
  const fs::path& run = folders.path;
  const fs::path folder = run / "bibliotek";
  const fs::path outside = run / "udenfor";
  fs::remove_all(folder);
  fs::create_directory(folder);
  Put(outside, "ude");
  Put(folder / "A.mod", "gammel");
  Put(folder / ("A.mod$" + Token), "ny a");
  Put(folder / ("A.vrd$" + Token), "ny v");
  Put(folder / ("noter$" + Token), "brugerens");
  // A "$" stands for "$" and the set's token, so that names of the set come
  // easily: "A.mod$\nA.mod\nEND\n" is a whole marker.
  std::string marker;
  for (const char c : std::string_view(reinterpret_cast<const char*>(data), size)) marker += c == '$' ? "$" + Token : std::string(1, c);
  Put(folder / ("VIMRAII.GEM$" + Token), marker);

  vimra::platform::CompleteFileSets(folder.string());
  if (fs::exists(folder / ("VIMRAII.GEM$" + Token))) std::abort();
  if (Contents(outside) != "ude" || !fs::is_regular_file(outside)) std::abort();
  // Nothing new beside the folder either.
  if (std::distance(fs::directory_iterator(run), fs::directory_iterator()) != 2) std::abort();
  return 0;
}
