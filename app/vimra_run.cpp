// vimra-run: compiles and runs a model from the shell.
//
//   vimra-run [--settings NAME] [--steps N] [--every K] [--vars A,B,...]
//             [--csv] [--sep C] [--decimal C] [--digits N] [--event S:D]...
//             [--png FILE [--x MIN:MAX] [--y MIN:MAX] [--y1 MIN:MAX] [--y2 MIN:MAX] [--y3 MIN:MAX]]
//             [--style readable] [--theme light]
//             [--set NAME=VALUE]... [--method EULER|RK2|RK4] [--vary NAME=V1,V2,...]
//             [--data FILE [--columns A,B,...] [--fit NAME[,NAME...]]]
//             [--animation FILE] [--animation-png FILE] [--gif FILE]
//             (MODEL_NAME | VALUES_FILE MODEL_FILE)
//   vimra-run [--settings NAME] [--sep C] [--decimal C] [--digits N] --csv-table NAME
//   vimra-run --help
//
// --csv-table converts the table-file pair a WRITE left (NAME.TAB with its
// .DEF, named as WRITE names them) to the same CSV, a row of names and one
// row per step, the start row first; --sep and --decimal choose the
// separator and the decimal mark of both (';' and ',' for Danish
// spreadsheets), --digits rounds their numbers.
// With --png the run is drawn instead, as the graph view draws it after F1
// over the whole width, and the graph window is written as a PNG: the x
// variable and up to three curves from --vars or the model's .par file.
// An axis's range comes from the command line, else from the .par file when
// the axis shows the .par file's variable, else from the run itself; a
// picture without a point of the run inside its axes ends with exit status 3.
// With --vary every run is drawn, each in a dash of its own, beside the
// legend the workbench's Ctrl-F9 shows. --style readable and --theme light
// are the settings GRAFSTIL:LÆSELIG and GRAFTEMA:LYS.
// With --animation-png or --gif the model's animation text (NAME.ani beside
// the model, or --animation's file) is drawn on the whole screen instead:
// the frame after the last step as a PNG, or a frame at the steps the rows
// would be printed at as an animated GIF, timed at the settings' pace. Its
// errors go to standard error as the compile errors do, with exit status 1.
// Compile errors go to standard error as FILE:LINE:COLUMN: MESSAGE, the
// VÆRDIER text's first, and end with exit status 1. A run prints one row per
// step; a run-time fault prints every good step, then its message on
// standard error, and ends with exit status 2, as a wrong command line does,
// and as output does that cannot be written (standard output or a table file).
// --set gives constants of the value set other numbers, --method every
// integration one method, and --vary makes one run for each value of a
// constant (DT, when it is no constant, is every integration's step). With
// --data the rows are followed by the run's RMS deviation from the measured
// data, a line a matched variable (on standard error with --csv); with --fit
// the constants named are fitted to the data, and the values, their
// standard errors and the RMS before and after are printed instead of rows.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/data_file.h"
#include "analysis/deviation.h"
#include "analysis/fitting.h"
#include "engine/faults.h"
#include "engine/model_run.h"
#include "engine/frame_values.h"
#include "lang/animation_text.h"
#include "lang/model_files.h"
#include "lang/names.h"
#include "lang/statements.h"
#include "lang/table_files.h"
#include "platform/codepage.h"
#include "graphics/display/display.h"
#include "platform/dos.h"
#include "platform/danish_case.h"
#include "screen/low_level.h"
#include "screen/memory.h"
#include "screen/messages.h"
#include "screen/number_format.h"
#include "screen/screen_state.h"
#include "settings/settings_file.h"
#include "graphics/bgi/graphics.h"
#include "graphics/png.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "views/animated_run.h"
#include "views/animation_frame.h"
#include "views/graph_drawing.h"
#include "views/run_legend.h"
#include "views/view_settings.h"

