// What a model takes from whoever compiles and runs it. The settings of the
// workbench, or of any other program, come in here as plain values: the core
// reads no settings file and knows no screen.
#pragma once

#include <cstdint>
#include <string>

namespace vimra::lang {

// Waits about that many milliseconds.
using WaitRoutine = void (*)(std::uint16_t milliseconds);

struct Options {
  // The checking evaluator, which tests every risky operation; off, the
  // plain one, which relies on the faults the 6-byte real records.
  bool extendedChecking = true;
  // The flags a run starts with: bits 4-5 the integration method of
  // INTEGRATE (IntegrationMethodBits).
  std::uint8_t methodFlags = 0;
  // How READ and WRITE complete a table file's name: the name in front of a
  // bare extension, the data file's and the definitions file's extension.
  std::string tableFileName = "VIMRAII";
  std::string tableFileExt = "TAB";
  std::string definitionsFileExt = "DEF";
  // The disk's moment after a table file's failure that nobody was told
  // about; without one the next file operation follows at once.
  WaitRoutine wait = nullptr;
  // Off, WRITE is compiled but writes no file, neither at the compilation
  // nor in a run: runs a program makes for its own ends (a fit's trials)
  // leave the user's table files as they were.
  bool tableOutput = true;
};

}  // namespace vimra::lang
