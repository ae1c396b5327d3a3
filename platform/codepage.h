// Code page 865 at the edges: texts are cp865 bytes inside the program and
// UTF-8 wherever they meet the host (terminal, file names, arguments).
#pragma once

#include <string>
#include <string_view>

namespace vimra::platform {

std::string Cp865ToUtf8(std::string_view text);
// Characters without a cp865 form become '?'.
std::string Utf8ToCp865(std::string_view text);

// The bytes of a text file as cp865 text. A file that is valid UTF-8 and
// holds a character beyond ASCII was written by an editor of today: it is
// converted, a byte-order mark in front skipped, and a character cp865 lacks
// becomes '?' (which the model language does not accept). Any other file is
// cp865 already and stays as it is.
std::string TextFileToCp865(std::string_view bytes);

}  // namespace vimra::platform
