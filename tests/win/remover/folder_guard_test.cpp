// Folders named by the registry values that the uninstaller must leave
// untouched: texts that are not plain drive or share paths, folders reached
// through drive mappings, shares or links, protected areas by identity, and
// the folders of a product that stays. Each case seeds a real folder with
// files, runs the removal through the dialog and checks that every file is
// still there and that the run log says why.
#include <gtest/gtest.h>

#include <functional>

#include "common/run_log.h"
#include "tests/win/remover/removal_fixture.h"

namespace {

using namespace remover_test;
using testing_support::FileExists;
using testing_support::MessageBoxWatcher;

// Host folder of Wine's drive letters and shares ("dosdevices").
std::string DosDevices() {
  std::string c = UnixPath("C:\\");
  size_t at = c.find("/dosdevices/");
  if (at != std::string::npos) return c.substr(0, at + 11);
  at = c.rfind("/drive_c");
  return at == std::string::npos ? std::string() : c.substr(0, at) + "/dosdevices";
}

// Wine keeps each process's list of drives for up to a second, and names
// the volume of a folder by the most specific drive that reaches it: until
// the list is read again, a folder could be named by its old drive in one
// call and by the new one in the next. Waiting past that second after every
// change of the mappings makes the whole removal see one set of drives, as
// Windows always does.
void LetWineSeeTheDrives() { Sleep(1100); }

// Maps drive |letter| to the Windows folder |folder| on the host, as SUBST
// or a mapped network drive would; UnmapTestDrives takes them away again.
bool MapDrive(char letter, const std::string& folder) {
  std::string link = DosDevices() + "/" + static_cast<char>(letter | 0x20) + ":";
  bool mapped =
      !DosDevices().empty() &&
      RunHostShell("rm -f '" + link + "' && ln -s '" + UnixPath(folder) + "' '" + link + "'") == 0;
  LetWineSeeTheDrives();
  return mapped;
}

// \\localhost\C$ as a share of this machine's drive C: (Wine looks for
// shares in dosdevices/unc).
bool ShareDriveC() {
  std::string folder = DosDevices() + "/unc/localhost";
  bool shared = !DosDevices().empty() &&
                RunHostShell("mkdir -p '" + folder + "' && rm -f '" + folder + "/c$' && ln -s '" +
                             UnixPath("C:\\") + "' '" + folder + "/c$'") == 0;
  LetWineSeeTheDrives();
  return shared;
}

void UnmapTestDrives() {
  std::string devices = DosDevices();
  if (devices.empty()) return;
  RunHostShell("rm -f '" + devices + "/r:' '" + devices + "/s:' '" + devices + "/u:' && rm -rf '" +
               devices + "/unc'");
  LetWineSeeTheDrives();
}

// The run log of this process, opened for one test and read back.
class RunLogFile {
 public:
  explicit RunLogFile(const std::string& path) : path_(path) { zt::OpenRunLog(path.c_str()); }
  ~RunLogFile() { zt::CloseRunLog(); }
  std::string Read() {
    zt::CloseRunLog();
    return testing_support::ReadWholeFile(path_);
  }

 private:
  std::string path_;
};

struct Place {
  std::string victim;  // the folder whose files must all stay
  std::string value;   // what RootDir says
};

struct GuardCase {
  const char* name;
  // Prepares the machine below |dir| (a scratch folder) and returns the
  // victim folder and the RootDir value.
  std::function<Place(const std::string& dir)> prepare;
};

void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }

