#include "workbench/library_view.h"

#include <algorithm>
#include <array>
#include <vector>
#include <optional>

#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/safe_files.h"
#include "platform/danish_case.h"
#include "screen/line_input.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/adjusted_constants.h"
#include "workbench/data_overlay.h"
#include "workbench/error_display.h"
#include "workbench/help_window.h"
#include "lang/model_files.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

std::string ModelFileBytes(std::string_view text) {
  return settings::Settings().textFilesInUtf8 ? platform::Cp865ToUtf8(text) : std::string(text);
}

namespace {

// A name is typed in at most 8 characters, as the DOS names of the library
// were; the recovery model's name is one longer, and a name offered for
// saving keeps its length so that saving under it writes the same files.
constexpr int TypedNameLength = 8;
constexpr int LongestOfferedName = 30;
constexpr int PatternLength = 9;

// A cell of the catalogue is 11 columns wide: 9 for the name, 2 between.
constexpr int CellColumns = 11;
// Cuts the display only: a longer name is still handed on whole when it is chosen.
constexpr std::size_t ShownNameLength = 9;

constexpr std::string_view EscHint = "ESC :  tilbage til DISK.";
constexpr std::string_view SpaceHint = "MELLEMRUM : do, lad modellen st\x86.";

bool UpperIsJ(const std::string& answer) { return !answer.empty() && platform::UpCaseDanish(answer[0]) == 'J'; }

// A text as its file has it: the buffer up to, not including, the end mark.
std::string_view FileText(const TextBuffer& text) {
  std::string_view view = TextView(text);
  if (!view.empty() && view.back() == 26) view.remove_suffix(1);
  return view;
}

bool GaveCharacters(lang::TextLoad load) { return load == lang::TextLoad::Loaded || load == lang::TextLoad::Cut; }

// Only an animation this model had goes when it is emptied: a NAME.ani
// beside a model that never had one (written for vimra-run, say) stays.
void RemoveEmptiedAnimation(const lang::ModelFileNamesRecord& files) {
  ModelRecord& model = Session().model;
  if (HasAnimation()) {
    model.AnimationOnDisk = true;
    return;
  }
  if (model.AnimationOnDisk && platform::FileExists(files.animation)) platform::DeleteFile(files.animation);
  model.AnimationOnDisk = false;
}

// The model's files replace the old ones all together, a crash between the
// renames included: a full disk, a name in the way or a power cut costs the
// new files, never the old model, and never leaves a mixed one. Measured
// data goes in the same set.
platform::FileSetResult WriteModelFiles(const lang::ModelFileNamesRecord& files) {
  std::vector<platform::NewFile> set = ModelFileSet(files);
  AddAdjustedConstantsFile(files, set);
  if (HasData()) set.push_back({DataFileName(files.model), DataFileBytes()});
  const platform::FileSetResult result = platform::WriteFileSet(set);
  if (result == platform::FileSetResult::Replaced) {
    RemoveStaleAdjustedConstants(files);
    RemoveEmptiedAnimation(files);
  }
  return result;
}

int MissingFiles(const lang::ModelFileNamesRecord& files) {
  int missing = 0;
  for (const std::string* name : {&files.model, &files.values, &files.parameters})
    missing += platform::FileExists(*name) ? 0 : 1;
  return missing;
}

void SaveAskedName(bool askFirst) {
  Session().input.changed = false;
  std::string answer = Session().model.ModelName;
  const int length = std::clamp(static_cast<int>(answer.size()), TypedNameLength, LongestOfferedName);
  if (askFirst) AskLine(answer, 1, 4, length, "Under hvilket navn ?", false, false);
  else AskLine(answer, 1, 2, length, "Under hvilket navn skal modellen gemmes ?", false, true);
  if (Session().input.lastChar == KeyEsc || answer.empty()) return;
  if (!IsLegalModelName(answer)) {
    ErrorMessage(screen::IllegalName);
    return;
  }
  Session().model.ModelName = answer;
  const lang::ModelFileNamesRecord files = lang::ExistingModelFiles(answer);
  // The model's own name, not retyped, is overwritten without a question.
  if (MissingFiles(files) < 3 && Session().input.changed) {
    screen::Bell();
    std::string overwrite;
    AskLine(overwrite, 1, 4, 4, "Filen eksisterer allerede. Skal den overskrives ?", true, true);
    if (!UpperIsJ(overwrite)) return;
  }
  // A set that waits for its renames is not in place yet: the model stays
  // unsaved, so that a close keeps it and a new save replaces the set.
  switch (WriteModelFiles(files)) {
    case platform::FileSetResult::Replaced: Session().model.Unsaved = false; break;
    case platform::FileSetResult::Pending: ErrorMessage(screen::WriteDeferred); break;
    case platform::FileSetResult::Failed: ErrorMessage(screen::WriteFailed); break;
  }
}

void LoadNamed(bool quiet, const std::string& name) {
  if ((!quiet && Session().input.lastChar == KeyEsc) || name.empty()) {
    Session().key.LastChar = NothingDone;
    return;
  }
  if (!quiet && !IsLegalModelName(name)) {
    ErrorMessage(screen::IllegalName);
    return;
  }
  const lang::ModelFileNamesRecord files = lang::ExistingModelFiles(name);
  std::string model, values, animation;
  const lang::TextLoad modelLoad = lang::LoadModelText(files.model, model);
  const lang::TextLoad valuesLoad = lang::LoadModelText(files.values, values);
  const lang::TextLoad animationLoad = lang::LoadModelText(files.animation, animation);
  Session().model.ModelStatus = screen::NoMessage;
  // A file too large to be a text is refused, and the model in memory stays.
  if (modelLoad == lang::TextLoad::TooLarge || valuesLoad == lang::TextLoad::TooLarge || animationLoad == lang::TextLoad::TooLarge) {
    ErrorMessage(screen::FileTooLarge);
    Session().key.LastChar = RedrawCatalogue;
    return;
  }
  if (!GaveCharacters(modelLoad) && !GaveCharacters(valuesLoad)) {
    ErrorMessage(screen::ReadFailed);
    Session().key.LastChar = RedrawCatalogue;
    return;
  }
  // A text whose file is missing or empty is the empty text.
  const std::string_view empty(reinterpret_cast<const char*>(EmptyText.data()), EmptyText.size());
  SetText(Session().model.ModelText, GaveCharacters(modelLoad) ? std::string_view(model) : empty);
  SetText(Session().model.ValuesText, GaveCharacters(valuesLoad) ? std::string_view(values) : empty);
  SetText(Session().model.Animation, GaveCharacters(animationLoad) ? std::string_view(animation) : empty);
  Session().model.AnimationOnDisk = HasAnimation();
  if (modelLoad == lang::TextLoad::Cut || valuesLoad == lang::TextLoad::Cut || animationLoad == lang::TextLoad::Cut)
    ErrorMessage(screen::TextTooLong);
  ResetViewSettings();
  views::ReadViewSettings(files.parameters, Session().viewSettings);
  ReadAdjustedConstants(files);
  Session().model.ModelName = name;
  Session().key.LastChar = ModelLoaded;
  Session().sections.SavedGraphMode = Session().sections.OtherSavedGraphMode = 0;
  Session().model.Unsaved = false;
  Session().model.Compiled = false;
  LoadModelData(files.model);
}

// --- the catalogue -----------------------------------------------------------

int CatalogueColumns() {
  int columns = screen::WindowWidth() / (CellColumns * screen::Screen().cellWidth);
  // Over the whole width an open help window covers the right half.
  if (Session().sections.WindowMode == 2 && Session().help.HelpShown) columns /= 2;
  return std::max(columns, 1);
}

// Rows 2 and on of the window, as far as whole rows fit.
int ShownRows() { return std::max(screen::WindowHeight() / screen::Screen().cellHeight - 1, 1); }

int RowCount() {
  const int count = static_cast<int>(Session().catalogue.names.size());
  return count == 0 ? 0 : (count - 1) / Session().catalogue.columns + 1;
}

std::string_view ShownName(int index) {
  return std::string_view(Session().catalogue.names[static_cast<std::size_t>(index)]).substr(0, ShownNameLength);
}

void WriteCell(int index, int firstRow, bool inverse) {
  const int row = index / Session().catalogue.columns - firstRow + 2;
  screen::WriteAt((index % Session().catalogue.columns) * CellColumns + 2, row, ShownName(index), false, inverse);
}

// The rows from firstRow on that fit; each cell written whole, blanks past
// the last name, so that a page drawn over another leaves nothing of it.
// An arrow in the first column tells of rows above or below.
void DrawCataloguePage(int firstRow) {
  const int count = static_cast<int>(Session().catalogue.names.size());
  const int shown = ShownRows();
  const int columns = Session().catalogue.columns;
  for (int row = 0; row < shown && firstRow + row < RowCount(); ++row) {
    for (int column = 0; column < columns; ++column) {
      const int index = (firstRow + row) * columns + column;
      std::string cell(index < count ? ShownName(index) : std::string_view{});
      cell.resize(ShownNameLength, ' ');
      screen::WriteAt(column * CellColumns + 2, row + 2, cell, false, false);
    }
  }
  if (RowCount() <= shown) return;
  screen::WriteAt(1, 2, firstRow > 0 ? "\x18" : " ", false, false);
  screen::WriteAt(1, shown + 1, firstRow + shown < RowCount() ? "\x19" : " ", false, false);
}

// A file's name only spells a model's name (DÆMPFJ as DAEMPFJ), and AA, AE
// and OE may be what the user typed: the model in memory, whose name is
// known, is listed under it, every other one under its file's name.
std::string CatalogueName(std::string_view fileName) {
  const std::string& own = Session().model.ModelName;
  if (own.empty() || !IsLegalModelName(own)) return std::string(fileName);
  const bool same =
      platform::UpCaseDanish(lang::ModelFileNames(own).model) == platform::UpCaseDanish(lang::ModelFileNames(fileName).model);
  return same ? own : std::string(fileName);
}

bool IsChoiceKey() {
  if (Session().key.LastChar == KeyEnter || Session().key.LastChar == KeyEsc) return true;
  return IsScan(ScanUp) || IsScan(ScanDown) || IsScan(ScanLeft) || IsScan(ScanRight);
}

// --- the section's keys ------------------------------------------------------

void ChangeLibrary() {
  constexpr std::string_view Prompt = "Model-bibliotek : ";
  screen::WriteAt(3, 2, Prompt, false, false);
  screen::LineField field{.text = platform::CurrentDirectory(),
                          .insertMode = Session().input.insertMode,
                          .column = 3 + static_cast<int>(Prompt.size()),
                          .row = 2,
                          .maxLength = 200,
                          .width = 30,
                          .replaceOnFirstKey = true};
  field.exitCharacters.set(KeyEnter);
  field.exitCharacters.set(KeyEsc);
  const screen::LineEditResult key = screen::EditLine(field);
  Session().input.insertMode = field.insertMode;
  if (key.character == KeyEsc) return;
  if (!platform::ChangeDirectory(field.text)) ErrorMessage(screen::DirectoryMissing);
  else platform::CompleteFileSets(".");
}

void AskSearchPattern() {
  Session().searchPattern = "*";
  AskLine(Session().searchPattern, 1, 2, PatternLength, "S\x9bgem\x9bnster :", false, true);
  // Nothing, or a question left with ESC, lists every model.
  if (Session().input.lastChar == KeyEsc || Session().searchPattern.empty()) Session().searchPattern = "*";
  ShowKeyLines();
}

// The catalogue's choice is one key away from a deletion that cannot be
// undone: the name is asked about first.
bool DeletionConfirmed(const std::string& name) {
  std::string answer;
  AskLine(answer, 1, 2, 1, "Slet " + name + "? (J/N)", true, true);
  return UpperIsJ(answer);
}

}  // namespace

