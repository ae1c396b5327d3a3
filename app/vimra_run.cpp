// vimra-run: compiles (and, later, runs) a model from the shell.
//
//   vimra-run VALUES_FILE MODEL_FILE
//
// Each compile error goes to standard error as FILE:LINE:COLUMN: MESSAGE,
// the VÆRDIER text's first. Exit status 0 without errors, 1 with compile
// errors, 2 when the command line or a file is wrong.

#include <cstdio>
#include <string>
#include <string_view>

#include "lang/statements.h"
#include "platform/codepage.h"
#include "platform/dos.h"
#include "screen/low_level.h"
#include "screen/memory.h"
#include "settings/settings_file.h"
#include "workbench/model_files.h"

namespace {

using namespace vimra;

constexpr std::string_view Usage = "Brug: vimra-run V\x92RDIER-FIL MODEL-FIL\n";

// Messages leave the program in the host's encoding; file names are shown as
// they were given.
void PrintError(std::string_view file, std::string_view cp865Message) {
  std::string line(file);
  line += ": ";
  line += platform::Cp865ToUtf8(cp865Message);
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

void PrintErrorList(std::string_view file, const lang::CompileError* list) {
  for (const lang::CompileError* e = list; e && e->next; e = e->next) {
    std::string where(file);
    where += ":" + std::to_string(e->line) + ":" + std::to_string(e->column);
    PrintError(where, e->message.View());
  }
}

bool LoadText(const char* file, std::string& text) {
  text = "\r\n\x1a";
  switch (workbench::LoadModelText(platform::Utf8ToCp865(file), text)) {
    case workbench::TextLoad::NotOpened:
      PrintError(file, "Fejl ved l\x91sning af fil.");
      return false;
    case workbench::TextLoad::Cut:
      PrintError(file, "Teksten er for lang - noget er slettet.");
      return true;
    case workbench::TextLoad::Empty:
    case workbench::TextLoad::Loaded:
      return true;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs(platform::Cp865ToUtf8(Usage).c_str(), stderr);
    return 2;
  }
  // The program's own argument names the settings file; the batch runner's
  // arguments are model files, so only the name of the program is passed on.
  platform::SetCommandLine(1, argv);
  screen::StartLowLevelServices();
  settings::LoadSettings();
  lang::InitCompiler();

  std::string valuesText;
  std::string modelText;
  if (!LoadText(argv[1], valuesText) || !LoadText(argv[2], modelText)) return 2;

  lang::CompileError* valuesErrors = nullptr;
  lang::CompileError* modelErrors = nullptr;
  lang::CompileTexts(valuesText, modelText, valuesErrors, modelErrors);
  if (screen::MemoryFlag == 0) {
    PrintError(argv[2], "For lidt lager.");
    return 1;
  }
  PrintErrorList(argv[1], valuesErrors);
  PrintErrorList(argv[2], modelErrors);
  return lang::NoErrors(valuesErrors) && lang::NoErrors(modelErrors) ? 0 : 1;
}
