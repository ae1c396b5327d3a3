// The guided demonstration of the main menu's "I": the model system
// explained, one of six demonstration models loaded and shown in every
// section in turn, each with its explanation from demo.hlp.
#pragma once

namespace vimra::workbench {

void Demonstration();

}  // namespace vimra::workbench
