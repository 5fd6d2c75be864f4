// The banner panel: about.bmp centred at the top of a white panel, the banner
// text centred line by line below it.
#include "wizard/banner_panel.h"

namespace {
constexpr int kTop = 8;          // picture top, pixels
constexpr int kTextGap = 20;     // between picture and text, pixels
constexpr int kSideMargin = 8;   // left and right of the text, pixels
}  // namespace

bool BannerPanel::Load() {
  bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, bitmap_path, IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_DEFAULTSIZE));
  bitmap_width = bitmap_height = 0;
  if (bitmap != nullptr) {
    BITMAP info;
    if (GetObjectA(bitmap, sizeof info, &info) != 0) {
      bitmap_width = info.bmWidth;
      bitmap_height = info.bmHeight;
      memory_dc = CreateCompatibleDC(nullptr);
      if (memory_dc != nullptr) old_bitmap_ = SelectObject(memory_dc, bitmap);
    }
  }
  background = CreateSolidBrush(RGB(255, 255, 255));
  return memory_dc != nullptr;
}

void BannerPanel::LayOut(HWND dialog, int control_id) {
  RECT client = {0, 0, 0, 0};
  GetClientRect(GetDlgItem(dialog, control_id), &client);
  int width = client.right - client.left;
  bitmap_y = kTop;
  bitmap_x = width >= bitmap_width ? (width - bitmap_width) / 2 : 0;
  text_rect = client;
  text_rect.left = kSideMargin;
  text_rect.right = width - kSideMargin;
  text_rect.top = bitmap_height + kTop + kTextGap;
}

void BannerPanel::Paint(HDC dc, const RECT& item) {
  int saved = SaveDC(dc);
  SetTextColor(dc, RGB(64, 64, 64));
  SetBkMode(dc, TRANSPARENT);
  FillRect(dc, &item, background);
  if (memory_dc != nullptr) {
    BitBlt(dc, bitmap_x, bitmap_y, bitmap_width, bitmap_height, memory_dc, 0, 0, SRCCOPY);
  }
  RECT text = text_rect;
  DrawTextA(dc, banner_text, static_cast<int>(banner_text_length), &text,
            DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL);
  RestoreDC(dc, saved);
}

void BannerPanel::Release() {
  if (memory_dc != nullptr) {
    // Deselect first so that the bitmap is free when it is deleted.
    if (old_bitmap_ != nullptr) SelectObject(memory_dc, old_bitmap_);
    DeleteDC(memory_dc);
    memory_dc = nullptr;
    old_bitmap_ = nullptr;
  }
  if (bitmap != nullptr) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  if (background != nullptr) {
    DeleteObject(background);
    background = nullptr;
  }
}
