// Start-up as the shipped installer runs it: these tests run only inside a
// copy of this program that carries a payload appended after its image and
// the marker digits written into its file (made by init_test.cpp), with TMP
// set to a folder of their own.
#include <gtest/gtest.h>

#include <stdio.h>

#include "common/sha256.h"
#include "payload/library_block.h"
#include "payload/marker.h"
#include "payload/zip_library.h"
#include "tests/win/init/init_helpers.h"
#include "tests/win/payload/payload_helpers.h"

namespace {

using init_test::ClientWindow;
using init_test::DialogRun;
using init_test::RunInitDialog;
using payload_test::EnvironmentValue;
using payload_test::TamperResult;
using payload_test::TryToTamper;
using testing_support::FileExists;
using testing_support::ReadWholeFile;

std::string Temp() { return EnvironmentValue("TMP"); }

std::string ExpectedBanner(const SetupApp& app, const std::string& name,
                           const std::string& referrer, const std::string& url) {
  char text[1024];
  snprintf(text, sizeof text,
           "%s\nVersion 1.7.5-0\nExtraNet - Intranet\n\n%s\n%s\n\nO/S: %lu\nVersion:%lu.%lu\n\n",
           name.c_str(), referrer.c_str(), url.c_str(), app.os_version.dwPlatformId,
           app.os_version.dwMajorVersion, app.os_version.dwMinorVersion);
  return text;
}

TEST(DISABLED_InitChild, SucceedsWithTheSettingsOfSetupIni) {
  std::string temp = Temp();
  ASSERT_FALSE(temp.empty());
  std::string work;
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    DialogRun run = RunInitDialog(app);
    EXPECT_EQ(1, run.result);
    EXPECT_TRUE(run.boxes.empty());

    EXPECT_EQ(temp, app.temp_folder);
    // The run's files are in a new folder of its own below it.
    work = app.work_folder;
    ASSERT_EQ(temp.size() + 9, work.size()) << work;
    EXPECT_EQ(temp + "\\zmt", work.substr(0, temp.size() + 4));
    EXPECT_EQ(work + "\\zlibc.dll", app.zip_library_path);
    EXPECT_EQ(work + "\\zmclient0.zip", app.payload_copy_path);
    EXPECT_EQ(work + "\\setup.ini", app.config_path);
    EXPECT_EQ(work + "\\about.bmp", app.banner.bitmap_path);
    EXPECT_TRUE(ReadWholeFile(app.banner.bitmap_path).substr(0, 2) == "BM");
    EXPECT_STREQ("Zemtar Test", app.caption);
    EXPECT_STREQ("ztclient.exe", app.client_exe);
    EXPECT_EQ(42u, app.referrer_id);
    EXPECT_STREQ("Test Referrer", app.referrer_name);
    EXPECT_STREQ("http://referrer.example/", app.referrer_url);
    EXPECT_STREQ("\\Zemtar Test", g_default_folder_suffix);
    EXPECT_STREQ("Lang.en", app.language_section);
    EXPECT_NE(nullptr, app.shell_malloc);

    std::string banner = ExpectedBanner(app, "Zemtar Test", "Test Referrer",
                                        "http://referrer.example/");
    EXPECT_EQ(banner, app.banner.banner_text);
    EXPECT_EQ(banner.size(), app.banner.banner_text_length);
    if (EnvironmentValue("ZT_EXPECT_WINXP") == "1") {
      const std::string tail = "\n\nO/S: 2\nVersion:5.1\n\n";
      EXPECT_EQ(tail, banner.substr(banner.size() - tail.size()));
    }
    // The banner picture is loaded and its brush made.
    EXPECT_NE(nullptr, app.banner.bitmap);
    EXPECT_NE(nullptr, app.banner.memory_dc);
    EXPECT_EQ(41, app.banner.bitmap_width);
    EXPECT_EQ(20, app.banner.bitmap_height);
    EXPECT_NE(nullptr, app.banner.background);

    // One reference to the library for the run, one for the open payload.
    ASSERT_NE(nullptr, app.zip_library);
    EXPECT_EQ(2, app.zip_library->user_count());
    ASSERT_NE(nullptr, app.payload);
    EXPECT_EQ(kReadIdle, app.payload->state);
    EXPECT_EQ(3, app.payload->member_count);
    EXPECT_EQ(8192u, app.payload->buffer_size);

    // The library, the payload copy, setup.ini and about.bmp cannot be
    // changed while the run uses them, but still read: a member extracts,
    // the library copies, the texts are read.
    for (const char* path : {app.zip_library_path, app.payload_copy_path, app.config_path,
                             app.banner.bitmap_path}) {
      TamperResult tamper = TryToTamper(path);
      EXPECT_FALSE(tamper.opened_for_write) << path;
      EXPECT_FALSE(tamper.deleted) << path;
      EXPECT_FALSE(tamper.renamed) << path;
    }
    // Nor can the working folder be renamed away.
    std::string moved = work + ".moved";
    EXPECT_FALSE(MoveFileA(work.c_str(), moved.c_str()));
    EXPECT_TRUE(app.ExtractMember(nullptr, "big.bin", app.temp_folder, nullptr, nullptr));
    std::string copied = temp + "\\zlib.dll";
    EXPECT_TRUE(CopyFileA(app.zip_library_path, copied.c_str(), FALSE));
    EXPECT_TRUE(ReadWholeFile(copied) == ReadWholeFile(app.zip_library_path));
    DeleteFileA(copied.c_str());
    DeleteFileA((temp + "\\big.bin").c_str());
  }
  EXPECT_FALSE(FileExists(work + "\\zmclient0.zip"));
  EXPECT_EQ(nullptr, GetModuleHandleA((work + "\\zlibc.dll").c_str()));
  EXPECT_TRUE(FileExists(work + "\\setup.ini")) << "stays for the client to read";
}