namespace {

using namespace vimra;
namespace bgi = platform::bgi;

constexpr std::string_view Usage =
    "Brug: vimra-run [--settings NAVN] [--steps N] [--every K] [--vars A,B,...] [--csv]\n"
    "                [--sep T] [--decimal T] [--digits N] [--event S:D]...\n"
    "                [--png FIL [--x MIN:MAX] [--y MIN:MAX] [--y1 MIN:MAX] ...]\n"
    "                [--style readable] [--theme light]\n"
    "                [--set NAVN=V\x92RDI]... [--method EULER|RK2|RK4] [--vary NAVN=V1,V2,...]\n"
    "                [--data FIL [--columns A,B,...] [--fit NAVN[,NAVN...]]]\n"
    "                [--animation FIL] [--animation-png FIL] [--gif FIL]\n"
    "                (MODELNAVN | V\x92RDIER-FIL MODEL-FIL)\n"
    "      vimra-run [--settings NAVN] [--sep T] [--decimal T] [--digits N] --csv-table NAVN\n"
    "      vimra-run --help\n";

// --help: the usage, then a line for each option.
constexpr std::string_view OptionLines =
    "\n"
    "  --settings NAVN   indstillingerne fra NAVN.SET (ellers VIMRAII.SET)\n"
    "  --steps N         N skridt efter startv\x91rdierne (100)\n"
    "  --every K         kun hvert K'te skridt, og det f\x9brste og det sidste\n"
    "  --vars A,B,...    de variable, der skrives, i den orden\n"
    "  --csv             tallene som CSV med 12 betydende cifre\n"
    "  --sep T           skilletegnet i CSV (,)\n"
    "  --decimal T       decimaltegnet i CSV (.)\n"
    "  --digits N        tallene i CSV med h\x9bjst N betydende cifre (1-12)\n"
    "  --event S:D       h\x91ndelse D (0-9) lige efter skridt S\n"
    "  --png FIL         k\x9brslen tegnet som i GRAF, grafvinduet gemt som PNG\n"
    "  --x MIN:MAX       x-aksens omr\x86" "de i PNG-billedet\n"
    "  --y MIN:MAX       omr\x86" "det for hver kurve uden sit eget\n"
    "  --y1 MIN:MAX      kurve 1's omr\x86" "de\n"
    "  --y2 MIN:MAX      kurve 2's omr\x86" "de\n"
    "  --y3 MIN:MAX      kurve 3's omr\x86" "de\n"
    "  --style readable  PNG-billedet med hver kurves akse, tal og enheder (GRAFSTIL:L\x92SELIG)\n"
    "  --theme light     PNG-billedet sort p\x86 hvidt (GRAFTEMA:LYS)\n"
    "  --set NAVN=V\x92RDI  konstanten NAVN i V\x92RDIER f\x86r V\x92RDI (gentages)\n"
    "  --method M        alle integrationer med M: EULER, RK2 eller RK4\n"
    "  --vary NAVN=V,... en k\x9brsel for hver v\x91rdi af NAVN (DT: skridtet)\n"
    "  --data FIL        m\x86lte data: kurvernes afvigelse (RMS) efter r\x91kkerne\n"
    "  --columns A,B,... datafilens kolonner er variablene A, B, ... i den orden\n"
    "  --fit NAVN,...    tilpas 1 til 3 konstanter til data (mindste kvadraters metode)\n"
    "  --animation FIL   animationen fra FIL (ellers NAVN.ani ved modellen)\n"
    "  --animation-png FIL  animationen efter sidste skridt gemt som PNG\n"
    "  --gif FIL         animationen som GIF, et billede ved hvert K'te skridt\n"
    "  --csv-table NAVN  tabel-filerne NAVN.TAB og NAVN.DEF fra WRITE som CSV\n"
    "  -h, --help        denne hj\x91lp\n";

struct Event {
  long step = 0;
  int number = 0;
};

struct Range {
  platform::Real6 minimum;
  platform::Real6 maximum;
};

struct Setting {
  std::string name;  // cp865, upper case
  platform::Real6 value;
};

struct Variation {
  std::string name;                 // cp865, upper case
  std::vector<std::string> texts;   // the values as given
  std::vector<platform::Real6> values;
};

struct Options {
  std::optional<std::string> settings;
  long steps = 100;
  bool stepsGiven = false;
  long every = 1;
  std::vector<std::string> vars;  // cp865, upper case
  bool csv = false;
  std::optional<std::string> csvTable;
  char separator = ',';
  char decimal = '.';
  int digits = screen::CsvDigits;
  std::vector<Event> events;
  std::optional<std::string> png;
  std::optional<std::string> animation;
  std::optional<std::string> animationPng;
  std::optional<std::string> gif;
  // The axes' ranges from the command line: 0 the x axis, 1..3 the curves.
  std::array<std::optional<Range>, 4> ranges;
  std::vector<std::string> files;
  std::vector<Setting> sets;
  std::optional<std::uint8_t> method;
  std::optional<Variation> vary;
  std::optional<std::string> data;
  std::optional<std::string> columns;  // cp865
  std::vector<std::string> fit;        // cp865, upper case
  bool readable = false;               // --style readable
  bool light = false;                  // --theme light
};

void PrintLine(FILE* stream, std::string_view cp865) {
  const std::string line = platform::Cp865ToUtf8(cp865) + "\n";
  std::fputs(line.c_str(), stream);
}

// Messages leave the program in the host's encoding; file names are shown as
// they were given.
void PrintError(std::string_view file, std::string_view cp865Message) {
  std::fputs((std::string(file) + ": " + platform::Cp865ToUtf8(cp865Message) + "\n").c_str(), stderr);
}

// The output a user reads was lost (a full disk, a closed pipe): said, so
// that the exit status is not 0 for rows that never arrived.
bool StandardOutputFailed() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return false;
  std::string message = screen::ErrorMessageText(screen::WriteFailed).first;
  PrintError("stdout", std::string_view(message).substr(1));
  return true;
}

[[noreturn]] void Help() {
  std::fputs(platform::Cp865ToUtf8(std::string(Usage) + std::string(OptionLines)).c_str(), stdout);
  std::exit(StandardOutputFailed() ? 2 : 0);
}

[[noreturn]] void UsageError(std::string_view what = {}) {
  if (!what.empty()) std::fputs(("vimra-run: " + std::string(what) + "\n").c_str(), stderr);
  std::fputs(platform::Cp865ToUtf8(Usage).c_str(), stderr);
  std::exit(2);
}

long Number(const char* text, long least) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // Out of range is wrong, not the largest number there is.
  if (!end || *end != '\0' || end == text || errno == ERANGE || value < least)
    UsageError(std::string("ugyldigt tal: ") + text);
  return value;
}

Range RangeArgument(std::string_view option, const std::string& text) {
  const std::size_t colon = text.find(':');
  Range range;
  if (colon == std::string::npos || !platform::TextToReal(text.substr(0, colon), range.minimum) ||
      !platform::TextToReal(text.substr(colon + 1), range.maximum) || !(range.minimum < range.maximum))
    UsageError(std::string(option) + " skal skrives MIN:MAX med MIN mindre end MAX");
  return range;
}

platform::Real6 NumberArgument(std::string_view option, std::string_view text) {
  platform::Real6 value;
  if (text.empty() || !platform::TextToReal(text, value))
    UsageError(std::string(option) + ": ugyldigt tal: " + std::string(text));
  return value;
}

// NAME=VALUE: the name in cp865 and upper case, and what follows the sign.
std::pair<std::string, std::string> Assignment(std::string_view option, std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) UsageError(std::string(option) + " skal skrives NAVN=V\xc3\x86RDI");
  return {platform::UpCaseDanish(platform::Utf8ToCp865(text.substr(0, equals))), std::string(text.substr(equals + 1))};
}

