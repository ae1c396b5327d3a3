// The TABEL section: the model's steps as a table, a page at a time, with
// events fired on any row and a page shown again for another curve. The
// table's drawing is views/table_drawing's, on the session's records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/real6.h"
#include "views/table_drawing.h"

namespace vimra::workbench {

// --- the section ---------------------------------------------------------------

// The event fired at each table row of the page on show, NoEvent for none;
// a redraw of the page fires them again at the same rows.
inline constexpr std::uint8_t NoEvent = 255;
// One mark a row of the table.
inline constexpr int EventMarkCount = views::TableRowLimit;

// The rows the run has shown, the start row first, for F8 to save: the x
// variable and each chosen curve, as they were when F1 started the run.
struct ShownRowsRecord {
  std::vector<std::string> names;
  std::vector<std::uint8_t> variables;
  std::vector<std::vector<std::optional<platform::Real6>>> rows;
  std::size_t pageStart = 0;  // the rows before the page on show
};

struct TableRecord {
  std::array<std::uint8_t, EventMarkCount> eventMarks = [] {
    std::array<std::uint8_t, EventMarkCount> marks{};
    marks.fill(NoEvent);
    return marks;
  }();
  // A page shown and SPACE goes on with the next one (one visit).
  bool pageShown = false;
  views::TableLayout layout;
  // The page on show began its run, so that a redraw of it leaves the same
  // row empty and meets its events at the same steps.
  bool pageIsFirst = false;
  ShownRowsRecord shownRows;
  // The length of the note F8 left on the key strip, blanked at the next key.
  int stripNoteLength = 0;
};

// drawOnly: the demonstration's one page in two columns, no keys read.
void TableView(bool drawOnly);

// The window as the section opens it: the columns' lines and heads.
void ShowEmptyTable();

// The column heads: the x name and the curve names in their colours.
void ShowTableHeader();

struct TablePage {
  bool first = false;     // the page F1 starts: the start state, then an empty row
  bool redraw = false;    // the same page again: its events fired again, no keys read
  bool drawOnly = false;  // no messages for the user, no keys read
};
// Fills the rows with one step each until the page is full or the run stops.
void ShowTablePage(const TablePage& page);

// Blanks every cell from that row to the last.
void ClearTableRows(int firstRow);

}  // namespace vimra::workbench
