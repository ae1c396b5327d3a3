#include "workbench/library_view.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "platform/dos.h"
#include "graphics/png.h"
#include "platform/real6.h"
#include "platform/safe_files.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/adjusted_constants.h"
#include "workbench/error_display.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/recovery.h"
#include "workbench/session.h"
#include "workbench/text_editor.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

namespace fs = std::filesystem;
using Bytes = std::array<std::uint8_t, views::ViewSettingsSize>;

class Library : public testing::LibraryTest {
 protected:
  static bool Disk(std::string_view keys) { return Section(DiskSection, keys); }

  // The names in the library directory as the host has them, but for the
  // pictures the tests take there.
  static std::set<std::string> Entries() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().extension() != ".png") names.insert(entry.path().filename().string());
    return names;
  }

  static void SetTexts(std::string_view values, std::string_view model) {
    SetText(Session().model.ValuesText, values);
    SetText(Session().model.ModelText, model);
  }

  // A view choice that is not the reset one, in every field.
  // The model GAMMEL, changed and not saved.
  static void ChangeTheModel() {
    SetText(Session().model.ValuesText, "X := 1\r\n\x1a");
    SetText(Session().model.ModelText, "X := 2\r\n\x1a");
    ChooseView();
    Session().model.ModelName = "GAMMEL";
    Session().model.Unsaved = true;
  }

  static void ChooseView() {
    Session().viewSettings.xName.Assign("T");
    Session().viewSettings.yNames[0].Assign("X");
    Session().viewSettings.yNames[2].Assign("V\x92RDI");
    Session().viewSettings.xMin = platform::Real6::FromInt(-5);
    Session().viewSettings.xMax = platform::Real6::FromDouble(2.5);
    Session().viewSettings.yMin[1] = platform::Real6::FromInt(3);
    Session().viewSettings.yMax[2] = platform::Real6::FromInt(1000);
  }

  // The pixels of the help window, where messages are shown, in a picture.
  static std::vector<std::uint8_t> MessagePixels(const std::string& picture) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    if (!platform::ReadPng(picture, width, height, rgb)) return {};
    const screen::WindowRecord& w = screen::Screen().windowTable[4];
    std::vector<std::uint8_t> pixels;
    for (int y = w.outerY; y < w.outerY + w.outerHeight && y < height; ++y)
      for (int x = w.outerX; x < w.outerX + w.outerWidth && x < width; ++x)
        for (int k = 0; k < 3; ++k) pixels.push_back(rgb[static_cast<std::size_t>((y * width + x) * 3 + k)]);
    return pixels;
  }

  // Whether the picture a script's "shot message.png" took shows the
  // message of code, as ErrorMessage shows it over the same window.
  static bool ShowedMessage(std::uint16_t code) {
    const screen::WindowRecord shown = screen::Screen().windowTable[4];
    const std::vector<std::uint8_t> actual = MessagePixels("message.png");
    fs::remove("message.png");
    Keys("shot expected-message.png <Space>");
    ErrorMessage(code);
    const screen::WindowRecord& expected = screen::Screen().windowTable[4];
    return !actual.empty() && shown.outerX == expected.outerX && shown.outerY == expected.outerY &&
           shown.outerHeight == expected.outerHeight && actual == MessagePixels("expected-message.png");
  }

  // Pixels of the colour in a box of the current window (corners included).
  static int InkIn(int x1, int y1, int x2, int y2, int colour) {
    int ink = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) ink += platform::bgi::GetPixel(x, y) == colour;
    return ink;
  }

  // The same in the cells of a text row, as WriteAt fills them.
  static int InkInCells(int column, int row, int columns, int colour) {
    return InkIn(column * screen::Screen().cellWidth, (row - 1) * screen::Screen().cellHeight,
                 (column + columns) * screen::Screen().cellWidth - 1, row * screen::Screen().cellHeight - 1, colour);
  }
};

constexpr std::string_view ModelTextBytes = "X, V := INTEGRATE(V, -X, EULER)\r\n\r\nY := X * 2 \x91\x9b\x86\r\n\x1a";
constexpr std::string_view ValuesTextBytes = "X := 1\r\nV := 0\r\nDT := 0.1\r\n\x1a";

TEST_F(Library, SavingAndLoadingKeepTheThreeFilesByteForByte) {
  SetTexts(ValuesTextBytes, ModelTextBytes);
  ChooseView();
  const Bytes view = views::ViewSettingsToBytes(Session().viewSettings);
  Session().model.Unsaved = true;
  // Bølge, typed in the section.
  EXPECT_TRUE(Disk("<F8> \"B\xc3\xb8lge\" <Enter>"));
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_EQ(Session().model.ModelName, "B\x9blge");
  EXPECT_EQ(Entries(), (std::set<std::string>{"Boelge.mod", "Boelge.vrd", "Boelge.par"}));
  EXPECT_EQ(Contents("BOELGE.MOD"), ModelTextBytes.substr(0, ModelTextBytes.size() - 1));
  EXPECT_EQ(Contents("BOELGE.VRD"), ValuesTextBytes.substr(0, ValuesTextBytes.size() - 1));
  const std::string parameters = Contents("BOELGE.PAR");
  EXPECT_EQ(parameters, std::string(view.begin(), view.end()));
  EXPECT_EQ(parameters.size(), 112u);
  // The model in memory is listed under its own name.
  EXPECT_EQ(Session().catalogue.names, std::vector<std::string>{"B\x9dLGE"});

  // Something else in memory; F9 and Enter on the only name bring the model
  // back, and the window goes on with its MODEL text.
  SetTexts("\r\n\x1a", "Z := 0\r\n\x1a");
  ResetViewSettings();
  Session().model.Compiled = true;
  Session().model.ModelName.clear();
  EXPECT_TRUE(Disk("<F9> <Enter>"));
  EXPECT_EQ(TextView(Session().model.ModelText), ModelTextBytes);
  EXPECT_EQ(TextView(Session().model.ValuesText), ValuesTextBytes);
  EXPECT_EQ(views::ViewSettingsToBytes(Session().viewSettings), view);
  EXPECT_EQ(Session().model.ModelName, "BOELGE");
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_FALSE(Session().model.Compiled);
  EXPECT_EQ(Session().model.ModelStatus, 0);
  EXPECT_EQ(Session().sections.CurrentSection, ModelSection);
  EXPECT_EQ(screen::CurrentWindowNumber(), 1);
  EXPECT_EQ(screen::Screen().currentWindow.title, "MODEL");
}

