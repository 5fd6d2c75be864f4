// The Advanced options dialog opened from the wizard's last page, driven as
// a user would: texts in the language in force, the Intranet-dependent
// options, OK, Cancel, Reset and the close box.
#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "setup/setup_app.h"
#include "tests/win/wizard/wizard_harness.h"

namespace {

namespace wd = window_driver;
using testing_support::WriteWholeFile;
using wizard_test::ClickAndSettle;
using wizard_test::Expected;
using wizard_test::PageOf;
using wizard_test::TestIni;
using wizard_test::ValidServerIni;
using wizard_test::WizardHarness;

constexpr DWORD kFourOptions =
    kOptionNoExtranet | kOptionNoIniSelect | kOptionGLAutoStart | kOptionSkipSharedFiles;

// Goes from page 1 to page 3 and opens the Advanced dialog; returns it.
HWND OpenAdvanced(HWND wizard, const std::string& code = "en") {
  while (PageOf(wizard) < 2) ClickAndSettle(wizard, IDOK);
  wd::Click(wizard, IDC_WIZ_ADVANCED);
  HWND advanced = wd::WaitForDialog(GetCurrentProcessId(), Expected("Advanced", code));
  if (advanced != nullptr) wd::Settle(advanced);
  return advanced;
}

void CloseWith(HWND advanced, int button) {
  wd::Click(advanced, button);
  EXPECT_TRUE(wd::WaitGone(advanced));
}

TEST(Advanced, OpensInTheLanguageInForceWithTheFolders) {
  WizardHarness harness;
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    for (const char* name : {"Deutsch", "Nederlands"}) {
      std::string code = std::string(name) == "Deutsch" ? "de" : "nl";
      while (PageOf(wizard) > 0) ClickAndSettle(wizard, IDCANCEL);
      ASSERT_TRUE(wd::SelectListItem(wizard, IDC_WIZ_LANGUAGES, name));
      HWND advanced = OpenAdvanced(wizard, code);
      ASSERT_NE(nullptr, advanced) << name;
      const std::pair<int, const char*> texts[] = {
          {IDC_ADV_DATA_LABEL, "DataDir"},      {IDC_ADV_TEMP_LABEL, "TempDir"},
          {IDC_ADV_NO_INI_SELECT, "NoIniSelect"}, {IDC_ADV_NO_EXTRANET, "NoExtranet"},
          {IDC_ADV_GL_AUTOSTART, "GLAutoStart"}, {IDC_ADV_SKIP_SHARED, "SkipSharedFiles"},
          {IDC_ADV_SKIP_HELP, "SkipSharedHelp"}, {IDC_ADV_RESET, "Reset"},
      };
      for (const auto& t : texts) EXPECT_EQ(Expected(t.second, code), wd::ItemText(advanced, t.first));
      EXPECT_EQ("OK", wd::ItemText(advanced, IDOK));
      EXPECT_EQ("Cancel", wd::ItemText(advanced, IDCANCEL));
      EXPECT_EQ(app.wizard.data_folder, wd::ItemText(advanced, IDC_ADV_DATA_DIR));
      EXPECT_EQ(app.wizard.temp_folder, wd::ItemText(advanced, IDC_ADV_TEMP_DIR));
      EXPECT_EQ(nullptr, GetWindow(advanced, GW_OWNER));
      // The wizard is not disabled while the dialog is open.
      EXPECT_TRUE(IsWindowEnabled(wizard));
      CloseWith(advanced, IDCANCEL);
    }
  });
}

