#include "workbench/fit_dialog.h"

#include "analysis/deviation.h"
#include "engine/step_driver.h"
#include "platform/danish_case.h"
#include "screen/keyboard.h"
#include "screen/low_level.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/data_overlay.h"
#include "workbench/error_display.h"
#include "workbench/help_window.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

constexpr int NameLength = 15;
// The strip's last row, left of the pace.
constexpr int StripNoteWidth = 43;

// As F2 asks for the variables: one name at a time, again while it is no
// name of the model. Nothing for ESC or no name at all.
std::vector<std::string> ChooseConstants() {
  std::vector<std::string> names;
  for (int i = 0; i < analysis::MaxFittedConstants; ++i) {
    const int column = (i / 2) * 35 + 1;
    const int row = (i % 2) * 2 + 2;
    const std::string prompt = std::to_string(i + 1) + ". konstant :";
    std::string answer;
    do {
      answer.clear();
      AskLine(answer, column, row, NameLength, prompt, false, i == 0);
    } while (engine::FindVariable(TheRun(), answer) == 0 && !answer.empty() && Session().input.lastChar != KeyEsc);
    if (Session().input.lastChar == KeyEsc) return {};
    if (answer.empty()) break;
    names.push_back(platform::UpCaseDanish(answer));
  }
  return names;
}

void ShowProgress(int iteration, double rms) {
  WriteDataNote("Iteration " + std::to_string(iteration) + ", RMS " + analysis::FormatDeviation(rms, ',') +
                    ".  ESC : Stop.",
                StripNoteWidth);
}

// ESC stops the fit; any other key waits for the question after it.
bool EscPressed() {
  if (!screen::KeyWaiting() || screen::PeekKey() != KeyEsc) return false;
  ReadCommandKey();
  return true;
}

// VÆRDIER with the fitted values; false when the text would no longer fit
// its buffer, and then nothing changed.
bool TransferValues(const analysis::FitResult& fit) {
  std::vector<analysis::NewConstant> values;
  for (const analysis::FittedConstant& c : fit.constants)
    values.push_back({c.name, analysis::FormatFitted(c.value, c.standardError)});
  if (!WriteConstantsIntoValues(values)) return false;
  // The deviation was that of the old values.
  Session().data.deviationNote.clear();
  Session().model.Unsaved = true;
  Session().model.Compiled = false;
  // The next drawing runs the model with its new values.
  CompileModel();
  return true;
}

}  // namespace

std::vector<std::string> FitResultLines(const analysis::FitResult& fit) {
  std::vector<std::string> lines{" Tilpasning til " + Session().data.fileName + " :", ""};
  for (const analysis::FittedConstant& c : fit.constants) lines.push_back("   " + analysis::FittedLine(c));
  lines.emplace_back();
  lines.push_back(" RMS f\x9br  : " + analysis::FormatDeviation(fit.rmsBefore, ','));
  lines.push_back(" RMS efter : " + analysis::FormatDeviation(fit.rmsAfter, ','));
  if (fit.outcome == analysis::FitOutcome::Stopped) lines.push_back(" Tilpasningen blev stoppet.");
  else if (!fit.reason.empty()) lines.push_back(" " + fit.reason);
  return lines;
}

bool FitDialog() {
  if (!HasData() || !Session().data.matched) {
    screen::Bell();
    return false;
  }
  const std::vector<std::string> names = ChooseConstants();
  ShowKeyLines();
  if (names.empty()) return false;

  analysis::FitSetup setup;
  setup.valuesText = PlainText(Session().model.ValuesText);
  setup.modelText = PlainText(Session().model.ModelText);
  setup.options = settings::ModelOptions();
  setup.constants = names;
  analysis::FitControl control;
  control.progress = ShowProgress;
  control.stopRequested = EscPressed;
  WriteDataNote("Tilpasning ...  ESC : Stop.", StripNoteWidth);
  const analysis::FitResult fit = analysis::FitConstants(setup, Session().data.data, control);
  WriteDataNote("", StripNoteWidth);
  if (fit.outcome == analysis::FitOutcome::Failed) {
    ShowMessageText({" " + fit.reason, ""});
    return false;
  }
  // Stopped before its first iteration, a fit has no values but the
  // model's own.
  if (fit.outcome == analysis::FitOutcome::Stopped && fit.iterations == 0) {
    ShowMessageText({" Tilpasningen blev stoppet, f\x9br den", " fandt nye v\x91rdier."});
    return false;
  }

  const std::vector<std::string> lines = FitResultLines(fit);
  ClearHelpLines();
  for (std::size_t i = 0; i < lines.size(); ++i) SetHelpLine(static_cast<int>(i) + 1, lines[i]);
  ShowHelp(std::to_string(lines.size() + 1), true);
  std::string answer;
  AskLine(answer, 1, 2, 1, "Overf\x9br v\x91rdierne til V\x92RDIER? (J/N)", true, true);
  CloseHelp();
  ShowKeyLines();
  if (answer.empty() || platform::UpCaseDanish(static_cast<std::uint8_t>(answer[0])) != 'J') return false;
  if (TransferValues(fit)) return true;
  ErrorMessage(screen::TextTooLong);
  return false;
}

}  // namespace vimra::workbench