std::optional<std::uint8_t> MethodArgument(std::string_view text) {
  const std::string method = platform::UpCaseDanish(std::string(text));
  if (method == "EULER") return lang::MethodEuler;
  if (method == "RK2") return lang::MethodRk2;
  if (method == "RK4") return lang::MethodRk4;
  UsageError("--method tager EULER, RK2 eller RK4");
}

std::vector<std::string> SplitNames(std::string_view list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string name = platform::UpCaseDanish(platform::Utf8ToCp865(list.substr(start, comma - start)));
    if (!name.empty()) names.push_back(name);
    start = comma + 1;
  }
  return names;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  std::optional<Range> yAll;
  bool marksGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) UsageError(std::string(arg) + " mangler en v\xc3\xa6rdi");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") Help();
    else if (arg == "--settings") options.settings = value();
    else if (arg == "--steps") {
      options.steps = Number(value(), 0);
      options.stepsGiven = true;
    }
    else if (arg == "--every") options.every = Number(value(), 1);
    else if (arg == "--vars") options.vars = SplitNames(value());
    else if (arg == "--csv") options.csv = true;
    else if (arg == "--csv-table") options.csvTable = value();
    else if (arg == "--digits") {
      const long digits = Number(value(), 1);
      if (digits > screen::CsvDigits) UsageError("--digits tager et tal fra 1 til 12");
      options.digits = static_cast<int>(digits);
      marksGiven = true;
    }
    else if (arg == "--sep" || arg == "--decimal") {
      const std::string_view mark = value();
      // A digit, a sign or an exponent letter would make the numbers
      // unreadable; a tab is the one control character spreadsheets take.
      const bool printable = mark.size() == 1 && ((mark[0] >= ' ' && mark[0] <= '~') || mark[0] == '\t');
      if (!printable || std::string_view("0123456789+-eE\"").find(mark[0]) != std::string_view::npos)
        UsageError(std::string(arg) + " tager \xc3\xa9t tegn, som ';' eller ','");
      (arg == "--sep" ? options.separator : options.decimal) = mark[0];
      marksGiven = true;
    }
    else if (arg == "--png") options.png = value();
    else if (arg == "--style") {
      if (std::string_view(value()) != "readable") UsageError("--style tager readable");
      options.readable = true;
    } else if (arg == "--theme") {
      if (std::string_view(value()) != "light") UsageError("--theme tager light");
      options.light = true;
    }
    else if (arg == "--set") {
      const auto [name, text] = Assignment(arg, value());
      options.sets.push_back({name, NumberArgument(arg, text)});
    } else if (arg == "--method") options.method = MethodArgument(value());
    else if (arg == "--vary") {
      const auto [name, list] = Assignment(arg, value());
      Variation vary{name, {}, {}};
      for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        vary.texts.push_back(list.substr(start, comma - start));
        vary.values.push_back(NumberArgument(arg, vary.texts.back()));
        start = comma + 1;
      }
      options.vary = vary;
    } else if (arg == "--data") options.data = value();
    else if (arg == "--columns") options.columns = platform::Utf8ToCp865(value());
    else if (arg == "--fit") {
      options.fit = SplitNames(value());
      if (options.fit.empty() || options.fit.size() > analysis::MaxFittedConstants)
        UsageError("--fit tager 1 til 3 konstanter");
    }
    else if (arg == "--animation") options.animation = value();
    else if (arg == "--animation-png") options.animationPng = value();
    else if (arg == "--gif") options.gif = value();
    else if (arg == "--x") options.ranges[0] = RangeArgument(arg, value());
    else if (arg == "--y") yAll = RangeArgument(arg, value());
    else if (arg == "--y1" || arg == "--y2" || arg == "--y3")
      options.ranges[static_cast<std::size_t>(arg[3] - '0')] = RangeArgument(arg, value());
    else if (arg == "--event") {
      const std::string given = value();
      const std::size_t colon = given.find(':');
      if (colon == std::string::npos) UsageError("--event skal skrives S:D");
      const long number = Number(given.substr(colon + 1).c_str(), 0);
      if (number > 9) UsageError("en h\xc3\xa6ndelse er 0-9");
      const Event event{Number(given.substr(0, colon).c_str(), 1), static_cast<int>(number)};
      options.events.push_back(event);
    } else if (arg.size() > 1 && arg[0] == '-') {
      UsageError("ukendt tilvalg " + std::string(arg));
    } else {
      options.files.emplace_back(arg);
    }
  }
  const bool animated = options.animationPng || options.gif;
  if (options.csvTable) {
    if (!options.files.empty() || options.png || animated) UsageError("--csv-table tager ingen model");
  } else if (options.files.empty() || options.files.size() > 2) {
    UsageError();
  }
  if (animated && options.png) UsageError("--png og animationens billeder laves hver for sig");
  if (options.animation && !animated) UsageError("--animation h\xc3\xb8rer til --animation-png og --gif");
  if (marksGiven && !options.csv && !options.csvTable)
    UsageError("--sep, --decimal og --digits h\xc3\xb8rer til --csv og --csv-table");
  if (options.separator == options.decimal) UsageError("skilletegn og decimaltegn skal v\xc3\xa6re forskellige");
  if ((options.columns || !options.fit.empty()) && !options.data) UsageError("--columns og --fit h\xc3\xb8rer til --data");
  if (!options.fit.empty() && options.vary) UsageError("--fit og --vary kan ikke bruges sammen");
  for (std::size_t curve = 1; curve <= 3; ++curve)
    if (!options.ranges[curve]) options.ranges[curve] = yAll;
  return options;
}

bool LoadText(const std::string& shownName, const std::string& dosName, std::string& text) {
  text = "\r\n\x1a";
  switch (lang::LoadModelText(dosName, text)) {
    case lang::TextLoad::NotOpened:
      PrintError(shownName, "Fejl ved l\x91sning af fil.");
      return false;
    case lang::TextLoad::TooLarge:
      PrintError(shownName, "Filen er for stor til en modeltekst.");
      return false;
    case lang::TextLoad::Cut:
      PrintError(shownName, "Teksten er for lang - noget er slettet.");
      return true;
    case lang::TextLoad::Empty:
    case lang::TextLoad::Loaded:
      return true;
  }
  return true;
}