std::vector<platform::NewFile> ModelFileSet(const lang::ModelFileNamesRecord& files) {
  const auto view = views::ViewSettingsToBytes(Session().viewSettings);
  std::vector<platform::NewFile> set = {
      platform::NewFile{files.model, ModelFileBytes(FileText(Session().model.ModelText))},
      platform::NewFile{files.values, ModelFileBytes(FileText(Session().model.ValuesText))},
      platform::NewFile{files.parameters, std::string(view.begin(), view.end())}};
  if (HasAnimation()) set.push_back({files.animation, ModelFileBytes(FileText(Session().model.Animation))});
  return set;
}

bool IsLegalModelName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const std::uint8_t u = platform::UpCaseDanish(static_cast<std::uint8_t>(c));
    return u == '-' || u == '.' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == 143 || u == 146 ||
           u == 157;
  });
}

// With askFirst, any answer but J drops the saving and the caller carries on; redrawing the key
// lines is then left to the caller as well.
void SaveModel(bool askFirst) {
  if (!HasModel()) return;
  if (askFirst) {
    std::string answer;
    AskLine(answer, 1, 2, 5, "Skal den gamle model gemmes ?", true, true);
    if (UpperIsJ(answer)) SaveAskedName(true);
    return;
  }
  SaveAskedName(false);
  ShowKeyLines();
}

