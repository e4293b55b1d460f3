// Loads the pictures named on the command line the way the mascot loads a picture set:
// tk::LoadPicture (one read of the file, decoding into the frame's image), the outline scan
// and the stored region record. Prints the pictures' total pixel bytes, so that a run can be
// put per megabyte. With no pictures it measures the program's own start-up.
#include <cstdio>
#include <string>

#include "region/picture_scan.h"
#include "region/region_store.h"
#include "toolkit/paths.h"
#include "toolkit/picture.h"
#include "toolkit/toolkit.h"

int main(int argc, char** argv) {
    unsigned long long bytes = 0;
    unsigned long long rects = 0;
    static pakilo::RegionRecord record;
    for (int i = 1; i < argc; ++i) {
        tk::Picture picture;
        const tk::Status s =
            tk::LoadPicture(tk::FromNativePath(argv[i]), tk::kTransparentKey, picture);
        if (!s.ok || !picture) {
            std::fprintf(stderr, "%s: %s\n", argv[i], s.reason.c_str());
            return 1;
        }
        const tk::Region region = pakilo::ScanPictureRegion(picture->image);
        if (pakilo::StoreRegion(region, record) == pakilo::StoreResult::Failed) return 1;
        rects += region.rects().size();
        bytes += picture->image.pixels.size() * sizeof(tk::Pixel);
    }
    std::printf("%d pictures, %llu pixel bytes, %llu rectangles\n", argc - 1, bytes, rects);
    return 0;
}