TEST_F(Library, ADanishLetterIsSpelledInTheCaseOfTheNameAndTheOldSpellingStillLoads) {
  SetTexts(ValuesTextBytes, ModelTextBytes);
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> \"D\xc3\x86MPFJ\" <Enter>"));
  EXPECT_EQ(Entries(), (std::set<std::string>{"DAEMPFJ.mod", "DAEMPFJ.vrd", "DAEMPFJ.par"}));
  EXPECT_EQ(Session().catalogue.names, std::vector<std::string>{"D\x92MPFJ"});
  // So does the search pattern.
  EXPECT_TRUE(Disk("<F10> \"d\xc3\xa6*\" <Enter>"));
  EXPECT_EQ(Session().catalogue.names, std::vector<std::string>{"D\x92MPFJ"});

  // Files saved as DaeMPFJ: listed under their file's name when another
  // model is in memory, and found under the model's own.
  for (const std::string& file : Entries()) fs::remove(file);
  Put("DaeMPFJ.mod", "X := 2\r\n");
  Put("DaeMPFJ.vrd", "X := 1\r\n");
  Session().model.ModelName = "ANDEN";
  EXPECT_TRUE(Disk(""));
  EXPECT_EQ(Session().catalogue.names, std::vector<std::string>{"DAEMPFJ"});
  Session().input.workString = "D\x92MPFJ";
  ModelFileAction(FileAction::LoadQuietly);
  EXPECT_EQ(TextView(Session().model.ModelText), "X := 2\r\n\x1a");
  EXPECT_EQ(Session().model.ModelName, "D\x92MPFJ");
  // Saved again under its name, it replaces those files, with no second
  // spelling beside them.
  SetText(Session().model.ModelText, "X := 3\r\n\x1a");
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> <Enter>"));
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_EQ(Entries(), (std::set<std::string>{"DaeMPFJ.mod", "DaeMPFJ.vrd", "DAEMPFJ.par"}));
  EXPECT_EQ(Contents("DaeMPFJ.mod"), "X := 3\r\n");
  EXPECT_EQ(Session().catalogue.names, std::vector<std::string>{"D\x92MPFJ"});

  // Files named with the letter itself, as a DOS machine saved them, are
  // the model's as long as it has no others: listed, loaded, saved over and
  // deleted under its name.
  for (const std::string& file : Entries()) fs::remove(file);
  Put("D\x92MPFJ.MOD", "X := 4\r\n");
  Put("D\x92MPFJ.VRD", "X := 1\r\n");
  Session().model.ModelName = "ANDEN";
  EXPECT_TRUE(Disk("<F9> <Enter>"));
  EXPECT_EQ(TextView(Session().model.ModelText), "X := 4\r\n\x1a");
  EXPECT_EQ(Session().model.ModelName, "D\x92MPFJ");
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> <Enter>"));
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_EQ(Entries(), (std::set<std::string>{"D\xc3\x86MPFJ.MOD", "D\xc3\x86MPFJ.VRD", "D\xc3\x86MPFJ.par"}));
  Session().input.workString = "D\x92MPFJ";
  ModelFileAction(FileAction::Delete);
  EXPECT_EQ(Entries(), std::set<std::string>{});
}

TEST_F(Library, TextsAreSavedInUtf8WhenTheSettingsSaySo) {
  SetTexts(ValuesTextBytes, ModelTextBytes);
  ChooseView();
  const Bytes view = views::ViewSettingsToBytes(Session().viewSettings);
  settings::Settings().textFilesInUtf8 = true;
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> \"utf\" <Enter>"));
  settings::Settings().textFilesInUtf8 = false;
  EXPECT_EQ(Contents("UTF.MOD"), "X, V := INTEGRATE(V, -X, EULER)\r\n\r\nY := X * 2 \xc3\xa6\xc3\xb8\xc3\xa5\r\n");
  EXPECT_EQ(Contents("UTF.VRD"), ValuesTextBytes.substr(0, ValuesTextBytes.size() - 1));
  const std::string parameters = Contents("UTF.PAR");
  EXPECT_EQ(parameters, std::string(view.begin(), view.end()));

  SetTexts("\r\n\x1a", "\r\n\x1a");
  Session().input.workString = "UTF";
  ModelFileAction(FileAction::LoadQuietly);
  EXPECT_EQ(TextView(Session().model.ModelText), ModelTextBytes);
  EXPECT_EQ(TextView(Session().model.ValuesText), ValuesTextBytes);
}

TEST_F(Library, AFileTooLargeForAnyTextIsRefusedAndTheModelStays) {
  ChangeTheModel();
  Put("stor.vrd", "X := 1\r\n");
  Put("stor.mod", std::string(lang::LargestModelFile + 1, 'x'));
  Keys("shot message.png <Space>");
  Session().input.workString = "STOR";
  ModelFileAction(FileAction::LoadQuietly);
  EXPECT_TRUE(ShowedMessage(screen::FileTooLarge));
  EXPECT_EQ(TextView(Session().model.ModelText), "X := 2\r\n\x1a");
  EXPECT_EQ(TextView(Session().model.ValuesText), "X := 1\r\n\x1a");
  EXPECT_EQ(Session().model.ModelName, "GAMMEL");
  EXPECT_TRUE(Session().model.Unsaved);
}

