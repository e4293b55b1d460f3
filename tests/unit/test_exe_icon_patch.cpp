// The executable icon patch: byte-exact results on the program's own executable layout,
// refusals that leave the executable untouched, and conversion of today's icon files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>

#include "distribution/exe_icon_patch.h"
#include "distribution/ico_convert.h"
#include "icon_fixtures.h"
#include "scratch_folder.h"
#include "toolkit/files.h"

namespace {

using fixtures::Bytes;
using fixtures::kGroup;
using fixtures::kImage;

// A failed read is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. The caller therefore goes on with whatever the vector holds, so tests check its size
// before they cut ranges out of it.
Bytes readAll(const std::string& path) {
    Bytes out;
    EXPECT_TRUE(tk::ReadWholeFile(path, out).ok) << path;
    return out;
}

// The ASSERT here leaves only this helper. A test that calls it is marked as failed but carries on
// with its next statement.
void writeAll(const std::string& path, const Bytes& bytes) {
    ASSERT_TRUE(tk::WriteFileAtomic(path, bytes).ok) << path;
}

// The range is half open, so slice(b, 12, 17) gives the five bytes at 12 to 16. Both ends must lie
// within the vector, as nothing checks them.
Bytes slice(const Bytes& b, size_t from, size_t to) {
    return Bytes(b.begin() + static_cast<ptrdiff_t>(from), b.begin() + static_cast<ptrdiff_t>(to));
}

// Counts the direct entries of the folder, so a leftover temporary file beside the executable and
// the icon shows up as a third one.
size_t filesIn(const fixtures::ScratchFolder& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder.native()),
                                             std::filesystem::directory_iterator()));
}

// Expected bytes for one colour depth, with offsets counted from kGroup (G). The icon sizes follow
// from the layout: 22 bytes of icon headers, a 40-byte bitmap header, the colour table, the pixels
// and the 1-bit mask. For 4 bits that is 22 + 40 + 64 + 512 + 128 = 766, for 8 bits 22 + 40 + 1024
// + 1024 + 128 = 2238.
struct ClassicCase {
    int bits;
    size_t icoSize;
    // The bit count as two bytes, then the low three bytes of the image size. E8 02 00 is 744, a
    // 40-byte header plus a 704-byte body; A8 08 00 is 2216, which is 40 + 2176.
    Bytes groupBytes;  // at G + 12 .. G + 16
    Bytes depthBytes;  // at G + 34 .. G + 36
    // The low three bytes of the horizontal and of the vertical resolution in the bitmap header.
    // The fourth byte of each field must stay untouched.
    Bytes pelsBytes;   // at G + 44 .. G + 46 and G + 48 .. G + 50
    // The body starts at G + 60, so this is 60 + 704 = 764 for 4 bits and 60 + 2176 = 2236 for 8
    // bits.
    size_t bodyEnd;    // last written body byte + 1, from G
};

// GoogleTest finds this by argument lookup and uses it to describe the parameter, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const ClassicCase& c, std::ostream* os) {
    *os << c.bits << "-bit icon";
}

class ClassicIcon : public ::testing::TestWithParam<ClassicCase> {};

