// The start-up the drawing benchmarks share: the screen opened on the
// display VIMRA_DISPLAY chooses (headless unless set), the workbench in its
// model system with the given texts, the graph's variables and ranges as
// the caller sets them, and the model compiled.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "screen/low_level.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "workbench/main_menu.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/session.h"
#include "views/view_settings.h"

namespace vimra::bench {

inline void OpenWorkbenchForDrawing(std::string_view values, std::string_view model,
                                    void (*chooseView)(views::ViewSettingsRecord& view)) {
  if (!std::getenv("VIMRA_DISPLAY")) setenv("VIMRA_DISPLAY", "headless", 1);
  // The benchmark's one session, alive to its end.
  static workbench::SessionRecord session;
  workbench::UseSession(session);
  screen::StartLowLevelServices();
  settings::PrepareGraphicsDrivers();
  settings::SetDefaultSettings();
  settings::ComputeLayoutMargins();
  settings::OpenScreen();
  workbench::StartWorkbench(false);
  workbench::EnterModelSystem(workbench::SystemPurpose::Demonstration);
  workbench::SetText(workbench::Session().model.ValuesText, values);
  workbench::SetText(workbench::Session().model.ModelText, model);
  chooseView(workbench::Session().viewSettings);
  workbench::CompileModel();
  if (!workbench::Session().model.Compiled) {
    std::fprintf(stderr, "the benchmark's model does not compile\n");
    std::abort();
  }
}

}  // namespace vimra::bench
