// The client's registry settings in a sandboxed HKLM: every value with its
// type and size, the start-up value and the uninstall entry.
#include <gtest/gtest.h>

#include <set>

#include "tests/win/install/engine_harness.h"
#include "tests/win/support/reg_set_recorder.h"

namespace {

using engine_test::EngineHarness;
using engine_test::kClientKey;
using engine_test::kWindowsKey;
using testing_support::ReadRegValue;
using testing_support::RegKeyExists;
using testing_support::RegValue;
using testing_support::WriteRegDword;
using testing_support::WriteRegString;

// Tests for the client's settings writer. Each test calls SetupApp::WriteClientSettings (and, in
// two tests, WriteReferrer) against the HKLM keys that the harness opens, then reads the raw
// registry data back. The fixture fills in the folder and path fields before it opens those keys,
// so every test starts from the same paths. A test then sets the wizard checkboxes, option flags
// or server fields and calls the writer, sometimes more than once. The checks cover exact value
// types and byte sizes, and the exact set of value names under each key, so both stale and extra
// values are caught.
const std::string kServerKey = std::string(kClientKey) + "\\Servers\\default";
const std::string kRunKey = std::string(kWindowsKey) + "\\Run";
const std::string kUninstallKey = std::string(kWindowsKey) + "\\Uninstall\\Zemtar Client";

// Expects a REG_SZ of |text| stored with its terminator.
void ExpectString(const std::string& key, const char* name, const std::string& text) {
  // The stored bytes include the trailing NUL, so comparing against text plus one '\0' checks the
  // content, that there is a terminator, and that nothing follows it. The ASSERT leaves only this
  // helper, so the calling test goes on to its later checks.
  RegValue value = ReadRegValue(HKEY_LOCAL_MACHINE, key.c_str(), name);
  ASSERT_TRUE(value.found) << name;
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), value.type) << name;
  EXPECT_EQ(text + '\0', value.data) << name;
}

void ExpectDword(const std::string& key, const char* name, DWORD expected) {
  RegValue value = ReadRegValue(HKEY_LOCAL_MACHINE, key.c_str(), name);
  ASSERT_TRUE(value.found) << name;
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), value.type) << name;
  // The size is checked on its own so that a value of the wrong width fails here, and not only
  // through whatever dword() makes of it.
  EXPECT_EQ(4u, value.data.size()) << name;
  EXPECT_EQ(expected, value.dword()) << name;
}

