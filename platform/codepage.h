// Code page 865 at the edges: texts are cp865 bytes inside the program and
// UTF-8 wherever they meet the host (terminal, file names, arguments).
#pragma once

#include <string>
#include <string_view>

namespace vimra::platform {

std::string Cp865ToUtf8(std::string_view text);
// Characters without a cp865 form become '?'.
std::string Utf8ToCp865(std::string_view text);

}  // namespace vimra::platform
