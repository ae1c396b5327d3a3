// The demonstration models of data/demo and their explanations, demo.hlp.
// Each model compiles, runs the 150 steps the demonstration draws without
// a fault and shows the physics a pupil is told to look for; its view
// settings name variables it has, with ranges that fit what the run
// reaches; its texts and the explanations fit the half-screen windows the
// demonstration shows them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/faults.h"
#include "engine/model_run.h"
#include "lang/names.h"
#include "lang/statements.h"
#include "platform/codepage.h"
#include "settings/settings_file.h"
#include "workbench/help_window.h"
#include "lang/model_files.h"
#include "workbench/model_services.h"
#include "workbench/session.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"
#include "data_files.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

using namespace testing;

const std::string DemoFolder = DataFolder + "demo/";

// The demonstration draws this many steps after the first.
constexpr int DrawnSteps = 150;
// Sections of demo.hlp keep two lines free of the help window's 22.
constexpr std::size_t MostHelpLines = 20;

// Text in code page 865 with CR LF line ends, lines that fit the window,
// and nothing that ends a text early or was left in UTF-8.
void ExpectHalfWindowText(const std::string& bytes) {
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
  EXPECT_TRUE(bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0) << "the last line has no CR LF";
  const std::vector<std::string> lines = SplitCrLfLines(bytes);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    EXPECT_LE(line.size(), MostColumns) << "line " << n + 1 << ": " << platform::Cp865ToUtf8(line);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto c = static_cast<std::uint8_t>(line[i]);
      EXPECT_TRUE(c >= 32 && c != 127 && c != 255) << "character " << int(c) << " in line " << n + 1;
      if (i + 1 < line.size()) {
        const auto next = static_cast<std::uint8_t>(line[i + 1]);
        EXPECT_FALSE(c >= 0xC2 && c <= 0xDF && next >= 0x80 && next <= 0xBF) << "UTF-8 in line " << n + 1;
      }
    }
  }
}

// The run of the demonstration model compiled last.
std::unique_ptr<engine::ModelRun> demo = std::make_unique<engine::ModelRun>();
engine::ModelRun& Demo() { return *demo; }

// A name of the compiled model, written here in UTF-8.
std::uint8_t Number(std::string_view name) {
  const std::uint8_t n = engine::FindVariable(Demo(), platform::Utf8ToCp865(name));
  EXPECT_NE(n, 0) << name;
  return n;
}

// The steps of one run; steps[0] is step 1.
struct DemoRun {
  std::vector<engine::StepState> steps;
  engine::ErrorCode err = 0;

  int Last() const { return static_cast<int>(steps.size()); }
  bool Present(int step, std::string_view name) const { return steps.at(step - 1).present[Number(name)] != 0; }
  double Value(int step, std::string_view name) const { return steps.at(step - 1).values[Number(name)].ToDouble(); }
};

// What a pupil is told to look for in the model's run.
using PhysicsCheck = void (*)(const DemoRun&);

struct DemoModel {
  const char* name;
  int steps;  // steps of the run: 1 + 150, or fewer when it ends by itself
  PhysicsCheck physics;
};

// The largest deviation of N from N0 * 0.5 ^ (T / THALV) over the run.
double WorstDecayDeviation(const DemoRun& run) {
  double worst = 0;
  for (int s = 1; s <= run.Last(); ++s) {
    const double exact = run.Value(s, "N0") * std::pow(0.5, run.Value(s, "T") / run.Value(s, "THALV"));
    worst = std::max(worst, std::abs(run.Value(s, "N") - exact));
  }
  return worst;
}

// The quantity a predator-prey cycle keeps: FR*H - DR*ln H + AE*R - FH*ln R.
double CycleInvariant(const DemoRun& run, int s) {
  const double h = run.Value(s, "H");
  const double r = run.Value(s, "R");
  return run.Value(s, "RFØDSEL") * h - run.Value(s, "RDØD") * std::log(h) + run.Value(s, "ÆDT") * r -
         run.Value(s, "HFØDSEL") * std::log(r);
}

void ExpectCycleKept(const DemoRun& run, int from) {
  const double start = CycleInvariant(run, from);
  for (int s = from; s <= run.Last(); ++s) EXPECT_NEAR(CycleInvariant(run, s), start, 1e-5 * std::abs(start)) << s;
}

