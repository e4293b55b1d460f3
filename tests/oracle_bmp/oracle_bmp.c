/* Reads BMP files the way the platform's own picture loading does: one file name a line on
 * stdin, LoadImage(LR_LOADFROMFILE | LR_CREATEDIBSECTION), then GetDIBits into 32-bit rows
 * top to bottom. Prints "OK width height" and the pixels as RRGGBB hex, or "FAIL". */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
    char name[4096];
    HDC dc = GetDC(NULL);
    while (fgets(name, sizeof name, stdin)) {
        size_t n = strlen(name);
        HBITMAP bmp;
        BITMAP info;
        BITMAPINFO bi;
        DWORD* px;
        LONG i;
        while (n > 0 && (name[n - 1] == '\n' || name[n - 1] == '\r')) name[--n] = '\0';
        bmp = (HBITMAP)LoadImageA(NULL, name, IMAGE_BITMAP, 0, 0,
                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        if (!bmp || !GetObjectA(bmp, sizeof info, &info)) {
            printf("FAIL\n");
            if (bmp) DeleteObject(bmp);
            continue;
        }
        memset(&bi, 0, sizeof bi);
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = info.bmWidth;
        bi.bmiHeader.biHeight = -info.bmHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        px = (DWORD*)calloc((size_t)info.bmWidth * (size_t)info.bmHeight + 1, 4);
        if (!px) return 3;
        if (GetDIBits(dc, bmp, 0, (UINT)info.bmHeight, px, &bi, DIB_RGB_COLORS) !=
            info.bmHeight) {
            printf("FAIL\n");
        } else {
            printf("OK %ld %ld ", (long)info.bmWidth, (long)info.bmHeight);
            for (i = 0; i < info.bmWidth * info.bmHeight; ++i)
                printf("%06lx", (unsigned long)(px[i] & 0xFFFFFFu));
            printf("\n");
        }
        free(px);
        DeleteObject(bmp);
    }
    ReleaseDC(NULL, dc);
    return 0;
}
