#include "workbench/run_gif.h"

#include <algorithm>

#include "engine/step_driver.h"
#include "graphics/bgi/graphics.h"
#include "graphics/display/display.h"
#include "lang/animation_text.h"
#include "lang/model_files.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "screen/keyboard.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "views/animated_run.h"
#include "workbench/error_display.h"
#include "workbench/graph_view.h"
#include "workbench/model_state.h"
#include "workbench/session.h"

namespace vimra::workbench {

namespace bgi = platform::bgi;

namespace {

// The strip's last row, left of where the drawing's hints and the pace begin.
constexpr int NoteRow = 5;
constexpr std::size_t NoteWidth = 36;
// Frames a second, as a film shows them.
constexpr long FramesPerSecond = 25;

GifOffer gifOffer = nullptr;

void WriteNote(std::string_view text) {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  std::string row(text.substr(0, NoteWidth));
  row.resize(NoteWidth, ' ');
  screen::WriteAt(1, NoteRow, row, false, false);
  screen::SelectWindow(previous, false);
}

// As far as F1 draws before the abscissa leaves its axis.
long FirstRunSteps() {
  StartRun();
  const engine::StepState& state = TheRun().current;
  const double end = Session().viewSettings.xMax.ToDouble();
  const std::uint8_t x = Session().graph.drawing.xNumber;
  long steps = 0;
  while (steps < FirstGifSteps && !RunStopped()) {
    engine::Step(TheRun(), false, Session().model.ModelStatus);
    if (RunStopped() || (x != 0 && state.values[x].ToDouble() > end)) break;
    ++steps;
  }
  Session().model.ModelStatus = screen::NoMessage;
  return steps;
}

// Every pixel as it was, whatever the frames drew.
void PutBack(const bgi::Framebuffer& picture) {
  const bgi::ViewPortType viewport = bgi::State().viewport;
  bgi::SetViewPort(0, 0, picture.width - 1, picture.height - 1, true);
  const bgi::Framebuffer& screen = bgi::Screen();
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * picture.width + x;
      if (screen.pixels[i] != picture.pixels[i]) bgi::PutPixel(x, y, picture.pixels[i]);
    }
  bgi::SetViewPort(viewport.x1, viewport.y1, viewport.x2, viewport.y2, viewport.clip);
}

std::string OwnName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

long GifFrameSteps(long steps, long pace) {
  const long paced = pace > 0 ? std::max(1L, (pace + FramesPerSecond / 2) / FramesPerSecond) : 1;
  return std::max(paced, (std::max(steps, 1L) + MostGifFrames - 1) / MostGifFrames);
}

void SetGifOffer(GifOffer offer) { gifOffer = offer; }

void WriteRunGif() {
  ModelRecord& model = Session().model;
  if (!HasAnimation()) return WriteNote("Modellen har ingen animation.");
  if (model.ModelName.empty()) return WriteNote("Gem modellen f\x9brst (DISK).");
  // A compiled animation lives in the model's arena until the next
  // compilation; one with errors is of no use to keep. (Once the run has
  // gone on, its own blocks may lie above the mark.)
  const platform::HeapMark mark = platform::HeapGetMark(TheRun().model.arena);
  const lang::AnimationText animation = lang::CompileAnimation(TheRun().model, TextView(model.Animation), settings::ColourNumber);
  if (!animation.Usable()) {
    platform::HeapRelease(TheRun().model.arena, mark);
    return WriteNote("Fejl i animationen - ingen GIF.");
  }
  const std::string name = lang::BesideModelFile(lang::ModelFileNames(model.ModelName).model, ".GIF");
  const std::string shown = OwnName(name);
  WriteNote("Laver " + shown + " ...");

  const long pace = settings::Settings().pace;
  views::AnimatedRun request;
  request.steps = TheRun().stepNumber > 1 ? TheRun().stepNumber - 1 : FirstRunSteps();
  request.every = GifFrameSteps(request.steps, pace);
  request.delay = views::FrameDelay(request.every, pace);
  request.style = views::SettingsFrameStyle();
  request.afterFrame = [] { screen::KeyWaiting(); };
  // The display goes on showing the section while the frames are drawn.
  const bgi::Framebuffer picture = bgi::Screen();
  platform::display::ShowFramebuffer(&picture);
  model.ModelStatus = screen::NoMessage;
  const views::AnimatedRunResult made =
      views::RunAnimated(TheRun(), animation, request, model.ModelStatus, platform::HostPath(name));
  PutBack(picture);
  platform::display::ShowFramebuffer(nullptr);
  // The run is the GIF's now, not the drawing's.
  Session().graph.canResume = false;

  if (made.written) {
    WriteNote(shown + " gemt, " + std::to_string(made.frames) + " billeder.");
    if (gifOffer) gifOffer(name, shown);
  } else if (made.drawn) {
    WriteNote("Fejl ved skrivning af " + shown + ".");
  } else {
    WriteNote("");
  }
  if (made.fault) {
    model.ModelStatus = screen::NoMessage;
    ShowMessageText({" " + made.fault->message, ""});
  } else {
    ErrorMessage(model.ModelStatus);
  }
}

}  // namespace vimra::workbench