std::set<std::string> ValueNames(const std::string& key) {
  std::set<std::string> names;
  HKEY handle;
  // A missing key gives an empty set, which lets callers compare sizes without first testing
  // whether the key exists.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return names;
  }
  char name[256];
  for (DWORD i = 0;; ++i) {
    // RegEnumValueA overwrites size with the length of the name it returned, so it must be reset
    // to the buffer size on every pass; the loop ends at the first index that does not succeed.
    DWORD size = sizeof name;
    if (RegEnumValueA(handle, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    names.insert(name);
  }
  RegCloseKey(handle);
  return names;
}

// Returns the current local time as FILETIME ticks (100 ns units since 1601), on the same scale as
// the eight-byte Date value that the writer stores.
ULONGLONG LocalNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME file;
  SystemTimeToFileTime(&now, &file);
  return (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

class ClientSettingsTest : public ::testing::Test {
 protected:
  // These fields are the sources that the expected registry texts below are built from. For
  // example, config_path becomes IniFile in an intranet installation, and client_path is quoted
  // with " -auto" appended for the start-up value.
  ClientSettingsTest() {
    SetupApp& app = harness.app();
    strcpy(app.install_folder, "C:\\Apps\\Zemtar");
    strcpy(app.paths.client_path, "C:\\Apps\\Zemtar\\zemtar.exe");
    strcpy(app.wizard.data_folder, "%APPDATA%\\Zemtar");
    strcpy(app.wizard.temp_folder, "C:\\Temp\\zemtar");
    strcpy(app.wizard.config_path, "C:\\Server Files\\zemtar.ini");
    // The keys are opened after the fields are set, and the writer works through these open
    // handles. FailedFolderValueStopsEverything relies on this by deleting the key underneath
    // them.
    harness.OpenKeys();
  }
  void FillServer(bool tcp, int socks) {
    ServerConfig& server = harness.app().server;
    strcpy(server.host, "intranet.example");
    server.tcp_port = 1504;
    server.udp_port = 1503;
    server.protocol = tcp ? kProtocolTcp : kProtocolUdp;
    server.socks_version = socks;
    // Without a proxy the host is a marker text and the port is zero. The second half of
    // IntranetInstallationStoresTheServer expects exactly these to be stored.
    strcpy(server.socks_host, socks != 0 ? "proxy.example" : "@@@@");
    server.socks_port = socks != 0 ? 1080 : 0;
  }
  EngineHarness harness;
};

TEST_F(ClientSettingsTest, WritesEveryValueOfAPublicInstallation) {
  SetupApp& app = harness.app();
  app.SelectLanguage(1);  // Spanish
  // These two flags are expected to show up as NoIniSelect = 1 and AllowPublic = 0.
  app.option_flags = kOptionNoIniSelect | kOptionNoExtranet;
  // Order is intranet, autostart, desktop: a public installation with the start-up box checked,
  // which gives AutoRun = 1.
  harness.SetBoxes(false, true, false);
  // Stale values from an earlier installation. The client-key ones must be removed, the server key
  // must be left alone, and the Run value must be overwritten.
  WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "IntranetCfg", "old");
  WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "IniFile", "C:\\old.ini");
  WriteRegString(HKEY_LOCAL_MACHINE, kServerKey.c_str(), "Host", "old.example");
  WriteRegString(HKEY_LOCAL_MACHINE, kRunKey.c_str(), "Zemtar", "stale");

  ULONGLONG before = LocalNow();
  ASSERT_TRUE(app.WriteClientSettings());
  ULONGLONG after = LocalNow();

  ExpectString(kClientKey, "RootDir", "C:\\Apps\\Zemtar");
  ExpectString(kClientKey, "DataDir", "%APPDATA%\\Zemtar");
  ExpectString(kClientKey, "TempDir", "C:\\Temp\\zemtar");
  ExpectString(kClientKey, "Lang", "Espa\xF1ol");
  ExpectDword(kClientKey, "Version", 0x1750);
  ExpectDword(kClientKey, "NoIniSelect", 1);
  ExpectDword(kClientKey, "AllowPublic", 0);
  ExpectDword(kClientKey, "AutoRun", 1);
  RegValue date = ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "Date");
  ASSERT_TRUE(date.found);
  EXPECT_EQ(static_cast<DWORD>(REG_BINARY), date.type);
  ASSERT_EQ(8u, date.data.size());
  ULONGLONG stored;
  memcpy(&stored, date.data.data(), 8);  // low word first, little-endian
  // One minute in FILETIME ticks, 60 * 10^7. The two checks allow that much slack on each side of
  // the before/after window around the call.
  const ULONGLONG minute = 60ull * 10000000ull;
  EXPECT_GE(stored + minute, before);
  EXPECT_LE(stored, after + minute);
  // Exactly these values; IntranetCfg and IniFile are gone, the server key of
  // the earlier installation stays.
  std::set<std::string> expected = {"RootDir", "DataDir",     "TempDir",     "Date",   "Lang",
                                    "Version", "NoIniSelect", "AllowPublic", "AutoRun"};
  EXPECT_EQ(expected, ValueNames(kClientKey));
  ExpectString(kServerKey, "Host", "old.example");
  // The server key keeps its single old value; a public installation does not write any server
  // settings.
  EXPECT_EQ(1u, ValueNames(kServerKey).size());

  ExpectString(kRunKey, "Zemtar", "\"C:\\Apps\\Zemtar\\zemtar.exe\" -auto");
  ExpectString(kUninstallKey, "DisplayName", "Zemtar Messenger");
  // The remover is expected in the installation folder, next to the client.
  ExpectString(kUninstallKey, "UninstallString", "\"C:\\Apps\\Zemtar\\zmtremov.exe\"");
  // What "Apps & features" and deployment tools read; the size is that of the
  // files this run installed (none here), in KiB.
  ExpectString(kUninstallKey, "QuietUninstallString",
               "\"C:\\Apps\\Zemtar\\zmtremov.exe\" /S /CLIENT");
  ExpectString(kUninstallKey, "DisplayVersion", "1.7.5.0");
  ExpectString(kUninstallKey, "Publisher", "Zemtar");
  ExpectString(kUninstallKey, "DisplayIcon", "C:\\Apps\\Zemtar\\zemtar.exe,0");
  ExpectString(kUninstallKey, "InstallLocation", "C:\\Apps\\Zemtar");
  ExpectDword(kUninstallKey, "EstimatedSize", 0);
  ExpectDword(kUninstallKey, "NoModify", 1);
  ExpectDword(kUninstallKey, "NoRepair", 1);
  // Ten values: the seven texts checked above plus EstimatedSize, NoModify and NoRepair, so no
  // stray value can hide.
  EXPECT_EQ(10u, ValueNames(kUninstallKey).size());
}

