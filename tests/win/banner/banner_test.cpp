// BannerPanel: about.bmp centred at the top of a white panel, the banner text
// centred below it, painted into a 32-bit bitmap that the tests read back.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/support/test_support.h"
#include "wizard/banner_panel.h"

namespace {

using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

constexpr COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0),
                   kWhite = RGB(255, 255, 255);

// A 24-bit picture: red, with a blue top-left and a green top-right pixel.
std::string Bitmap(int width, int height) {
  int row_size = (width * 3 + 3) & ~3;
  std::string pixels;
  for (int y = height - 1; y >= 0; --y) {  // bottom row first
    std::string row;
    for (int x = 0; x < width; ++x) {
      COLORREF c = (y == 0 && x == 0) ? kBlue : (y == 0 && x == width - 1) ? kGreen : kRed;
      row += static_cast<char>(GetBValue(c));
      row += static_cast<char>(GetGValue(c));
      row += static_cast<char>(GetRValue(c));
    }
    row.resize(row_size, '\0');
    pixels += row;
  }
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  return std::string(reinterpret_cast<char*>(&file), sizeof file) +
         std::string(reinterpret_cast<char*>(&info), sizeof info) + pixels;
}

// A window with control 101, an owner-drawn static with a sunken edge like
// the wizard's, whose client area is |width| x |height| pixels.
class PanelWindow {
 public:
  PanelWindow(int width, int height) {
    parent_ = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, width + 40, height + 40, nullptr,
                            nullptr, nullptr, nullptr);
    control_ = CreateWindowA("STATIC", "", WS_CHILD | SS_OWNERDRAW | SS_SUNKEN, 0, 0, width,
                             height, parent_, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    RECT client;
    GetClientRect(control_, &client);
    // Grow the control by its edges so that the client area has the size asked.
    SetWindowPos(control_, nullptr, 0, 0, 2 * width - client.right, 2 * height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  ~PanelWindow() { DestroyWindow(parent_); }
  HWND parent() const { return parent_; }
  RECT client() const {
    RECT r;
    GetClientRect(control_, &r);
    return r;
  }

 private:
  HWND parent_ = nullptr;
  HWND control_ = nullptr;
};

// A 32-bit drawing surface with the dialog's font selected, filled black.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                               nullptr, 0);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    old_font_ = SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
    memset(bits_, 0, size_t(width) * height * 4);
  }
  ~Canvas() {
    SelectObject(dc_, old_font_);
    SelectObject(dc_, old_bitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    GdiFlush();
    DWORD p = bits_[size_t(y) * width_ + x];
    return RGB((p >> 16) & 255, (p >> 8) & 255, p & 255);
  }
  // Whether any pixel of the rectangle differs from white.
  bool InkIn(int left, int top, int right, int bottom) const {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (At(x, y) != kWhite) return true;
      }
    }
    return false;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr, old_font_ = nullptr;
  DWORD* bits_ = nullptr;
};

void SetText(BannerPanel& panel, const std::string& text) {
  strcpy(panel.banner_text, text.c_str());
  panel.banner_text_length = static_cast<unsigned>(text.size());
}

