// Whole installation runs: the progress dialog on this thread, its questions
// answered like a user would, against a payload made by the test (and the
// sample payload of the build when there is one), with a stand-in client that
// records how it was started.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/run_log.h"
#include "install/user_launch.h"
#include "tests/win/install/engine_harness.h"

namespace {

using engine_test::DirCreateAskText;
using engine_test::EngineHarness;
using engine_test::ExpandFailText;
using engine_test::ExpectedLayout;
using engine_test::FixtureListings;
using engine_test::FixtureMembers;
using engine_test::kClientKey;
using engine_test::Launch;
using engine_test::ListFiles;
using engine_test::Members;
using engine_test::ProgressRecorder;
using engine_test::TestIni;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::MessageBoxWatcher;
using testing_support::ProgramFolder;
using testing_support::ReadRegValue;
using testing_support::ReadWholeFile;

const std::vector<std::string> kAllSteps = {
    "Core files",         "Multilingual support", "Interface (Skins)",
    "Sounds",             "Support files",        "Ext.Applications support",
    "Configuring..",      "Creating iconos",      "Starting the application"};

class InstallRunTest : public ::testing::Test {
 protected:
  InstallRunTest() {
    members = FixtureMembers();
    members["zemtar.exe"] = ReadWholeFile(ProgramFolder() + "\\install_stand_in_client.exe");
    harness.UseIni(TestIni(FixtureListings()));
    harness.RedirectShellFolders();
    harness.OpenKeys();
    install = harness.app().install_folder;
    record = install.substr(0, install.rfind('\\')) + "\\launch.txt";
  }

  // Runs the installation; |end_tick| gets the tick when the dialog had ended.
  bool Run(DWORD* end_tick = nullptr) {
    bool result = harness.app().RunInstallation();
    if (end_tick != nullptr) *end_tick = GetTickCount();
    return result;
  }

  Launch WaitForLaunch() { return engine_test::WaitForLaunch(record); }

  void ExpectLayout() {
    std::map<std::string, std::string> layout = ExpectedLayout(harness.app().config_path, "zemtar.exe");
    std::vector<std::string> expected_files = {"bin\\zlib.dll"};
    for (auto& entry : layout) {
      if (FileExists(install + "\\" + entry.first) || entry.second != "zmthook.dll") {
        expected_files.push_back(entry.first);
      }
    }
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(expected_files, ListFiles(install));
    for (auto& entry : layout) {
      std::string member;
      if (!harness.ReadMember(entry.second, &member)) continue;  // an optional member
      EXPECT_EQ(member, ReadWholeFile(install + "\\" + entry.first)) << entry.first;
    }
    EXPECT_EQ(ReadWholeFile(harness.app().zip_library_path),
              ReadWholeFile(install + "\\bin\\zlib.dll"));
  }

  EngineHarness harness;
  Members members;
  std::string record, install;
};

TEST_F(InstallRunTest, FreshInstallationPutsEverythingInPlaceAndStartsTheClient) {
  ASSERT_TRUE(harness.UsePayload(members));
  harness.SetBoxes(false, true, true);
  SetupApp& app = harness.app();
  strcat(app.install_folder, "\\");  // typed with a trailing backslash
  SetEnvironmentVariableA("ZT_TEST_BASE", harness.root().c_str());
  strcpy(app.wizard.data_folder, "%ZT_TEST_BASE%\\Data Folder\\");
  std::string unexpanded = harness.Join("%ZT_NO_SUCH_VARIABLE%");
  strcpy(app.wizard.temp_folder, unexpanded.c_str());

  ProgressRecorder recorder;
  MessageBoxWatcher boxes({IDYES});
  DWORD end_tick;
  ASSERT_TRUE(Run(&end_tick));
  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_EQ(DirCreateAskText(install), boxes.seen()[0].text);

  // Headline, title and steps, in order, with the pause before the end.
  EXPECT_EQ(kAllSteps, recorder.steps());
  std::vector<std::string> headlines, titles;
  for (auto& entry : recorder.entries()) {
    if (entry.control == 102) {
      headlines.push_back(entry.text);
      EXPECT_EQ(app.large_font, entry.font);
    }
    if (entry.control == 0) titles.push_back(entry.text);
  }
  EXPECT_EQ(std::vector<std::string>({"Installing...", "Installation complete!"}), headlines);
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ("Zemtar", titles[0]);
  DWORD start_tick = recorder.entries().back().tick;
  EXPECT_GE(end_tick - start_tick, 2400u);
  EXPECT_LT(end_tick - start_tick, testing_support::ScaledMs(10000));

  // Paths: the client path has one backslash; the data folder is made under
  // its expanded name and stored as entered; an unknown variable stays.
  EXPECT_EQ(install + "\\zemtar.exe", std::string(app.paths.client_path));
  EXPECT_TRUE(FolderExists(harness.Join("Data Folder")));
  EXPECT_EQ(unexpanded, app.paths.temp_folder);
  EXPECT_TRUE(FolderExists(unexpanded));
  EXPECT_EQ("%ZT_TEST_BASE%\\Data Folder",
            ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "DataDir").text());
  EXPECT_EQ(install, ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "RootDir").text());
  EXPECT_EQ(1u, ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "AutoRun").dword());
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "IniFile").found);

  ExpectLayout();
  EXPECT_TRUE(FileExists(harness.common_programs() + "\\Zemtar Messaging System\\Zemtar Client.lnk"));
  EXPECT_TRUE(FileExists(harness.common_desktop() + "\\Zemtar.lnk"));

  // Wine gives every process a full elevated token: the desktop's shell
  // starts the client, and quotes its path as it builds the command line.
  ASSERT_TRUE(RunsElevatedUnderUac(app.os_version));
  Launch launch = WaitForLaunch();
  ASSERT_TRUE(launch.started);
  EXPECT_EQ("\"" + install + "\\zemtar.exe\" -SetupInit", launch.command);
  EXPECT_EQ(install, launch.folder);
  EXPECT_EQ("explorer.exe", launch.parent);
}

