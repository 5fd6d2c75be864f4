// bench_startup_work: the installer's unavoidable start-up work, measured
// step by step in a fresh process, and the floor of showing a first window.
//
//   bench_startup_work steps[:LABEL] RESULTS_FILE   (packed with a payload)
//   bench_startup_work init[:LABEL] RESULTS_FILE    (the same, packed)
//   bench_startup_work install[:LABEL] RESULTS_FILE (packed) the installation's
//                                           operations, each timed, no dialog
//   bench_startup_work window               shows the wait dialog, does nothing
//   bench_startup_work window_app           the same after creating a SetupApp
//
// "steps" runs what Initialise must do before the wizard can open, with the
// installer's own code, one timer per step: expanding the embedded library
// (ExpandEmbeddedFile and the digest check), loading and binding it
// (ZipLibrary::Acquire), copying the payload out of this very file
// (CopyPayload: the build packs this program with zmtpack like the
// installer), opening it (OpenArchive, 8192), inflating every member to
// verify it (VerifyPayload) and extracting about.bmp and setup.ini
// (ExtractMember). "init" times SetupApp::Initialise as a whole and
// then the wizard's opening (CreateDialogParamA on the wizard template).
// Each appends {"sample":NAME,"ms":VALUE} lines to RESULTS_FILE; the caller
// runs the program many times and summarises.
//
// "window" opens dialog resource 2 (the wait dialog's template) with a
// procedure that does no work, so that the time from process start to its
// window is the floor for any program's first window on this machine.
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "bench/common/bench_stats.h"
#include "common/text.h"
#include "payload/embedded_file.h"
#include "payload/library_block.h"
#include "payload/verify_payload.h"
#include "payload/zip_library.h"
#include "resources/resource_ids.h"
#include "setup/run_settings.h"
#include "setup/setup_app.h"

namespace {

const char* g_results = nullptr;
char g_prefix[64] = "work";

// |name| is "work.STEP"; with a label the sample is named "work_LABEL.STEP".
void Sample(const char* name, double ms) {
  char line[200];
  snprintf(line, sizeof line, "{\"sample\":\"%s%s\",\"ms\":%.3f}", g_prefix, name + 4, ms);
  FILE* f = fopen(g_results, "ab");
  if (f != nullptr) {
    fprintf(f, "%s\n", line);
    fclose(f);
  }
}

// The process's working set after a step and its peak so far, noted
// between the timed steps (one query, no file written) and recorded at the
// end as "work.ws_STEP" and "work.peak_STEP", in KiB (in the "ms" field).
struct MemoryNote {
  const char* step;
  SIZE_T working_set, peak;
};
MemoryNote g_memory[24];
int g_memory_count = 0;

void NoteMemory(const char* step) {
  PROCESS_MEMORY_COUNTERS counters;
  if (g_memory_count == 24 ||
      !GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    return;
  }
  g_memory[g_memory_count++] = {step, counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

void SampleMemory() {
  for (int i = 0; i < g_memory_count; ++i) {
    char name[80];
    snprintf(name, sizeof name, "work.ws_%s", g_memory[i].step);
    Sample(name, g_memory[i].working_set / 1024.0);
    snprintf(name, sizeof name, "work.peak_%s", g_memory[i].step);
    Sample(name, g_memory[i].peak / 1024.0);
  }
}

INT_PTR CALLBACK IdleDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_CLOSE || (message == WM_SYSCOMMAND)) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

// Opens the wizard and handles its messages until it has put its initial
// values in place (it does so on a message it posts itself); null on failure.
// |created| receives the time CreateDialogParamA took (WM_INITDIALOG).
HWND OpenWizard(SetupApp* app, HINSTANCE instance, double* created = nullptr) {
  double begin = bench::NowMs();
  HWND wizard = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_WIZARD), nullptr,
                                   WizardDialogProc, 0);
  if (created != nullptr) *created = bench::NowMs() - begin;
  if (wizard == nullptr) return nullptr;
  double start = bench::NowMs();
  while (!(app->option_flags & kOptionWizardFilled) && bench::NowMs() - start < 10000) {
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else {
      Sleep(0);
    }
  }
  if (!(app->option_flags & kOptionWizardFilled)) {
    DestroyWindow(wizard);
    return nullptr;
  }
  return wizard;
}

