// The model in the workbench: its texts and what became of them.
// Every section reads them; the editor writes the texts, the library
// loads and saves them, the compile on demand sets the status.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/model_run.h"
#include "lang/lexer.h"
#include "screen/messages.h"
#include "lang/model_files.h"
#include "views/view_settings.h"

namespace vimra::workbench {

// A model text in its 2000-byte buffer; position p (from 1) is element p - 1.
using TextBuffer = std::array<std::uint8_t, lang::TextBufferSize>;
inline constexpr std::array<std::uint8_t, 3> EmptyText{13, 10, 26};

constexpr TextBuffer EmptyTextBuffer() {
  TextBuffer buffer{};
  for (std::size_t i = 0; i < EmptyText.size(); ++i) buffer[i] = EmptyText[i];
  return buffer;
}

struct ModelRecord {
  TextBuffer ModelText = EmptyTextBuffer();
  TextBuffer ValuesText = EmptyTextBuffer();
  // The animation text, the third text, edited as the other two; a model
  // has one (HasAnimation) only when it holds more than blanks and line
  // ends, and only then a NAME.ani.
  TextBuffer Animation = EmptyTextBuffer();
  // NAME.ani of the model's name is this model's: a save with the text emptied
  // removes it, and a save of a model that never had one leaves the disk alone.
  bool AnimationOnDisk = false;
  // What F7 brings back of the model it deleted: the view, and the first
  // bytes of each text, which the empty text overwrote.
  views::ViewSettingsRecord ViewSettingsBackup = views::DefaultViewSettings();
  std::array<std::uint8_t, 3> SavedModelHead = EmptyText;
  std::array<std::uint8_t, 3> SavedValuesHead = EmptyText;
  std::array<std::uint8_t, 3> SavedAnimationHead = EmptyText;
  std::string ModelName;  // empty when none
  bool Unsaved = false;
  bool Compiled = false;
  bool ShowErrorsOnEntry = false;
  std::uint16_t ModelStatus = screen::NoModel;  // a screen::MessageCode 0..3, or the run-time code of a run that stopped
  // The error lists of the last compilation (they live in the run's arena
  // until the next one).
  lang::CompileError* ValuesErrors = nullptr;
  lang::CompileError* ModelErrors = nullptr;
  // The model's run, which every section steps and reads (TheRun).
  std::unique_ptr<engine::ModelRun> Run;
};

// The model's run, made at its first use after a reset: never before main,
// where a start with too little memory could not say so.
engine::ModelRun& TheRun();

// The text as the compiler reads it (up to its end mark, or the buffer end).
std::string_view TextView(const TextBuffer& text);
// A text as its file has it: the buffer up to, not including, the end mark.
std::string PlainText(const TextBuffer& text);
// Puts a text in buffer form (as lang::LoadModelText gives it) into a buffer.
void SetText(TextBuffer& buffer, std::string_view text);
// True when the buffer begins with the empty text.
bool IsEmptyText(const TextBuffer& text);
// Unless both texts are empty.
bool HasModel();
// The animation text holds something besides blanks and line ends.
bool HasAnimation();

}  // namespace vimra::workbench