void LoadModel(bool quiet, std::string name) {
  if (!quiet) {
    if (Session().model.Unsaved) SaveModel(true);
    AskLine(name, 1, 3, TypedNameLength, "Filnavn p\x86 model, der skal hentes :", false, true);
  }
  LoadNamed(quiet, name);
  if (!quiet) ShowKeyLines();
}

void DeleteModel(std::string_view name) {
  const lang::ModelFileNamesRecord files = lang::ExistingModelFiles(name);
  bool failed = false;
  // A file the model does not have is as good as deleted.
  for (const std::string* file : {&files.model, &files.values, &files.parameters, &files.animation})
    if (!platform::DeleteFile(*file) && platform::NameExists(*file)) failed = true;
  const std::string choice = AdjustedConstantsFileName(files);
  if (platform::FileExists(choice) && !platform::DeleteFile(choice)) failed = true;
  if (failed) ErrorMessage(screen::DeleteFailed);
}

void ShowModel(std::string_view name) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(lang::ExistingModelFiles(name).model, lines)) {
    ErrorMessage(screen::ReadFailed);
    return;
  }
  if (Session().sections.WindowMode == 2 && Session().help.HelpShown) CloseHelp();
  screen::ClearWindow(0);
  int y = 10;
  for (const std::string& line : lines) {
    if (y >= screen::WindowHeight()) break;
    screen::WriteTextAt(4, y, line);
    y += 10;
  }
  const int hintY = screen::WindowHeight() - 10;
  screen::WriteTextAt(8, hintY, EscHint);
  screen::WriteTextAt(8, hintY + screen::Screen().cellHeight, SpaceHint);
  do {
    ReadCommandKey();
  } while (Session().key.LastChar != KeyEsc && Session().key.LastChar != KeySpace);
  if (Session().key.LastChar == KeyEsc) Session().key.LastChar = RedrawCatalogue;
  screen::WriteTextAt(8, hintY, screen::Blanks(static_cast<int>(EscHint.size())));
  screen::WriteTextAt(8, hintY + screen::Screen().cellHeight, screen::Blanks(static_cast<int>(SpaceHint.size())));
}

