// The icon of a picture set patched into a copy of the program: whatever the icon file and
// the executable hold, a refusal leaves the executable as it was, and a patch changes only
// the group entry, the image it names and the appended copy of the icon file.
//
// Input: the icon file's length (2 bytes, little-endian), the icon file, then the executable.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "distribution/exe_icon_patch.h"
#include "distribution/ico_convert.h"
#include "distribution/ico_file.h"
#include "distribution/pe_icon.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"

namespace {

// Makes no bounds check; CheckPatch calls it only after proving that the structures lie inside the
// file.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return Le16(b, at) | (uint32_t{Le16(b, at + 2)} << 16);
}

// A missing byte must read as NUL: an empty icon file gives two NULs, a one-byte file its byte and
// one NUL.
void CheckSignature(const std::string& icoPath, const std::vector<uint8_t>& ico) {
    const std::string sig = ReadFileSignature(icoPath);
    FUZZ_CHECK(sig.size() == 2, "the signature is not two characters");
    const char first = ico.size() > 0 ? static_cast<char>(ico[0]) : '\0';
    const char second = ico.size() > 1 ? static_cast<char>(ico[1]) : '\0';
    FUZZ_CHECK(sig[0] == first && sig[1] == second, "the signature is not the first two bytes");
}

// Repeats the icon preparation and the search on the original bytes, then compares the patched
// file with what they predict. The checks build on each other, since a failed one aborts before
// later code can index out of range.
void CheckPatch(const std::vector<uint8_t>& exe, const std::vector<uint8_t>& ico,
                const std::vector<uint8_t>& after, const std::string& icoPath,
                const std::string& exePath) {
    // Has to come first, as the comparison of the tail and the reads of after below depend on this
    // size.
    FUZZ_CHECK(after.size() == exe.size() + ico.size(), "the file did not grow by the icon");
    FUZZ_CHECK(
        std::equal(ico.begin(), ico.end(), after.begin() + static_cast<ptrdiff_t>(exe.size())),
        "the appended tail is not the icon file");

    IconPatch patch;
    FUZZ_CHECK(PrepareIconPatch(ico, icoPath, patch).ok, "a patch from an icon that is refused");
    FUZZ_CHECK(patch.bitCount == 4 || patch.bitCount == 8, "a depth other than 4 or 8");
    FUZZ_CHECK(patch.body.size() == (patch.bitCount == 4 ? kIconBody4 : kIconBody8),
               "a body that does not fit its depth");
    ExeIconTarget t;
    FUZZ_CHECK(FindExeIcon(exe, exePath, 40 + patch.body.size(), t).ok,
               "a patch of an executable whose icon is not found");
    FUZZ_CHECK(t.image + t.imageSize <= exe.size() && t.groupEntry + 14 <= exe.size(),
               "the icon found lies outside the file");
    // Together with the check before it, this keeps the body range marked below inside mayChange.
    FUZZ_CHECK(40 + patch.body.size() <= t.imageSize, "the body is larger than the image");

    // The bytes the patch may write: the group entry's wBitCount and dwBytesInRes, the image
    // header from biBitCount to biClrUsed, and the image body.
    std::vector<uint8_t> mayChange(exe.size(), 0);
    // The end is exclusive: groupEntry + 6 to + 12 covers a 2-byte and a 4-byte field and leaves
    // out the image id at + 12. Likewise the header bytes 36 to 39, after biClrUsed, must stay as
    // they were.
    auto allow = [&](size_t from, size_t to) {
        std::fill(mayChange.begin() + static_cast<ptrdiff_t>(from),
                  mayChange.begin() + static_cast<ptrdiff_t>(to), 1);
    };
    allow(t.groupEntry + 6, t.groupEntry + 12);
    allow(t.image + 14, t.image + 36);
    allow(t.image + 40, t.image + 40 + patch.body.size());
    for (size_t i = 0; i < exe.size(); ++i) {
        if (mayChange[i] == 0 && after[i] != exe[i]) {
            std::fprintf(stderr, "byte %zu changed from %u to %u\n", i, exe[i], after[i]);
            FUZZ_CHECK(false, "a byte outside the icon changed");
        }
    }
    FUZZ_CHECK(std::equal(patch.body.begin(), patch.body.end(),
                          after.begin() + static_cast<ptrdiff_t>(t.image + 40)),
               "the image body is not the icon's");
    const bool four = patch.bitCount == 4;
    FUZZ_CHECK(Le16(after, t.groupEntry + 6) == patch.bitCount, "wBitCount");
    // A 4-bit image takes 40 header bytes, 64 of palette, 512 of pixels and 128 of mask, 744 in
    // all; an 8-bit one takes 40 + 1024 + 1024 + 128 = 2216.
    FUZZ_CHECK(Le32(after, t.groupEntry + 8) == (four ? 744u : 2216u), "dwBytesInRes");
    FUZZ_CHECK(Le16(after, t.image + 14) == patch.bitCount, "biBitCount");
    FUZZ_CHECK(Le32(after, t.image + 16) == 0, "biCompression");
    FUZZ_CHECK(Le32(after, t.image + 24) == (four ? 3780u : 0u), "biXPelsPerMeter");
    FUZZ_CHECK(Le32(after, t.image + 28) == (four ? 3780u : 0u), "biYPelsPerMeter");
    FUZZ_CHECK(Le32(after, t.image + 32) == 0, "biClrUsed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The declared length is cut to what the input holds: with 10 bytes of input and a declared
    // 16, the icon gets 8 bytes and the executable is empty.
    const size_t icoSize = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    const std::vector<uint8_t> ico(data + 2, data + 2 + icoSize);
    const std::vector<uint8_t> exe(data + 2 + icoSize, data + size);

    const std::filesystem::path exeFile = fuzz::ScratchFolder() / "PAKILO_R.exe";
    const std::filesystem::path icoFile = fuzz::ScratchFolder() / "icon.ico";
    // Both files are written anew on each run, because a successful patch changes the executable
    // on disk.
    fuzz::WriteBytes(exeFile, exe.data(), exe.size());
    fuzz::WriteBytes(icoFile, ico.data(), ico.size());
    const std::string exePath = exeFile.string();
    const std::string icoPath = icoFile.string();

    CheckSignature(icoPath, ico);
    const tk::Status patched = ReplaceExeIcon(exePath, icoPath);
    // Read back before the outcome is looked at, since the checks for a refusal and for a patch
    // both need the bytes now on disk.
    const std::vector<uint8_t> after = fuzz::ReadBytes(exeFile);
    FUZZ_CHECK(fuzz::ReadBytes(icoFile) == ico, "the icon file changed");
    // Holds for both outcomes, so a refusal may not leave a temporary file behind either.
    FUZZ_CHECK(fuzz::StrayFiles({exeFile, icoFile}) == 0, "a file was left beside the two");
    if (!patched) {
        FUZZ_CHECK(!patched.reason.empty(), "a refusal without a reason");
        FUZZ_CHECK(after == exe, "a refusal changed the executable");
        return 0;
    }
    // Only icons whose images are at most 256 x 256 are decoded and patched in.
    std::vector<IcoEntry> entries;
    FUZZ_CHECK(ReadIcoDirectory(ico, icoPath, entries).ok, "a patch from an unreadable icon");
    for (const IcoEntry& e : entries) {
        FUZZ_CHECK(e.width <= 256 && e.height <= 256, "a patch from an image over 256 x 256");
    }
    // Gets the executable's bytes from the input, not from disk, where the file is already
    // patched.
    CheckPatch(exe, ico, after, icoPath, exePath);
    return 0;
}
