// The workbench's session: every record of the top floor, with the screen's
// and the settings' among them. The program's main makes one, each test case
// makes its own; a new session is a first start, which is the one reset.
#pragma once

#include <string>

#include "screen/screen_state.h"
#include "settings/settings_file.h"
#include "workbench/adjusted_constants.h"
#include "workbench/animation_view.h"
#include "workbench/data_overlay.h"
#include "workbench/graph_view.h"
#include "workbench/help_window.h"
#include "workbench/kept_runs.h"
#include "workbench/library_view.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/table_view.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

struct SessionRecord {
  screen::ScreenRecord screen;
  settings::SettingsRecord settings;
  KeyRecord key;
  StartupRecord startup;
  LineInputRecord input;
  ModelRecord model;
  views::ViewSettingsRecord viewSettings = views::DefaultViewSettings();
  SectionsRecord sections;
  HelpRecord help;
  CatalogueRecord catalogue;
  std::string searchPattern = "*";  // at most 9 characters; "*" whenever DISK is entered
  GraphRecord graph;
  TableRecord table;
  KeptRunsRecord keptRuns;
  AdjustChoiceRecord adjustChoice;  // the adjust panel's constants of the model in memory
  MeasuredDataRecord data;  // GRAF's measured data; none in a new session
  AnimationViewRecord animationView;  // the animation beside GRAF's graph
};

// The session every section works in.
SessionRecord& Session();
// From now on the workbench, the screen and the settings work in this
// session's records.
void UseSession(SessionRecord& session);

}  // namespace vimra::workbench