const DemoModel Models[] = {
    {"HENFALD", 1 + DrawnSteps,
     [](const DemoRun& run) {
       // 150 steps of 6 s: almost six half-lives of 153 s, close to the law.
       EXPECT_NEAR(run.Value(run.Last(), "T"), 900, 1e-6);
       EXPECT_LT(WorstDecayDeviation(run), 1e-4 * run.Value(1, "N0"));
       for (int s = 1; s <= run.Last(); ++s) {
         EXPECT_NEAR(run.Value(s, "D") + run.Value(s, "N"), run.Value(s, "N0"), 1e-3) << s;
         EXPECT_NEAR(run.Value(s, "A"), run.Value(s, "LAMBDA") * run.Value(s, "N"), 1e-6 * run.Value(1, "N0")) << s;
       }
     }},
    {"ROV-BYT", 1 + DrawnSteps,
     [](const DemoRun& run) {
       ExpectCycleKept(run, 1);
       // The hares have their highest numbers about ten years apart.
       std::vector<double> peaks;
       for (int s = 2; s < run.Last(); ++s)
         if (run.Value(s, "H") > run.Value(s - 1, "H") && run.Value(s, "H") >= run.Value(s + 1, "H"))
           peaks.push_back(run.Value(s, "T"));
       ASSERT_GE(peaks.size(), 3u);
       for (std::size_t i = 1; i < peaks.size(); ++i) {
         EXPECT_GT(peaks[i] - peaks[i - 1], 9.0);
         EXPECT_LT(peaks[i] - peaks[i - 1], 10.5);
       }
     }},
    {"MASSFIT2", 21,
     [](const DemoRun& run) {
       // The fitted line gives back the spring the periods were measured on.
       EXPECT_NEAR(run.Value(1, "K"), 12, 0.3);
       EXPECT_GT(run.Value(1, "M0"), 0);
       EXPECT_LT(run.Value(1, "M0"), 0.03);
       const double a0 = run.Value(1, "A0");
       const double a1 = run.Value(1, "A1");
       for (int s = 1; s <= run.Last(); ++s) {
         EXPECT_NEAR(run.Value(s, "T2FIT"), a0 + a1 * run.Value(s, "M"), 1e-6) << s;
         // Steps 2 to 11 are the ten measurements, and the line runs close
         // to each of them.
         const bool measured = s >= 2 && s <= 11;
         EXPECT_EQ(run.Present(s, "TT2"), measured) << s;
         if (!measured) continue;
         EXPECT_NEAR(run.Value(s, "TT2"), run.Value(s, "TT") * run.Value(s, "TT"), 1e-6) << s;
         EXPECT_NEAR(run.Value(s, "T2FIT"), run.Value(s, "TT2"), 0.01) << s;
       }
       EXPECT_NEAR(run.Value(run.Last(), "M"), 0.6, 1e-6);
     }},
    {"HENFALD2", 1 + DrawnSteps,
     [](const DemoRun& run) {
       EXPECT_LT(WorstDecayDeviation(run), 1e-4 * run.Value(1, "N0"));
       // One run of 0 to 30 minutes for each half-life, a new curve each.
       std::vector<double> halfLives;
       for (int s = 1; s <= run.Last(); ++s) {
         const bool newRun = s > 1 && run.Value(s, "THALV") != run.Value(s - 1, "THALV");
         if (s == 1 || newRun) halfLives.push_back(run.Value(s, "THALV"));
         EXPECT_EQ(run.steps[s - 1].RunState() == engine::CurveBreak, newRun) << s;
         if (newRun) {
           EXPECT_NEAR(run.Value(s - 1, "T"), 30, 1e-6) << s;
         }
       }
       EXPECT_EQ(halfLives, (std::vector<double>{2, 4, 6, 8, 10}));
       EXPECT_NEAR(run.Value(run.Last(), "N"), 125, 0.01);  // three half-lives of 10 min
     }},
    {"ROV-BYT2", 1 + DrawnSteps,
     [](const DemoRun& run) {
       // In balance until year 5, when the model itself fires event 1.
       const double hares = run.Value(1, "HLIG");
       const double foxes = run.Value(1, "RLIG");
       int shot = 0;
       for (int s = 1; s <= run.Last() && !shot; ++s) {
         if (run.Value(s, "R") < 0.9 * foxes) {
           shot = s;
         } else {
           EXPECT_NEAR(run.Value(s, "H"), hares, 1e-3) << s;
           EXPECT_NEAR(run.Value(s, "R"), foxes, 1e-3) << s;
         }
       }
       ASSERT_NE(shot, 0);
       EXPECT_NEAR(run.Value(shot, "T"), 5, 1e-3);
       EXPECT_NEAR(run.Value(shot, "R"), foxes / 2, 1e-3);
       ExpectCycleKept(run, shot);
       // The events a pupil fires with H and a digit, from the last step.
       struct Event {
         int number;
         double h;
         double r;
       };
       const double h = run.Value(run.Last(), "H");
       const double r = run.Value(run.Last(), "R");
       for (const Event& e : {Event{1, h, r / 2}, Event{2, h / 2, r}, Event{3, h, r + 20}, Event{4, hares, foxes}}) {
         engine::ErrorCode err = 0;
         engine::ActivateEvent(Demo(), e.number, err);
         EXPECT_EQ(err, 0);
         EXPECT_NEAR(Demo().current.values[Number("H")].ToDouble(), e.h, 1e-3) << "H" << e.number;
         EXPECT_NEAR(Demo().current.values[Number("R")].ToDouble(), e.r, 1e-3) << "H" << e.number;
         engine::ActivateEvent(Demo(), 0, err);
       }
     }},
    {"VEJTID2", 121,
     [](const DemoRun& run) {
       // The 31 measurements of the table file, one a second.
       const lang::TableDescriptor* distances = Demo().model.tables[Number("TS")];
       ASSERT_NE(distances, nullptr);
       ASSERT_EQ(distances->size, 31);
       for (int s = 1; s <= run.Last(); ++s) {
         const double t = run.Value(s, "T");
         EXPECT_NEAR(t, (s - 1) * 0.25, 1e-6);
         // The interpolated curve goes through every measured point.
         if ((s - 1) % 4 == 0) {
           EXPECT_NEAR(run.Value(s, "S"), distances->Element((s - 1) / 4 + 1).ToDouble(), 1e-3) << t;
         }
         // A car in town: at most 50 km/h, no harder than 5 m/s^2.
         EXPECT_LT(run.Value(s, "V"), 14.5) << t;
         EXPECT_LT(std::abs(run.Value(s, "A")), 5) << t;
       }
       EXPECT_NEAR(run.Value(49, "V"), 50 / 3.6, 0.1);  // 12 s: driving at 50 km/h
       EXPECT_GT(run.Value(17, "A"), 3);                // 4 s: speeding up
       EXPECT_LT(run.Value(89, "A"), -3);               // 22 s: braking
       EXPECT_NEAR(run.Value(run.Last(), "V"), 0, 1e-3);  // standing at the next light
     }},
};

