// The white panel in the wizard's upper left: about.bmp centred at the top and
// the banner text centred line by line below it.
#ifndef ZEMTAR_WIZARD_BANNER_PANEL_H_
#define ZEMTAR_WIZARD_BANNER_PANEL_H_

#include <windows.h>

class BannerPanel {
 public:
  // Loads the bitmap named by bitmap_path and creates the white brush.
  // Returns whether a picture is in place.
  bool Load();
  // Computes the picture position and the text rectangle from the client
  // area of control |control_id| of |dialog|.
  void LayOut(HWND dialog, int control_id);
  // Paints into |dc| for the owner-draw request's |item| rectangle.
  void Paint(HDC dc, const RECT& item);
  // Frees the memory context, the bitmap and the brush; harmless twice.
  void Release();

  HBITMAP bitmap = nullptr;
  HDC memory_dc = nullptr;  // exists only together with the bitmap
  int bitmap_x = 0;         // pixels
  int bitmap_y = 8;
  int bitmap_width = 0;
  int bitmap_height = 0;
  RECT text_rect = {0, 0, 0, 0};
  HBRUSH background = nullptr;
  char banner_text[1024] = {0};
  unsigned banner_text_length = 0;
  char bitmap_path[260] = {0};

 private:
  HGDIOBJ old_bitmap_ = nullptr;
};

#endif  // ZEMTAR_WIZARD_BANNER_PANEL_H_