// The columns: as asked, else the model's own choice of x and y, else every
// plain variable.
std::vector<std::uint8_t> Columns(const engine::ModelRun& run, const Options& options,
                                  const std::optional<views::ViewSettingsRecord>& view) {
  std::vector<std::string> names = options.vars;
  if (names.empty() && view) {
    if (!view->xName.Empty()) names.push_back(view->xName.Str());
    for (const auto& y : view->yNames)
      if (!y.Empty()) names.push_back(y.Str());
  }
  std::vector<std::uint8_t> columns;
  if (names.empty()) {
    for (int n = 1; n <= run.model.names.globalCount; ++n)
      if (lang::KindOf(run.model.names, static_cast<std::uint8_t>(n)) == lang::PlainVariable)
        columns.push_back(static_cast<std::uint8_t>(n));
    return columns;
  }
  for (const std::string& name : names) {
    const std::uint8_t n = engine::FindVariable(run, name);
    if (n == 0) UsageError("ukendt variabel " + platform::Cp865ToUtf8(name));
    columns.push_back(n);
  }
  return columns;
}

// The separator, the decimal mark and the digits of the CSV rows.
char separator = ',';
char decimal = '.';
int digits = screen::CsvDigits;

void AppendCsvNumber(std::string& out, platform::Real6 value) { screen::AppendCsvNumber(out, value, decimal, digits); }

std::string CsvSeparator(std::size_t column) { return column ? std::string(1, separator) : std::string(); }

// With a first column (--vary's name in CSV) before the variables'.
void PrintHeader(const engine::ModelRun& run, const std::vector<std::uint8_t>& columns, bool csv,
                 std::string_view first = {}) {
  std::string line(first);
  if (!first.empty()) line += separator;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& name = run.model.names.names[columns[i]];
    if (csv) {
      line += CsvSeparator(i) + name;
    } else {
      if (i) line += ' ';
      line += std::string(name.size() < 10 ? 10 - name.size() : 0, ' ') + name;
    }
  }
  PrintLine(stdout, line);
}

// The rows are made in one buffer that is reused and leaves it a block at
// a time: a run prints millions of them. They are ASCII, the same in every
// encoding.
class RowPrinter {
 public:
  // first starts every CSV row (--vary's value).
  RowPrinter(const std::vector<std::uint8_t>& columns, bool csv, std::string first = {})
      : columns_(columns), csv_(csv), first_(std::move(first)) {
    buffer_.reserve(BlockSize + 4096);
  }

  void Print(const engine::StepState& state) {
    if (!first_.empty()) buffer_ += first_ + separator;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const std::uint8_t n = columns_[i];
      const bool present = state.present[n] != 0;
      const platform::Real6 value = state.values[n];
      if (csv_) {
        if (i) buffer_ += separator;
        if (present) AppendCsvNumber(buffer_, value);
      } else {
        if (i) buffer_ += ' ';
        if (present) buffer_ += screen::FormatReal(value, 10, 3);
        else buffer_.append(10, ' ');
      }
    }
    buffer_ += '\n';
    if (buffer_.size() >= BlockSize) Flush();
  }

  // A row to print later: the columns of a step that may turn out to be the
  // last good one (a stopped step leaves its own values behind).
  void Keep(const engine::StepState& state) {
    kept_.clear();
    for (const std::uint8_t n : columns_) kept_.emplace_back(state.present[n] != 0, state.values[n]);
    hasKept_ = true;
  }
  void Forget() { hasKept_ = false; }
  void PrintKept() {
    if (!hasKept_) return;
    engine::StepState state;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      state.present[columns_[i]] = kept_[i].first ? 1 : 0;
      state.values[columns_[i]] = kept_[i].second;
    }
    Print(state);
    hasKept_ = false;
  }

  void Flush() {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  // Standard output took no more: the rest of the run would be lost too.
  bool Failed() const { return failed_; }

 private:
  static constexpr std::size_t BlockSize = 64 * 1024;
  const std::vector<std::uint8_t>& columns_;
  bool csv_;
  std::string first_;
  std::string buffer_;
  std::vector<std::pair<bool, platform::Real6>> kept_;
  bool hasKept_ = false;
  bool failed_ = false;
};

void PrintRunError(std::uint16_t code) {
  std::string message = screen::ErrorMessageText(code).first;
  if (!message.empty() && message[0] == ' ') message.erase(0, 1);
  PrintLine(stderr, message);
}

// How one run of several is printed: its value of --vary first in each CSV
// row, and whether the header is its to print.
struct RunRows {
  std::string first;
  bool header = true;
};

// The deviation of each matched variable, after the rows.
void PrintDeviations(const analysis::DeviationTally& tally, bool csv) {
  for (const analysis::Deviation& d : analysis::Deviations(tally))
    PrintLine(csv ? stderr : stdout,
              "RMS " + d.variable + ": " + analysis::FormatDeviation(d.rms, '.') + " (" + analysis::PointsText(d.points) + ")");
}

