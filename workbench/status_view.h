// The STATUS section: the model's state, its name and method, and the table
// of chosen variables with their ranges and colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vimra::workbench {

void StatusView(bool drawOnly);
void ShowModelInfo();
// The method the page names: the one the model's integration names, else
// the run's method as it stands.
std::string_view IntegrationShown();

// The line the status page shows for a ModelStatus; empty for
// screen::CompileErrorList, whose compile errors are shown instead.
std::string_view StatusMessage(std::uint16_t status);

}  // namespace vimra::workbench