TEST(Advanced, OkTakesTheBoxesAndFolders) {
  WizardHarness harness;
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    std::string data_before = app.wizard.data_folder;
    std::string temp_before = app.wizard.temp_folder;
    HWND advanced = OpenAdvanced(wizard);
    ASSERT_NE(nullptr, advanced);
    EXPECT_FALSE(wd::IsItemChecked(advanced, IDC_ADV_GL_AUTOSTART));
    EXPECT_FALSE(wd::IsItemChecked(advanced, IDC_ADV_SKIP_SHARED));
    wd::SetItemChecked(advanced, IDC_ADV_GL_AUTOSTART, true);
    wd::SetItemChecked(advanced, IDC_ADV_SKIP_SHARED, true);
    wd::SetItemText(advanced, IDC_ADV_DATA_DIR, "D:\\Zemtar Data\\");
    // A change of letter case alone is not taken.
    std::string upper = temp_before;
    CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
    ASSERT_NE(upper, temp_before);
    wd::SetItemText(advanced, IDC_ADV_TEMP_DIR, upper);
    CloseWith(advanced, IDOK);
    EXPECT_EQ(kOptionGLAutoStart | kOptionSkipSharedFiles, app.option_flags & kFourOptions);
    EXPECT_STREQ("D:\\Zemtar Data", app.wizard.data_folder);
    EXPECT_EQ(temp_before, app.wizard.temp_folder);

    // A later visit shows the state and can switch an option off again.
    advanced = OpenAdvanced(wizard);
    ASSERT_NE(nullptr, advanced);
    EXPECT_TRUE(wd::IsItemChecked(advanced, IDC_ADV_GL_AUTOSTART));
    EXPECT_TRUE(wd::IsItemChecked(advanced, IDC_ADV_SKIP_SHARED));
    EXPECT_EQ("D:\\Zemtar Data", wd::ItemText(advanced, IDC_ADV_DATA_DIR));
    wd::SetItemChecked(advanced, IDC_ADV_SKIP_SHARED, false);
    // Letters of code page 1252 count as letters too.
    wd::SetItemText(advanced, IDC_ADV_DATA_DIR, "D:\\ZEMTAR DATA");
    wd::SetItemText(advanced, IDC_ADV_TEMP_DIR, "E:\\Donn\xE9\x65s");
    CloseWith(advanced, IDOK);
    EXPECT_EQ(kOptionGLAutoStart, app.option_flags & kFourOptions);
    EXPECT_STREQ("D:\\Zemtar Data", app.wizard.data_folder);
    EXPECT_STREQ("E:\\Donn\xE9\x65s", app.wizard.temp_folder);

    advanced = OpenAdvanced(wizard);
    ASSERT_NE(nullptr, advanced);
    wd::SetItemText(advanced, IDC_ADV_TEMP_DIR, "e:\\DONN\xC9\x45S\\");
    CloseWith(advanced, IDOK);
    EXPECT_STREQ("E:\\Donn\xE9\x65s", app.wizard.temp_folder);
    EXPECT_NE(data_before, app.wizard.data_folder);
  });
}

TEST(Advanced, CancelAndCloseBoxKeepEverything) {
  WizardHarness harness;
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    std::string data_before = app.wizard.data_folder;
    for (int how = 0; how < 3; ++how) {
      HWND advanced = OpenAdvanced(wizard);
      ASSERT_NE(nullptr, advanced);
      wd::SetItemChecked(advanced, IDC_ADV_GL_AUTOSTART, true);
      wd::SetItemText(advanced, IDC_ADV_DATA_DIR, "X:\\Other");
      if (how == 0) {
        CloseWith(advanced, IDCANCEL);
      } else if (how == 1) {
        wd::PressKey(advanced, VK_ESCAPE);
        EXPECT_TRUE(wd::WaitGone(advanced));
      } else {
        PostMessageA(advanced, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(wd::WaitGone(advanced));
      }
      EXPECT_EQ(0u, app.option_flags & kFourOptions) << how;
      EXPECT_EQ(data_before, app.wizard.data_folder) << how;
    }
  });
}