// Checks the patch twice: first each written range by itself, so that a failure names the field,
// then the whole original part against a copy with the same ranges filled in, so that a stray
// write elsewhere shows too.
TEST_P(ClassicIcon, PatchesTheProgramsOwnLayoutByteForByte) {
    const ClassicCase& c = GetParam();
    fixtures::ScratchFolder dir;
    const Bytes before = fixtures::MakeDataModelExe();
    const Bytes ico = fixtures::MakeClassicIco(c.bits, 77);
    ASSERT_EQ(ico.size(), c.icoSize);
    writeAll(dir.path("PAKILO_R.exe"), before);
    writeAll(dir.path("a.ico"), ico);

    const tk::Status s = ReplaceExeIcon(dir.path("PAKILO_R.exe"), dir.path("a.ico"));
    ASSERT_TRUE(s.ok) << s.reason;
    const Bytes after = readAll(dir.path("PAKILO_R.exe"));

    // This has to stop the test when the size is wrong, since the slices below would otherwise run
    // past the end of the vector.
    ASSERT_EQ(after.size(), before.size() + ico.size());
    EXPECT_EQ(slice(after, before.size(), after.size()), ico) << "ends with the icon file";
    EXPECT_EQ(slice(after, kGroup + 12, kGroup + 17), c.groupBytes);
    EXPECT_EQ(slice(after, kGroup + 34, kGroup + 37), c.depthBytes);
    EXPECT_EQ(slice(after, kGroup + 44, kGroup + 47), c.pelsBytes);
    EXPECT_EQ(slice(after, kGroup + 48, kGroup + 51), c.pelsBytes);
    // The first 62 bytes of the icon file are its headers, 22 + 40. What follows them is copied
    // over the body in the resource without change.
    EXPECT_EQ(slice(after, kGroup + 60, kGroup + c.bodyEnd), slice(ico, 62, ico.size()));

    // Every other byte of the executable is as it was.
    Bytes expected = before;
    // These copies repeat the five ranges checked above and nothing more. A further field written
    // by the patch needs its own line here, or the comparison below fails.
    std::copy(c.groupBytes.begin(), c.groupBytes.end(), expected.begin() + kGroup + 12);
    std::copy(c.depthBytes.begin(), c.depthBytes.end(), expected.begin() + kGroup + 34);
    std::copy(c.pelsBytes.begin(), c.pelsBytes.end(), expected.begin() + kGroup + 44);
    std::copy(c.pelsBytes.begin(), c.pelsBytes.end(), expected.begin() + kGroup + 48);
    std::copy(ico.begin() + 62, ico.end(), expected.begin() + kGroup + 60);
    EXPECT_EQ(slice(after, 0, before.size()), expected);
    EXPECT_EQ(filesIn(dir), 2u) << "no temporary file is left behind";
}

// The generated names, Bits4 and Bits8, keep to letters and digits because GoogleTest accepts no
// spaces or hyphens in a parameter name.
INSTANTIATE_TEST_SUITE_P(
    DataModel, ClassicIcon,
    ::testing::Values(
        ClassicCase{
            4, 766, {0x04, 0x00, 0xE8, 0x02, 0x00}, {0x04, 0x00, 0x00}, {0xC4, 0x0E, 0x00}, 764},
        ClassicCase{
            8, 2238, {0x08, 0x00, 0xA8, 0x08, 0x00}, {0x08, 0x00, 0x00}, {0x00, 0x00, 0x00}, 2236}),
    [](const auto& p) { return "Bits" + std::to_string(p.param.bits); });

// One way to make a patch impossible. The function damages the good executable or the good icon in
// memory before either is written to disk.
struct Refusal {
    const char* name;
    std::function<void(Bytes& exe, Bytes& ico)> spoil;
    const char* reasonPart;  // a word the reason must hold
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class RefusedPatch : public ::testing::TestWithParam<Refusal> {};

// Each row spoils one input of a patch that would otherwise succeed with an 8-bit icon, so the
// refusal comes from that damage. The row also fixes part of the reason, which keeps a refusal by
// some other check from passing.
TEST_P(RefusedPatch, LeavesTheExecutableExactlyAsItWas) {
    const Refusal& r = GetParam();
    fixtures::ScratchFolder dir;
    Bytes exe = fixtures::MakeDataModelExe();
    Bytes ico = fixtures::MakeClassicIco(8, 5);
    // The damage must come before the files are written, because the executable is later compared
    // with this spoiled copy and not with the clean one.
    r.spoil(exe, ico);
    writeAll(dir.path("PAKILO_R.exe"), exe);
    writeAll(dir.path("icon.ico"), ico);

    const tk::Status s = ReplaceExeIcon(dir.path("PAKILO_R.exe"), dir.path("icon.ico"));
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.reason.find(r.reasonPart), std::string::npos) << s.reason;
    EXPECT_EQ(readAll(dir.path("PAKILO_R.exe")), exe);
    EXPECT_EQ(filesIn(dir), 2u);
}

IconPixels sixteenSquare() {
    return fixtures::MakeDisc(16, false);
}

