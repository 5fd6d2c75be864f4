// SetupApp construction and destruction under Wine.
#include <gtest/gtest.h>

#include "setup/setup_app.h"
#include "tests/win/support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

TEST(SetupApp, ConstructionStartsEmptyAndReadsIni) {
  SetupApp app(GetModuleHandleA(nullptr), "/x -INI\"C:\\Server Files\\zemtar.ini\" -y");
  EXPECT_EQ(nullptr, app.owner_window);
  EXPECT_STREQ("", app.install_folder);
  EXPECT_STREQ("", app.config_path);
  EXPECT_STREQ("", app.payload_copy_path);
  EXPECT_EQ(nullptr, app.zip_library);
  EXPECT_EQ(nullptr, app.payload);
  EXPECT_EQ(0u, app.option_flags);
  EXPECT_EQ(1, app.report_extract_failures);
  EXPECT_EQ(1, app.explicit_config_given);
  EXPECT_STREQ("C:\\Server Files\\zemtar.ini", app.explicit_config_path);
  EXPECT_NE(nullptr, app.large_font);
  EXPECT_NE(nullptr, app.bold_font);
  EXPECT_EQ(148u, app.os_version.dwOSVersionInfoSize);
  EXPECT_NE(0u, app.os_version.dwMajorVersion);
}

TEST(SetupApp, EmptyCommandLineLeavesNoExplicitFile) {
  SetupApp app(GetModuleHandleA(nullptr), "");
  EXPECT_EQ(0, app.explicit_config_given);
  EXPECT_STREQ("", app.explicit_config_path);
  SetupApp spaced(GetModuleHandleA(nullptr), "-Ini C:\\z.ini");
  EXPECT_EQ(0, spaced.explicit_config_given);
}

TEST(SetupApp, FontsAreArialOfTheGivenHeights) {
  SetupApp app(GetModuleHandleA(nullptr), "");
  LOGFONTA large, bold;
  ASSERT_NE(0, GetObjectA(app.large_font, sizeof large, &large));
  ASSERT_NE(0, GetObjectA(app.bold_font, sizeof bold, &bold));
  EXPECT_EQ(-21, large.lfHeight);
  EXPECT_EQ(400, large.lfWeight);
  EXPECT_EQ(-11, bold.lfHeight);
  EXPECT_EQ(600, bold.lfWeight);
  EXPECT_STREQ("Arial", bold.lfFaceName);
}

TEST(SetupApp, DestructionDeletesOnlyThePayloadCopy) {
  ScopedTempDir dir;
  std::string copy = dir.Join("zmclient0.zip");
  std::string ini = dir.Join("setup.ini");
  ASSERT_TRUE(WriteWholeFile(copy, "zip"));
  ASSERT_TRUE(WriteWholeFile(ini, "[Setup]\r\n"));
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    strcpy(app.payload_copy_path, copy.c_str());
    strcpy(app.config_path, ini.c_str());
  }
  EXPECT_FALSE(FileExists(copy));
  EXPECT_TRUE(FileExists(ini));
}

TEST(RunSettings, CheckBoxHelpersFollowTheBox) {
  HWND box = CreateWindowA("BUTTON", "x", BS_AUTOCHECKBOX | WS_CHILD, 0, 0, 10, 10,
                           CreateWindowA("STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr,
                                         nullptr, nullptr),
                           reinterpret_cast<HMENU>(110), nullptr, nullptr);
  HWND parent = GetParent(box);
  SetChecked(parent, 110, 7);
  EXPECT_TRUE(IsChecked(parent, 110));
  SetChecked(parent, 110, 0);
  EXPECT_FALSE(IsChecked(parent, 110));
  DestroyWindow(parent);
}

}  // namespace