TEST_F(InstallRunTest, IntranetRunOverAnEarlierInstallation) {
  members.erase("zmthook.dll");  // optional: no message
  ASSERT_TRUE(harness.UsePayload(members));
  SetupApp& app = harness.app();
  ASSERT_TRUE(app.EnsureFolder(nullptr, install.c_str(), false));
  app.installed_before = 1;  // no question about the recorded folder
  strcpy(app.wizard.config_path, "C:\\Server\\client\\zemtar.ini");
  strcpy(app.server.host, "intranet.example");
  app.server.tcp_port = 1504;
  app.server.udp_port = 1503;
  app.server.protocol = kProtocolTcp;
  strcpy(app.server.socks_host, "@@@@");
  harness.SetBoxes(true, false, false);

  MessageBoxWatcher boxes;
  ASSERT_TRUE(Run());
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_FALSE(FileExists(install + "\\bin\\zmthook.dll"));
  ExpectLayout();
  EXPECT_EQ("C:\\Server\\client\\zemtar.ini",
            ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "IniFile").text());
  EXPECT_EQ("tcp", ReadRegValue(HKEY_LOCAL_MACHINE,
                                (std::string(kClientKey) + "\\Servers\\default").c_str(), "Protocol")
                       .text());
  EXPECT_FALSE(FileExists(harness.common_desktop() + "\\Zemtar.lnk"));

  Launch launch = WaitForLaunch();
  ASSERT_TRUE(launch.started);
  EXPECT_EQ("\"" + install + "\\zemtar.exe\" -SetupInit -Intranet", launch.command);
  EXPECT_EQ(install, launch.folder);
  EXPECT_EQ("explorer.exe", launch.parent);
}

TEST_F(InstallRunTest, SkippedSharedFilesGoStraightToTheSettings) {
  ASSERT_TRUE(harness.UsePayload(members));
  harness.app().option_flags = kOptionSkipSharedFiles;
  ProgressRecorder recorder;
  MessageBoxWatcher boxes;
  DWORD end_tick;
  // The client is not there to start: the run still succeeds.
  ASSERT_TRUE(Run(&end_tick));
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_EQ(std::vector<std::string>(kAllSteps.end() - 3, kAllSteps.end()), recorder.steps());
  EXPECT_FALSE(FolderExists(install));
  EXPECT_TRUE(FolderExists(harness.Join("Data Folder")));
  EXPECT_TRUE(FolderExists(harness.Join("Temp Folder")));
  EXPECT_EQ(install, ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "RootDir").text());
  DWORD start_tick = recorder.entries().back().tick;
  EXPECT_GE(end_tick - start_tick, 2400u);
  EXPECT_FALSE(FileExists(record));
}

TEST_F(InstallRunTest, MissingRequiredSupportFileEndsTheRun) {
  members.erase("zmttpl.dll");
  ASSERT_TRUE(harness.UsePayload(members));
  ProgressRecorder recorder;
  MessageBoxWatcher boxes({IDYES});
  EXPECT_FALSE(Run());
  ASSERT_EQ(2u, boxes.seen().size());
  EXPECT_EQ(ExpandFailText("zmttpl.dll", install + "\\bin"), boxes.seen()[1].text);
  EXPECT_EQ(std::vector<std::string>(kAllSteps.begin(), kAllSteps.begin() + 5), recorder.steps());
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "RootDir").found);
  EXPECT_FALSE(FolderExists(install + "\\apps"));
  EXPECT_TRUE(FileExists(install + "\\sounds\\notice.wav"));  // nothing is rolled back
}