// The offsets are those of the PE format. Byte 60 holds the position of the PE header, and 208 +
// 96 + 16 is the third data directory, the one for resources. At kResourceRaw + 24 the type number
// 14, an icon group, becomes 15. A size of 744 at kResourceRaw + 220 would hold a 4-bit image but
// not the 2216 bytes of an 8-bit one.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPatch,
    ::testing::Values(
        Refusal{"TooShortExe", [](Bytes& exe, Bytes&) { exe.resize(40); }, "PAKILO_R.exe"},
        Refusal{"BadLfanew", [](Bytes& exe, Bytes&) { fixtures::put32(exe, 60, 0x7FFFFFF0u); },
                "PEヘッダー"},
        Refusal{"NoResourceDirectory",
                [](Bytes& exe, Bytes&) { fixtures::put32(exe, 208 + 96 + 16, 0); },
                "リソースがありません"},
        Refusal{"NoGroupIcon",
                [](Bytes& exe, Bytes&) { fixtures::put32(exe, fixtures::kResourceRaw + 24, 15); },
                "アイコングループのリソースがありません"},
        Refusal{"IconResourceTooSmall",
                [](Bytes& exe, Bytes&) { fixtures::put32(exe, fixtures::kResourceRaw + 220, 744); },
                "2216 バイトが入るもの"},
        Refusal{"IconFileTooShort", [](Bytes&, Bytes& ico) { ico.resize(100); },
                "途中で切れています"},
        Refusal{"IconFileEmpty", [](Bytes&, Bytes& ico) { ico.clear(); }, "短すぎます"},
        Refusal{"BitmapUnderIconName",
                [](Bytes&, Bytes& ico) {
                    // An icon file starts with two zero bytes; these letters make the start that
                    // of a bitmap while the rest of the file stays a valid icon.
                    ico[0] = 'B';
                    ico[1] = 'M';
                },
                "アイコンファイルではありません"},
        Refusal{"SixteenOnlyIcon",
                [](Bytes&, Bytes& ico) {
                    const IconPixels p = sixteenSquare();
                    // The image itself is sound and deep enough, so its size of 16 x 16 is the
                    // only ground for refusing it.
                    ico = fixtures::MakeIco({{p, fixtures::MakeTrueColourImage(p, 32)}});
                },
                "32x32の画像がありません"}),
    [](const auto& p) { return std::string(p.param.name); });

// The picture that a patched executable's icon image shows, decoded from its bytes.
IconPixels patchedPicture(const Bytes& exe) {
    // Reads 2216 bytes from kImage, a 40-byte header and an 8-bit body of 2176, so it suits only
    // executables that were patched with an 8-bit image and reach that far.
    IconPixels out;
    const std::span<const uint8_t> image(exe.data() + kImage, 2216);
    const tk::Status s = DecodeIconImage(image, false, out);
    EXPECT_TRUE(s.ok) << s.reason;
    return out;
}

// Gives the largest difference among the three colour bytes and leaves out the top byte, alpha.
// For 0xFF102030 and 0xFF142033 the differences are 4, 0 and 3, so the result is 4.
int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

struct ModernCase {
    const char* name;
    bool gradient;
    int bits;  // 24 or 32 for a bitmap entry, 0 for PNG
    // The largest difference allowed in any one colour channel. It is 0 where the picture has few
    // enough colours for an exact table and 26 for gradients, which must be reduced to 256
    // colours.
    int tolerance;
};

void PrintTo(const ModernCase& c, std::ostream* os) {
    *os << c.name;
}

class ModernIcon : public ::testing::TestWithParam<ModernCase> {};