class RefusedFolder : public RemovalTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(RefusedFolder, IsLeftUntouchedAndLogged) {
  SeedClient(root_, data_);
  // A folder the machine records as its Program Files folder.
  std::string program_files = dir_.Join("ProgFiles");
  MakeFile(program_files + "\\Common\\shared.dll", "shared");
  SetString(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir", program_files);
  char current[MAX_PATH];
  GetCurrentDirectoryA(sizeof current, current);
  Place place = GetParam().prepare(dir_.path());
  if (HasFatalFailure() || place.value.empty()) return;
  MakeFile(place.victim + "\\precious.txt", "precious");
  MakeFile(place.victim + "\\sub\\more.txt", "more");
  SetString(HKEY_LOCAL_MACHINE, kClientKey, "RootDir", place.value);
  std::vector<std::string> before = TreeOf(place.victim);
  std::vector<std::string> protected_before = TreeOf(program_files);

  RunLogFile log(dir_.Join("remove.log"));
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  std::string lines = log.Read();
  SetCurrentDirectoryA(current);
  UnmapTestDrives();

  EXPECT_EQ(before, TreeOf(place.victim)) << place.value;
  EXPECT_EQ("precious", testing_support::ReadWholeFile(place.victim + "\\precious.txt"));
  EXPECT_FALSE(FileExists(place.victim + "\\" + kMarker));
  EXPECT_EQ(protected_before, TreeOf(program_files));
  EXPECT_NE(std::string::npos, lines.find("Left untouched: \"" + place.value + "\" ("))
      << lines;
  // The rest of the client still goes.
  EXPECT_TRUE(TreeOf(data_).empty());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Client"));
  // Victims outside the scratch folder are taken away again.
  if (place.victim.compare(0, dir_.path().size(), dir_.path()) != 0) {
    RunHostShell("rm -rf '" + UnixPath(place.victim) + "'");
  }
}

// Texts that name an ordinary folder, but not in the plain form of a drive
// or share path: only the form check stands between them and the folder.
INSTANTIATE_TEST_SUITE_P(
    Forms, RefusedFolder,
    ::testing::Values(
        GuardCase{"LongPathPrefix",
                  [](const std::string& dir) {
                    return Place{dir + "\\victim", "\\\\?\\" + dir + "\\victim"};
                  }},
        GuardCase{"DevicePrefix",
                  [](const std::string& dir) {
                    return Place{dir + "\\victim", "\\\\.\\" + dir + "\\victim"};
                  }},
        GuardCase{"LongUncAdminShare",
                  [](const std::string& dir) {
                    EXPECT_TRUE(ShareDriveC());
                    return Place{dir + "\\victim",
                                 "\\\\?\\UNC\\localhost\\C$\\" + dir.substr(3) + "\\victim"};
                  }},
        GuardCase{"AdminShare",
                  [](const std::string& dir) {
                    EXPECT_TRUE(ShareDriveC());
                    return Place{dir + "\\victim", "\\\\localhost\\C$\\" + dir.substr(3) + "\\victim"};
                  }},
        GuardCase{"RelativeToTheCurrentFolder",
                  [](const std::string& dir) {
                    SetCurrentDirectoryA(dir.c_str());
                    return Place{dir + "\\victim", "victim"};
                  }},
        GuardCase{"RelativeWithParentStep",
                  [](const std::string& dir) {
                    MakeFolders(dir + "\\cwd");
                    SetCurrentDirectoryA((dir + "\\cwd").c_str());
                    return Place{dir + "\\victim", "..\\victim"};
                  }},
        GuardCase{"ParentStepInside",
                  [](const std::string& dir) {
                    return Place{dir + "\\victim", dir + "\\Zemtar\\..\\victim"};
                  }},
        GuardCase{"ForwardSlashes",
                  [](const std::string& dir) {
                    std::string value = dir + "\\victim";
                    for (char& c : value) c = c == '\\' ? '/' : c;
                    return Place{dir + "\\victim", value};
                  }}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// Plain texts that reach a protected folder another way than its own name:
// the text filter passes them, the identity check does not.
INSTANTIATE_TEST_SUITE_P(
    Identity, RefusedFolder,
    ::testing::Values(
        GuardCase{"MappedDriveToTheProtectedFolder",
                  [](const std::string& dir) {
                    EXPECT_TRUE(MapDrive('R', dir));
                    return Place{dir + "\\ProgFiles", "R:\\ProgFiles"};
                  }},
        GuardCase{"MappedDriveToAFolderHoldingIt",
                  [](const std::string& dir) {
                    EXPECT_TRUE(MapDrive('R', dir));
                    MakeFolders(dir + "\\Holder");
                    MoveFileA((dir + "\\ProgFiles").c_str(), (dir + "\\Holder\\ProgFiles").c_str());
                    SetString(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir",
                              dir + "\\Holder\\ProgFiles");
                    return Place{dir + "\\Holder", "R:\\Holder"};
                  }},
        GuardCase{"LinkToTheProtectedFolder",
                  [](const std::string& dir) {
                    EXPECT_TRUE(MakeHostSymlink("ProgFiles", dir + "\\Alias"));
                    return Place{dir + "\\ProgFiles", dir + "\\Alias"};
                  }},
        GuardCase{"BelowALinkToTheFolderHoldingIt",
                  [](const std::string& dir) {
                    EXPECT_TRUE(MakeHostSymlink(".", dir + "\\Loop"));
                    return Place{dir + "\\ProgFiles", dir + "\\Loop\\ProgFiles"};
                  }},
        // A link on the path can be pointed elsewhere at any time.
        GuardCase{"BelowALinkToAnOrdinaryFolder",
                  [](const std::string& dir) {
                    MakeFolders(dir + "\\plain\\victim");
                    EXPECT_TRUE(MakeHostSymlink("plain", dir + "\\Alias"));
                    return Place{dir + "\\plain\\victim", dir + "\\Alias\\victim"};
                  }},
        GuardCase{"InsideTheWindowsTreeThroughADrive",
                  [](const std::string& dir) {
                    char windows[MAX_PATH];
                    GetWindowsDirectoryA(windows, sizeof windows);
                    EXPECT_TRUE(MapDrive('S', windows));
                    std::string name = "zt-guard-" + std::to_string(GetCurrentProcessId());
                    return Place{std::string(windows) + "\\Temp\\" + name, "S:\\Temp\\" + name};
                  }},
        GuardCase{"DirectlyInTheProfileThroughADrive",
                  [](const std::string& dir) {
                    char profile[MAX_PATH];
                    GetEnvironmentVariableA("USERPROFILE", profile, sizeof profile);
                    EXPECT_TRUE(MapDrive('U', profile));
                    std::string name = "zt-guard-" + std::to_string(GetCurrentProcessId());
                    return Place{std::string(profile) + "\\" + name, "U:\\" + name};
                  }}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// Areas protected by their names: profiles the machine lists and the
// folders directly inside them, recycle bins.
INSTANTIATE_TEST_SUITE_P(
    Areas, RefusedFolder,
    ::testing::Values(
        GuardCase{"DirectlyInAListedProfile",
                  [](const std::string& dir) {
                    SetString(HKEY_LOCAL_MACHINE,
                              "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\"
                              "S-1-5-21-1-2-3-1001",
                              "ProfileImagePath", dir + "\\Homes\\ann");
                    return Place{dir + "\\Homes\\ann\\OneDrive", dir + "\\Homes\\ann\\OneDrive"};
                  }},
        GuardCase{"InsideARecycleBin",
                  [](const std::string& dir) {
                    std::string bin = "C:\\$Recycle.Bin\\zt-guard-" +
                                      std::to_string(GetCurrentProcessId());
                    return Place{bin, bin};
                  }}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------- folders of both products --

struct OverlapCase {
  const char* name;
  bool client;   // selected in the dialog
  bool servers;  // selected in the dialog
  const char* client_root;  // below the scratch folder
  const char* client_data;
  const char* server_root;
  const char* untouched;  // folder whose contents must all stay (none: "")
  const char* logged;     // the folder value named in the log as untouched
  std::vector<std::string> emptied;  // folders left with the marker alone
};

void PrintTo(const OverlapCase& c, std::ostream* out) { *out << c.name; }

class ProductOverlap : public RemovalTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(ProductOverlap, EachFolderBelongsToOneProductAndIsEmptiedOnce) {
  const OverlapCase& c = GetParam();
  SeedClient(dir_.Join(c.client_root), dir_.Join(c.client_data));
  SeedServer(dir_.Join(c.server_root));
  ServiceStandin standin(dir_.path(), {}, "");
  std::string untouched = c.untouched[0] != '\0' ? dir_.Join(c.untouched) : std::string();
  if (!untouched.empty()) MakeFile(untouched + "\\precious.txt", "precious");
  std::vector<std::string> before = untouched.empty() ? std::vector<std::string>() : TreeOf(untouched);

  RunLogFile log(dir_.Join("remove.log"));
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app, [&](HWND dialog) {
    if (!c.client) Click(dialog, IDC_REM_CLIENT);
    if (!c.servers) Click(dialog, IDC_REM_SERVERS);
  }));
  std::string lines = log.Read();

  if (!untouched.empty()) {
    EXPECT_EQ(before, TreeOf(untouched));
    EXPECT_NE(std::string::npos, lines.find("Left untouched: \"" + dir_.Join(c.logged) + "\" ("))
        << lines;
  }
  for (const std::string& folder : c.emptied) {
    EXPECT_EQ(std::vector<std::string>{kMarker}, TreeOf(dir_.Join(folder))) << folder;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProductOverlap,
    ::testing::Values(
        OverlapCase{"ClientInsideTheServerFolder", true, false, "Srv\\Zemtar", "Data", "Srv",
                    "Srv\\Zemtar", "Srv\\Zemtar", {}},
        OverlapCase{"ClientDataIsTheServerFolder", true, false, "Zemtar", "Srv", "Srv", "Srv", "Srv",
                    {"Zemtar"}},
        OverlapCase{"ClientDataHoldsTheServerFolder", true, false, "Zemtar", "Shared",
                    "Shared\\Srv", "Shared", "Shared", {"Zemtar"}},
        OverlapCase{"ServerFolderIsTheClientData", false, true, "Zemtar", "Data", "Data", "Data", "Data",
                    {}},
        OverlapCase{"ServerInsideTheClientFolder", false, true, "Zemtar", "Data",
                    "Zemtar\\Srv", "Zemtar\\Srv", "Zemtar\\Srv", {}},
        OverlapCase{"DataFolderHoldsTheInstallationFolder", true, false, "Parent\\Zemtar",
                    "Parent", "Srv", "Parent\\profiles", "Parent", {"Parent\\Zemtar"}},
        // Both selected: the shared folder is emptied by the server phase and
        // not again by the client's, so the server's marker stays.
        OverlapCase{"BothSelectedShareAFolder", true, true, "Zemtar", "Srv", "Srv", "", "",
                    {"Srv", "Zemtar"}}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) {
      return std::string(info.param.name);
    });

// ------------------------------------------ re-checked right before emptying --

struct SwapCase {
  const char* name;
  const char* host_command;  // run in the scratch folder between check and emptying
};

void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.name; }

class SwappedFolder : public RemovalTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwappedFolder, IsCaughtOnTheHeldHandle) {
  std::string inst = dir_.Join("inst");
  MakeFile(inst + "\\zemtar.exe");
  std::string victim = dir_.Join("victim");
  MakeFile(victim + "\\precious.txt", "precious");
  MakeFile(victim + "\\sub\\more.txt", "more");
  RunLogFile log(dir_.Join("remove.log"));
  RemoverApp app(GetModuleHandleA(nullptr));
  RemovalRun run;
  run.remove_client = true;
  PrepareFolderGuard(app, run);
  GuardedFolder held;
  ASSERT_TRUE(AdmitFolder(app, inst.c_str(), &held));

  ASSERT_EQ(0, RunHostShell("cd '" + UnixPath(dir_.path()) + "' && " + GetParam().host_command));
  std::vector<std::string> before = TreeOf(inst);
  EmptyGuardedFolder(app, &held, true);

  EXPECT_EQ(before, TreeOf(inst)) << "nothing emptied, no marker";
  EXPECT_EQ((std::vector<std::string>{"precious.txt", "sub\\", "sub\\more.txt"}), TreeOf(victim));
  EXPECT_NE(std::string::npos, log.Read().find("Left untouched: \"" + inst + "\" (it"));
  RunHostShell("rm -f '" + UnixPath(dir_.path()) + "/inst'");
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedFolder,
    ::testing::Values(SwapCase{"ForALink", "mv inst inst.old && ln -s victim inst"},
                      SwapCase{"ForAnotherFolder",
                               "mv inst inst.old && mkdir inst && echo x > inst/planted.txt"}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

}  // namespace