TEST_F(ClientSettingsTest, EstimatedSizeIsTheKiBInstalledRoundedUp) {
  SetupApp& app = harness.app();
  // Expected results are 1, 1, 2 and 3073 KiB: any partial KiB counts as a whole one, and exactly
  // 1024 bytes stays at 1. The writer runs repeatedly on the same keys, so each pass also checks
  // that the value is overwritten.
  for (ULONGLONG bytes : {1ull, 1024ull, 1025ull, 3ull * 1024 * 1024 + 1}) {
    app.installed_bytes = bytes;
    ASSERT_TRUE(app.WriteClientSettings());
    ExpectDword(kUninstallKey, "EstimatedSize", static_cast<DWORD>((bytes + 1023) / 1024));
  }
}

TEST_F(ClientSettingsTest, IntranetInstallationStoresTheServer) {
  SetupApp& app = harness.app();
  // Only the intranet box is checked, and option_flags are left at the fixture's default, so the
  // expected flags flip to NoIniSelect 0 and AllowPublic 1.
  harness.SetBoxes(true, false, false);
  FillServer(true, 5);
  ASSERT_TRUE(app.WriteClientSettings());
  ExpectString(kClientKey, "IniFile", "C:\\Server Files\\zemtar.ini");
  ExpectString(kClientKey, "Lang", "English");
  ExpectDword(kClientKey, "NoIniSelect", 0);
  ExpectDword(kClientKey, "AllowPublic", 1);
  ExpectString(kServerKey, "Host", "intranet.example");
  ExpectDword(kServerKey, "TcpPort", 1504);
  ExpectDword(kServerKey, "UdpPort", 1503);
  ExpectString(kServerKey, "Protocol", "tcp");
  ExpectString(kServerKey, "SocksHost", "proxy.example");
  ExpectDword(kServerKey, "SocksPort", 1080);
  ExpectDword(kServerKey, "SocksEnabled", 1);
  ExpectDword(kServerKey, "SocksVersion", 5);
  // Eight values, each of them checked above; tcp is stored as text and the ports as DWORDs.
  EXPECT_EQ(8u, ValueNames(kServerKey).size());

  // A second write over the same key, changing to UDP with no proxy, must replace every server
  // value.
  FillServer(false, 0);
  ASSERT_TRUE(app.WriteClientSettings());
  ExpectString(kServerKey, "Protocol", "udp");
  ExpectString(kServerKey, "SocksHost", "@@@@");
  ExpectDword(kServerKey, "SocksPort", 0);
  ExpectDword(kServerKey, "SocksEnabled", 0);
  ExpectDword(kServerKey, "SocksVersion", 0);

  // A later public installation deletes IniFile and leaves the server key.
  harness.SetBoxes(false, false, false);
  ASSERT_TRUE(app.WriteClientSettings());
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "IniFile").found);
  ExpectString(kServerKey, "Host", "intranet.example");
}