// Runs the compiled model and prints its rows: step 1, every K-th step after
// it and the last one; with data, its deviations after them. Answers the
// exit status.
int RunModel(engine::ModelRun& run, const Options& options, const std::vector<std::uint8_t>& columns,
             const analysis::DataFile* data = nullptr, const RunRows& how = {}) {
  if (how.header) PrintHeader(run, columns, options.csv, options.csv && options.vary ? options.vary->name : "");
  RowPrinter rows(columns, options.csv, how.first);
  analysis::DeviationTally tally;
  if (data) tally = analysis::StartDeviation(*data, run);
  const engine::StepState& state = run.current;
  engine::ErrorCode err = 0;
  engine::Step(run, true, err);
  if (state.RunState() != engine::Stopped) {
    rows.Print(state);
    analysis::AddStep(tally, state);
    for (long further = 1; further <= options.steps; ++further) {
      for (const Event& event : options.events)
        if (event.step == further) engine::ActivateEvent(run, event.number, err);
      engine::Step(run, false, err);
      if (state.RunState() == engine::Stopped || rows.Failed()) break;
      analysis::AddStep(tally, state);
      if (further % options.every == 0 || further == options.steps) {
        rows.Print(state);
        rows.Forget();
      } else {
        rows.Keep(state);
      }
    }
    rows.PrintKept();
  }
  rows.Flush();
  if (data) PrintDeviations(tally, options.csv);
  const bool outputLost = StandardOutputFailed();
  if (!engine::FinishTableFile(run, run.stepNumber - 1) && err == 0) err = engine::TableFileWriteError << 8;
  if (err == 0) return outputLost ? 2 : 0;
  PrintRunError(err);
  return 2;
}

// The pair a WRITE left, as CSV: the names of its definitions file, then its
// rows. Answers the exit status.
int ConvertTable(const std::string& name) {
  const lang::TableFileNames names =
      lang::TableFileNamesOf(settings::ModelOptions(), platform::UpCaseDanish(platform::Utf8ToCp865(name)));
  const lang::TableDefinitions definitions = lang::ReadDefinitionsFile(names.definitions);
  if (!definitions.readable || !definitions.hasColumns || definitions.rows < 1) {
    PrintLine(stderr, "Fejl i definitions-fil : \"" + names.definitions + "\".");
    return 2;
  }
  std::string header;
  const std::vector<std::string> columnNames = definitions.ColumnNames();
  for (std::size_t column = 0; column < columnNames.size(); ++column)
    header += CsvSeparator(column) + columnNames[column];
  PrintLine(stdout, header);
  const int columns = definitions.ColumnCount();
  auto print = [&](std::span<const platform::Real6> row) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += CsvSeparator(i);
      AppendCsvNumber(line, row[i]);
    }
    PrintLine(stdout, line);
  };
  // A run leaves its start row behind the rows it counts; a pair from
  // elsewhere may have none.
  std::int32_t wholeRows = 0;
  std::vector<platform::Real6> startRow;
  lang::ReadTableRows(names.data, columns, definitions.rows + 1, [&](std::span<const platform::Real6> row) {
    if (static_cast<int>(row.size()) < columns) return;
    if (++wholeRows > definitions.rows) startRow.assign(row.begin(), row.end());
  });
  if (!startRow.empty()) print(startRow);
  const bool whole = lang::ReadTableRows(names.data, columns, definitions.rows, [&](std::span<const platform::Real6> row) {
    if (static_cast<int>(row.size()) == columns) print(row);
  });
  const bool outputLost = StandardOutputFailed();
  if (whole) return outputLost ? 2 : 0;
  PrintLine(stderr, "Fejl under l\x91sning af tabel-fil : \"" + names.data + "\".");
  return 2;
}

// The graph window's part of the screen, as a picture of its own.
bgi::Framebuffer WindowPicture(const screen::WindowRecord& window) {
  const bgi::Framebuffer& screen = bgi::Screen();
  bgi::Framebuffer picture = screen;
  picture.width = window.outerWidth + 1;
  picture.height = window.outerHeight + 1;
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.pixels[static_cast<std::size_t>(y * picture.width + x)] =
          screen.pixels[static_cast<std::size_t>((window.outerY + y) * screen.width + window.outerX + x)];
  return picture;
}

// The variable of an axis: row 0 the x axis, 1..3 the curves.
std::string_view AxisName(const views::ViewSettingsRecord& view, std::size_t row) {
  return row == 0 ? view.xName.View() : view.yNames[row - 1].View();
}

// Each present curve's point of the step just made, as the graph view draws
// it: f(row, x, y) for the curves 1..3.
template <typename F>
void ForEachPoint(const views::Graph& graph, F f) {
  const engine::StepState& state = graph.run.current;
  if (state.RunState() == engine::Stopped) return;
  for (std::size_t row = 1; row <= 3; ++row) {
    const std::uint8_t y = graph.drawing.yNumbers[row - 1];
    if (y != 0 && state.present[y]) f(row, state.values[graph.drawing.xNumber], state.values[y]);
  }
}

// The steps of the drawn run, with its events, as DrawRun makes them; f
// after each step that may have drawn.
template <typename Start, typename Step, typename F>
void MakeRun(const Options& options, const views::Graph& graph, Start start, Step step, F f) {
  start(graph);
  f();
  for (long n = 1; n <= options.steps && !views::RunStopped(graph.run); ++n) {
    for (const Event& event : options.events)
      if (event.step == n) engine::ActivateEvent(graph.run, event.number, graph.status);
    step(graph);
    f();
  }
}

void StartUndrawn(const views::Graph& graph) {
  views::StartRun(graph);
  if (!views::RunStopped(graph.run)) engine::Step(graph.run, false, graph.status);
}

void StepUndrawn(const views::Graph& graph) { engine::Step(graph.run, false, graph.status); }

// The runs --png draws: one, or one a value of --vary, each made ready
// (compiled with its value) by prepare, which answers false after saying
// why. Several are drawn beside their legend.
struct DrawnRuns {
  std::vector<std::string> legend;  // a line a run; empty: one run
  std::function<bool(std::size_t)> prepare = [](std::size_t) { return true; };
  std::size_t Count() const { return std::max<std::size_t>(legend.size(), 1); }
};