void ModelFileAction(FileAction action) {
  switch (action) {
    case FileAction::SaveAskingName: SaveModel(false); break;
    case FileAction::SaveAskingFirst: SaveModel(true); break;
    case FileAction::LoadQuietly: LoadModel(true, Session().input.workString); break;
    case FileAction::LoadAskingName: LoadModel(false, std::string()); break;
    case FileAction::Delete: DeleteModel(Session().input.workString); break;
    case FileAction::Show: ShowModel(Session().input.workString); break;
  }
}

void InsertCatalogueName(std::string_view name) {
  const std::string upper = platform::UpCaseDanish(name);
  const auto at = std::lower_bound(Session().catalogue.names.begin(), Session().catalogue.names.end(), upper);
  if (at == Session().catalogue.names.end() || *at != upper) Session().catalogue.names.insert(at, upper);
}

void BuildCatalogue(bool demonstration) {
  Session().catalogue.names.clear();
  for (std::string_view extension : demonstration ? std::array<std::string_view, 2>{"DMO", "DVR"}
                                                  : std::array<std::string_view, 2>{"MOD", "VRD"}) {
    // The pattern is spelled as the model names it looks for are.
    for (const std::string& found :
         platform::FindNames(lang::AsciiFileName(Session().searchPattern) + "." + std::string(extension))) {
      const std::string_view name = std::string_view(found).substr(0, found.find('.'));
      if (!name.empty()) InsertCatalogueName(CatalogueName(name));
    }
  }
  ChooseFromCatalogue(false);
}