// The table files VEJTID2 reads from the current directory, there while
// the model is compiled.
constexpr const char* TableFiles[] = {"VEJTID2.TAB", "VEJTID2.DEF"};

std::string FirstMessage(const lang::CompileError* list) {
  if (!list || !list->next) return {};
  return std::to_string(list->line) + ":" + std::to_string(list->column) + " " + platform::Cp865ToUtf8(list->message.View());
}

// Compiles the model as the demonstration loads it and runs the steps its
// graph draws; the run stops early only when it ends by itself.
DemoRun RunDemo(const DemoModel& model, bool checking) {
  demo = std::make_unique<engine::ModelRun>();
  settings::SetDefaultSettings();
  Demo().model.options = settings::ModelOptions();
  Demo().model.options.extendedChecking = checking;
  for (const char* name : TableFiles)
    std::filesystem::copy_file(DemoFolder + name, name, std::filesystem::copy_options::overwrite_existing);
  // The compiled model may point into its texts.
  static std::string valuesText, modelText;
  valuesText = modelText = "\r\n\x1a";
  EXPECT_EQ(lang::LoadModelText(DemoFolder + model.name + ".DVR", valuesText), lang::TextLoad::Loaded);
  EXPECT_EQ(lang::LoadModelText(DemoFolder + model.name + ".DMO", modelText), lang::TextLoad::Loaded);

  const engine::CompileResult compiled = engine::CompileModel(Demo(), valuesText, modelText);
  lang::CompileError* const valuesErrors = compiled.lists.values;
  lang::CompileError* const modelErrors = compiled.lists.model;
  for (const char* name : TableFiles) std::filesystem::remove(name);
  DemoRun run;
  EXPECT_FALSE(compiled.memoryShort);
  EXPECT_TRUE(lang::NoErrors(valuesErrors)) << "VÆRDIER " << FirstMessage(valuesErrors);
  EXPECT_TRUE(lang::NoErrors(modelErrors)) << "MODEL " << FirstMessage(modelErrors);
  if (!lang::NoErrors(valuesErrors) || !lang::NoErrors(modelErrors)) return run;

  engine::Step(Demo(), true, run.err);
  while (Demo().current.RunState() != engine::Stopped) {
    run.steps.push_back(Demo().current);
    if (run.Last() == 1 + DrawnSteps) break;
    engine::Step(Demo(), false, run.err);
  }
  return run;
}

TEST(DemoModels, RunTheDemonstrationsGraphWithoutAFaultAndShowTheirPhysics) {
  for (const bool checking : {true, false}) {
    for (const DemoModel& model : Models) {
      SCOPED_TRACE(std::string(model.name) + (checking ? ", extended checking" : ", plain evaluator"));
      const DemoRun run = RunDemo(model, checking);
      EXPECT_EQ(run.err, 0);
      ASSERT_EQ(run.Last(), model.steps);
      model.physics(run);
    }
  }
  settings::SetDefaultSettings();
}