// The axes without a range of their own get the runs' extremes: runs made
// before the drawn ones, as F1 pressed twice makes two. Equal extremes are
// widened as the status table widens them.
bool FitRanges(const Options& options, const std::array<bool, 4>& fit, const views::Graph& graph,
               views::ViewSettingsRecord& view, const DrawnRuns& runs) {
  std::array<std::optional<Range>, 4> seen;
  auto note = [&](std::size_t row, platform::Real6 value) {
    if (!seen[row]) seen[row] = Range{value, value};
    else if (value < seen[row]->minimum) seen[row]->minimum = value;
    else if (value > seen[row]->maximum) seen[row]->maximum = value;
  };
  for (std::size_t i = 0; i < runs.Count(); ++i) {
    if (!runs.prepare(i)) return false;
    MakeRun(options, graph, StartUndrawn, StepUndrawn, [&] {
      ForEachPoint(graph, [&](std::size_t row, platform::Real6 x, platform::Real6 y) {
        note(0, x);
        note(row, y);
      });
    });
  }
  for (std::size_t row = 0; row < 4; ++row) {
    if (!fit[row] || !seen[row]) continue;
    const int r = static_cast<int>(row);
    views::RangeLimit(view, views::RangeIndex(r, 0)) = seen[row]->minimum;
    views::RangeLimit(view, views::RangeIndex(r, 1)) = seen[row]->maximum;
    if (seen[row]->minimum == seen[row]->maximum) views::FixRange(view, r);
  }
  graph.status = screen::NoMessage;
  return true;
}

// Draws the run (or each of the runs) as F1 in GRAF draws it, over the
// whole width, and writes the graph window. Answers the exit status: of the
// first run that failed, when one did.
int DrawRun(engine::ModelRun& run, const Options& options, const std::vector<std::uint8_t>& columns,
            views::ViewSettingsRecord& view, const std::optional<views::ViewSettingsRecord>& parameters,
            const analysis::DataFile* data, std::string_view valuesText, const DrawnRuns& runs) {
  // Only the picture is wanted: no window and no key script, whatever the
  // environment says.
  settings::OpenScreen(platform::display::DisplayKind::Headless);
  if (!options.vars.empty()) {
    const lang::NameTableRecord& names = run.model.names;
    view.xName.Assign(names.names[columns[0]]);
    for (std::size_t i = 0; i < 3; ++i)
      view.yNames[i].Assign(i + 1 < columns.size() ? std::string_view(names.names[columns[i + 1]]) : std::string_view());
  }
  if (view.xName.Empty()) {
    PrintLine(stderr, "Der er ikke valgt nogen abscisse.");
    return 2;
  }
  std::array<bool, 4> fit{};
  for (std::size_t row = 0; row < 4; ++row) {
    const int r = static_cast<int>(row);
    if (const auto& given = options.ranges[row]) {
      views::RangeLimit(view, views::RangeIndex(r, 0)) = given->minimum;
      views::RangeLimit(view, views::RangeIndex(r, 1)) = given->maximum;
    } else {
      fit[row] = !parameters || AxisName(*parameters, row) != AxisName(view, row);
    }
  }
  engine::ErrorCode status = screen::NoMessage;
  views::GraphDrawing drawing;
  // As GRAF's graph over the whole width draws it, with nothing kept beside.
  const views::Graph graph{run, view, {.windowMode = 2}, drawing, status, {}, valuesText};
  if (fit != std::array<bool, 4>{} && !FitRanges(options, fit, graph, view, runs)) return 2;
  for (int n = 1; n <= screen::WindowCount; ++n)
    screen::SetWindowColours(n, settings::TextColour(), settings::BackgroundColour());
  settings::SingleLayout();
  screen::SetWindowTitle(1, views::GraphTitle);
  screen::SelectWindow(1, false);
  screen::FrameWindow();
  screen::DrawTitleBar(true);
  views::RedrawAxes(graph, true);
  bool pointInside = false;
  auto inside = [&](std::size_t row, platform::Real6 x, platform::Real6 y) {
    const std::size_t k = row - 1;
    pointInside |= !(x < view.xMin) && !(x > view.xMax) && !(y < view.yMin[k]) && !(y > view.yMax[k]);
  };
  engine::ErrorCode failure = screen::NoMessage;
  std::vector<views::RunLegendLine> legend;
  for (std::size_t i = 0; i < runs.Count(); ++i) {
    if (!runs.prepare(i)) return 2;
    status = screen::NoMessage;
    views::Graph each = graph;
    if (!runs.legend.empty()) {
      each.style.runDash = views::RunDash(static_cast<int>(i));
      legend.push_back({runs.legend[i], settings::GraphColour(each.style.currentCurve), each.style.runDash});
    }
    MakeRun(options, each, views::StartDrawing, views::DrawStep, [&] { ForEachPoint(each, inside); });
    if (!engine::FinishTableFile(run, run.stepNumber - 1) && status == screen::NoMessage)
      status = engine::TableFileWriteError << 8;
    if (failure == screen::NoMessage) failure = status;
  }
  status = failure;
  if (!legend.empty()) views::DrawRunLegendLines(legend);
  // The measured points over the curves, as GRAF draws them (nothing without --data).
  if (data) views::DrawDataPoints(*data, view);
  screen::SetForeground(settings::TextColour());
  screen::SelectWindow(1, true);
  if (!platform::WritePng(*options.png, WindowPicture(screen::Screen().windowTable[1]))) {
    const std::string message = screen::ErrorMessageText(screen::WriteFailed).first;
    PrintError(*options.png, std::string_view(message).substr(1));
    return 2;
  }
  if (!pointInside)
    PrintLine(stderr, "Advarsel: intet punkt af k\x9brslen ligger inden for akserne i " +
                          platform::Utf8ToCp865(*options.png) + ".");
  if (status == screen::NoMessage) return pointInside ? 0 : 3;
  PrintRunError(status);
  return 2;
}

// The command line's constants and method, on a run just compiled.
// Answers 0, or the exit status.
int ApplySettings(engine::ModelRun& run, const Options& options) {
  for (const Setting& set : options.sets) {
    if (engine::SetConstant(run, set.name, set.value)) continue;
    PrintLine(stderr, set.name + " er ikke en konstant i V\x92RDIER.");
    return 2;
  }
  engine::OverrideMethod(run, options.method);
  return 0;
}

