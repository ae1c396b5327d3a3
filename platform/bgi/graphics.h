// The graphics library the screen is drawn with: drivers, modes and the
// detection of the hardware. Drawing comes with the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vimra::platform::bgi {

// Driver numbers in the library's numbering; user drivers follow them.
enum GraphDriverNumber : int {
  Detect = 0,
  CGA = 1,
  MCGA = 2,
  EGA = 3,
  EGA64 = 4,
  EGAMono = 5,
  IBM8514 = 6,
  HercMono = 7,
  ATT400 = 8,
  VGA = 9,
  PC3270 = 10,
  FirstUserDriver = 11,
};

enum GraphErrorCode : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grNoScanMem = -6,
  grNoFloodMem = -7,
  grFontNotFound = -8,
  grNoFontMem = -9,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
  grInvalidDeviceNum = -15,
  grInvalidVersion = -18,
};

// A user driver's detection routine: a mode number when the hardware is
// there, a negative error code when not.
using DetectRoutine = int (*)();

// Registers a driver by name; returns its driver number, or grError when the
// table of user drivers is full.
int InstallUserDriver(std::string_view name, DetectRoutine detect);
// Registers the linked-in image of a driver; returns its driver number or a
// negative code when no driver of that name is installed.
int RegisterBGIdriver(std::string_view name);
void SetGraphBufSize(unsigned size);

// What the hardware is: the first user driver whose detection answers a mode,
// else a PC's VGA in its high-resolution mode.
void DetectGraph(int& driver, int& mode);

// Forgets the user drivers (tests).
void ResetUserDrivers();

}  // namespace vimra::platform::bgi