TEST_F(Library, OnlyARetypedNameOfAnExistingModelAsksBeforeOverwriting) {
  // Files of any case are the model's; its own name, not retyped,
  // overwrites them where they are.
  Put("fjeder.MOD", "gammel\r\n");
  Put("FJEDER.vrd", "gammel\r\n");
  Put("Fjeder.Par", std::string(112, '\0'));
  const std::set<std::string> files = Entries();
  EnterModelSystem(SystemPurpose::Building);
  Session().input.workString = "FJEDER";
  ModelFileAction(FileAction::LoadQuietly);
  ASSERT_EQ(Session().model.ModelName, "FJEDER");
  SetTexts("V := 1\r\n\x1a", "ny\r\n\x1a");
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> <Enter>"));
  EXPECT_EQ(Entries(), files);
  EXPECT_EQ(Contents("fjeder.MOD"), "ny\r\n");
  EXPECT_FALSE(Session().model.Unsaved);

  struct Case {
    const char* keys;
    const char* model;  // afterwards
    bool unsaved;
  } cases[] = {
      {"<F8> \"fjeder\" <Enter> shot overwrite-question.png \"n\"", "ny\r\n", true},
      {"<F8> \"fjeder\" <Enter> \"J\"", "nyere\r\n", false},
      {"<F8> \"fjeder\" <Enter> \"j\"", "nyere\r\n", false},
  };
  for (const Case& c : cases) {
    Put("fjeder.MOD", "ny\r\n");
    SetTexts("V := 1\r\n\x1a", "nyere\r\n\x1a");
    Session().model.Unsaved = true;
    EXPECT_TRUE(Disk(c.keys)) << c.keys;
    EXPECT_EQ(Contents("FJEDER.MOD"), c.model) << c.keys;
    EXPECT_EQ(Session().model.Unsaved, c.unsaved) << c.keys;
    EXPECT_EQ(Entries(), files) << c.keys;
  }
  EXPECT_TRUE(MatchesFixture("overwrite-question.png", true));

  // A name of no model asks nothing.
  EXPECT_TRUE(Disk("<F8> \"ny\" <Enter>"));
  EXPECT_EQ(Contents("NY.MOD"), "nyere\r\n");
  EXPECT_EQ(Session().model.ModelName, "ny");
}

