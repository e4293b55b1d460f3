/* Answers profile-file questions with the platform's own kernel32, one batch per run.
 *
 * Each input line is one operation; texts are hex-encoded bytes ("-" for the empty text,
 * "~" for a null pointer) so that any byte, CP932 included, passes unchanged:
 *   R <file> <section> <key> <size>   GetPrivateProfileStringA into a buffer of spaces
 *   W <file> <section> <key> <value>  WritePrivateProfileStringA
 * Each output line answers one input line:
 *   R: <return value> <hex of the buffer up to its first NUL, or "*" when there is none>
 *   W: <return value> <GetLastError after a failure, else 0>
 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int hexval(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* Decodes a field in place; returns NULL for "~". */
static char* decode(char* field) {
    size_t n, i;
    if (strcmp(field, "~") == 0) return NULL;
    if (strcmp(field, "-") == 0) {
        field[0] = '\0';
        return field;
    }
    n = strlen(field) / 2;
    for (i = 0; i < n; ++i) {
        int hi = hexval(field[2 * i]), lo = hexval(field[2 * i + 1]);
        if (hi < 0 || lo < 0) return NULL;
        field[i] = (char)(hi * 16 + lo);
    }
    field[n] = '\0';
    return field;
}

static void puthex(FILE* out, const char* s, size_t n) {
    size_t i;
    if (n == 0) fputc('-', out);
    for (i = 0; i < n; ++i) fprintf(out, "%02x", (unsigned char)s[i]);
}

int main(int argc, char** argv) {
    static char line[1 << 16];
    static char buffer[1 << 16];
    FILE *in, *out;
    if (argc != 3) {
        fprintf(stderr, "usage: ini_oracle <operations> <answers>\n");
        return 2;
    }
    in = fopen(argv[1], "rb");
    out = fopen(argv[2], "wb");
    if (!in || !out) {
        fprintf(stderr, "ini_oracle: cannot open %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    while (fgets(line, sizeof line, in)) {
        char* f[5] = {0};
        int n = 0;
        char* tok = strtok(line, " \r\n");
        while (tok && n < 5) {
            f[n++] = tok;
            tok = strtok(NULL, " \r\n");
        }
        if (n == 5 && f[0][0] == 'R') {
            const char* file = decode(f[1]);
            const char* section = decode(f[2]);
            const char* key = decode(f[3]);
            unsigned long size = strtoul(f[4], NULL, 10);
            DWORD ret;
            void* nul;
            if (size >= sizeof buffer) size = sizeof buffer - 1;
            memset(buffer, ' ', sizeof buffer);
            ret = GetPrivateProfileStringA(section, key, NULL, buffer, (DWORD)size, file);
            nul = memchr(buffer, '\0', size + 1);
            fprintf(out, "%lu ", (unsigned long)ret);
            if (nul)
                puthex(out, buffer, (size_t)((char*)nul - buffer));
            else
                fputc('*', out);
            fputc('\n', out);
        } else if (n == 5 && f[0][0] == 'W') {
            const char* file = decode(f[1]);
            const char* section = decode(f[2]);
            const char* key = decode(f[3]);
            const char* value = decode(f[4]);
            BOOL ok = WritePrivateProfileStringA(section, key, value, file);
            fprintf(out, "%d %lu\n", ok ? 1 : 0, ok ? 0UL : (unsigned long)GetLastError());
        } else {
            fprintf(out, "? bad operation\n");
        }
    }
    fclose(out);
    fclose(in);
    return 0;
}