// The temporary folder as Initialise finds it.
bool TempFolder(char* folder) {
  char raw[260];
  DWORD length = GetTempPathA(sizeof raw, raw);
  if (length <= 1 || length >= sizeof raw) return false;
  if (raw[length - 1] == '\\') raw[length - 1] = '\0';
  DWORD expanded = ExpandEnvironmentStringsA(raw, folder, 260);
  return expanded > 1 && expanded <= 260;
}

int Steps(SetupApp* app) {
  double t0 = bench::NowMs();
  if (!TempFolder(app->temp_folder) || !app->MakeWorkFolder()) return 2;
  NoteMemory("start");
  double t1 = bench::NowMs();
  const BYTE* word = g_zip_library_block;
  DWORD block_length = DWORD(word[0]) | (DWORD(word[1]) << 8) | (DWORD(word[2]) << 16) |
                       (DWORD(word[3]) << 24);
  if (!app->ExpandEmbeddedFile(app->zip_library_path, "zlibc.dll", g_zip_library_block + 4,
                               block_length)) {
    return 3;
  }
  double t2 = bench::NowMs();
  if (!FileMatchesDigest(app->library_lock, g_zip_library_sha256)) return 4;
  double t3 = bench::NowMs();
  app->zip_library = new (std::nothrow) ZipLibrary(app->zip_library_path);
  if (app->zip_library == nullptr || !app->zip_library->Acquire()) return 5;
  double t4 = bench::NowMs();
  NoteMemory("load_library");
  if (!app->CopyPayload()) return 6;
  double t5 = bench::NowMs();
  NoteMemory("copy_payload");
  app->payload = app->zip_library->OpenArchive(app->payload_copy_path, 8192);
  if (app->payload == nullptr) return 7;
  double t6 = bench::NowMs();
  if (!VerifyPayload(app->zip_library, app->payload)) return 9;
  double t6v = bench::NowMs();
  NoteMemory("verify_payload");
  if (!app->ExtractHeldMember("about.bmp", app->banner.bitmap_path, &app->about_lock) ||
      !app->ExtractHeldMember("setup.ini", app->config_path, &app->config_lock)) {
    return 8;
  }
  double t7 = bench::NowMs();
  NoteMemory("extract_two");
  SampleMemory();
  Sample("work.temp_folder", t1 - t0);
  Sample("work.expand_library", t2 - t1);
  Sample("work.library_digest", t3 - t2);
  Sample("work.load_library", t4 - t3);
  Sample("work.copy_payload", t5 - t4);
  Sample("work.open_archive", t6 - t5);
  Sample("work.verify_payload", t6v - t6);
  Sample("work.extract_two", t7 - t6v);
  Sample("work.sum", t7 - t0);
  return 0;
}