void ChooseFromCatalogue(bool choose) {
  Session().catalogue.columns = CatalogueColumns();
  if (!(Session().sections.WindowMode == 2 && Session().help.HelpShown)) screen::ClearWindow(0);
  int firstRow = 0;
  DrawCataloguePage(firstRow);
  const int count = static_cast<int>(Session().catalogue.names.size());
  if (count == 0) screen::WriteAt(3, 3, "Ingen filer.", false, false);
  if (!choose) return;
  Session().input.workString.clear();
  if (count == 0) {
    Session().key.LastChar = RedrawCatalogue;
    return;
  }
  const int columns = Session().catalogue.columns;
  const int rows = RowCount();
  const int shown = ShownRows();
  int r = 0, c = 0;
  auto past = [&] { return r * columns + c >= count; };
  for (;;) {
    // The highlighted row is always one of those shown.
    const int wanted = std::clamp(firstRow, r - shown + 1, r);
    if (wanted != firstRow) {
      firstRow = wanted;
      DrawCataloguePage(firstRow);
    }
    WriteCell(r * columns + c, firstRow, true);
    do {
      ReadCommandKey();
    } while (!IsChoiceKey());
    WriteCell(r * columns + c, firstRow, false);
    if (Session().key.LastChar == KeyEnter || Session().key.LastChar == KeyEsc) break;
    if (IsScan(ScanUp)) {
      r = (r + rows - 1) % rows;
      if (past()) r = (r + rows - 1) % rows;
    } else if (IsScan(ScanDown)) {
      r = (r + 1) % rows;
      if (past()) r = 0;
    } else if (IsScan(ScanLeft)) {
      c = (c + columns - 1) % columns;
      if (past()) c = (count - 1) % columns;
    } else if (IsScan(ScanRight)) {
      c = (c + 1) % columns;
      if (past()) c = 0;
    }
  }
  WriteCell(r * columns + c, firstRow, true);
  if (Session().key.LastChar == KeyEnter)
    Session().input.workString = Session().catalogue.names[static_cast<std::size_t>(r * columns + c)];
  Session().key.LastChar = RedrawCatalogue;
}

void LibraryView(LibraryMode mode) {
  Session().searchPattern = "*";
  BuildCatalogue(mode == LibraryMode::DemonstrationCatalogue);
  if (mode != LibraryMode::Interactive) return;
  do {
    if (!Session().key.KeyPending) ReadCommandKey();
    const bool inStrip = IsScan(ScanF2) || IsScan(ScanF7) || IsScan(ScanF9) || IsScan(ScanCtrlF1) || IsScan(ScanF11);
    // A question or a message of the action reads keys of its own.
    bool rebuild = IsScan(ScanF2) || IsScan(ScanF8) || IsScan(ScanF10);
    const bool acts = inStrip || rebuild;
    const int previous = screen::CurrentWindowNumber();
    std::optional<FileAction> action;
    if (inStrip) {
      screen::SelectWindow(3, true);
      screen::ClearWindow(0);
    }
    if (IsScan(ScanF2)) {
      ChangeLibrary();
    } else if (IsScan(ScanF8)) {
      ModelFileAction(FileAction::SaveAskingName);
    } else if (IsScan(ScanF9)) {
      if (Session().model.Unsaved) ModelFileAction(FileAction::SaveAskingFirst);
      screen::ClearWindow(0);
      screen::WriteTextAt(10, 15, "Udv\x91lg model, der skal hentes.");
      action = FileAction::LoadQuietly;
    } else if (IsScan(ScanF7)) {
      screen::WriteTextAt(10, 15, "Udv\x91lg model, der skal slettes.");
      action = FileAction::Delete;
    } else if (IsScan(ScanCtrlF1) || IsScan(ScanF11)) {
      screen::WriteTextAt(10, 15, "Udv\x91lg model, der skal vises.");
      action = FileAction::Show;
    } else if (IsScan(ScanF10)) {
      AskSearchPattern();
    }
    if (inStrip) {
      screen::SelectWindow(previous, true);
      if (action) {
        if (Session().catalogue.names.empty()) {
          screen::Bell();
        } else {
          ChooseFromCatalogue(true);
          if (!Session().input.workString.empty() &&
              (action != FileAction::Delete || DeletionConfirmed(Session().input.workString)))
            ModelFileAction(*action);
          // Whatever a failed deletion's message leaves in LastChar, some
          // of the files may be gone.
          if (action == FileAction::Delete) rebuild = true;
        }
      }
      if (Session().key.LastChar != ModelLoaded) ShowKeyLines();
    }
    // The key that put a message away is not the user's wish to leave.
    if (acts && Session().key.LastChar != ModelLoaded && Session().key.LastChar != RedrawCatalogue && IsNavigationKey())
      Session().key.LastChar = NothingDone;
    Session().key.KeyPending = false;
    if (rebuild || Session().key.LastChar == RedrawCatalogue) BuildCatalogue(false);
  } while (!IsNavigationKey() && Session().key.LastChar != ModelLoaded);
  if (Session().key.LastChar == ModelLoaded) {
    Session().sections.CurrentSection = ModelSection;
    Session().key.LastChar = NothingDone;
  }
}

}  // namespace vimra::workbench