// The icon file holds 16, 32 and 48 pixel images, with the wanted one neither first nor last, so
// picking by position would fail. The patched image is then decoded and compared with the source
// pixel by pixel.
TEST_P(ModernIcon, ItsThirtyTwoImageIsConvertedToEightBits) {
    const ModernCase& c = GetParam();
    fixtures::ScratchFolder dir;
    const IconPixels small = fixtures::MakeDisc(16, c.gradient);
    const IconPixels wanted = fixtures::MakeDisc(32, c.gradient);
    const IconPixels large = fixtures::MakeDisc(48, c.gradient);
    const auto entry = [&](const IconPixels& p) {
        return c.bits == 0 ? fixtures::MakePng(p) : fixtures::MakeTrueColourImage(p, c.bits);
    };
    const Bytes ico =
        fixtures::MakeIco({{small, entry(small)}, {wanted, entry(wanted)}, {large, entry(large)}});
    const Bytes before = fixtures::MakeDataModelExe();
    writeAll(dir.path("PAKILO_R.exe"), before);
    writeAll(dir.path("m.ico"), ico);

    const tk::Status s = ReplaceExeIcon(dir.path("PAKILO_R.exe"), dir.path("m.ico"));
    ASSERT_TRUE(s.ok) << s.reason;
    const Bytes after = readAll(dir.path("PAKILO_R.exe"));
    ASSERT_EQ(after.size(), before.size() + ico.size());
    // Whatever the source depth, the group entry must say 8 bits and 2216 bytes (0x08A8). The
    // sixth byte is the top byte of the size and stays zero.
    EXPECT_EQ(slice(after, kGroup + 12, kGroup + 18), (Bytes{0x08, 0x00, 0xA8, 0x08, 0x00, 0x00}));
    // The converted body ends at kImage + 40 + 2176. From there to the old end of the file nothing
    // may change.
    EXPECT_EQ(slice(after, kImage + 40 + 2176, before.size()),
              slice(before, kImage + 40 + 2176, before.size()));

    const IconPixels got = patchedPicture(after);
    ASSERT_EQ(got.width, 32);
    ASSERT_EQ(got.height, 32);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            const uint32_t want = wanted.at(x, y);
            const uint32_t have = got.at(x, y);
            // The icon mask has one bit for each pixel, so partial alpha has to fall to one side:
            // 127 becomes transparent and 128 opaque. Colour is compared for opaque pixels only.
            if ((want >> 24) < 128) {
                EXPECT_EQ(have >> 24, 0u) << x << "," << y << " is transparent";
            } else {
                ASSERT_EQ(have >> 24, 255u) << x << "," << y << " is opaque";
                EXPECT_LE(channelDistance(want, have), c.tolerance) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Conversions, ModernIcon,
                         ::testing::Values(ModernCase{"FewColours32Bit", false, 32, 0},
                                           ModernCase{"FewColours24Bit", false, 24, 0},
                                           ModernCase{"FewColoursPng", false, 0, 0},
                                           ModernCase{"Gradient32Bit", true, 32, 26},
                                           ModernCase{"GradientPng", true, 0, 26}),
                         [](const auto& p) { return std::string(p.param.name); });

// A single 32 x 32 image of a classic depth is passed through byte for byte, from offset 62 on.
// The same image with one header field changed has to go through conversion instead.
TEST(IconPatchChoice, SingleClassicImageIsTakenAsItIsAndOthersAreConverted) {
    IconPatch patch;
    const Bytes ico4 = fixtures::MakeClassicIco(4, 9);
    ASSERT_TRUE(PrepareIconPatch(ico4, "a.ico", patch).ok);
    EXPECT_FALSE(patch.converted);
    EXPECT_EQ(patch.bitCount, 4);
    EXPECT_EQ(patch.body, slice(ico4, 62, ico4.size()));

    // A 4-bit image with a short colour table does not fit the executable's header as it is.
    Bytes shortTable = fixtures::MakeClassicIco(4, 9);
    // Offset 22 is the start of the bitmap header and 32 within it is the number of colours used.
    // Eight entries instead of 16 make the table 32 bytes shorter.
    fixtures::put32(shortTable, 22 + 32, 8);
    ASSERT_TRUE(PrepareIconPatch(shortTable, "b.ico", patch).ok);
    EXPECT_TRUE(patch.converted);
    EXPECT_EQ(patch.bitCount, 8);
    EXPECT_EQ(patch.body.size(), kIconBody8);
}

TEST(IconPatchChoice, TheDeepestThirtyTwoImageIsChosen) {
    // A 1-bit-deep looking image and a 32-bit one, both 32 x 32: the 32-bit one is used.
    IconPixels flat = fixtures::MakeDisc(32, false);
    // Reduces the disc to a single opaque colour, so that its converted body differs from that of
    // the other image and shows which one was taken.
    for (uint32_t& p : flat.argb) {
        p = (p >> 24) >= 128 ? 0xFF102030u : 0;
    }
    const IconPixels rich = fixtures::MakeDisc(32, false);
    // The shallower image comes first and has the same size, so neither order nor size can lead to
    // the right choice.
    const Bytes ico = fixtures::MakeIco({{flat, fixtures::MakeTrueColourImage(flat, 24)},
                                         {rich, fixtures::MakeTrueColourImage(rich, 32)}});
    IconPatch patch;
    ASSERT_TRUE(PrepareIconPatch(ico, "c.ico", patch).ok);
    EXPECT_EQ(patch.body, QuantizeTo8Bit(rich));
    EXPECT_NE(patch.body, QuantizeTo8Bit(flat));
}

// A file that is too short or missing gives NUL characters and no error, so callers can compare
// the result with "BM" directly. The expected strings are built with an explicit length because a
// plain literal would end at its first NUL.
TEST(ReadFileSignature, GivesTheFirstTwoBytesWithMissingOnesAsNul) {
    fixtures::ScratchFolder dir;
    const struct {
        const char* name;
        Bytes content;
        std::string expected;
    } cases[] = {
        {"bitmap.ico", {'B', 'M', 0x36, 0x10, 0}, "BM"},
        {"icon.ico", fixtures::MakeClassicIco(4, 1), std::string(2, '\0')},
        {"empty.ico", {}, std::string(2, '\0')},
        {"one.ico", {'B'}, std::string("B\0", 2)},
        {"reversed.ico", {'M', 'B', 0}, "MB"},
        {"lower.ico", {'b', 'm', 0}, "bm"},
    };
    for (const auto& c : cases) {
        writeAll(dir.path(c.name), c.content);
        const std::string got = ReadFileSignature(dir.path(c.name));
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(got == "BM", c.expected == "BM") << c.name;
    }
    EXPECT_EQ(ReadFileSignature(dir.path("missing.ico")), std::string(2, '\0'));
}

}  // namespace

