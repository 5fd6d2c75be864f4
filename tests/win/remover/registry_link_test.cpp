// Registry symbolic links planted in the keys that the removal walks: the
// link goes, the key it points to stays with everything in it. The links are
// real registry links (REG_OPTION_CREATE_LINK with a "SymbolicLinkValue"),
// which Wine follows as Windows does.
#include <gtest/gtest.h>

#include "tests/win/remover/removal_fixture.h"

namespace {

using namespace remover_test;
using testing_support::MessageBoxWatcher;

const char kVictim[] = "SOFTWARE\\Victim";

// Full name of |key| in the registry's own namespace ("\REGISTRY\USER\...").
std::wstring KernelName(HKEY root, const std::string& path) {
  // Test-only: NtQueryKey with KeyNameInformation (3) gives the key's name.
  typedef LONG(NTAPI * NtQueryKeyFn)(HANDLE, int, void*, ULONG, ULONG*);
  NtQueryKeyFn query = reinterpret_cast<NtQueryKeyFn>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryKey"));
  HKEY key;
  if (query == nullptr || RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::wstring();
  }
  union {
    ULONG length;
    BYTE bytes[2048];
  } info;
  ULONG size = 0;
  LONG status = query(key, 3, &info, sizeof info, &size);
  RegCloseKey(key);
  if (status != 0) return std::wstring();
  return std::wstring(reinterpret_cast<const wchar_t*>(info.bytes + sizeof(ULONG)),
                      info.length / sizeof(wchar_t));
}

// Makes |path| below |root| a registry link to |target| (a kernel name).
bool MakeRegistryLink(HKEY root, const std::string& path, const std::wstring& target) {
  HKEY key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG result = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
                               reinterpret_cast<const BYTE*>(target.data()),
                               static_cast<DWORD>(target.size() * sizeof(wchar_t)));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

struct LinkCase {
  const char* name;
  HKEY root;
  const char* link;  // made a link to the victim key
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class RegistryLink : public RemovalTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(RegistryLink, IsDeletedAsALinkNotFollowed) {
  const LinkCase& c = GetParam();
  SeedClient(root_, data_);
  // A key of the machine with subkeys and a value, which a user would like
  // to see deleted.
  SetString(HKEY_LOCAL_MACHINE, std::string(kVictim) + "\\A\\B", "Keep", "1");
  SetString(HKEY_LOCAL_MACHINE, std::string(kVictim) + "\\C", "Keep", "1");
  SetString(HKEY_LOCAL_MACHINE, kVictim, "Keep", "1");
  std::wstring victim = KernelName(HKEY_LOCAL_MACHINE, kVictim);
  ASSERT_FALSE(victim.empty());
  RegDeleteTreeA(c.root, c.link);
  RegDeleteKeyA(c.root, c.link);
  ASSERT_TRUE(MakeRegistryLink(c.root, c.link, victim));
  HKEY through;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(c.root, (std::string(c.link) + "\\A\\B").c_str(), 0,
                                         KEY_READ, &through))
      << "the link leads to the victim";
  RegCloseKey(through);

  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));

  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kVictim) + "\\A\\B"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kVictim) + "\\C"));
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, kVictim, "Keep"));
  HKEY link;
  EXPECT_NE(ERROR_SUCCESS,
            RegOpenKeyExA(c.root, c.link, REG_OPTION_OPEN_LINK, KEY_READ, &link))
      << "the link itself is deleted";
  // The client's own keys still go.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Client"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\ZEMTAR\\Client"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RegistryLink,
    ::testing::Values(
        LinkCase{"UserClientKeyIsALink", HKEY_CURRENT_USER, kClientKey},
        LinkCase{"SubkeyOfTheUserClientKey", HKEY_CURRENT_USER,
                 "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion\\Window"},
        LinkCase{"DeepSubkeyOfTheMachineClientKey", HKEY_LOCAL_MACHINE,
                 "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion\\Servers\\default"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
