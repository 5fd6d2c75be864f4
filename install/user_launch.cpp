// The standard way for an elevated program to start another one unelevated:
// the desktop window's shell view hands out the shell's own automation
// object, and its ShellExecute runs in the shell's process, as the user who
// signed in (not as the administrator who approved the elevation).
#include "install/user_launch.h"

#include <exdisp.h>
#include <oleauto.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include "common/run_log.h"


namespace {

// Releases a COM interface at the end of a scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** out() { return &p_; }
  void** out_void() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

// A BSTR of an ANSI text, freed at the end of a scope.
class WideText {
 public:
  explicit WideText(const char* text) {
    WCHAR wide[kWideSize];
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kWideSize) != 0) {
      bstr_ = SysAllocString(wide);
    }
  }
  ~WideText() { SysFreeString(bstr_); }
  WideText(const WideText&) = delete;
  WideText& operator=(const WideText&) = delete;
  BSTR get() const { return bstr_; }

 private:
  static constexpr int kWideSize = 520;  // a path and its switches
  BSTR bstr_ = nullptr;
};

VARIANT TextVariant(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = text;
  return v;
}

VARIANT NumberVariant(LONG number) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = number;
  return v;
}

// True when |ok|; otherwise the run log names the |step| of the shell route
// that failed and its result code, so that a fall-back to a direct start can
// be traced to its cause.
bool Passed(bool ok, HRESULT result, const char* step) {
  if (ok) return true;
  zt::LogLine("desktop shell: %s failed (0x%X)", step, static_cast<unsigned>(result));
  return false;
}

bool Succeeded(HRESULT result, const char* step) {
  return Passed(SUCCEEDED(result), result, step);
}

// The shell's automation object, reached through the desktop's view. The
// list of shell windows is asked of the shell's own process only (the object
// it registered): an object made in this process could never start anything
// as the shell's user, and looking for one loads the browser libraries
// registered for the class (under Wine ieframe, urlmon, wininet and ws2_32:
// 4.5 MiB more resident memory, only to be told that the class is not there).
bool FindDesktopShell(ComPtr<IShellDispatch2>* shell) {
  ComPtr<IShellWindows> windows;
  if (!Succeeded(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                  IID_IShellWindows, windows.out_void()),
                 "ShellWindows")) {
    return false;
  }
  VARIANT location = NumberVariant(CSIDL_DESKTOP);
  VARIANT root;
  VariantInit(&root);
  LONG window = 0;
  ComPtr<IDispatch> desktop;
  HRESULT found = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window,
                                        SWFO_NEEDDISPATCH, desktop.out());
  // S_FALSE: no desktop window is registered with the shell.
  if (!Passed(found == S_OK && desktop.get() != nullptr, found, "FindWindowSW")) return false;
  ComPtr<IServiceProvider> services;
  ComPtr<IShellBrowser> browser;
  ComPtr<IShellView> view;
  ComPtr<IDispatch> background;
  ComPtr<IShellFolderViewDual> folder_view;
  ComPtr<IDispatch> application;
  if (!Succeeded(desktop->QueryInterface(IID_IServiceProvider, services.out_void()),
                 "services") ||
      !Succeeded(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                        browser.out_void()),
                 "browser") ||
      !Succeeded(browser->QueryActiveShellView(view.out()), "view") ||
      view.get() == nullptr ||
      !Succeeded(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.out_void()),
                 "background") ||
      !Succeeded(background->QueryInterface(IID_IShellFolderViewDual, folder_view.out_void()),
                 "folder view") ||
      !Succeeded(folder_view->get_Application(application.out()), "Application") ||
      application.get() == nullptr) {
    return false;
  }
  return Succeeded(application->QueryInterface(IID_IShellDispatch2, shell->out_void()),
                   "IShellDispatch2");
}

}  // namespace

bool RunsElevatedUnderUac(const OSVERSIONINFOA& version) {
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion < 6) return false;
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  bool full = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size) &&
              type == TokenElevationTypeFull;
  CloseHandle(token);
  return full;
}

bool StartThroughDesktopShell(const char* file, const char* parameters, const char* folder) {
  ComPtr<IShellDispatch2> shell;
  if (!FindDesktopShell(&shell)) return false;
  WideText wide_file(file), wide_parameters(parameters), wide_folder(folder);
  if (wide_file.get() == nullptr || wide_parameters.get() == nullptr ||
      wide_folder.get() == nullptr) {
    return false;
  }
  VARIANT operation;
  VariantInit(&operation);  // the file's default verb
  // S_OK only when the shell started the program.
  HRESULT started = shell->ShellExecute(wide_file.get(), TextVariant(wide_parameters.get()),
                                        TextVariant(wide_folder.get()), operation,
                                        NumberVariant(SW_SHOWNORMAL));
  return Passed(started == S_OK, started, "ShellExecute");
}