TEST(DemoModels, ViewSettingsChooseTheModelsVariablesWithRangesThatFitTheRun) {
  for (const DemoModel& model : Models) {
    SCOPED_TRACE(model.name);
    const std::string parameters = DemoFolder + model.name + ".DPA";
    ASSERT_EQ(std::filesystem::file_size(parameters), views::ViewSettingsSize);
    views::ViewSettingsRecord view;
    views::ResetViewSettings(view);
    ASSERT_TRUE(views::ReadViewSettings(parameters, view));
    const DemoRun run = RunDemo(model, true);
    ASSERT_FALSE(run.steps.empty());

    // x: the run stays inside the axis and uses most of it.
    const std::uint8_t x = engine::FindVariable(Demo(), view.xName.View());
    ASSERT_NE(x, 0) << platform::Cp865ToUtf8(view.xName.View());
    const double xMin = view.xMin.ToDouble();
    const double xMax = view.xMax.ToDouble();
    ASSERT_LT(xMin, xMax);
    double lowest = run.steps[0].values[x].ToDouble();
    double highest = lowest;
    for (const engine::StepState& step : run.steps) {
      lowest = std::min(lowest, step.values[x].ToDouble());
      highest = std::max(highest, step.values[x].ToDouble());
    }
    EXPECT_GE(lowest, xMin - 0.01 * (xMax - xMin));
    EXPECT_LE(highest, xMax + 0.01 * (xMax - xMin));
    EXPECT_GE(highest - lowest, 0.9 * (xMax - xMin));

    // y: every curve stays inside its range and reaches its upper half.
    int curves = 0;
    for (int i = 0; i < 3; ++i) {
      if (view.yNames[i].Empty()) continue;
      ++curves;
      const std::string name = platform::Cp865ToUtf8(view.yNames[i].View());
      const std::uint8_t y = engine::FindVariable(Demo(), view.yNames[i].View());
      ASSERT_NE(y, 0) << name;
      const double yMin = view.yMin[i].ToDouble();
      const double yMax = view.yMax[i].ToDouble();
      ASSERT_LT(yMin, yMax) << name;
      const double margin = 0.02 * (yMax - yMin);
      double top = yMin;
      for (const engine::StepState& step : run.steps) {
        if (!step.present[y]) continue;
        const double v = step.values[y].ToDouble();
        EXPECT_GE(v, yMin - margin) << name;
        EXPECT_LE(v, yMax + margin) << name;
        top = std::max(top, v);
      }
      EXPECT_GE(top, yMin + 0.5 * (yMax - yMin)) << name;
    }
    EXPECT_GE(curves, 1);
  }
}

TEST(DemoModels, TextsShowInFullInTheDemonstrationsWindow) {
  for (const DemoModel& model : Models) {
    for (const char* extension : {".DMO", ".DVR"}) {
      SCOPED_TRACE(std::string(model.name) + extension);
      ExpectHalfWindowText(ReadBytes(DemoFolder + model.name + extension));
    }
  }
}

TEST(DemoModels, ExplanationsHaveASectionForTheIntroductionAndEachSectionShown) {
  const testing::OwnSession session;
  const std::string bytes = ReadBytes(DataFolder + "demo.hlp");
  ExpectHalfWindowText(bytes);
  const std::vector<std::string> lines = SplitCrLfLines(bytes);

  Session().startup.HomeDirectory = DataFolder;
  for (const char c : std::string("0123456")) {
    const std::string sectionLine = std::string("//") + c;
    SCOPED_TRACE(sectionLine);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), sectionLine), 1);
    auto line = std::find(lines.begin(), lines.end(), sectionLine);
    ASSERT_NE(line, lines.end());
    std::vector<std::string> section;
    for (++line; line != lines.end() && *line != "//"; ++line) {
      // A section line inside a section: its closing "//" is missing.
      EXPECT_FALSE(IsSectionLine(*line)) << *line;
      section.push_back(*line);
    }
    ASSERT_NE(line, lines.end()) << "no closing //";
    EXPECT_FALSE(section.empty());
    EXPECT_LE(section.size(), MostHelpLines);

    // The help window reads the section as it stands.
    ClearHelpLines();
    ASSERT_EQ(ReadHelpSection(std::string("demo.") + c), static_cast<int>(section.size()));
    for (std::size_t i = 0; i < section.size(); ++i) EXPECT_EQ(Session().help.HelpLines[i], section[i]);
  }
}

}  // namespace
}  // namespace vimra::workbench
