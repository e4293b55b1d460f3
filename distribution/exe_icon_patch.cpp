#include "distribution/exe_icon_patch.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "distribution/ico_convert.h"
#include "distribution/ico_file.h"
#include "distribution/pe_icon.h"
#include "toolkit/file_guard.h"
#include "toolkit/files.h"

namespace {

// Image sizes that the group entry states for the two depths: header plus body.
constexpr uint16_t kImageBytes4 = 40 + kIconBody4;  // 744
constexpr uint16_t kImageBytes8 = 40 + kIconBody8;  // 2216
constexpr uint16_t kPelsPerMeter4 = 3780;

void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The header writes of the patch. Each is a 2-byte write that the next one partly
// overwrites, which leaves the low bytes of the fields; in the program's own executable
// the remaining high bytes are already 0. Other executables may hold other values there,
// so they are cleared to make every field read as the value written.
void patchHeaders(std::vector<uint8_t>& exe, const ExeIconTarget& t, uint8_t bitCount) {
    const bool four = bitCount == 4;
    const size_t e = t.groupEntry;
    const size_t i = t.image;
    const uint16_t bits = four ? 4 : 8;
    const uint16_t bytesInRes = four ? kImageBytes4 : kImageBytes8;
    const uint16_t pels = four ? kPelsPerMeter4 : 0;
    const struct {
        size_t at;
        uint16_t value;
    } writes[] = {
        {e + 6, bits},
        {e + 7, 0},
        {e + 8, static_cast<uint16_t>(bytesInRes & 0xFF)},
        {e + 9, static_cast<uint16_t>(bytesInRes >> 8)},
        {i + 14, bits},
        {i + 15, 0},
        {i + 24, static_cast<uint16_t>(pels & 0xFF)},
        {i + 25, static_cast<uint16_t>(pels >> 8)},
        {i + 28, static_cast<uint16_t>(pels & 0xFF)},
        {i + 29, static_cast<uint16_t>(pels >> 8)},
    };
    for (const auto& w : writes) {
        put16(exe, w.at, w.value);
    }
    // High bytes of dwBytesInRes, biCompression, biXPelsPerMeter and biYPelsPerMeter, and
    // biClrUsed, which must say "full colour table" for the body just written.
    const size_t clear[] = {e + 11, i + 17, i + 18, i + 19, i + 27,
                            i + 31, i + 32, i + 33, i + 34, i + 35};
    for (size_t at : clear) {
        exe[at] = 0;
    }
}

}  // namespace

std::string ReadFileSignature(std::string_view path) {
    std::string signature(2, '\0');
    tk::BinaryFile file;
    uint64_t size = 0;
    // Opening a FIFO or a device would block; such a file is no bitmap either.
    if (!tk::CheckPlainFile(path, UINT64_MAX) || !file.open(path, tk::BinaryFile::Mode::Read) ||
        !file.length(size)) {
        return signature;  // an unreadable file is no bitmap; the icon step reports it
    }
    uint8_t bytes[2] = {0, 0};
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size, 2));
    if (file.readBytes(0, std::span<uint8_t>(bytes, count))) {
        signature[0] = static_cast<char>(bytes[0]);
        signature[1] = static_cast<char>(bytes[1]);
    }
    (void)file.close();  // read-only: nothing can be lost on closing
    return signature;
}

tk::Status ReplaceExeIcon(std::string_view exePath, std::string_view icoPath) {
    std::vector<uint8_t> ico;
    if (tk::Status s = ReadIconFile(icoPath, ico); !s) {
        return s;
    }
    IconPatch patch;
    if (tk::Status s = PrepareIconPatch(ico, icoPath, patch); !s) {
        return s;
    }
    std::vector<uint8_t> exe;
    if (tk::Status s = tk::ReadPlainFile(exePath, tk::kProgramFileLimit, exe); !s) {
        return s;
    }
    const size_t imageBytes = 40 + patch.body.size();
    ExeIconTarget target;
    if (tk::Status s = FindExeIcon(exe, exePath, imageBytes, target); !s) {
        return s;
    }
    // FindExeIcon guarantees imageBytes <= target.imageSize, so the body stays inside the
    // existing image.
    std::copy(patch.body.begin(), patch.body.end(),
              exe.begin() + static_cast<ptrdiff_t>(target.image + 40));
    patchHeaders(exe, target, patch.bitCount);
    exe.insert(exe.end(), ico.begin(), ico.end());
    return tk::WriteFileAtomic(exePath, exe);
}
