// Measured data beside the model in GRAF: a data file of the library's
// folder or a spreadsheet's cells from the clipboard, its columns matched to
// the model's variables, its points drawn as markers over the graph, the
// deviation of each run from it, and the file it is saved as beside the
// model (NAME.CSV).
//
// With no data loaded nothing here draws, writes or asks anything.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "analysis/data_file.h"
#include "analysis/deviation.h"

namespace vimra::workbench {

struct MeasuredDataRecord {
  analysis::DataFile data;
  bool loaded = false;
  // The columns have been matched to the variables of the compiled model;
  // data loaded with a model waits for its first compilation.
  bool matched = false;
  std::string fileName;  // as STATUS names it: "FJEDER.CSV", or "udklipsholderen"
  // The run GRAF draws, measured step by step.
  analysis::DeviationTally tally;
  bool tallying = false;
  // The deviation of the last run, on the strip until the next one.
  std::string deviationNote;
};

bool HasData();

// F8 in GRAF: on loaded data the question whether to hide it; otherwise the
// data files of the folder to choose from, and the chosen one loaded. True
// when the data was hidden: its markers lie over the curves, so the graph
// is to start again without them.
bool DataFileKey();
// Ctrl-V in GRAF: the clipboard's text read as a data file.
void PasteData();

// As GRAF is entered: the last run's deviation on the strip, and data
// loaded with the model has its columns matched to the compiled model's
// variables, a column that matches none asked for, and its points drawn.
void MatchDataOnEntry();
// The markers of the data's points over the graph, in their curves'
// colours; nothing without data or before its columns are matched.
void DrawDataPoints();

// The run GRAF starts and each step of it, measured against the data.
void StartDataTally();
void TallyDataStep();
// After a run that has data: the deviation on the strip's last row, over
// the line the run ended with. A run stopped with SPACE shows it once it
// has passed every data point.
void ShowDeviation(bool runEnded);
// The deviation again after a key that wrote the strip: left of the pace,
// and left of the hint to resume while a drawing can go on.
void RestoreDeviation(bool canResume);
// A text on the strip's last row from its first column, cut to the columns
// left of the pace, blanks after it up to width columns.
void WriteDataNote(std::string_view text, int width);

// The model's data file beside its MODEL file N.mod: N.CSV.
std::string DataFileName(std::string_view modelFile);
// The data as that file holds it: UTF-8 with its byte-order mark, ";"
// between the fields and a decimal comma, each column under the name of its
// variable, so that it is matched again without a question.
std::string DataFileBytes();
// After a model is loaded from its MODEL file: its data file, when it has
// one, else no data.
void LoadModelData(std::string_view modelFile);

// STATUS's two lines on the data: "Data : FJEDER.CSV" and
// "       41 r\x91kker, 2 kolonner"; empty without data.
std::array<std::string, 2> DataStatusLines();

}  // namespace vimra::workbench
