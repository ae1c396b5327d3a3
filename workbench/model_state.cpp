/*
 * Gives access to the run, created on first use, and to the model's texts. A text lies in a fixed
 * buffer and ends at its first byte 26; what lies behind that is leftover and ignored. TextView
 * keeps the mark and points into the buffer, while PlainText copies without it.
 */
#include "workbench/model_state.h"

#include <algorithm>

#include "workbench/session.h"

namespace vimra::workbench {

engine::ModelRun& TheRun() {
  if (!Session().model.Run) Session().model.Run = std::make_unique<engine::ModelRun>();
  return *Session().model.Run;
}

std::string_view TextView(const TextBuffer& text) {
  const auto end = std::find(text.begin(), text.end(), std::uint8_t{26});
  const std::size_t length = end == text.end() ? text.size() : static_cast<std::size_t>(end - text.begin()) + 1;
  return {reinterpret_cast<const char*>(text.data()), length};
}

std::string PlainText(const TextBuffer& text) {
  std::string_view view = TextView(text);
  if (!view.empty() && view.back() == 26) view.remove_suffix(1);
  return std::string(view);
}

void SetText(TextBuffer& buffer, std::string_view text) {
  const std::size_t n = std::min(text.size(), buffer.size());
  std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), n, buffer.begin());
  // A text longer than the buffer loses its tail, and CR LF 26 overwrite the last three bytes so
  // that an end mark remains: 2100 bytes into 2000 keep 1997. A shorter text must bring its own
  // mark, since the old bytes behind it stay.
  if (n < text.size() || n == 0) std::copy(EmptyText.begin(), EmptyText.end(), buffer.end() - 3);
}

bool IsEmptyText(const TextBuffer& text) { return std::equal(EmptyText.begin(), EmptyText.end(), text.begin()); }

bool HasModel() { return !(IsEmptyText(Session().model.ModelText) && IsEmptyText(Session().model.ValuesText)); }

bool HasAnimation() {
  const std::string_view text = TextView(Session().model.Animation);
  return text.find_first_not_of(std::string_view(" \r\n\x1a", 4)) != std::string_view::npos;
}

}  // namespace vimra::workbench
