// Dialog templates 1 (wizard) and 3 (Advanced options) as compiled into the
// program: extended templates of the given size and styles, and their
// controls in template (= tab) order with kind, styles and position.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "resources/resource_ids.h"

namespace {

// Head of an extended dialog template (DLGTEMPLATEEX), up to the size.
#pragma pack(push, 1)
struct TemplateHead {
  WORD version;
  WORD signature;
  DWORD help_id;
  DWORD ex_style;
  DWORD style;
  WORD item_count;
  short x, y, cx, cy;
};
#pragma pack(pop)

struct ControlRow {
  int id;
  const char* class_name;
  DWORD type;         // compared under the type mask of the class
  DWORD style_bits;   // must all be set
  int x, y, w, h;     // dialog units
};

constexpr DWORD kNone = 0;

const ControlRow kWizardControls[] = {
    {IDC_WIZ_INSTALL_DIR, "Edit", kNone, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 148, 171, 158, 12},
    {IDC_WIZ_GROUP, "Button", BS_GROUPBOX, kNone, 138, 149, 192, 54},
    {IDC_WIZ_AUTOSTART, "Button", BS_AUTOCHECKBOX, WS_TABSTOP, 148, 159, 174, 11},
    {IDC_WIZ_BANNER, "Static", SS_OWNERDRAW, SS_SUNKEN, 2, 2, 134, 176},
    {IDC_WIZ_LANGUAGES, "ListBox", kNone,
     LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL |
         WS_VSCROLL | WS_BORDER,
     2, 180, 134, 44},
    {IDC_WIZ_HELP_FRAME, "Static", SS_ETCHEDFRAME, kNone, 138, 2, 192, 145},
    {IDC_WIZ_HELP, "Static", SS_LEFT, kNone, 144, 6, 179, 138},
    {IDC_WIZ_ADVANCED, "Button", BS_PUSHBUTTON, BS_FLAT, 196, 183, 75, 16},
    {IDOK, "Button", BS_DEFPUSHBUTTON, kNone, 260, 204, 70, 20},
    {IDCANCEL, "Button", BS_PUSHBUTTON, kNone, 138, 204, 70, 20},
    {IDC_WIZ_DESKTOP, "Button", BS_AUTOCHECKBOX, WS_TABSTOP, 148, 170, 174, 11},
    {IDC_WIZ_BROWSE_DIR, "Button", BS_PUSHBUTTON, BS_FLAT, 308, 171, 16, 12},
    {IDC_WIZ_INTRANET, "Button", BS_AUTOCHECKBOX, WS_TABSTOP, 148, 186, 171, 11},
    {IDC_WIZ_CONFIG_FILE, "Edit", kNone, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 148, 171, 158, 12},
    {IDC_WIZ_BROWSE_CONFIG, "Button", BS_PUSHBUTTON, BS_FLAT, 308, 171, 16, 12},
};

const ControlRow kAdvancedControls[] = {
    {IDC_ADV_FOLDER_FRAME, "Static", SS_ETCHEDFRAME, kNone, 5, 2, 197, 74},
    {IDC_ADV_DATA_LABEL, "Static", SS_LEFT, kNone, 13, 5, 60, 9},
    {IDC_ADV_DATA_DIR, "Edit", kNone, ES_AUTOHSCROLL | WS_BORDER, 13, 14, 161, 12},
    {IDC_ADV_BROWSE_DATA, "Button", BS_PUSHBUTTON, BS_FLAT, 177, 14, 16, 12},
    {IDC_ADV_TEMP_LABEL, "Static", SS_LEFT, kNone, 13, 29, 60, 9},
    {IDC_ADV_TEMP_DIR, "Edit", kNone, ES_AUTOHSCROLL | WS_BORDER, 13, 39, 161, 12},
    {IDC_ADV_BROWSE_TEMP, "Button", BS_PUSHBUTTON, BS_FLAT, 177, 39, 16, 12},
    {IDC_ADV_RESET, "Button", BS_PUSHBUTTON, BS_FLAT, 41, 56, 126, 16},
    {IDC_ADV_OPTIONS_FRAME, "Static", SS_ETCHEDFRAME, kNone, 5, 78, 197, 98},
    {IDC_ADV_NO_INI_SELECT, "Button", BS_AUTOCHECKBOX, kNone, 12, 82, 185, 12},
    {IDC_ADV_NO_EXTRANET, "Button", BS_AUTOCHECKBOX, kNone, 12, 96, 185, 12},
    {IDC_ADV_GL_AUTOSTART, "Button", BS_AUTOCHECKBOX, kNone, 12, 110, 185, 12},
    {IDC_ADV_SKIP_SHARED, "Button", BS_AUTOCHECKBOX, kNone, 12, 124, 185, 12},
    {IDC_ADV_SKIP_HELP, "Static", SS_LEFT, kNone, 22, 138, 163, 33},
    {IDOK, "Button", BS_DEFPUSHBUTTON, kNone, 116, 180, 62, 18},
    {IDCANCEL, "Button", BS_PUSHBUTTON, kNone, 29, 180, 62, 18},
};

struct DialogCase {
  int resource;
  DWORD style;
  DWORD ex_style_bits;
  short cx, cy;
  const ControlRow* controls;
  size_t count;
};

INT_PTR CALLBACK NoInit(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

DWORD TypeMask(const std::string& class_name) {
  if (class_name == "Button") return BS_TYPEMASK;
  if (class_name == "Static") return SS_TYPEMASK;
  return 0;
}

// Reads an extended dialog template: the head, the font and the items.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* data) : at_(data) {}
  const BYTE* at() const { return at_; }
  template <typename T>
  T Take() {
    T value;
    memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  // A name or ordinal: 0xFFFF and a WORD ordinal, or a UTF-16 text.
  std::string NameOrOrdinal() {
    WORD first = Take<WORD>();
    if (first == 0xFFFF) return "#" + std::to_string(Take<WORD>());
    std::string text;
    for (WORD c = first; c != 0; c = Take<WORD>()) text += static_cast<char>(c);
    return text;
  }
  void AlignDword(const BYTE* base) {
    while ((at_ - base) % 4 != 0) ++at_;
  }

 private:
  const BYTE* at_;
};

// A predefined class given by name or by its ordinal, as its ordinal.
std::string ClassAtom(std::string class_name) {
  for (char& c : class_name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (class_name == "BUTTON") return "#128";
  if (class_name == "EDIT") return "#129";
  if (class_name == "STATIC") return "#130";
  if (class_name == "LISTBOX") return "#131";
  return class_name;
}

void CheckDialog(const DialogCase& c) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(c.resource), MAKEINTRESOURCEA(5));
  ASSERT_NE(nullptr, found);
  const BYTE* base = static_cast<const BYTE*>(LockResource(LoadResource(self, found)));
  TemplateReader reader(base);
  TemplateHead head = reader.Take<TemplateHead>();
  EXPECT_EQ(1, head.version);
  EXPECT_EQ(0xFFFF, head.signature);  // extended template
  EXPECT_EQ(c.style, head.style);
  EXPECT_EQ(c.ex_style_bits, head.ex_style & c.ex_style_bits);
  EXPECT_EQ(c.count, head.item_count);
  EXPECT_EQ(c.cx, head.cx);
  EXPECT_EQ(c.cy, head.cy);
  reader.NameOrOrdinal();  // menu
  reader.NameOrOrdinal();  // class
  reader.NameOrOrdinal();  // caption, replaced at run time
  EXPECT_EQ(8, reader.Take<WORD>());  // point size
  reader.Take<WORD>();                // weight
  reader.Take<BYTE>();                // italic
  reader.Take<BYTE>();                // character set
  EXPECT_EQ("MS Sans Serif", reader.NameOrOrdinal());

  for (size_t i = 0; i < c.count && i < head.item_count; ++i) {
    const ControlRow& row = c.controls[i];
    SCOPED_TRACE(row.id);
    reader.AlignDword(base);
    reader.Take<DWORD>();  // help id
    reader.Take<DWORD>();  // extended style
    DWORD style = reader.Take<DWORD>();
    short x = reader.Take<short>(), y = reader.Take<short>();
    short w = reader.Take<short>(), h = reader.Take<short>();
    DWORD id = reader.Take<DWORD>();
    std::string class_name = reader.NameOrOrdinal();
    reader.NameOrOrdinal();  // text
    WORD extra = reader.Take<WORD>();
    for (WORD b = 0; b < extra; ++b) reader.Take<BYTE>();

    EXPECT_EQ(static_cast<DWORD>(row.id), id);
    EXPECT_EQ(ClassAtom(row.class_name), ClassAtom(class_name));
    EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE), style & (WS_CHILD | WS_VISIBLE));
    DWORD mask = TypeMask(row.class_name);
    if (mask != 0) {
      EXPECT_EQ(row.type, style & mask);
    }
    EXPECT_EQ(row.style_bits, style & row.style_bits);
    EXPECT_EQ(row.x, x);
    EXPECT_EQ(row.y, y);
    EXPECT_EQ(row.w, w);
    EXPECT_EQ(row.h, h);
  }

  // The dialog manager creates the controls in template order, which is
  // also the tab order.
  HWND dialog = CreateDialogParamA(self, MAKEINTRESOURCEA(c.resource), nullptr, NoInit, 0);
  ASSERT_NE(nullptr, dialog);
  HWND child = GetWindow(dialog, GW_CHILD);
  for (size_t i = 0; i < c.count; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(c.controls[i].id, GetDlgCtrlID(child));
  }
  EXPECT_EQ(nullptr, child);
  DestroyWindow(dialog);
}

TEST(Templates, WizardDialog) {
  CheckDialog({IDD_WIZARD,
               DS_MODALFRAME | DS_CENTER | DS_SETFOREGROUND | DS_SETFONT | WS_POPUP |
                   WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
               WS_EX_APPWINDOW, 331, 226, kWizardControls,
               sizeof kWizardControls / sizeof kWizardControls[0]});
}

TEST(Templates, AdvancedDialog) {
  CheckDialog({IDD_ADVANCED,
               DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION |
                   WS_SYSMENU,
               0, 207, 202, kAdvancedControls,
               sizeof kAdvancedControls / sizeof kAdvancedControls[0]});
}

}  // namespace