// --vary's value: a constant, or DT as the step of every integration.
bool SetVaried(engine::ModelRun& run, const Variation& vary, platform::Real6 value) {
  if (engine::SetConstant(run, vary.name, value)) return true;
  if (vary.name == "DT" && engine::OverrideStepLength(run, value)) return true;
  PrintLine(stderr, vary.name + " er ikke en konstant i V\x92RDIER.");
  return false;
}

// Reads the data and gives each column its variable: by --columns, else by
// the names in its header, else (without one) the graph's abscissa and
// curves in order, from --vars or the .par file. Answers 0, or the exit
// status.
int LoadData(const engine::ModelRun& run, const Options& options,
             const std::optional<views::ViewSettingsRecord>& view, analysis::DataFile& data) {
  const std::string dosName = platform::Utf8ToCp865(*options.data);
  const analysis::DataReport report = analysis::ReadDataFile(dosName, settings::ModelOptions(), data);
  if (!report.Ok()) {
    PrintLine(stderr, analysis::DataFaultMessage(dosName, report));
    return 2;
  }
  analysis::ModelVariables model;
  for (int n = 1; n <= run.model.names.globalCount; ++n)
    if (lang::KindOf(run.model.names, static_cast<std::uint8_t>(n)) == lang::PlainVariable)
      model.names.push_back(run.model.names.names[n]);
  if (!options.vars.empty()) {
    model.abscissa = options.vars[0];
    model.curves.assign(options.vars.begin() + 1, options.vars.end());
  } else if (view) {
    model.abscissa = view->xName.Str();
    for (const auto& y : view->yNames)
      if (!y.Empty()) model.curves.push_back(y.Str());
  }
  if (options.columns) {
    if (const int place = analysis::NameColumns(data, *options.columns, model); place != 0) {
      PrintLine(stderr, "--columns: navn nr. " + std::to_string(place) +
                            " er ingen variabel i modellen, er n\x91vnt f\x9br eller har ingen kolonne i datafilen.");
      return 2;
    }
    return 0;
  }
  const std::vector<std::size_t> unmatched = analysis::MatchColumns(data, model);
  if (unmatched.empty()) return 0;
  const std::size_t column = unmatched.front();
  std::string name = "Kolonne " + std::to_string(column + 1);
  if (!data.columns[column].name.empty()) name += " (" + data.columns[column].name + ")";
  PrintLine(stderr, name + " svarer ikke til nogen variabel i modellen: n\x91vn kolonnerne med --columns.");
  return 2;
}

// One run for each value of --vary, each from a compilation of its own, as a
// run of its own with --set would be. Answers the worst exit status.
int VaryModel(engine::ModelRun& run, const std::string& valuesText, const std::string& modelText,
              const Options& options, const std::vector<std::uint8_t>& columns, const analysis::DataFile* data) {
  const Variation& vary = *options.vary;
  int worst = 0;
  for (std::size_t i = 0; i < vary.values.size(); ++i) {
    if (i > 0 && (!engine::CompileModel(run, valuesText, modelText).usable || ApplySettings(run, options) != 0))
      return 2;
    if (!SetVaried(run, vary, vary.values[i])) return 2;
    if (!options.csv) {
      if (i > 0) PrintLine(stdout, "");
      PrintLine(stdout, vary.name + " = " + vary.texts[i]);
    }
    const RunRows how{options.csv ? vary.texts[i] : std::string(), !options.csv || i == 0};
    worst = std::max(worst, RunModel(run, options, columns, data, how));
  }
  return worst;
}

// --fit: the constants fitted to the data, in a run of the fit's own.
int FitModel(const std::string& valuesText, const std::string& modelText, const Options& options,
             const analysis::DataFile& data) {
  analysis::FitSetup setup;
  setup.valuesText = valuesText;
  setup.modelText = modelText;
  setup.options = settings::ModelOptions();
  setup.constants = options.fit;
  for (const Setting& set : options.sets) setup.presets.push_back({set.name, set.value.ToDouble()});
  setup.method = options.method;
  if (options.stepsGiven) setup.stepLimit = static_cast<std::int32_t>(std::min<long>(options.steps, INT32_MAX - 1) + 1);
  const analysis::FitResult fit = analysis::FitConstants(setup, data);
  if (fit.outcome != analysis::FitOutcome::Converged) {
    PrintLine(stderr, fit.reason);
    return 2;
  }
  for (const analysis::FittedConstant& constant : fit.constants) PrintLine(stdout, analysis::FittedLine(constant));
  PrintLine(stdout, "RMS f\x9br: " + analysis::FormatDeviation(fit.rmsBefore, '.'));
  PrintLine(stdout, "RMS efter: " + analysis::FormatDeviation(fit.rmsAfter, '.'));
  return StandardOutputFailed() ? 2 : 0;
}