TEST(Advanced, ResetThenCancelKeepsTheDefaults) {
  WizardHarness harness;
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    std::string data_default = app.wizard.data_folder_default;
    std::string temp_default = app.wizard.temp_folder_default;
    HWND advanced = OpenAdvanced(wizard);
    ASSERT_NE(nullptr, advanced);
    wd::SetItemText(advanced, IDC_ADV_DATA_DIR, "D:\\Elsewhere");
    wd::SetItemText(advanced, IDC_ADV_TEMP_DIR, "D:\\Tmp");
    wd::SetItemChecked(advanced, IDC_ADV_GL_AUTOSTART, true);
    CloseWith(advanced, IDOK);
    ASSERT_STREQ("D:\\Elsewhere", app.wizard.data_folder);

    advanced = OpenAdvanced(wizard);
    ASSERT_NE(nullptr, advanced);
    ClickAndSettle(advanced, IDC_ADV_RESET);
    EXPECT_EQ(data_default, wd::ItemText(advanced, IDC_ADV_DATA_DIR));
    EXPECT_EQ(temp_default, wd::ItemText(advanced, IDC_ADV_TEMP_DIR));
    EXPECT_TRUE(wd::IsItemChecked(advanced, IDC_ADV_GL_AUTOSTART));  // boxes untouched
    CloseWith(advanced, IDCANCEL);
    EXPECT_EQ(data_default, app.wizard.data_folder);
    EXPECT_EQ(temp_default, app.wizard.temp_folder);
    EXPECT_EQ(kOptionGLAutoStart, app.option_flags & kFourOptions);
  });
}

TEST(Advanced, IntranetOptionsFollowTheIntranetBox) {
  WizardHarness harness(TestIni());
  std::string server_file = harness.dir().Join("server.ini");
  WriteWholeFile(server_file, ValidServerIni());
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    ClickAndSettle(wizard, IDOK);
    wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, true);
    wd::SetItemText(wizard, IDC_WIZ_CONFIG_FILE, server_file);
    HWND advanced = OpenAdvanced(wizard);
    ASSERT_NE(nullptr, advanced);
    EXPECT_TRUE(wd::IsEnabled(advanced, IDC_ADV_NO_EXTRANET));
    EXPECT_TRUE(wd::IsEnabled(advanced, IDC_ADV_NO_INI_SELECT));
    wd::SetItemChecked(advanced, IDC_ADV_NO_EXTRANET, true);
    wd::SetItemChecked(advanced, IDC_ADV_NO_INI_SELECT, true);
    CloseWith(advanced, IDOK);
    EXPECT_EQ(kOptionNoExtranet | kOptionNoIniSelect, app.option_flags & kFourOptions);

    // Turning Intranet off without opening the dialog leaves them set.
    ClickAndSettle(wizard, IDCANCEL);
    wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, false);
    ClickAndSettle(wizard, IDOK);
    ASSERT_EQ(2, PageOf(wizard));
    EXPECT_EQ(kOptionNoExtranet | kOptionNoIniSelect, app.option_flags & kFourOptions);

    // Opening it switches them off at once, also when it is then cancelled.
    advanced = OpenAdvanced(wizard);
    ASSERT_NE(nullptr, advanced);
    EXPECT_EQ(0u, app.option_flags & kFourOptions);
    EXPECT_FALSE(wd::IsEnabled(advanced, IDC_ADV_NO_EXTRANET));
    EXPECT_FALSE(wd::IsEnabled(advanced, IDC_ADV_NO_INI_SELECT));
    EXPECT_FALSE(wd::IsItemChecked(advanced, IDC_ADV_NO_EXTRANET));
    EXPECT_FALSE(wd::IsItemChecked(advanced, IDC_ADV_NO_INI_SELECT));
    CloseWith(advanced, IDCANCEL);
    EXPECT_EQ(0u, app.option_flags & kFourOptions);

    // Back with Intranet on, the boxes are usable again and clear.
    ClickAndSettle(wizard, IDCANCEL);
    wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, true);
    advanced = OpenAdvanced(wizard);
    ASSERT_NE(nullptr, advanced);
    EXPECT_TRUE(wd::IsEnabled(advanced, IDC_ADV_NO_EXTRANET));
    EXPECT_FALSE(wd::IsItemChecked(advanced, IDC_ADV_NO_EXTRANET));
    CloseWith(advanced, IDOK);
    EXPECT_EQ(0u, app.option_flags & kFourOptions);
  });
}

}  // namespace
