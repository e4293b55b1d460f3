/* Answers region questions with the platform's own gdi32, one line per case read from stdin.
 *
 *   P fill npoly count... npoints x y ...       CreatePolyPolygonRgn
 *   E count hexbytes                            ExtCreateRegion (identity transform)
 *   U n l t r b ... m l t r b ... dx dy         two ExtCreateRegion lists, CombineRgn OR, OffsetRgn
 *   R l t r b                                   CreateRectRgn
 *   G size n l t r b ...                        GetRegionData into a buffer of size bytes
 *
 * P, E, U and R print "OK" and the region data in hex, or "FAIL". G prints the returned value
 * and whether the buffer was written ("G ret same|changed"). Every line ends with '\n'. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const XFORM kIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

static int readInt(long* v) { return scanf("%ld", v) == 1; }

static void printRegion(HRGN rgn) {
    DWORD need;
    BYTE* buf;
    DWORD got, i;
    if (!rgn) {
        printf("FAIL\n");
        return;
    }
    need = GetRegionData(rgn, 0, NULL);
    if (need == 0) {
        printf("FAIL\n");
        return;
    }
    buf = (BYTE*)malloc(need);
    if (!buf) exit(3);
    got = GetRegionData(rgn, need, (RGNDATA*)buf);
    if (got != need) {
        printf("FAIL\n");
        free(buf);
        return;
    }
    printf("OK ");
    for (i = 0; i < got; ++i) printf("%02x", buf[i]);
    printf("\n");
    free(buf);
}

/* Reads "n l t r b ..." and makes a region from a well-formed record of those rectangles. */
static HRGN readRectList(void) {
    long n, i, v;
    DWORD bytes;
    RGNDATA* data;
    RECT* rc;
    HRGN rgn;
    if (!readInt(&n) || n < 0 || n > 100000) exit(2);
    bytes = (DWORD)(sizeof(RGNDATAHEADER) + n * sizeof(RECT));
    data = (RGNDATA*)calloc(1, bytes);
    if (!data) exit(3);
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = (DWORD)n;
    data->rdh.nRgnSize = (DWORD)(n * sizeof(RECT));
    rc = (RECT*)data->Buffer;
    for (i = 0; i < n * 4; ++i) {
        if (!readInt(&v)) exit(2);
        ((LONG*)rc)[i] = (LONG)v;
    }
    rgn = ExtCreateRegion(&kIdentity, bytes, data);
    free(data);
    return rgn;
}

static void casePoly(void) {
    long fill, npoly, npts, i, v;
    INT* counts;
    POINT* pts;
    HRGN rgn;
    if (!readInt(&fill) || !readInt(&npoly) || npoly < 0 || npoly > 1000000) exit(2);
    counts = (INT*)calloc((size_t)npoly + 1, sizeof(INT));
    if (!counts) exit(3);
    for (i = 0; i < npoly; ++i) {
        if (!readInt(&v)) exit(2);
        counts[i] = (INT)v;
    }
    if (!readInt(&npts) || npts < 0 || npts > 4000000) exit(2);
    pts = (POINT*)calloc((size_t)npts + 1, sizeof(POINT));
    if (!pts) exit(3);
    for (i = 0; i < npts; ++i) {
        long x, y;
        if (!readInt(&x) || !readInt(&y)) exit(2);
        pts[i].x = (LONG)x;
        pts[i].y = (LONG)y;
    }
    rgn = CreatePolyPolygonRgn(pts, counts, (INT)npoly, (INT)fill);
    printRegion(rgn);
    if (rgn) DeleteObject(rgn);
    free(pts);
    free(counts);
}

static int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

static void caseExt(void) {
    long count;
    static char hex[2 * 1048576 + 8];
    size_t len, i;
    BYTE* data;
    HRGN rgn;
    if (!readInt(&count) || count < 0) exit(2);
    if (scanf("%2097160s", hex) != 1) exit(2);
    len = strlen(hex);
    if (len == 1 && hex[0] == '-') len = 0; /* no bytes at all */
    data = (BYTE*)calloc(len / 2 + 1, 1);
    if (!data) exit(3);
    for (i = 0; i + 1 < len; i += 2) {
        int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) exit(2);
        data[i / 2] = (BYTE)(hi * 16 + lo);
    }
    rgn = ExtCreateRegion(&kIdentity, (DWORD)count, (RGNDATA*)data);
    printRegion(rgn);
    if (rgn) DeleteObject(rgn);
    free(data);
}

static void caseUnion(void) {
    long dx, dy;
    HRGN a = readRectList();
    HRGN b = readRectList();
    HRGN dest;
    if (!readInt(&dx) || !readInt(&dy)) exit(2);
    if (!a || !b) {
        printf("FAIL\n");
    } else {
        dest = CreateRectRgn(0, 0, 0, 0);
        if (!dest || CombineRgn(dest, a, b, RGN_OR) == ERROR ||
            OffsetRgn(dest, (int)dx, (int)dy) == ERROR) {
            printf("FAIL\n");
        } else {
            printRegion(dest);
        }
        if (dest) DeleteObject(dest);
    }
    if (a) DeleteObject(a);
    if (b) DeleteObject(b);
}

static void caseRect(void) {
    long l, t, r, b;
    HRGN rgn;
    if (!readInt(&l) || !readInt(&t) || !readInt(&r) || !readInt(&b)) exit(2);
    rgn = CreateRectRgn((int)l, (int)t, (int)r, (int)b);
    printRegion(rgn);
    if (rgn) DeleteObject(rgn);
}

static void caseGetData(void) {
    long size;
    HRGN rgn;
    BYTE* buf;
    DWORD ret;
    int changed = 0;
    long i;
    if (!readInt(&size) || size < 0 || size > 1048576) exit(2);
    rgn = readRectList();
    if (!rgn) {
        printf("FAIL\n");
        return;
    }
    buf = (BYTE*)malloc((size_t)size + 1);
    if (!buf) exit(3);
    memset(buf, 0xAB, (size_t)size + 1);
    ret = GetRegionData(rgn, (DWORD)size, (RGNDATA*)buf);
    for (i = 0; i <= size; ++i)
        if (buf[i] != 0xAB) changed = 1;
    printf("G %lu %s\n", (unsigned long)ret, changed ? "changed" : "same");
    free(buf);
    DeleteObject(rgn);
}

int main(void) {
    char op[4];
    while (scanf("%3s", op) == 1) {
        switch (op[0]) {
            case 'P': casePoly(); break;
            case 'E': caseExt(); break;
            case 'U': caseUnion(); break;
            case 'R': caseRect(); break;
            case 'G': caseGetData(); break;
            default: return 2;
        }
        fflush(stdout);
    }
    return 0;
}
