// Loads the pictures named on the command line the way the mascot loads a picture set:
// decoded ahead of their slots on worker threads (PictureDecodeAhead: one read of each file,
// decoding into the frame's image), then in the set's order the frame kept, its outline
// scanned and its region record stored. Prints the pictures' total pixel bytes, so that a
// run can be put per megabyte. With no pictures it measures the program's own start-up.
// BENCH_WORKERS=n sets the number of decoding threads (0: one picture after the other on
// the main thread).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "region/picture_scan.h"
#include "region/picture_to_region.h"
#include "region/region_store.h"
#include "toolkit/paths.h"
#include "toolkit/picture.h"
#include "toolkit/toolkit.h"

int main(int argc, char** argv) {
    unsigned workers = pakilo::PictureDecodeAhead::DefaultWorkers();
    if (const char* w = std::getenv("BENCH_WORKERS")) workers = static_cast<unsigned>(std::atoi(w));
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) paths.push_back(tk::FromNativePath(argv[i]));
    unsigned long long bytes = 0;
    unsigned long long rects = 0;
    static pakilo::RegionRecord record;
    std::vector<tk::Picture> kept;  // the set's frames stay, as the mascot's slots keep them
    pakilo::PictureDecodeAhead ahead(paths, pakilo::kPictureMemoryBudget, workers);
    for (size_t i = 0; i < paths.size(); ++i) {
        pakilo::DecodedPicture d = ahead.take(i);
        if (!d.status.ok) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], d.status.reason.c_str());
            return 1;
        }
        const tk::Picture picture = tk::MakePicture(std::move(d.image));
        const tk::Region region = pakilo::ScanPictureRegion(picture->image);
        if (pakilo::StoreRegion(region, record) == pakilo::StoreResult::Failed) return 1;
        const unsigned long long size = picture->image.pixels.size() * sizeof(tk::Pixel);
        ahead.settled(size);
        kept.push_back(picture);
        rects += region.rects().size();
        bytes += size;
    }
    std::printf("%zu pictures, %llu pixel bytes, %llu rectangles\n", paths.size(), bytes, rects);
    return 0;
}
