// RAII owners for GDI objects, fonts and pictures from the resources.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "ui/definitions/window_definition.h"

struct GdiObjectDeleter {
    void operator()(void* object) const {
        if (object) DeleteObject(static_cast<HGDIOBJ>(object));
    }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;

struct IconDeleter {
    void operator()(HICON icon) const {
        if (icon) DestroyIcon(icon);
    }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// A memory DC for drawing a bitmap; releases both on scope exit.
class MemoryDc {
  public:
    explicit MemoryDc(HDC reference) : dc_(CreateCompatibleDC(reference)) {}
    ~MemoryDc() {
        if (old_) SelectObject(dc_, old_);
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    void Select(HGDIOBJ object) {
        HGDIOBJ previous = SelectObject(dc_, object);
        if (!old_) old_ = previous;
    }
    HDC Get() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

COLORREF ToColorRef(Colour colour);
// The font of a definition; nullptr (and the default GUI font) without a face.
UniqueFont CreateFontFrom(const FontSpec& font);
HFONT FontOrDefault(const UniqueFont& font);

// A picture of the program's resources as a bitmap: JPEG pictures decoded,
// icons drawn onto white at the given size.
UniqueBitmap LoadPictureBitmap(const PictureRef& picture, int iconSize = 16);
SIZE BitmapSize(HBITMAP bitmap);