// Every text value is handed to RegSetValueExA with its terminator counted
// in the size: Windows stores exactly the bytes it is given, so a size one
// short leaves the client a text without its end. (Wine stores the
// terminator anyway, which is why the stored values above cannot show this.)
TEST_F(ClientSettingsTest, EveryTextIsHandedOverWithItsTerminator) {
  SetupApp& app = harness.app();
  // All three boxes are checked and a proxy is set so that every optional text value gets written.
  harness.SetBoxes(true, true, true);
  FillServer(true, 5);
  // The start-up value is written only when the Run key already exists (see RunKeyIsNeverCreated),
  // so the key is created here to get Zemtar recorded.
  WriteRegString(HKEY_LOCAL_MACHINE, kRunKey.c_str(), "Zemtar", "stale");  // the key exists
  testing_support::RegSetValueRecorder recorder;
  ASSERT_TRUE(recorder.installed());
  app.WriteReferrer();
  ASSERT_TRUE(app.WriteClientSettings());
  std::set<std::string> texts;
  for (const auto& write : recorder.writes()) {
    if (write.type != REG_SZ) continue;
    texts.insert(write.name);
    // write.size is the byte count passed to RegSetValueExA; for a text it must be its length plus
    // one.
    EXPECT_EQ(write.text.size() + 1, write.size) << write.name << " = " << write.text;
  }
  std::set<std::string> expected = {"Name",     "Url",       "RootDir", "DataDir",
                                    "TempDir",  "Lang",      "IniFile", "Host",
                                    "Protocol", "SocksHost", "Zemtar",  "DisplayName",
                                    "UninstallString", "DisplayVersion", "Publisher",
                                    "DisplayIcon", "InstallLocation", "QuietUninstallString"};
  // Eighteen names: two from WriteReferrer and the rest from WriteClientSettings. The comparison
  // also proves that no text value was skipped, since only REG_SZ writes are collected.
  EXPECT_EQ(expected, texts);
}

TEST_F(ClientSettingsTest, AutoRunFollowsTheBoxAndTheOverride) {
  SetupApp& app = harness.app();
  struct Case {
    bool box;
    bool override_set;
    DWORD auto_run;
  } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
  for (const Case& c : cases) {
    // The Run key is recreated each pass, so that the start-up value is checked whatever the
    // earlier pass left behind.
    WriteRegString(HKEY_LOCAL_MACHINE, kRunKey.c_str(), "Zemtar", "stale");
    harness.SetBoxes(false, c.box, false);
    app.option_flags = c.override_set ? kOptionGLAutoStart : 0;
    ASSERT_TRUE(app.WriteClientSettings());
    ExpectDword(kClientKey, "AutoRun", c.auto_run);
    // The start-up value is written whatever the choice.
    ExpectString(kRunKey, "Zemtar", "\"C:\\Apps\\Zemtar\\zemtar.exe\" -auto");
  }
}

TEST_F(ClientSettingsTest, RunKeyIsNeverCreated) {
  // The sandboxed HKLM starts without a Run key; the call must still succeed and still write the
  // uninstall entry.
  ASSERT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kRunKey.c_str()));
  ASSERT_TRUE(harness.app().WriteClientSettings());
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kRunKey.c_str()));
  ExpectString(kUninstallKey, "DisplayName", "Zemtar Messenger");
}

TEST_F(ClientSettingsTest, FailedFolderValueStopsEverything) {
  // Putting some other value in the Run key makes it exist, so a missing Zemtar value afterwards
  // shows that the writer stopped early, not that the key was absent.
  WriteRegDword(HKEY_LOCAL_MACHINE, kRunKey.c_str(), "Other", 1);
  // The client key is deleted under the open handle: every write to it fails.
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR"));
  EXPECT_FALSE(harness.app().WriteClientSettings());
  // Neither the start-up value nor the uninstall key appears, so the failure is reported before
  // either of them is written.
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, kRunKey.c_str(), "Zemtar").found);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey.c_str()));
}

TEST_F(ClientSettingsTest, ReferrerValues) {
  harness.app().WriteReferrer();
  std::string key = std::string(kClientKey) + "\\Referrer";
  // Id, Name and Url come from the referrer fields that the harness constructor sets (7, the test
  // name and the URL).
  ExpectDword(key, "Id", 7);
  ExpectString(key, "Name", "Test Referrer");
  ExpectString(key, "Url", "http://referrer.example/");
  EXPECT_EQ(3u, ValueNames(key).size());
}

}  // namespace