TEST_F(Library, AnEmptyModelIsNotSavedAndNothingIsAsked) {
  for (FileAction action : {FileAction::SaveAskingName, FileAction::SaveAskingFirst}) {
    Keys("");
    EXPECT_FALSE(RunsOut([&] { ModelFileAction(action); })) << static_cast<int>(action);
  }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(Library, ANameOfOtherCharactersIsRefused) {
  struct Case {
    std::string_view name;
    bool legal;
  } cases[] = {
      {"", false},
      {"FALD", true},
      {"fald-2.x", true},
      {"\x91\x9b\x86\x92\x9d\x8f", true},  // æøåÆØÅ
      {"a b", false},
      {"a/b", false},
      {"a_b", false},
      {"*", false},
      {"\x81", false},  // ü is no Danish letter
  };
  for (const Case& c : cases) EXPECT_EQ(IsLegalModelName(c.name), c.legal) << c.name;

  // Saving and loading by a typed name both say so, and nothing is written
  // or read.
  SetTexts("X := 1\r\n\x1a", "X := 2\r\n\x1a");
  Put("a_b.mod", "X := 3\r\n");
  for (FileAction action : {FileAction::SaveAskingName, FileAction::LoadAskingName}) {
    Keys("\"a_b\" <Enter> shot message.png <Space>");
    EXPECT_FALSE(RunsOut([&] { ModelFileAction(action); })) << static_cast<int>(action);
    EXPECT_TRUE(ShowedMessage(7)) << static_cast<int>(action);
    EXPECT_EQ(Entries(), std::set<std::string>{"a_b.mod"}) << static_cast<int>(action);
    EXPECT_EQ(TextView(Session().model.ModelText), "X := 2\r\n\x1a") << static_cast<int>(action);
    EXPECT_EQ(Session().model.ModelName, "") << static_cast<int>(action);
  }
}

TEST_F(Library, AModelNeedsOneOfItsTextsAndItsViewIsResetWithoutAParameterFile) {
  SetTexts("X := 1\r\n\x1a", "X := 2\r\n\x1a");
  ChooseView();
  Put("tom.mod", "");
  Put("halv.vrd", "V := 7\r\n");

  // No file, or no character in either: the texts stay, and the catalogue
  // is to be drawn again.
  for (const char* name : {"intet", "tom"}) {
    Keys("shot message.png <Space>");
    Session().input.workString = name;
    Session().model.ModelStatus = 1;
    ModelFileAction(FileAction::LoadQuietly);
    EXPECT_EQ(Session().key.LastChar, 30) << name;
    EXPECT_EQ(Session().model.ModelStatus, 0) << name;
    EXPECT_TRUE(ShowedMessage(8)) << name;
    EXPECT_EQ(TextView(Session().model.ModelText), "X := 2\r\n\x1a") << name;
    EXPECT_EQ(Session().viewSettings.xName.View(), "T") << name;
  }

  // Only VÆRDIER: MODEL comes empty, and so does the view choice.
  Keys("");
  Session().input.workString = "halv";
  EXPECT_FALSE(RunsOut([] { ModelFileAction(FileAction::LoadQuietly); }));
  EXPECT_EQ(Session().key.LastChar, 31);
  EXPECT_EQ(TextView(Session().model.ModelText), "\r\n\x1a");
  EXPECT_EQ(TextView(Session().model.ValuesText), "V := 7\r\n\x1a");
  Bytes reset;
  {
    views::ViewSettingsRecord record;
    views::ResetViewSettings(record);
    reset = views::ViewSettingsToBytes(record);
  }
  EXPECT_EQ(views::ViewSettingsToBytes(Session().viewSettings), reset);

  // Showing needs the MODEL text.
  Keys("shot message.png <Space>");
  Session().input.workString = "halv";
  ModelFileAction(FileAction::Show);
  EXPECT_TRUE(ShowedMessage(8));
}

TEST_F(Library, AFileLongerThanItsBufferKeepsItsWholeLinesAndSaysSo) {
  std::string contents;
  while (contents.size() < 2100) contents += "X := X + 1\r\n";
  Put("lang.mod", contents);
  Keys("shot message.png <Space>");
  Session().input.workString = "LANG";
  ModelFileAction(FileAction::LoadQuietly);
  EXPECT_TRUE(ShowedMessage(11));
  const std::string_view text = TextView(Session().model.ModelText);
  EXPECT_LE(text.size(), lang::TextBufferSize);
  EXPECT_EQ(text.substr(text.size() - 13), "X := X + 1\r\n\x1a");
  EXPECT_EQ(Session().model.ModelName, "LANG");
}

TEST_F(Library, ALineLongerThanATypedOneGoesBackIntoItsFileWhole) {
  const std::string line = "X := 1 // " + std::string(390, 'k');
  Put("lang.mod", "Y := 2\r\n" + line + "\r\nZ := 3\r\n");
  Session().input.workString = "LANG";
  ModelFileAction(FileAction::LoadQuietly);
  // The cursor through the line and around it, an edit below it, F8.
  Session().sections.CurrentSection = ModelSection;
  Keys("\"r\" <Down> <Right> <Down> <Up> <Left> <Right> <Down> \"W\" <F8> <Enter>");
  Session().key.LastChar = 32;
  Session().key.LastScan = 0;
  EXPECT_TRUE(RunsOut([] { ModelSystemLoop(false); }));
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_EQ(Contents("lang.mod"), "Y := 2\r\n" + line + "\r\nZW := 3\r\n");
}

TEST_F(Library, DeletingRemovesTheFilesTheModelHas) {
  Put("fald.mod", "m");
  Put("FALD.VRD", "v");
  Put("fald.par", std::string(112, '\0'));
  Put("radon.vrd", "v");
  Put("andet.mod", "m");
  // The name chosen is asked about first: anything but J deletes nothing.
  const std::set<std::string> all = Entries();
  for (const char* keys : {"<F7> <Right> <Enter> shot delete-question.png \"n\"", "<F7> <Right> <Enter> <Esc>",
                           "<F7> <Right> <Esc> \"j\""}) {
    EXPECT_TRUE(Disk(keys)) << keys;
    EXPECT_EQ(Entries(), all) << keys;
  }
  EXPECT_TRUE(MatchesFixture("delete-question.png", true));
  EXPECT_TRUE(Disk("<F7> <Right> <Enter> \"J\""));
  EXPECT_EQ(Entries(), (std::set<std::string>{"andet.mod", "radon.vrd"}));
  EXPECT_EQ(Session().catalogue.names, (std::vector<std::string>{"ANDET", "RADON"}));
  // RADON has no .mod and no .par, which is no fault: no message takes the
  // keys that delete ANDET after it.
  EXPECT_TRUE(Disk("<F7> <Right> <Enter> \"j\" <F7> <Enter> \"j\""));
  EXPECT_TRUE(Entries().empty());

  // A file that will not go.
  Put("andet.mod", "m");
  fs::create_directory("andet.par");
  Put("andet.par/inde", "x");
  EXPECT_TRUE(Disk("<F7> <Enter> \"j\" shot message.png <Space>"));
  EXPECT_TRUE(ShowedMessage(14));
  EXPECT_EQ(Entries(), std::set<std::string>{"andet.par"});
  EXPECT_EQ(Session().catalogue.names, std::vector<std::string>{});

  // Nothing to choose: a bell, and no choice waits for a key.
  fs::remove_all("andet.par");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(Disk("<F7>"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\a");
}

TEST_F(Library, ShowingWritesTheModelTextUntilEscOrSpace) {
  Put("fald.mod", "X := X + V * DT\r\nV := V - G * DT\r\n");
  const int fg = screen::Screen().currentWindow.foreground;
  const int right = screen::WindowWidth();
  for (const char* keys : {"<Space>", "\"x\" <Enter> <Space>"}) {
    Keys(keys);
    ShowModel("FALD");
    EXPECT_EQ(Session().key.LastChar, 32) << keys;
    // The two lines stay, 10 pixels apart; the two hints under them are gone.
    EXPECT_GT(InkIn(0, 1, right, 9, fg), 0) << keys;
    EXPECT_GT(InkIn(0, 11, right, 19, fg), 0) << keys;
    EXPECT_EQ(InkIn(0, 21, right, screen::WindowHeight(), fg), 0) << keys;
  }
  // ESC asks for the catalogue again.
  Keys("<Esc>");
  ShowModel("FALD");
  EXPECT_EQ(Session().key.LastChar, 30);
  // Both keys of the section show it, and the catalogue comes back after ESC.
  auto picture = [](const std::string& name) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    EXPECT_TRUE(platform::ReadPng(name, width, height, rgb)) << name;
    fs::remove(name);
    return rgb;
  };
  for (const char* key : {"<Ctrl-F1>", "<F11>"}) {
    EXPECT_TRUE(Disk(std::string(key) + " <Enter> shot shown.png <Esc>")) << key;
    Shot("after.png");
    ChooseFromCatalogue(false);
    Shot("catalogue.png");
    const std::vector<std::uint8_t> after = picture("after.png");
    EXPECT_EQ(after, picture("catalogue.png")) << key;
    EXPECT_NE(after, picture("shown.png")) << key;
  }
}

TEST_F(Library, TheCatalogueListsEveryModelOnceInOrderAndFollowsThePattern) {
  Put("fald.mod", "m");
  Put("FALD.VRD", "v");
  Put("radon.vrd", "v");
  Put("aa.MOD", "m");
  Put("ab.txt", "no model");
  Put("zz.par", std::string(112, '\0'));
  fs::create_directory("kat.mod");  // listed, as the directory search lists directories
  // The recovery model is a model like any other, its name one longer.
  SetTexts("X := 1\r\n\x1a", "X := 2\r\n\x1a");
  Session().model.Unsaved = true;
  ASSERT_TRUE(KeepUnsavedModel());
  fs::remove(home_ / "VIMRAII.GEN");
  Session().model.Unsaved = false;
  const std::vector<std::string> all = {"AA", "FALD", "GENDANNET", "KAT", "RADON"};

  struct Case {
    const char* keys;
    std::vector<std::string> names;
  } cases[] = {
      {"", all},
      {"<F10> \"A*\" <Enter>", {"AA"}},
      {"<F10> \"?ald\" <Enter>", {"FALD"}},
      {"<F10> \"*N*\" <Enter>", {"GENDANNET", "RADON"}},
      {"<F10> \"gen\" <Enter>", {}},
      {"<F10> \"A*\" <Esc>", all},
      {"<F10> <Del> <Enter>", all},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Disk(c.keys)) << c.keys;
    EXPECT_EQ(Session().catalogue.names, c.names) << c.keys;
  }
  // Entering the section lists everything again.
  EXPECT_TRUE(Disk("<F10> \"A*\" <Enter> <Down> wait 2 <Up> wait 2 \"x\""));
  EXPECT_EQ(Session().sections.CurrentSection, DiskSection);
  EXPECT_EQ(Session().catalogue.names, all);

  // Chosen, it loads under its whole name and saves under it again.
  EXPECT_TRUE(Disk("<F9> <Right> <Right> <Enter>"));
  EXPECT_EQ(Session().model.ModelName, RecoveryModelName);
  SetTexts("X := 1\r\n\x1a", "X := 3\r\n\x1a");
  Session().model.Unsaved = true;
  Session().sections.CurrentSection = DiskSection;
  EXPECT_TRUE(Disk("<F8> <Enter>"));
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_EQ(Contents("GENDANNET.mod"), "X := 3\r\n");
  EXPECT_FALSE(platform::FileExists("GENDANNE.mod"));
}

TEST_F(Library, AChoiceAmongMoreModelsThanFitScrollsToIt) {
  auto name = [](int i) {
    std::string n = std::to_string(i);
    return "M" + std::string(3 - n.size(), '0') + n;
  };
  for (int i = 0; i < 200; ++i) Put(name(i) + ".vrd", "X := " + std::to_string(i) + "\r\n");
  // The other window draws the catalogue as the model system is entered.
  EnterModelSystem(SystemPurpose::Building);
  ASSERT_TRUE(Disk("<F9> shot catalogue.png"));
  EXPECT_TRUE(MatchesFixture("catalogue.png", true));
  ASSERT_EQ(Session().catalogue.names.size(), 200u);
  const int columns = Session().catalogue.columns;
  ASSERT_EQ(columns, 3);  // 200 names in 67 rows, of which the window shows fewer

  struct Case {
    std::string keys;
    int chosen;
  } cases[] = {
      {"<Up>", 198},                    // up from the first row wraps to the last
      {"<Up> <Left>", 199},             // past the last name: its last used column
      {"<Up> <Right> <Right>", 198},    // and right past it wraps to the first column
      {"<Right> <Right> <Up>", 197},    // a column the last row lacks: one row higher
      {"<Left>", 2},
      {[] {
         std::string keys;
         for (int i = 0; i < 45; ++i) keys += "<Down> ";
         return keys + "<Right>";
       }(),
       136},
      {[] {
         std::string keys;
         for (int i = 0; i < 67; ++i) keys += "<Down> ";
         return keys;
       }(),
       0},                              // past the last row: the first again
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Disk("<F9> " + c.keys + " <Enter>")) << c.keys;
    EXPECT_EQ(Session().model.ModelName, name(c.chosen)) << c.keys;
    EXPECT_EQ(TextView(Session().model.ValuesText), "X := " + std::to_string(c.chosen) + "\r\n\x1a") << c.keys;
  }

  // The highlighted name is on the screen: after the wrap to the last row
  // it stands in the last row shown, with an arrow for the rows above.
  EXPECT_TRUE(Disk("<F9> <Up>"));
  const int fg = screen::Screen().currentWindow.foreground;
  const int lastShown = screen::WindowHeight() / screen::Screen().cellHeight;
  const int box = 4 * screen::Screen().cellWidth * screen::Screen().cellHeight;
  EXPECT_GT(InkInCells(2, lastShown, 4, fg), box / 2);
  EXPECT_LT(InkInCells(2, 2, 4, fg), box / 2);
  EXPECT_GT(InkInCells(1, 2, 1, fg), 0);
}