// The installation's own work, each operation of the run timed, without the
// progress dialog and its pauses: what ours does after Install is pressed.
// The wizard is opened (not shown to anyone) for the option queries; the
// paths are prepared as the run prepares them.
int InstallSteps(SetupApp* app, HINSTANCE instance) {
  const char* message = nullptr;
  if (!app->Initialise(&message)) return 9;
  NoteMemory("initialised");
  HWND wizard = OpenWizard(app, instance);
  if (wizard == nullptr) return 10;
  NoteMemory("wizard");
  HWND owner = wizard;
  // The folder as the wizard takes it from its edit when page 1 is left.
  GetDlgItemTextA(wizard, IDC_WIZ_INSTALL_DIR, app->install_folder,
                  sizeof app->install_folder);
  double t0 = bench::NowMs();
  // As the run begins: the client path, the folders as entered, expanded.
  zt::StripTrailingBackslash(app->install_folder);
  zt::FormatText(app->paths.client_path, "%s\\%s", app->install_folder, app->client_exe);
  zt::StripTrailingBackslash(app->wizard.data_folder);
  zt::StripTrailingBackslash(app->wizard.temp_folder);
  ExpandEnvironmentStringsA(app->wizard.data_folder, app->paths.data_folder, 260);
  ExpandEnvironmentStringsA(app->wizard.temp_folder, app->paths.temp_folder, 260);
  zt::StripTrailingBackslash(app->paths.data_folder);
  zt::StripTrailingBackslash(app->paths.temp_folder);
  bool ok = app->EnsureFolder(owner, app->install_folder, false) &&
            app->EnsureFolder(owner, app->paths.data_folder, false) &&
            app->EnsureFolder(owner, app->paths.temp_folder, false);
  double t1 = bench::NowMs();
  ok = ok && app->InstallCoreFiles(owner);
  double t2 = bench::NowMs();
  ok = ok && app->InstallLanguageFiles(owner);
  double t3 = bench::NowMs();
  ok = ok && app->InstallSkinFiles(owner);
  double t4 = bench::NowMs();
  ok = ok && app->InstallSoundFiles(owner);
  double t5 = bench::NowMs();
  ok = ok && app->InstallSupportFiles(owner);
  double t6 = bench::NowMs();
  ok = ok && app->InstallAppFiles(owner);
  double t7 = bench::NowMs();
  NoteMemory("file_groups");
  ok = ok && app->WriteClientSettings();
  double t8 = bench::NowMs();
  if (ok) app->CreateShortcuts(owner);
  double t9 = bench::NowMs();
  NoteMemory("shortcuts");
  if (ok) app->LaunchClient();
  double t10 = bench::NowMs();
  NoteMemory("launch");
  SampleMemory();
  DestroyWindow(wizard);
  if (!ok) return 11;
  Sample("work.inst_folders", t1 - t0);
  Sample("work.inst_core", t2 - t1);
  Sample("work.inst_lang", t3 - t2);
  Sample("work.inst_skins", t4 - t3);
  Sample("work.inst_sounds", t5 - t4);
  Sample("work.inst_bin", t6 - t5);
  Sample("work.inst_apps", t7 - t6);
  Sample("work.inst_settings", t8 - t7);
  Sample("work.inst_shortcuts", t9 - t8);
  Sample("work.inst_launch", t10 - t9);
  Sample("work.inst_sum", t10 - t0);
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 1;
  const char* mode = __argv[1];
  if (strcmp(mode, "window") == 0) {
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr, IdleDialogProc, 0);
    return 0;
  }
  if (strcmp(mode, "window_app") == 0) {
    // The same, after creating the installer's central object.
    SetupApp* app = new (std::nothrow) SetupApp(instance, "");
    g_app = app;
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr, IdleDialogProc, 0);
    delete app;
    return 0;
  }
  if (__argc < 3) return 1;
  g_results = __argv[2];
  // "steps:LABEL" names the samples "work_LABEL.*".
  char mode_name[32];
  lstrcpynA(mode_name, mode, sizeof mode_name);
  if (char* colon = strchr(mode_name, ':')) {
    *colon = '\0';
    snprintf(g_prefix, sizeof g_prefix, "work_%s", colon + 1);
  }
  mode = mode_name;
  NoteMemory("process");
  double created = bench::NowMs();
  SetupApp* app = new (std::nothrow) SetupApp(instance, "");
  if (app == nullptr) return 1;
  NoteMemory("setupapp_ctor");
  g_app = app;
  Sample("work.setupapp_ctor", bench::NowMs() - created);
  int rc = 1;
  if (strcmp(mode, "steps") == 0) {
    rc = Steps(app);
  } else if (strcmp(mode, "install") == 0) {
    rc = InstallSteps(app, instance);
  } else if (strcmp(mode, "init") == 0) {
    const char* message = nullptr;
    double start = bench::NowMs();
    bool ok = app->Initialise(&message);
    Sample("work.initialise", bench::NowMs() - start);
    rc = ok ? 0 : 9;
    if (ok) {
      // The wizard's own opening: WM_INITDIALOG (keys, referrer values) and
      // the initial values it puts in place on its first posted message
      // (folders, language list, texts).
      start = bench::NowMs();
      double created = 0;
      HWND wizard = OpenWizard(app, instance, &created);
      Sample("work.wizard_init", bench::NowMs() - start);
      Sample("work.wizard_created", created);
      if (wizard == nullptr) rc = 10;
      else DestroyWindow(wizard);
    }
  }
  double start = bench::NowMs();
  delete app;
  g_app = nullptr;
  Sample("work.setupapp_dtor", bench::NowMs() - start);
  return rc;
}