// The frame after each step of the run: into the PNG after the last one and
// into the GIF at the steps the rows would be printed at. Answers the exit
// status.
int AnimateRun(engine::ModelRun& run, const Options& options, const std::string& shown, const std::string& text) {
  const lang::AnimationText animation = lang::CompileAnimation(run.model, text, settings::ColourNumber);
  for (const lang::AnimationError& e : animation.errors)
    PrintError(shown + ":" + std::to_string(e.line) + ":" + std::to_string(e.column), e.message);
  if (!animation.Usable()) return 1;
  settings::OpenScreen(platform::display::DisplayKind::Headless);
  views::AnimatedRun request;
  request.steps = options.steps;
  request.every = options.every;
  request.delay = views::FrameDelay(options.every, settings::Settings().pace);
  request.style = views::SettingsFrameStyle();
  request.beforeStep = [&](long n) {
    for (const Event& event : options.events)
      if (event.step == n) engine::ActivateEvent(run, event.number, run.status);
  };
  const views::AnimatedRunResult made =
      views::RunAnimated(run, animation, request, run.status, options.gif ? *options.gif : std::string());
  if (!engine::FinishTableFile(run, run.stepNumber - 1) && run.status == 0) run.status = engine::TableFileWriteError << 8;
  int status = 0;
  const std::string writeFailed = screen::ErrorMessageText(screen::WriteFailed).first.substr(1);
  if (options.animationPng && made.drawn && !platform::WritePng(*options.animationPng, bgi::Screen())) {
    PrintError(*options.animationPng, writeFailed);
    status = 2;
  }
  if (options.gif && made.drawn && !made.written) {
    PrintError(*options.gif, writeFailed);
    status = 2;
  }
  if (made.fault) {
    PrintError(shown + ":" + std::to_string(made.fault->line), made.fault->message);
    return 2;
  }
  if (run.status != 0) {
    PrintRunError(run.status);
    return 2;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  screen::InstallOutOfMemoryEnd([] {
    PrintLine(stderr, "For lidt lager.");
    std::exit(2);
  });
  Options options = ParseOptions(argc, argv);

  // The program's own argument names the settings file; here only --settings
  // does, and a settings file that is not there is an error of the command.
  std::vector<const char*> programLine{argv[0]};
  if (options.settings) {
    const std::string name = platform::Utf8ToCp865(*options.settings) + ".SET";
    if (!platform::FileExists(name)) {
      PrintLine(stderr, "'" + name + "' findes ikke !");
      return 2;
    }
    programLine.push_back(options.settings->c_str());
  }
  platform::SetCommandLine(static_cast<int>(programLine.size()), programLine.data());
  screen::ScreenRecord screenRecord;
  screen::UseScreen(screenRecord);
  settings::SettingsRecord settingsRecord;
  settings::UseSettings(settingsRecord);
  screen::StartLowLevelServices();
  settings::LoadSettings();
  if (options.readable) settings::Settings().readableGraphs = true;
  if (options.light) settings::UseLightTheme();
  separator = options.separator;
  decimal = options.decimal;
  digits = options.digits;
  if (options.csvTable) return ConvertTable(*options.csvTable);

  std::string valuesText;
  std::string modelText;
  std::string valuesShown;
  std::string modelShown;
  std::optional<views::ViewSettingsRecord> view;
  if (options.files.size() == 1) {
    const auto names = lang::ModelFileNames(platform::Utf8ToCp865(options.files[0]));
    valuesShown = platform::Cp865ToUtf8(names.values);
    modelShown = platform::Cp865ToUtf8(names.model);
    if (!LoadText(valuesShown, names.values, valuesText) || !LoadText(modelShown, names.model, modelText)) return 2;
    views::ViewSettingsRecord record;
    views::ResetViewSettings(record);
    if (views::ReadViewSettings(names.parameters, record)) view = record;
  } else {
    valuesShown = options.files[0];
    modelShown = options.files[1];
    if (!LoadText(valuesShown, platform::Utf8ToCp865(valuesShown), valuesText) ||
        !LoadText(modelShown, platform::Utf8ToCp865(modelShown), modelText))
      return 2;
  }

  const auto runRecord = std::make_unique<engine::ModelRun>();
  engine::ModelRun& run = *runRecord;
  run.model.options = settings::ModelOptions();
  const engine::CompileResult compiled = engine::CompileModel(run, valuesText, modelText);
  if (compiled.memoryShort) {
    PrintError(modelShown, "For lidt lager.");
    return 1;
  }
  for (const engine::Diagnostic& d : compiled.diagnostics)
    PrintError((d.inModel ? modelShown : valuesShown) + ":" + std::to_string(d.line) + ":" + std::to_string(d.column),
               d.message);
  if (!compiled.usable) return 1;
  // As in the workbench, the key of an event the model lacks does nothing;
  // here nobody would see that, so it is said.
  for (const Event& event : options.events)
    if (event.number != 0 && !run.model.roots.EventChains[static_cast<std::size_t>(event.number)])
      PrintLine(stderr, "H\x91ndelse " + std::to_string(event.number) + " findes ikke i modellen.");
  if (const int status = ApplySettings(run, options); status != 0) return status;
  std::optional<analysis::DataFile> data;
  if (options.data) {
    data.emplace();
    if (const int status = LoadData(run, options, view, *data); status != 0) return status;
  }
  if (!options.fit.empty()) return FitModel(valuesText, modelText, options, *data);
  if (options.animationPng || options.gif) {
    std::string shown = options.animation ? *options.animation
                                          : platform::Cp865ToUtf8(lang::ModelFileNames(
                                                options.files.size() == 1 ? platform::Utf8ToCp865(options.files[0])
                                                                          : platform::Utf8ToCp865(modelShown))
                                                                          .animation);
    std::string text;
    if (!LoadText(shown, platform::Utf8ToCp865(shown), text)) return 2;
    return AnimateRun(run, options, shown, text);
  }
  if (options.png) {
    views::ViewSettingsRecord drawn = view ? *view : views::DefaultViewSettings();
    DrawnRuns runs;
    if (options.vary) {
      for (const platform::Real6 value : options.vary->values)
        runs.legend.push_back(options.vary->name + " = " + views::DecimalText(value));
      runs.prepare = [&](std::size_t i) {
        return engine::CompileModel(run, valuesText, modelText).usable && ApplySettings(run, options) == 0 &&
               SetVaried(run, *options.vary, options.vary->values[i]);
      };
    }
    return DrawRun(run, options, Columns(run, options, view), drawn, view, data ? &*data : nullptr, valuesText,
                   runs);
  }
  const std::vector<std::uint8_t> columns = Columns(run, options, view);
  const analysis::DataFile* measured = data ? &*data : nullptr;
  if (options.vary) return VaryModel(run, valuesText, modelText, options, columns, measured);
  return RunModel(run, options, columns, measured);
}
