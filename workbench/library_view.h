// The DISK section: the model library in the current directory, a model
// stored as its three files (N.mod, N.vrd, N.par) and N.ani when it has an
// animation text, the catalogue of the models found there, and saving,
// loading, deleting and showing them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/safe_files.h"
#include "lang/model_files.h"

namespace vimra::workbench {

enum class LibraryMode {
  Interactive,            // the section
  Catalogue,              // the catalogue drawn and nothing more
  DemonstrationCatalogue  // the same for the demonstration models (N.DMO, N.DVR)
};
void LibraryView(LibraryMode mode);

enum class FileAction {
  SaveAskingName,
  SaveAskingFirst,  // first whether the old model is to be kept
  // The model named in WorkString, with no question and no test of the
  // name: the demonstration passes a whole path.
  LoadQuietly,
  LoadAskingName,
  Delete,  // the model named in WorkString
  Show,    // the same
};
void ModelFileAction(FileAction action);

// What the library's actions leave in LastChar for the section loop and
// the demonstration.
enum LibraryOutcome : std::uint8_t {
  RedrawCatalogue = 30,
  ModelLoaded = 31,
  NothingDone = 32,  // a blank, which no section acts on
};

void SaveModel(bool askFirst);
void LoadModel(bool quiet, std::string name);
void DeleteModel(std::string_view name);
void ShowModel(std::string_view name);

// A model text (cp865, no end mark) as its file holds it: as it is, or in
// UTF-8 when the settings say so.
std::string ModelFileBytes(std::string_view text);

// The model being edited as the files of a save: the texts without their
// end marks, the chosen variables and ranges, and the animation text when
// the model has one.
std::vector<platform::NewFile> ModelFileSet(const lang::ModelFileNamesRecord& files);

// Not empty, and nothing but - . 0-9 A-Z Æ Ø Å in either case.
bool IsLegalModelName(std::string_view name);

// The models found: their names in upper case as the directory search
// gives them, sorted, each once, however many there are. Columns: how many
// names a row of the current window holds.
struct CatalogueRecord {
  std::vector<std::string> names;
  int columns = 1;
};

// Every model matching the search pattern whose MODEL or VÆRDIER file is in the
// current directory (demonstration: the demonstration models), drawn.
void BuildCatalogue(bool demonstration);
void InsertCatalogueName(std::string_view name);
// Draws the catalogue; choose: then lets the user pick a name with the
// arrows (the rows scroll when there are more than fit) and Enter, which
// puts it in WorkString; ESC leaves WorkString empty.
void ChooseFromCatalogue(bool choose);

}  // namespace vimra::workbench
