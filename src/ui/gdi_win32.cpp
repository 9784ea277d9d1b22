#include "ui/gdi_win32.h"

#include <ocidl.h>
#include <olectl.h>

#include "ui/encoding_win32.h"

namespace {

struct PictureRelease {
    void operator()(IPicture* p) const {
        if (p) p->Release();
    }
};

UniqueBitmap LoadJpeg(int resourceId) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(instance, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10));
    if (!info) return nullptr;
    DWORD size = SizeofResource(instance, info);
    HGLOBAL data = LoadResource(instance, info);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes || size == 0) return nullptr;

    // OleLoadPicture reads from a stream over a movable memory block.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy) return nullptr;
    void* target = GlobalLock(copy);
    memcpy(target, bytes, size);
    GlobalUnlock(copy);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
        GlobalFree(copy);
        return nullptr;
    }
    IPicture* raw = nullptr;
    HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(&raw));
    stream->Release();
    std::unique_ptr<IPicture, PictureRelease> picture(raw);
    if (FAILED(hr) || !picture) return nullptr;
    OLE_HANDLE handle = 0;
    if (FAILED(picture->get_Handle(&handle)) || !handle) return nullptr;
    // The picture owns its bitmap; keep a copy of our own.
    HANDLE own = CopyImage(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle)), IMAGE_BITMAP, 0,
                           0, LR_CREATEDIBSECTION);
    return UniqueBitmap(static_cast<HBITMAP>(own));
}

UniqueBitmap IconOnWhite(int resourceId, int size) {
    UniqueIcon icon(
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId),
                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    if (!icon) return nullptr;
    HDC screen = GetDC(nullptr);
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen, size, size));
    {
        MemoryDc dc(screen);
        dc.Select(bitmap.get());
        RECT all{0, 0, size, size};
        FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawIconEx(dc.Get(), 0, 0, icon.get(), size, size, 0, nullptr, DI_NORMAL);
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace

COLORREF ToColorRef(Colour colour) {
    if (colour == kSystemDefault) return GetSysColor(COLOR_BTNFACE);
    return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

UniqueFont CreateFontFrom(const FontSpec& font) {
    if (!font.face) return nullptr;
    std::wstring face = GbkToWide(font.face);
    return UniqueFont(CreateFontW(-font.height, 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

HFONT FontOrDefault(const UniqueFont& font) {
    return font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

UniqueBitmap LoadPictureBitmap(const PictureRef& picture, int iconSize) {
    switch (picture.format) {
        case PictureFormat::Jpeg:
            return LoadJpeg(picture.resourceId);
        case PictureFormat::Bitmap:
            return UniqueBitmap(static_cast<HBITMAP>(
                LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(picture.resourceId),
                           IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        case PictureFormat::Icon:
            return IconOnWhite(picture.resourceId, iconSize);
        case PictureFormat::None:
            break;
    }
    return nullptr;
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}
