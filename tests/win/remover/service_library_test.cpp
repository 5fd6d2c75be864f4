// ServiceLibrary against the stand-in zmtsvc.dll: all-or-nothing binding and
// the guards of each operation.
#include <gtest/gtest.h>

#include "remover/service_library.h"
#include "tests/win/remover/remover_test_util.h"
#include "tests/win/support/test_support.h"

namespace {

using remover_test::ServiceStandin;
using remover_test::StandinLibrary;

class ServiceLibraryTest : public ::testing::Test {
 protected:
  testing_support::ScopedTempDir dir_;
};

TEST_F(ServiceLibraryTest, BindsAllEightAndCallsInOrder) {
  ServiceStandin standin(dir_.path(), {"Zemtar Main Server (default)"}, "");
  ServiceLibrary library;
  ASSERT_TRUE(library.Load(StandinLibrary("zmtsvc").c_str()));
  EXPECT_TRUE(library.Load("C:\\not\\loaded\\again.dll")) << "already loaded";
  EXPECT_EQ(nullptr, library.OpenNamedService("Zemtar Main Server (default)", 0xF01FF))
      << "no manager yet";
  EXPECT_EQ(0, library.RemoveService(reinterpret_cast<ServiceHandle>(0x100)));
  ASSERT_TRUE(library.OpenManager(0xF003F));
  EXPECT_FALSE(library.OpenManager(0xF003F)) << "a manager is already open";
  ServiceHandle service = library.OpenNamedService("Zemtar Main Server (default)", 0xF01FF);
  ASSERT_NE(nullptr, service);
  EXPECT_EQ(nullptr, library.OpenNamedService("Zemtar Data Server (default)", 0xF01FF));
  EXPECT_EQ(1, library.RemoveService(service));
  library.ReleaseService(service);
  library.Unload();
  EXPECT_FALSE(library.loaded());
  EXPECT_EQ(nullptr, library.manager());
  library.Unload();  // nothing loaded: nothing happens
  EXPECT_EQ((std::vector<std::string>{
                "load", "open_sc_manager access=0xF003F -> 0x5C0",
                "open_service manager=0x5C0 name=Zemtar Main Server (default) access=0xF01FF -> "
                "0x100",
                "open_service manager=0x5C0 name=Zemtar Data Server (default) access=0xF01FF -> "
                "0x0",
                "delete_service service=0x100 (Zemtar Main Server (default)) -> 1",
                "close_service handle=0x100", "close_service handle=0x5C0", "unload"}),
            standin.Calls());
}

TEST_F(ServiceLibraryTest, MissingEntryPointOrFileLeavesNothingLoaded) {
  ServiceStandin standin(dir_.path(), {}, "");
  ServiceLibrary library;
  EXPECT_FALSE(library.Load(StandinLibrary("zmtsvc_partial").c_str()));
  EXPECT_FALSE(library.loaded());
  EXPECT_FALSE(library.OpenManager(0xF003F));
  EXPECT_FALSE(library.Load(dir_.Join("zmtsvc.dll").c_str()));
  EXPECT_FALSE(library.loaded());
  EXPECT_EQ((std::vector<std::string>{"load", "unload"}), standin.Calls())
      << "the library lacking set_service_info was freed again at once";
}

TEST_F(ServiceLibraryTest, ManagerThatCannotOpenLeavesNoHandle) {
  ServiceStandin standin(dir_.path(), {"Zemtar Main Server (default)"}, "");
  SetEnvironmentVariableA("ZMTSVC_NO_MANAGER", "1");
  ServiceLibrary library;
  ASSERT_TRUE(library.Load(StandinLibrary("zmtsvc").c_str()));
  EXPECT_FALSE(library.OpenManager(0xF003F));
  EXPECT_EQ(nullptr, library.OpenNamedService("Zemtar Main Server (default)", 0xF01FF));
  library.ReleaseService(reinterpret_cast<ServiceHandle>(0x100));
  library.CloseManager();
  library.Unload();
  EXPECT_EQ((std::vector<std::string>{"load", "open_sc_manager access=0xF003F -> 0x0", "unload"}),
            standin.Calls());
}

}  // namespace