const std::string OldModel = "gammel model\r\n";
const std::string OldValues = "gamle v\x91rdier\r\n";
const std::string OldView(112, '\x01');

// The step of a save at which the disk is full (or the process dies).
int faultStep = -1;

void PutOldModel() {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  ASSERT_TRUE(platform::WriteFileBytes("GAMMEL.mod", OldModel));
  ASSERT_TRUE(platform::WriteFileBytes("GAMMEL.vrd", OldValues));
  ASSERT_TRUE(platform::WriteFileBytes("GAMMEL.par", OldView));
}

TEST_F(Library, ASaveThatFailsHalfWayKeepsTheOldModel) {
  // A full disk under each new file and under the marker that names them.
  for (int step = 0; step < 4; ++step) {
    PutOldModel();
    const std::set<std::string> before = Entries();
    ChangeTheModel();
    faultStep = step;
    platform::SetFileSetStepHook([](int at) { return at != faultStep; });
    EXPECT_TRUE(Disk("<F8> <Enter> shot message.png <Space>")) << step;
    platform::SetFileSetStepHook(nullptr);
    EXPECT_TRUE(ShowedMessage(9)) << step;
    EXPECT_TRUE(Session().model.Unsaved) << step;
    EXPECT_EQ(Contents("GAMMEL.mod"), OldModel) << step;
    EXPECT_EQ(Contents("GAMMEL.vrd"), OldValues) << step;
    EXPECT_EQ(Contents("GAMMEL.par"), OldView) << step;
    // Nothing of the new model is left behind.
    EXPECT_EQ(Entries(), before) << step;
  }
  // A directory in the place of a file of the model is the user's: the save
  // fails before it writes anything.
  PutOldModel();
  fs::remove("GAMMEL.vrd");
  fs::create_directory("GAMMEL.vrd");
  const std::set<std::string> before = Entries();
  ChangeTheModel();
  EXPECT_TRUE(Disk("<F8> <Enter> shot message.png <Space>"));
  EXPECT_TRUE(ShowedMessage(9));
  EXPECT_EQ(Contents("GAMMEL.mod"), OldModel);
  EXPECT_EQ(Entries(), before);
  // Out of the way, the same save goes through and leaves only the model.
  fs::remove("GAMMEL.vrd");
  EXPECT_TRUE(Disk("<F8> <Enter>"));
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_EQ(Contents("GAMMEL.mod"), "X := 2\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"GAMMEL.mod", "GAMMEL.vrd", "GAMMEL.par"}));
}

// A rename that fails (a file held open on a network share) after the new
// files are written: the message says they go in at the next start, and
// they do; until then the model counts as unsaved.
TEST_F(Library, ASaveWhoseRenameFailedSaysItGoesInAtTheNextStart) {
  PutOldModel();
  ChangeTheModel();
  faultStep = 5;
  platform::SetFileSetStepHook([](int at) { return at != faultStep; });
  EXPECT_TRUE(Disk("<F8> <Enter> shot message.png <Space>"));
  platform::SetFileSetStepHook(nullptr);
  EXPECT_TRUE(ShowedMessage(screen::WriteDeferred));
  EXPECT_TRUE(Session().model.Unsaved);
  EXPECT_EQ(Contents("GAMMEL.vrd"), OldValues);
  platform::CompleteFileSets(".");
  EXPECT_EQ(Contents("GAMMEL.mod"), "X := 2\r\n");
  EXPECT_EQ(Contents("GAMMEL.vrd"), "X := 1\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"GAMMEL.mod", "GAMMEL.vrd", "GAMMEL.par"}));
}

// A save killed at any of its writes and renames: the next start shows
// either the whole old model or the whole new one, and nothing beside it.
TEST_F(Library, ASaveKilledAtAnyStepIsWholeAtTheNextStart) {
  int newOnes = 0;
  for (int step = 0;; ++step) {
    PutOldModel();
    ChangeTheModel();
    faultStep = step;
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::SetFileSetStepHook([](int at) {
        if (at == faultStep) _exit(3);
        return true;
      });
      Disk("<F8> <Enter>");
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << step;
    const bool killed = WEXITSTATUS(status) == 3;

    CompleteInterruptedWrites();
    platform::CompleteFileSets(".");
    const std::string model = Contents("GAMMEL.mod");
    const std::string values = Contents("GAMMEL.vrd");
    if (model == OldModel) {
      EXPECT_EQ(values, OldValues) << step;
      EXPECT_EQ(Contents("GAMMEL.par"), OldView) << step;
    } else {
      ++newOnes;
      EXPECT_EQ(model, "X := 2\r\n") << step;
      EXPECT_EQ(values, "X := 1\r\n") << step;
      EXPECT_NE(Contents("GAMMEL.par"), OldView) << step;
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"GAMMEL.mod", "GAMMEL.vrd", "GAMMEL.par"})) << step;
    if (!killed) {
      EXPECT_EQ(model, "X := 2\r\n");
      break;
    }
    ASSERT_LT(step, 20);
  }
  // Killed at a rename or after, the save is finished at the start.
  EXPECT_GE(newOnes, 4);
}