TEST_F(InstallRunTest, NoToTheFolderQuestionEndsTheRunAtOnce) {
  ASSERT_TRUE(harness.UsePayload(members));
  ProgressRecorder recorder;
  MessageBoxWatcher boxes({IDNO});
  EXPECT_FALSE(Run());
  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_TRUE(recorder.steps().empty());
  EXPECT_FALSE(FolderExists(install));
  EXPECT_FALSE(FolderExists(harness.Join("Data Folder")));
  // Pressing Install again asks again.
  MessageBoxWatcher again({IDNO});
  EXPECT_FALSE(Run());
  EXPECT_EQ(1u, again.seen().size());
}

#if defined(ZEMTAR_SAMPLE_PAYLOAD_ZIP_UNIX_PATH) || defined(ZEMTAR_SAMPLE_PAYLOAD_DIR_UNIX_PATH)
// Windows path of a host path: Z: is the host's root in the Wine prefix.
std::string HostPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// The sample payload with its own setup.ini and its stand-in client, which
// records how it was started beside itself and keeps a window of class
// "Zemtar" open until asked to close.
TEST(InstallRunSample, SamplePayloadInstallsFileByFileAndStartsItsClient) {
  EngineHarness harness;
#ifdef ZEMTAR_SAMPLE_PAYLOAD_ZIP_UNIX_PATH
  ASSERT_TRUE(harness.UsePayloadFile(HostPath(ZEMTAR_SAMPLE_PAYLOAD_ZIP_UNIX_PATH)));
#else
  std::string folder = HostPath(ZEMTAR_SAMPLE_PAYLOAD_DIR_UNIX_PATH);
  Members members;
  for (const std::string& name : ListFiles(folder)) {
    members[name] = ReadWholeFile(folder + "\\" + name);
  }
  ASSERT_EQ(44u, members.size());
  ASSERT_TRUE(harness.UsePayload(members));
#endif
  std::string ini;
  ASSERT_TRUE(harness.ReadMember("setup.ini", &ini));
  harness.UseIni(ini);
  SetupApp& app = harness.app();
  GetPrivateProfileStringA("Setup", "Exe", "zemtar.exe", app.client_exe, sizeof app.client_exe,
                           app.config_path);
  harness.RedirectShellFolders();
  harness.OpenKeys();
  harness.SetBoxes(true, true, true);
  std::string install = app.install_folder;

  // The run log says how the client was started and, for a fall-back, why.
  std::string log = harness.root() + "\\sample-run.log";
  ASSERT_TRUE(zt::OpenRunLog(log.c_str()));
  MessageBoxWatcher boxes({IDYES});
  ASSERT_TRUE(app.RunInstallation());
  zt::CloseRunLog();
  EXPECT_EQ(1u, boxes.seen().size());

  // The client records its start beside itself; then it is asked to close.
  std::string command_file = install + "\\zemtar-cmdline.txt";
  for (DWORD i = 0; i < 200 * testing_support::TimeScale() && !FileExists(command_file); ++i) Sleep(50);
  HWND client = nullptr;
  for (DWORD i = 0; i < 100 * testing_support::TimeScale() && client == nullptr; ++i) {
    client = FindWindowA("Zemtar", nullptr);
    if (client == nullptr) Sleep(50);
  }
  EXPECT_NE(nullptr, client);
  DWORD process_id = 0;
  if (client != nullptr) GetWindowThreadProcessId(client, &process_id);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  if (client != nullptr) PostMessageA(client, kMsgClientClose, 0, 0);
  if (process != nullptr) {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, testing_support::ScaledMs(10000)));
    CloseHandle(process);
  }
  EXPECT_EQ("\"" + install + "\\" + app.client_exe + "\" -SetupInit -Intranet",
            ReadWholeFile(command_file))
      << "run log:\n" << ReadWholeFile(log);
  EXPECT_EQ(install, ReadWholeFile(install + "\\zemtar-cwd.txt"));

  auto layout = ExpectedLayout(app.config_path, app.client_exe);
  std::vector<std::string> expected_files = {"bin\\zlib.dll", "zemtar-cmdline.txt",
                                             "zemtar-cwd.txt"};
  for (auto& entry : layout) expected_files.push_back(entry.first);
  std::sort(expected_files.begin(), expected_files.end());
  EXPECT_EQ(expected_files, ListFiles(install));
  for (auto& entry : layout) {
    std::string member;
    ASSERT_TRUE(harness.ReadMember(entry.second, &member)) << entry.second;
    EXPECT_EQ(member, ReadWholeFile(install + "\\" + entry.first)) << entry.first;
  }
  EXPECT_TRUE(FileExists(harness.common_programs() + "\\Zemtar Messaging System\\Zemtar Client.lnk"));
  EXPECT_TRUE(FileExists(harness.common_desktop() + "\\Zemtar.lnk"));
}
#endif

}  // namespace
