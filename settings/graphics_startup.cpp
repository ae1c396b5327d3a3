#include "settings/graphics_startup.h"

#include "platform/bgi/graphics.h"
#include "screen/low_level.h"
#include "settings/settings_file.h"

namespace vimra::settings {

int CellWidth = 8;
int CellHeight = 9;
std::uint8_t RcFlag = 0;
int LayoutTopMargin = 0;
int LayoutBottomMargin1 = 0;
int LayoutBottomMargin2 = 0;

namespace {

constexpr unsigned GraphBufferSize = 256;

constexpr int VgaHighMode = 2;

}  // namespace

int DetectRc50Hz() { return screen::MachineKind == screen::Rc50Hz ? 0 : platform::bgi::grError; }

int DetectRc60Hz() { return screen::MachineKind == screen::Rc60Hz ? 0 : platform::bgi::grError; }

void PrepareGraphicsDrivers() {
  platform::bgi::SetGraphBufSize(GraphBufferSize);
  RcFlag = screen::MachineKind != screen::IbmPc ? 1 : 0;
  CellHeight = 9 + RcFlag;
  CellWidth = 8 - RcFlag;
  // A failure here only means the RC drivers are not there; detection then
  // falls through to the PC's adapters, which is what a PC wants anyway.
  platform::bgi::InstallUserDriver("RC50HZ", DetectRc50Hz);
  platform::bgi::RegisterBGIdriver("RC50HZ");
  platform::bgi::InstallUserDriver("RC60HZ", DetectRc60Hz);
  platform::bgi::RegisterBGIdriver("RC60HZ");
}

void ComputeLayoutMargins() {
  const bool vgaHigh = GraphDriver == platform::bgi::VGA && GraphMode == VgaHighMode;
  LayoutTopMargin = vgaHigh ? 10 : 0;
  LayoutBottomMargin1 = vgaHigh ? 10 : 0;
  LayoutBottomMargin2 = vgaHigh ? 15 : 0;
}

}  // namespace vimra::settings