// Names a save's new files could have, planted as links to a file
// elsewhere: the save never writes through them.
TEST_F(Library, ASaveNeverWritesThroughALink) {
  PutOldModel();
  ChangeTheModel();
  ASSERT_TRUE(platform::WriteFileBytes("../offer.txt", "urørt"));
  // What the next save will call its files: learnt from this one.
  static std::string seen;
  platform::SetFileSetStepHook([](int at) {
    if (at == 0)
      for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().starts_with("GAMMEL.mod$")) seen = entry.path().filename().string();
    return true;
  });
  EXPECT_TRUE(Disk("<F8> <Enter>"));
  platform::SetFileSetStepHook(nullptr);
  ASSERT_FALSE(seen.empty());
  const std::size_t dash = seen.rfind('-');
  const long next = std::stol(seen.substr(dash + 1)) + 1;
  for (long n = next; n < next + 5; ++n)
    for (const char* extension : {"mod", "vrd", "par"})
      fs::create_symlink(fs::absolute("../offer.txt"),
                         "GAMMEL." + std::string(extension) + seen.substr(10, dash - 10 + 1) + std::to_string(n));
  fs::create_symlink(fs::absolute("../offer.txt"), "GAMMEL.mo$");
  SetText(Session().model.ModelText, "X := 3\r\n\x1a");
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> <Enter>"));
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_EQ(Contents("GAMMEL.mod"), "X := 3\r\n");
  EXPECT_EQ(Contents("../offer.txt"), "urørt");
  fs::remove("../offer.txt");
}

