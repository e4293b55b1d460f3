// icon_patch EXE ICO: the distribution builder's icon patch, run on its own so that the
// end-to-end checks can look at the patched executable with the resource tools.
#include <cstdio>

#include "distribution/exe_icon_patch.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_patch EXE ICO\n");
        return 2;
    }
    const tk::Status s = ReplaceExeIcon(argv[1], argv[2]);
    if (!s) {
        std::fprintf(stderr, "%s\n", s.reason.c_str());
        return 1;
    }
    return 0;
}
