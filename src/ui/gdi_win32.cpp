#include "ui/gdi_win32.h"

#include <ocidl.h>
#include <olectl.h>

#include "base/com_ptr_win32.h"
#include "base/encoding_win32.h"
#include "base/global_memory_win32.h"

namespace tavelo {

namespace {

UniqueBitmap LoadJpeg(int resourceId) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(instance, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10));
    if (!info) return nullptr;
    DWORD size = SizeofResource(instance, info);
    HGLOBAL data = LoadResource(instance, info);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes || size == 0) return nullptr;

    // OleLoadPicture reads from a stream over a movable memory block.
    UniqueGlobal copy = CopyToGlobal(bytes, size);
    if (!copy) return nullptr;
    ComPtr<IStream> stream;
    // FALSE keeps the memory block with copy, so releasing the stream does not free it. copy is
    // declared before stream and is therefore destroyed after it.
    if (FAILED(CreateStreamOnHGlobal(copy.Get(), FALSE, stream.Put()))) return nullptr;
    ComPtr<IPicture> picture;
    HRESULT hr = OleLoadPicture(stream.Get(), static_cast<LONG>(size), FALSE, IID_IPicture,
                                picture.PutVoid());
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
    // The bitmap is made compatible with the screen, because one made from a fresh memory DC would
    // be monochrome.
    WindowDc screen(nullptr);
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen.Get(), size, size));
    {
        // The inner block ends the memory DC's life before the bitmap is handed out, since GDI
        // lets a bitmap be selected into only one DC at a time.
        MemoryDc dc(screen.Get());
        dc.Select(bitmap.Get());
        RECT all{0, 0, size, size};
        FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawIconEx(dc.Get(), 0, 0, icon.Get(), size, size, 0, nullptr, DI_NORMAL);
    }
    return bitmap;
}

}  // namespace

// COLORREF keeps red in the low byte, so the bytes swap: 0x112233 becomes 0x00332211. The default
// must be tested first, because -1 has all bits set and would otherwise come out as white.
COLORREF ToColorRef(Colour colour) {
    if (colour == kSystemDefault) return GetSysColor(COLOR_BTNFACE);
    return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

void FillClientArea(HWND hwnd, HDC dc, Colour colour) {
    RECT area;
    GetClientRect(hwnd, &area);
    // The stock DC brush takes its colour from the DC, so no brush has to be created or deleted.
    SetDCBrushColor(dc, ToColorRef(colour));
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

UniqueFont CreateFontFrom(const FontSpec& font) {
    if (!font.face) return nullptr;
    std::wstring face = GbkToWide(font.face);
    // A negative height asks for the character height without internal leading; 21 is passed as
    // -21. A positive value would mean the cell height and give smaller letters.
    return UniqueFont(CreateFontW(-font.height, 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

// The result is borrowed: it must not be deleted and is valid only as long as font.
HFONT FontOrDefault(const UniqueFont& font) {
    return font ? font.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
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

}  // namespace tavelo