TEST_F(Library, F2MakesAnotherDirectoryTheLibrary) {
  fs::create_directory("andet");
  // A save there that a crash cut short after its marker: F2 finishes it.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string token = std::to_string(gone) + "-1";
  Put("andet/fald.mod$" + token, "m");
  Put("andet/VIMRAII.GEM$" + token, "fald.mod$" + token + "\nfald.mod\nEND\n");
  const fs::path library = fs::current_path();
  EXPECT_TRUE(Disk("<F2> \"andet\" <Enter>"));
  EXPECT_EQ(fs::current_path(), library / "andet");
  EXPECT_EQ(Entries(), std::set<std::string>{"fald.mod"});
  EXPECT_EQ(Session().catalogue.names, std::vector<std::string>{"FALD"});
  // The name offered is the whole current directory; ESC keeps it.
  EXPECT_TRUE(Disk("<F2> \"..\" <Esc>"));
  EXPECT_EQ(fs::current_path(), library / "andet");
  EXPECT_TRUE(Disk("<F2> \"findes-ikke\" <Enter> shot message.png <Space>"));
  EXPECT_TRUE(ShowedMessage(6));
  EXPECT_EQ(fs::current_path(), library / "andet");
  // The key that put the message away stays in the section.
  EXPECT_TRUE(Disk("<F2> \"findes-ikke\" <Enter> <Esc> <F2> \"..\" <Enter>"));
  EXPECT_EQ(fs::current_path(), library);
}

TEST_F(Library, F8AndF9InTheEditorSaveAndLoad) {
  Put("fald.mod", "Y := Y + 1\r\n");
  Put("fald.vrd", "Y := 0\r\n");
  Session().sections.CurrentSection = ModelSection;
  screen::SetWindowTitle(1, SectionNames[ModelSection]);
  screen::SelectWindow(1, false);
  screen::FrameWindow();
  auto edit = [](std::string_view keys) {
    Keys(keys);
    return RunsOut([] { TextEditor(Session().model.ModelText, false); });
  };

  EXPECT_TRUE(edit("\"r\" \"X := 1\" <F8> \"ny\" <Enter>"));
  EXPECT_EQ(Contents("ny.mod"), "X := 1\r\n");
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_FALSE(Session().model.Compiled);

  // A changed model: the question whether to keep it comes first.
  struct Case {
    const char* keys;
    const char* kept;  // ny.mod afterwards
  } cases[] = {
      {"\"r\" \"Z\" <F9> \"n\" \"fald\" <Enter>", "X := 1\r\n"},
      // Kept under another name of an existing model: that one is asked too.
      {"\"r\" \"Z\" <F9> \"j\" \"ny\" <Enter> \"j\" \"fald\" <Enter>", "ZY := Y + 1\r\n"},
  };
  for (const Case& c : cases) {
    Session().model.Compiled = true;
    EXPECT_TRUE(edit(c.keys)) << c.keys;
    EXPECT_EQ(TextView(Session().model.ModelText), "Y := Y + 1\r\n\x1a") << c.keys;
    EXPECT_EQ(TextView(Session().model.ValuesText), "Y := 0\r\n\x1a") << c.keys;
    EXPECT_EQ(Session().model.ModelName, "fald") << c.keys;
    EXPECT_FALSE(Session().model.Unsaved) << c.keys;
    EXPECT_FALSE(Session().model.Compiled) << c.keys;
    EXPECT_EQ(Contents("ny.mod"), c.kept) << c.keys;
  }
}

TEST_F(Library, TheDemonstrationListsAndLoadsItsOwnModelsQuietly) {
  Put("HENFALD.DMO", "N := N - K * N * DT\r\n");
  Put("HENFALD.DVR", "N := 1000\r\n");
  ChooseView();
  const Bytes view = views::ViewSettingsToBytes(Session().viewSettings);
  Put("HENFALD.DPA", std::string(view.begin(), view.end()));
  Put("fald.mod", "m");
  EnterModelSystem(SystemPurpose::Demonstration);
  EXPECT_EQ(Session().catalogue.names, std::vector<std::string>{"HENFALD"});
  ResetViewSettings();
  Keys("");
  Session().input.workString = platform::CurrentDirectory() + "/HENFALD.d";
  EXPECT_FALSE(RunsOut([] { ModelFileAction(FileAction::LoadQuietly); }));
  EXPECT_EQ(Session().key.LastChar, 31);
  EXPECT_EQ(TextView(Session().model.ModelText), "N := N - K * N * DT\r\n\x1a");
  EXPECT_EQ(TextView(Session().model.ValuesText), "N := 1000\r\n\x1a");
  EXPECT_EQ(views::ViewSettingsToBytes(Session().viewSettings), view);
}

}  // namespace
}  // namespace vimra::workbench

namespace vimra::workbench {
namespace {

TEST_F(Library, TheAdjustPanelsConstantsTravelWithTheModelInAFileOfTheirOwn) {
  SetTexts(ValuesTextBytes, ModelTextBytes);
  Session().model.Unsaved = true;
  // Never chosen: the three files alone, as always.
  EXPECT_TRUE(Disk("<F8> \"plain\" <Enter>"));
  EXPECT_FALSE(platform::FileExists("PLAIN.JUS"));

  Session().adjustChoice.constants = {"K", "B"};
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> \"valgt\" <Enter>"));
  EXPECT_EQ(Contents("VALGT.JUS"), "K\r\nB\r\n");