// How long the close request keeps the dialog open (from the end of the
// initialisation to the end of the dialog): with no client, with one that
// closes on the request and with one that ignores it.
TEST(DISABLED_InitChild, ClientRequestWaitsOnlyForAClientThatStays) {
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    DialogRun run = RunInitDialog(app);
    EXPECT_EQ(1, run.result);
    EXPECT_LT(run.client_phase_milliseconds, 1000u) << "no wait without a client";
  }
  {
    ClientWindow client(true);
    ASSERT_TRUE(IsWindow(client.window()));
    SetupApp app(GetModuleHandleA(nullptr), "");
    DialogRun run = RunInitDialog(app);
    DWORD ended = GetTickCount();
    EXPECT_EQ(1, run.result);
    EXPECT_EQ(1, client.requests());
    EXPECT_FALSE(IsWindow(client.window()));
    // Ends at the next poll after the window went, not after seconds.
    EXPECT_LT(ended - client.first_request_tick(), 1000u);
    EXPECT_LT(run.client_phase_milliseconds, 1000u);
  }
  {
    ClientWindow client(false);
    SetupApp app(GetModuleHandleA(nullptr), "");
    DialogRun run = RunInitDialog(app);
    EXPECT_EQ(1, run.result);
    EXPECT_EQ(4, client.requests()) << "four attempts";
    EXPECT_TRUE(IsWindow(client.window())) << "a client that stays is no failure";
    // Four attempts of 5 x 150 ms: about 3 s.
    EXPECT_GE(run.client_phase_milliseconds, 2400u);
    EXPECT_LT(run.client_phase_milliseconds, 8000u);
  }
}

TEST(DISABLED_InitChild, DefaultsWhenSetupIniSaysNothing) {
  SetupApp app(GetModuleHandleA(nullptr), "");
  DialogRun run = RunInitDialog(app);
  EXPECT_EQ(1, run.result);
  EXPECT_STREQ("Zemtar", app.caption);
  EXPECT_STREQ("\\Zemtar", g_default_folder_suffix);
  EXPECT_STREQ("zemtar.exe", app.client_exe);
  EXPECT_EQ(0u, app.referrer_id);
  EXPECT_STREQ("Zemtar", app.referrer_name);
  EXPECT_STREQ("http://www.zemtar.com", app.referrer_url);
  // The member is stored as "About.BMP" and asked for as "about.bmp".
  EXPECT_EQ(std::string(app.work_folder) + "\\about.bmp", app.banner.bitmap_path);
  EXPECT_TRUE(FileExists(app.banner.bitmap_path));
  EXPECT_EQ(ExpectedBanner(app, "Zemtar", "Zemtar", "http://www.zemtar.com"),
            app.banner.banner_text);
}

TEST(DISABLED_InitChild, ReadFails) {
  std::string copy;
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    DialogRun run = RunInitDialog(app);
    EXPECT_EQ(2, run.result);
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_EQ("Setup could not READ the required data files", run.boxes[0].text);
    EXPECT_EQ("Setup", run.boxes[0].caption);
    copy = app.payload_copy_path;
    EXPECT_EQ(std::string(app.work_folder) + "\\zmclient0.zip", copy);
    EXPECT_TRUE(FileExists(copy));
    EXPECT_NE(nullptr, app.payload);
  }
  EXPECT_FALSE(FileExists(copy));
}

