// Arbitrary bytes as a model's animation text, read as a file's text is
// read (cp865, or UTF-8 converted), against the spring with a function and
// a table. A text that compiles is drawn for a few steps into a box of the
// screen, whose surroundings must stay as they were. Nothing is written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/frame_values.h"
#include "engine/model_run.h"
#include "lang/animation_text.h"
#include "graphics/bgi/graphics.h"
#include "platform/codepage.h"
#include "views/animation_frame.h"

namespace {

using namespace vimra;
namespace bgi = platform::bgi;

// One run for every input, compiled again for each, as the workbench's
// model is compiled again before its animation.
engine::ModelRun& Run() {
  static engine::ModelRun run;
  return run;
}

const std::string Values =
    "M := 0.5\r\nK := 20\r\nX := 0.1 [-1 .. 1]\r\nV := 0\r\nT := 0\r\nDT := 0.02\r\nTAB := ARRAY(1, 2, 3)\r\n\x1a";
const std::string Model =
    "FUNC F(A)\r\nRETURN A * A\r\nENDFUNC\r\nX, V := RK4(V, -K * X / M, T)\r\nT := T + DT\r\n\x1a";

int Colours(std::string_view name) { return name == "GUL" ? 14 : name == "R\x9d" "D" ? 4 : -1; }

constexpr views::FrameBox Box{200, 100, 439, 299};
constexpr int Outside = 5;

void CheckSurroundings() {
  const bgi::Framebuffer& screen = bgi::Screen();
  auto at = [&](int x, int y) { return screen.pixels[static_cast<std::size_t>(y * screen.width + x)]; };
  for (int x = Box.x1 - 1; x <= Box.x2 + 1; ++x)
    if (at(x, Box.y1 - 1) != Outside || at(x, Box.y2 + 1) != Outside) std::abort();
  for (int y = Box.y1 - 1; y <= Box.y2 + 1; ++y)
    if (at(Box.x1 - 1, y) != Outside || at(Box.x2 + 1, y) != Outside) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    int driver = bgi::VGA;
    int mode = 2;
    bgi::InitGraph(driver, mode, "");
    if (bgi::GraphResult() != bgi::grOk) std::abort();
    bgi::SetFillStyle(bgi::SolidFill, Outside);
    bgi::Bar(0, 0, bgi::GetMaxX(), bgi::GetMaxY());
    // A frame whose expressions call the function in a loop ends soon.
    Run().nodeBudget = 10000;
    return true;
  }();
  (void)started;
  engine::ModelRun& run = Run();
  if (!engine::CompileModel(run, Values, Model).usable) std::abort();
  const std::string text = platform::TextFileToCp865(std::string_view(reinterpret_cast<const char*>(data), size));
  const lang::AnimationText animation = lang::CompileAnimation(run.model, text, Colours);
  for (const lang::AnimationError& e : animation.errors)
    if (e.line == 0 || e.column == 0 || e.message.empty() || e.message.size() > lang::MessageLength) std::abort();
  if (!animation.Usable()) {
    if (!animation.objects.empty()) std::abort();
    return 0;
  }
  views::AnimationTrails trails;
  engine::Frame frame;
  engine::Start(run);
  for (int step = 0; step < 5 && engine::Status(run).phase == engine::RunPhase::Running; ++step) {
    const engine::StepState before = run.current;
    if (engine::EvaluateFrame(run, animation, frame)) break;
    // Reading the run never changes it.
    if (before.flags != run.current.flags || run.stack.depth != 0) std::abort();
    views::DrawFrame(frame, trails, Box, views::FrameStyle{15, 0});
    CheckSurroundings();
    engine::Advance(run);
  }
  return 0;
}
