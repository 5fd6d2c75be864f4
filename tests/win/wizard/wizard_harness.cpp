#include "tests/win/wizard/wizard_harness.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/text.h"
#include "resources/resource_ids.h"

namespace wizard_test {

namespace wd = window_driver;
using testing_support::WriteRegString;
using testing_support::WriteWholeFile;

const char* const kCodes[6] = {"en", "es", "de", "pt", "se", "nl"};

namespace {

const char* const kKeys[] = {
    "Exit",        "Prev",          "Next",           "Install",      "Advanced",
    "Reset",       "Intra",         "File",           "Folder",       "Installing",
    "InstallDir",  "InstallOk",     "iCore",          "iBin",         "iSkin",
    "iSound",      "iLang",         "iExtApp",        "iConfig",      "iIcons",
    "iStart",      "DataDir",       "TempDir",        "NetTypes",     "Options",
    "AutoStart",   "GLAutoStart",   "DeskIcon",       "DirCreateFail", "DirCreateAsk",
    "DirReplaceAsk", "ExpandFail",  "RegOpenFail",    "BadIniFile",   "NoIniSelect",
    "NoExtranet",  "SkipSharedFiles", "SkipSharedHelp", "Page1Help",  "Page2Help",
    "Page3Help",
};

bool IsHelpKey(const std::string& key) { return key.find("Help") != std::string::npos; }

// A 40 x 20 red picture as a 24-bit BMP file.
std::string RedBitmap() {
  const int width = 40, height = 20, row = 120;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + row * height;
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::string data(reinterpret_cast<const char*>(&file), sizeof file);
  data.append(reinterpret_cast<const char*>(&info), sizeof info);
  for (int i = 0; i < width * height; ++i) data += std::string("\x00\x00\xFF", 3);
  return data;
}

}  // namespace

std::string Expected(const std::string& key, const std::string& code) {
  std::string text = key + "[" + code + "]";
  if (IsHelpKey(key)) text += "\nsecond line";
  return text;
}

std::string TestIni(const std::string& setup_extra, int servers_default) {
  std::string ini =
      "[Setup]\r\nVersion=1703\r\nApp=Zemtar\r\nExe=zemtar.exe\r\n" + setup_extra +
      "\r\n[Referrer]\r\nID=7\r\nName=Test Referrer\r\nURL=http://referrer.example/\r\n"
      "[Servers]\r\nDefault=" + std::to_string(servers_default) +
      "\r\n[Server.Default]\r\nHost=setupini.example\r\nTcpPort=1504\r\nUdpPort=1503\r\n";
  for (const char* code : kCodes) {
    ini += std::string("[lang.") + code + "]\r\n";
    for (const char* key : kKeys) {
      ini += std::string(key) + "=" + key + "[" + code + "]";
      if (IsHelpKey(key)) ini += "\\nsecond line";
      ini += "\r\n";
    }
  }
  return ini;
}

std::string ValidServerIni() {
  return "[Setup]\r\nVersion=1703\r\n[Server.Default]\r\nHost=intranet.example\r\n"
         "TcpPort=2504\r\nUdpPort=2503\r\nProtocol=tcp\r\n";
}

WizardHarness::WizardHarness(const std::string& ini_text, const std::string& command_line)
    : sandbox_(false) {
  ini_path_ = dir_.Join("setup.ini");
  WriteWholeFile(ini_path_, ini_text);
  std::string bitmap = dir_.Join("about.bmp");
  WriteWholeFile(bitmap, RedBitmap());
  WriteRegString(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir", "C:\\Program Files");

  app_.reset(new SetupApp(GetModuleHandleA(nullptr), command_line.c_str()));
  g_app = app_.get();
  SetupApp& app = *app_;
  app.SelectLanguage(0);
  SHGetMalloc(&app.shell_malloc);
  zt::CopyText(app.temp_folder, dir_.path().c_str());
  zt::CopyText(app.config_path, ini_path_.c_str());
  zt::CopyText(app.client_exe, "zemtar.exe");
  zt::CopyText(app.caption, "Zemtar");
  zt::CopyText(g_default_folder_suffix, "\\Zemtar");
  app.referrer_id = 7;
  zt::CopyText(app.referrer_name, "Test Referrer");
  zt::CopyText(app.referrer_url, "http://referrer.example/");
  zt::CopyText(app.banner.bitmap_path, bitmap.c_str());
  zt::CopyText(app.banner.banner_text, "Zemtar\nVersion 1.7.5-0\n");
  app.banner.banner_text_length = static_cast<unsigned>(zt::TextLength(app.banner.banner_text));
  app.banner.Load();
}

WizardHarness::~WizardHarness() {
  app_.reset();
  g_app = nullptr;
}

INT_PTR WizardHarness::Run(const std::function<void(HWND wizard)>& script) {
  const DWORD pid = GetCurrentProcessId();
  volatile DWORD* flags = &app_->option_flags;
  std::thread driver([&] {
    HWND wizard = wd::WaitForDialogWith(pid, IDC_WIZ_LANGUAGES);
    if (wizard == nullptr) {
      ADD_FAILURE() << "the wizard did not open";
      return;
    }
    if (!wd::WaitUntil([&] { return (*flags & kOptionWizardFilled) != 0; })) {
      ADD_FAILURE() << "the wizard's initial values never arrived";
    } else {
      wd::Settle(wizard);
      script(wizard);
    }
    // Leave nothing open: the dialog runs on the test's thread.
    for (int i = 0; i < 20 && IsWindow(wizard) && IsWindowVisible(wizard); ++i) {
      CloseOthers(wizard);
      PostMessageA(wizard, WM_CLOSE, 0, 0);
      wd::WaitGone(wizard, 500);
    }
  });
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_WIZARD),
                                   nullptr, WizardDialogProc, 0);
  driver.join();
  return result;
}

int PageOf(HWND wizard) {
  bool page1 = wd::IsVisible(wizard, IDC_WIZ_INSTALL_DIR) && wd::IsVisible(wizard, IDC_WIZ_BROWSE_DIR);
  bool page2 = wd::IsVisible(wizard, IDC_WIZ_INTRANET) &&
               wd::IsVisible(wizard, IDC_WIZ_CONFIG_FILE) &&
               wd::IsVisible(wizard, IDC_WIZ_BROWSE_CONFIG);
  bool page3 = wd::IsVisible(wizard, IDC_WIZ_DESKTOP) && wd::IsVisible(wizard, IDC_WIZ_AUTOSTART) &&
               wd::IsVisible(wizard, IDC_WIZ_ADVANCED);
  int visible = (page1 ? 1 : 0) + (page2 ? 1 : 0) + (page3 ? 1 : 0);
  if (visible != 1) return -1;
  return page1 ? 0 : page2 ? 1 : 2;
}

void ClickAndSettle(HWND dialog, int control_id) {
  wd::Click(dialog, control_id);
  wd::Settle(dialog);
}

void CloseOthers(HWND keep) {
  for (HWND window : wd::TopLevelWindows(GetCurrentProcessId())) {
    if (window == keep) continue;
    if (wd::IsMessageBox(window)) {
      PostMessageA(window, WM_COMMAND, IDOK, 0);
      PostMessageA(window, WM_COMMAND, IDNO, 0);
    } else {
      PostMessageA(window, WM_CLOSE, 0, 0);
    }
    wd::WaitGone(window, 2000);
  }
}

}  // namespace wizard_test