  Session().adjustChoice = {};
  Session().input.workString = "VALGT";
  ModelFileAction(FileAction::LoadQuietly);
  EXPECT_EQ(Session().adjustChoice.constants, (std::vector<std::string>{"K", "B"}));
  Session().input.workString = "PLAIN";
  ModelFileAction(FileAction::LoadQuietly);
  EXPECT_TRUE(Session().adjustChoice.constants.empty());

  // Saved again with none left, and deleted: the file goes with the choice.
  Session().input.workString = "VALGT";
  ModelFileAction(FileAction::LoadQuietly);
  Session().adjustChoice = {};
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> \"valgt\" <Enter> \"j\""));
  EXPECT_FALSE(platform::FileExists("VALGT.JUS"));
  Session().adjustChoice.constants = {"K"};
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> \"valgt\" <Enter> \"j\""));
  EXPECT_TRUE(platform::FileExists("VALGT.JUS"));
  DeleteModel("VALGT");
  EXPECT_FALSE(platform::FileExists("VALGT.JUS"));
}

TEST_F(Library, TheAnimationTextIsAFourthFileOnlyWhenTheModelHasOne) {
  constexpr std::string_view Animation = "VINDUE [-2 .. 2], [-1 .. 1]\r\nKUGLE X, 0, 0.1 GUL\r\nTEKST 0, 0.5, \"h\x9bjde\", X\r\n";
  SetTexts(ValuesTextBytes, ModelTextBytes);
  SetText(Session().model.Animation, std::string(Animation) + "\x1a");
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> \"fjeder\" <Enter>"));
  EXPECT_EQ(Entries(), (std::set<std::string>{"fjeder.ani", "fjeder.mod", "fjeder.vrd", "fjeder.par"}));
  EXPECT_EQ(Contents("FJEDER.ani"), Animation);

  // Another model, with no animation of its own, loaded over it empties the
  // text; F9 on FJEDER brings it back.
  Put("ingen.mod", "X := 2\r\n");
  Session().input.workString = "INGEN";
  ModelFileAction(FileAction::LoadQuietly);
  EXPECT_FALSE(HasAnimation());
  EXPECT_TRUE(Disk("<F9> <Enter>"));
  EXPECT_EQ(Session().model.ModelName, "FJEDER");
  EXPECT_EQ(PlainText(Session().model.Animation), Animation);
  EXPECT_EQ(TextView(Session().model.ModelText), ModelTextBytes);

  // The recovery model keeps it.
  Session().model.Unsaved = true;
  ASSERT_TRUE(KeepUnsavedModel());
  fs::remove(home_ / "VIMRAII.GEN");
  EXPECT_EQ(Contents("GENDANNET.ani"), Animation);

  // Emptied and saved, the old file goes with it; a NAME.ani beside a model
  // that never had one stays where it is and is not written.
  SetText(Session().model.Animation, "\r\n\r\n\x1a");
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> <Enter>"));
  EXPECT_FALSE(platform::FileExists("FJEDER.ani"));
  Put("ingen.ani", "PUNKT 0, 0\r\n");
  Session().input.workString = "FJEDER";
  ModelFileAction(FileAction::LoadQuietly);
  Session().model.Unsaved = true;
  EXPECT_TRUE(Disk("<F8> \"ingen\" <Enter> \"j\""));
  EXPECT_EQ(Contents("ingen.ani"), "PUNKT 0, 0\r\n");

  // Deleting the model deletes its animation.
  Put("fjeder.ani", "PUNKT 0, 0\r\n");
  DeleteModel("FJEDER");
  EXPECT_FALSE(platform::FileExists("FJEDER.ani"));
}

TEST(AdjustedConstants, AFilesLinesAreNamesUpToThreeAndWhatIsNoNameIsPassedOver) {
  struct Case {
    std::string_view text;
    std::vector<std::string> names;
  } cases[] = {
      {"K\r\nB\r\n", {"K", "B"}},
      {"  K  \nDT", {"K", "DT"}},
      {"A\r\nB\r\nC\r\nD\r\n", {"A", "B", "C"}},
      {"\r\n1X\r\nTO ORD\r\nEN_MEGET_LANG_NAVN\r\nM\r", {"M"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseAdjustedConstants(c.text), c.names) << c.text;
    EXPECT_EQ(ParseAdjustedConstants(AdjustedConstantsText(c.names)), c.names) << c.text;
  }
  EXPECT_EQ(AdjustedConstantsFileName({"a/FALD.MOD", "a/FALD.VRD", "a/FALD.PAR", "a/FALD.ANI"}), "a/FALD.JUS");
  EXPECT_EQ(AdjustedConstantsFileName({"fald.mod", "fald.vrd", "fald.par", "fald.ani"}), "fald.jus");
}

TEST(ModelFiles, TextsAreSavedInTheCharacterSetOfTheSettings) {
  const std::string text = "X := 1 { \x91\x9b\x86 }\r\n";
  settings::SetDefaultSettings();
  EXPECT_EQ(ModelFileBytes(text), text);
  settings::Settings().textFilesInUtf8 = true;
  EXPECT_EQ(ModelFileBytes(text), "X := 1 { \xc3\xa6\xc3\xb8\xc3\xa5 }\r\n");
  // Read back, the UTF-8 file is the same text.
  std::string buffer;
  EXPECT_EQ(lang::TextFromFileContents(ModelFileBytes(text), buffer), lang::TextLoad::Loaded);
  EXPECT_EQ(buffer, text + "\x1a");
  settings::SetDefaultSettings();
}

}  // namespace
}  // namespace vimra::workbench
