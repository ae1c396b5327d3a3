// The constants chosen for the adjust panel, remembered with the model in
// memory and kept on the disk beside its files as NAME.jus: one name a
// line. A model whose panel never had a constant has no such file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/safe_files.h"
#include "lang/model_files.h"

namespace vimra::workbench {

struct AdjustChoiceRecord {
  std::vector<std::string> constants;  // at most MostAdjustedConstants
};
inline constexpr std::size_t MostAdjustedConstants = 3;

// The file beside the model's parameter file, its extension in that one's case.
std::string AdjustedConstantsFileName(const lang::ModelFileNamesRecord& files);

// The names of a file's lines, blanks around them dropped; lines that can
// be no name (empty, too long, not a letter first) are passed over, and
// names after the third.
std::vector<std::string> ParseAdjustedConstants(std::string_view text);
std::string AdjustedConstantsText(const std::vector<std::string>& names);

// The choice of the model just read from those files: the file's, or none.
void ReadAdjustedConstants(const lang::ModelFileNamesRecord& files);
// The choice's file added to the set a save writes, when there is a choice.
void AddAdjustedConstantsFile(const lang::ModelFileNamesRecord& files, std::vector<platform::NewFile>& set);
// After a save without a choice: an old file of the model's choice goes.
void RemoveStaleAdjustedConstants(const lang::ModelFileNamesRecord& files);

}  // namespace vimra::workbench
