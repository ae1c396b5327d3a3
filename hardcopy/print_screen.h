// The hardcopy: the graphics screen as it stands, on the printer the
// settings name (settings::Settings().printerKind), in that printer's own protocol.
#pragma once

#include <string>

#include "graphics/bgi/graphics.h"
#include "settings/settings_file.h"

namespace vimra::hardcopy {

// Every pixel whose colour is not the background colour of the settings is
// printed black. Two bells say that printing starts and one that it ended.
// Nothing is printed while no graphics screen is open.
void PrintScreen();

// Fixes where prints go (VIMRA_PRINTER, read now so that a relative name
// stays in the start-up directory, and the directory of the numbered
// pictures) and lets the keys print: Ctrl-P on an RC
// machine, and on a PC with a printer the display's Print Screen key, until
// the exit chain takes the key back.
void InstallPrintScreenKey();

// The picture printers write the screen as a picture through this routine:
// by default a new file VIMRA001.PNG, VIMRA002.PNG, ... in the home
// directory of the session, never one that is there already. It answers
// false, with the reason in error, when the picture is lost.
using PictureOutput = bool (*)(const platform::bgi::Framebuffer& picture, std::string& error);
void SetPictureOutput(PictureOutput output);  // nullptr: the numbered files again
bool WriteNumberedPicture(const platform::bgi::Framebuffer& picture, std::string& error);
// The name of the numbered picture: VIMRA001.PNG for 1.
std::string PictureFileName(int number);

// 4 x width / height, rounded: the shape of the screen, which chooses the
// density the printers print it in.
int AspectValue(int width, int height);

}  // namespace vimra::hardcopy
