// Loading pictures from files into shared Picture values.
#include <cstring>

#include "toolkit/files.h"
#include "toolkit/picture.h"
#include "toolkit/toolkit.h"

namespace tk {

namespace {
uint64_t nextSerial() {
    static uint64_t serials = 0;
    return ++serials;
}
}  // namespace

Picture MakePicture(Image image) {
    auto data = std::make_shared<PictureData>();
    data->serial = nextSerial();
    data->image = std::move(image);
    return data;
}

Picture MakeIconPicture(std::vector<uint8_t> icoBytes) {
    // ICONDIR: reserved 0, type 1, at least one entry.
    if (icoBytes.size() < 22 || icoBytes[0] != 0 || icoBytes[1] != 0 || icoBytes[2] != 1 ||
        icoBytes[3] != 0 || (icoBytes[4] == 0 && icoBytes[5] == 0)) {
        return nullptr;
    }
    auto data = std::make_shared<PictureData>();
    data->serial = nextSerial();
    // The first entry's size; 0 stands for 256.
    const int32_t w = icoBytes[6] == 0 ? 256 : icoBytes[6];
    const int32_t h = icoBytes[7] == 0 ? 256 : icoBytes[7];
    data->image = Image(w, h, rgb(0, 0, 0));
    data->iconBytes = std::move(icoBytes);
    return data;
}

Status LoadPicture(const std::string& path, Pixel background, Picture& out) {
    out = nullptr;
    std::vector<uint8_t> bytes;
    if (Status read = ReadWholeFile(path, bytes); !read.ok) return read;
    if (Picture icon = MakeIconPicture(bytes)) {
        out = std::move(icon);
        return Status::success();
    }
    Image image;
    if (Status decoded = DecodePicture(bytes, background, image); !decoded.ok) {
        return Status::failure(path + ": " + decoded.reason);
    }
    out = MakePicture(std::move(image));
    return Status::success();
}

}  // namespace tk
