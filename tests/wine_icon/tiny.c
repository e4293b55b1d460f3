/* A tiny Windows program with a version and an icon resource, the shape of the program's
   own executable, for patching in tests. With --exit-at-once it loads its own icon, can
   draw it over magenta into a file (--dump FILE, 32 x 32 BGRA rows top to bottom) and
   exits by itself: 0 when the icon loaded, 3 when it did not, 4 when the dump failed. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int dumpIcon(HICON icon, const char* path) {
    BITMAPINFO info;
    void* bits = NULL;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32; /* top row first */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(NULL);
    if (dc == NULL) {
        return 4;
    }
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (bitmap == NULL || bits == NULL) {
        DeleteDC(dc);
        return 4;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    DWORD* px = (DWORD*)bits;
    for (int i = 0; i < 32 * 32; ++i) {
        px[i] = 0x00FF00FF;
    }
    int result = DrawIconEx(dc, 0, 0, icon, 32, 32, 0, NULL, DI_NORMAL) ? 0 : 4;
    GdiFlush();
    if (result == 0) {
        FILE* f = fopen(path, "wb");
        if (f == NULL || fwrite(bits, 4, 32 * 32, f) != 32 * 32) {
            result = 4;
        }
        if (f != NULL && fclose(f) != 0) {
            result = 4;
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return result;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)previous;
    (void)show;
    if (strstr(commandLine, "--exit-at-once") == NULL) {
        MessageBoxA(NULL, "tiny", "tiny", MB_OK);
        return 0;
    }
    HICON icon = (HICON)LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0);
    if (icon == NULL) {
        return 3;
    }
    int result = 0;
    const char* dump = strstr(commandLine, "--dump ");
    if (dump != NULL) {
        result = dumpIcon(icon, dump + strlen("--dump "));
    }
    DestroyIcon(icon);
    return result;
}