TEST(BannerPanel, PictureCentredAtTheTopTextBelow) {
  struct Case {
    int panel_width, picture_width;
    int expected_x;
  } cases[] = {
      {100, 41, 29},  // 59 pixels to share: 29 left, 30 right
      {101, 41, 30},
      {100, 100, 0},
      {100, 150, 0},  // wider than the panel: from the left edge, cut on the right
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.panel_width) + " / " + std::to_string(c.picture_width));
    std::string path = dir.Join("about.bmp");
    ASSERT_TRUE(WriteWholeFile(path, Bitmap(c.picture_width, 20)));
    BannerPanel panel;
    strcpy(panel.bitmap_path, path.c_str());
    SetText(panel, "Zemtar\nVersion 1.7.5-0");
    ASSERT_TRUE(panel.Load());
    EXPECT_EQ(c.picture_width, panel.bitmap_width);
    EXPECT_EQ(20, panel.bitmap_height);
    EXPECT_NE(nullptr, panel.memory_dc);
    ASSERT_NE(nullptr, panel.background);

    const int height = 120;
    PanelWindow window(c.panel_width, height);
    RECT client = window.client();
    ASSERT_EQ(c.panel_width, client.right);
    panel.LayOut(window.parent(), 101);
    EXPECT_EQ(c.expected_x, panel.bitmap_x);
    EXPECT_EQ(8, panel.bitmap_y);
    EXPECT_EQ(8, panel.text_rect.left);
    EXPECT_EQ(c.panel_width - 8, panel.text_rect.right);
    EXPECT_EQ(20 + 28, panel.text_rect.top);
    EXPECT_EQ(client.bottom, panel.text_rect.bottom);

    Canvas canvas(c.panel_width, height);
    SetTextColor(canvas.dc(), RGB(1, 2, 3));
    SetBkMode(canvas.dc(), OPAQUE);
    panel.Paint(canvas.dc(), client);
    // The context comes back as it was.
    EXPECT_EQ(RGB(1, 2, 3), GetTextColor(canvas.dc()));
    EXPECT_EQ(OPAQUE, GetBkMode(canvas.dc()));

    int x = c.expected_x;
    EXPECT_EQ(kWhite, canvas.At(0, 0));
    EXPECT_EQ(kBlue, canvas.At(x, 8)) << "picture's top-left";
    EXPECT_EQ(kRed, canvas.At(x + 1, 8 + 19));
    EXPECT_EQ(kWhite, canvas.At(x, 7));
    EXPECT_EQ(kWhite, canvas.At(x, 8 + 20));
    if (c.picture_width <= c.panel_width) {
      EXPECT_EQ(kGreen, canvas.At(x + c.picture_width - 1, 8)) << "picture's top-right";
      if (x > 0) {
        EXPECT_EQ(kWhite, canvas.At(x - 1, 8));
      }
      if (x + c.picture_width < c.panel_width) {
        EXPECT_EQ(kWhite, canvas.At(x + c.picture_width, 8));
      }
    } else {
      EXPECT_EQ(kRed, canvas.At(c.panel_width - 1, 8)) << "cut on the right";
    }
    // The text: dark grey ink below the picture, none between picture and text.
    EXPECT_FALSE(canvas.InkIn(0, 8 + 20, c.panel_width, 48));
    EXPECT_TRUE(canvas.InkIn(8, 48, c.panel_width - 8, height));
    bool grey = false;
    for (int yy = 48; yy < height && !grey; ++yy) {
      for (int xx = 8; xx < c.panel_width - 8 && !grey; ++xx) {
        grey = canvas.At(xx, yy) == RGB(64, 64, 64);
      }
    }
    EXPECT_TRUE(grey) << "text colour RGB(64, 64, 64)";
    panel.Release();
  }
}

TEST(BannerPanel, WithoutAPictureOnlyTheTextIsPainted) {
  ScopedTempDir dir;
  std::string path = dir.Join("about.bmp");
  ASSERT_TRUE(WriteWholeFile(path, "this is no bitmap"));
  for (const std::string& bitmap_path : {path, dir.Join("missing.bmp")}) {
    SCOPED_TRACE(bitmap_path);
    BannerPanel panel;
    strcpy(panel.bitmap_path, bitmap_path.c_str());
    SetText(panel, "Zemtar");
    EXPECT_FALSE(panel.Load());
    EXPECT_EQ(nullptr, panel.bitmap);
    EXPECT_EQ(nullptr, panel.memory_dc);
    EXPECT_EQ(0, panel.bitmap_width);
    EXPECT_EQ(0, panel.bitmap_height);
    ASSERT_NE(nullptr, panel.background) << "the brush is made in every case";

    PanelWindow window(120, 80);
    panel.LayOut(window.parent(), 101);
    EXPECT_EQ(28, panel.text_rect.top);
    EXPECT_EQ(60, panel.bitmap_x);
    Canvas canvas(120, 80);
    RECT client = window.client();
    panel.Paint(canvas.dc(), client);
    EXPECT_FALSE(canvas.InkIn(0, 0, 120, 28));
    EXPECT_TRUE(canvas.InkIn(8, 28, 112, 80));

    panel.Release();
    EXPECT_EQ(nullptr, panel.background);
    panel.Release();  // harmless
    EXPECT_EQ(nullptr, panel.background);
  }
}

TEST(BannerPanel, LongTextIsCutAtTheBottomWithoutAPartialLine) {
  BannerPanel panel;
  strcpy(panel.bitmap_path, "");
  std::string text;
  for (int i = 0; i < 30; ++i) text += "Line " + std::to_string(i) + "\n";
  SetText(panel, text);
  panel.Load();
  Canvas canvas(150, 100);
  TEXTMETRICA metrics;
  GetTextMetricsA(canvas.dc(), &metrics);
  const int line = metrics.tmHeight;
  // Room for three whole lines and most of a fourth below the text top (28).
  const int height = 28 + 3 * line + line * 3 / 4;
  ASSERT_LE(height, 100);
  PanelWindow window(150, height);
  panel.LayOut(window.parent(), 101);
  RECT client = window.client();
  panel.Paint(canvas.dc(), client);
  EXPECT_TRUE(canvas.InkIn(8, 28 + 2 * line, 142, 28 + 3 * line)) << "third line shown";
  EXPECT_FALSE(canvas.InkIn(0, 28 + 3 * line, 150, height)) << "no part of the fourth";
  panel.Release();
}

}  // namespace