// The payload opens as an archive, but one of its members is damaged.
TEST(DISABLED_InitChild, DamagedPayloadGivesTheReadMessage) {
  SetupApp app(GetModuleHandleA(nullptr), "");
  DialogRun run = RunInitDialog(app);
  EXPECT_EQ(2, run.result);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ("Setup could not READ the required data files", run.boxes[0].text);
  EXPECT_EQ("Setup", run.boxes[0].caption);
  ASSERT_NE(nullptr, app.payload);
  EXPECT_EQ(kReadIdle, app.payload->state);
  EXPECT_EQ(0, app.payload->member_open);
  EXPECT_FALSE(FileExists(Temp() + "\\about.bmp"));
  EXPECT_FALSE(FileExists(Temp() + "\\setup.ini"));
}

TEST(DISABLED_InitChild, CutInstallerGivesTheLocateMessage) {
  SetupApp app(GetModuleHandleA(nullptr), "");
  DialogRun run = RunInitDialog(app);
  EXPECT_EQ(2, run.result);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ("Setup could not LOCATE the required data files", run.boxes[0].text);
  EXPECT_EQ(nullptr, app.payload);
}

TEST(DISABLED_InitChild, EngineFails) {
  SetupApp app(GetModuleHandleA(nullptr), "");
  DialogRun run = RunInitDialog(app);
  EXPECT_EQ(2, run.result);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ("Failed to initialize compression engine", run.boxes[0].text);
  EXPECT_EQ("Setup", run.boxes[0].caption);
  ASSERT_NE(nullptr, app.zip_library);
  EXPECT_EQ(0, app.zip_library->user_count());
  EXPECT_FALSE(app.zip_library->bound());
  EXPECT_EQ(nullptr, GetModuleHandleA(app.zip_library_path)) << "not left loaded";
  EXPECT_STREQ("", app.payload_copy_path);
}

// Run while another program races for the working folder's names
// (init_test.cpp): whatever the outcome, every file the run holds is its own.
TEST(DISABLED_InitChild, Raced) {
  SetupApp app(GetModuleHandleA(nullptr), "");
  DialogRun run = RunInitDialog(app);
  if (run.result != 1) {
    // Stopped by a name the other program took first: one of the start-up
    // messages, never the one a foreign library would cause.
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_NE("Failed to initialize compression engine", run.boxes[0].text);
    EXPECT_EQ("Setup", run.boxes[0].caption);
    return;
  }
  EXPECT_STREQ("Zemtar Test", app.caption);
  // The racing program keeps going meanwhile; the files stay ours.
  Sleep(300);
  uint8_t digest[zt::kSha256Size];
  std::string library = ReadWholeFile(app.zip_library_path);
  zt::Sha256Digest(library.data(), library.size(), digest);
  EXPECT_EQ(0, memcmp(digest, g_zip_library_sha256, sizeof digest)) << "the built library";
  EXPECT_NE(nullptr, GetModuleHandleA(app.zip_library_path));
  char app_name[64] = {0};
  GetPrivateProfileStringA("Setup", "App", "", app_name, sizeof app_name, app.config_path);
  EXPECT_STREQ("Zemtar Test", app_name);
  EXPECT_TRUE(ReadWholeFile(app.banner.bitmap_path).substr(0, 2) == "BM");
  uint32_t offset = 0, size = 0;
  ASSERT_TRUE(ReadMarker(g_payload_marker, &offset, &size));
  std::string own = ReadWholeFile(payload_test::OwnProgramPath());
  EXPECT_TRUE(ReadWholeFile(app.payload_copy_path) == own.substr(offset, size));
  EXPECT_TRUE(app.ExtractMember(nullptr, "big.bin", app.work_folder, nullptr, nullptr));
}

TEST(DISABLED_InitChild, Windows95FamilyStarts) {
  SetupApp app(GetModuleHandleA(nullptr), "");
  ASSERT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS), app.os_version.dwPlatformId);
  DialogRun run = RunInitDialog(app);
  EXPECT_EQ(1, run.result);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(Temp() + "\\zmt", std::string(app.work_folder).substr(0, Temp().size() + 4));
  EXPECT_EQ(INVALID_HANDLE_VALUE, app.work_folder_lock);
  EXPECT_EQ(std::string(app.work_folder) + "\\setup.ini", app.config_path);
  EXPECT_STREQ("Zemtar Test", app.caption);
  EXPECT_NE(nullptr, GetModuleHandleA(app.zip_library_path));
  EXPECT_FALSE(FileExists(app.zip_library_path + std::string(".tmp")));
}

}  // namespace
