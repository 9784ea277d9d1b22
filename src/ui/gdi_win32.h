// Colours, fonts and pictures of the definitions, in GDI terms.
#pragma once

#include <windows.h>

#include "base/scoped_gdi_win32.h"
#include "ui/window_definition.h"

namespace tavelo {

COLORREF ToColorRef(Colour colour);
// Fills the client area of a window, drawn into dc, with one colour.
void FillClientArea(HWND hwnd, HDC dc, Colour colour);
// The font of a definition; nullptr (and the default GUI font) without a face.
UniqueFont CreateFontFrom(const FontSpec& font);
HFONT FontOrDefault(const UniqueFont& font);

// A picture of the program's resources as a bitmap: JPEG pictures decoded,
// icons drawn onto white at the given size.
UniqueBitmap LoadPictureBitmap(const PictureRef& picture, int iconSize = 16);
SIZE BitmapSize(HBITMAP bitmap);

}  // namespace tavelo