namespace {

// Damaged headers anywhere the patch reads must give a refusal that leaves the file as it
// was, or a patch of an image the damage did not touch; never a write out of bounds.
TEST(IconPatchRobustness, DamagedHeadersAreRefusedOrPatchedSafely) {
    fixtures::ScratchFolder dir;
    const Bytes cleanExe = fixtures::MakeDataModelExe();
    const Bytes cleanIco = fixtures::MakeClassicIco(8, 3);
    // The ranges cover the headers at the start of the executable, the resource directory, the
    // icon group with the bitmap header after it, and the 62 header bytes of the icon file.
    const struct {
        size_t from, to;
        bool inIco;
    } regions[] = {{0, 600, false},
                   {fixtures::kResourceRaw, fixtures::kResourceRaw + 232, false},
                   {kGroup, kGroup + 60, false},
                   {0, 62, true}};
    int refused = 0;
    for (uint32_t seed = 0; seed < 400; ++seed) {
        Bytes exe = cleanExe;
        Bytes ico = cleanIco;
        const auto& region = regions[seed % 4];
        Bytes& target = region.inIco ? ico : exe;
        // Changes one to three bytes. Seed 5, for example, takes range 1 and makes three changes.
        // The factor 7 is larger than the highest count, so no two seeds share an input to the
        // noise.
        for (uint32_t k = 0; k < 1 + seed % 3; ++k) {
            const size_t at =
                region.from + fixtures::noise(seed * 7 + k, 11) * 7919u % (region.to - region.from);
            target[at] = fixtures::noise(seed * 7 + k, 12);
        }
        writeAll(dir.path("x.exe"), exe);
        writeAll(dir.path("x.ico"), ico);
        const tk::Status s = ReplaceExeIcon(dir.path("x.exe"), dir.path("x.ico"));
        const Bytes after = readAll(dir.path("x.exe"));
        if (s.ok) {
            // Success does not require a particular picture here, as the damage may have altered
            // harmless bytes. The icon file must still have been appended in full.
            EXPECT_EQ(after.size(), exe.size() + ico.size()) << "seed " << seed;
        } else {
            ++refused;
            EXPECT_FALSE(s.reason.empty());
            EXPECT_EQ(after, exe) << "seed " << seed << ": " << s.reason;
        }
    }
    // Without this the test would also pass if every damaged file were patched and the refusal
    // branch never ran.
    EXPECT_GT(refused, 0) << "the damage must reach the checks";
}

}  // namespace

namespace {

// The 32-bit image would win by depth but cannot be decoded, so the 24-bit one after it is used.
// When the damaged image is the only one, the refusal must name the file and the compression.
TEST(IconPatchChoice, ADamagedDeepImageGivesWayToTheNextThirtyTwoImage) {
    const IconPixels rich = fixtures::MakeDisc(32, false);
    Bytes broken = fixtures::MakeTrueColourImage(rich, 32);
    // Offset 16 of the bitmap header is the compression field.
    fixtures::put32(broken, 16, 7);  // a compression that icons do not use
    const Bytes good = fixtures::MakeTrueColourImage(rich, 24);
    IconPatch patch;
    ASSERT_TRUE(
        PrepareIconPatch(fixtures::MakeIco({{rich, broken}, {rich, good}}), "d.ico", patch).ok);
    EXPECT_EQ(patch.body, QuantizeTo8Bit(rich));
    const tk::Status s = PrepareIconPatch(fixtures::MakeIco({{rich, broken}}), "e.ico", patch);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.reason.find("e.ico"), std::string::npos) << s.reason;
    EXPECT_NE(s.reason.find("圧縮"), std::string::npos) << s.reason;
}

}  // namespace
