/*
 * Walks the headers and resource tree of an executable held in memory, down to the file offsets of
 * one 32 x 32 icon image. FindExeIcon drives an ExeWalker, whose readHeaders has to succeed first
 * because it fills the section table and the resource root that toFile and child rely on. From
 * there, resource descends three directory levels to a data entry, and toFile turns the address in
 * it into a file offset; this is done for the group icon, then for the 32 x 32 images it names. A
 * failed lookup travels up as an empty optional.
 */
#include "distribution/pe_icon.h"

#include <optional>
#include <string>
#include <vector>
#include "toolkit/paths.h"

namespace {

constexpr uint32_t kRtIcon = 3;
constexpr uint32_t kRtGroupIcon = 14;
// The high bit of a directory entry's fields: in the name field it marks a string name instead of
// an id, in the target field a further directory instead of a data entry.
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;

// Bounded little-endian reads of the executable's bytes; every offset is checked.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    [[nodiscard]] size_t size() const { return bytes_.size(); }
    [[nodiscard]] bool has(size_t offset, size_t count) const {
        // Subtracting after the first test avoids a sum that could wrap. With 100 bytes, has(96,
        // 4) holds and has(97, 4) does not.
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    [[nodiscard]] std::optional<uint16_t> u16(size_t offset) const {
        if (!has(offset, 2)) {
            return std::nullopt;
        }
        return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    [[nodiscard]] std::optional<uint32_t> u32(size_t offset) const {
        if (!has(offset, 4)) {
            return std::nullopt;
        }
        return uint32_t{bytes_[offset]} | (uint32_t{bytes_[offset + 1]} << 8) |
               (uint32_t{bytes_[offset + 2]} << 16) | (uint32_t{bytes_[offset + 3]} << 24);
    }
    // Unlike u16 and u32 this read makes no test of its own, so the caller first establishes the
    // offset through size, has or toFile.
    [[nodiscard]] uint8_t at(size_t offset) const { return bytes_[offset]; }

  private:
    std::span<const uint8_t> bytes_;
};

struct Section {
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawSize = 0;
    uint32_t rawOffset = 0;
};

struct DataEntry {
    uint32_t rva = 0;
    uint32_t size = 0;
};

// Keeps views of the executable's bytes and path, not copies, so both must outlive the walker.
class ExeWalker {
  public:
    ExeWalker(std::span<const uint8_t> exe, std::string_view path) : r_(exe), path_(path) {}

    [[nodiscard]] tk::Status refuse(const std::string& reason) const {
        return tk::Status::failure("「" + tk::DisplayPath(path_) +
                                   "」のアイコンを入れ替えられません。" + reason);
    }

    tk::Status readHeaders() {
        if (r_.size() < 64) {
            return refuse("Windowsのプログラムとしては短すぎます。");
        }
        if (r_.at(0) != 'M' || r_.at(1) != 'Z') {
            return refuse("Windowsのプログラムではありません(\"MZ\" の印がありません)。");
        }
        const uint32_t lfanew = *r_.u32(60);
        // 24 bytes are the 4-byte signature and the 20-byte file header, which covers the two
        // fields dereferenced next.
        if (!r_.has(lfanew, 24) || r_.at(lfanew) != 'P' || r_.at(lfanew + 1) != 'E' ||
            r_.at(lfanew + 2) != 0 || r_.at(lfanew + 3) != 0) {
            return refuse("PEヘッダーの位置 " + std::to_string(lfanew) + " にPEの印がありません。");
        }
        const uint16_t sectionCount = *r_.u16(lfanew + 6);
        const uint16_t optionalSize = *r_.u16(lfanew + 20);
        const size_t optional = lfanew + 24;
        // A read past the end gives an empty optional, which equals neither magic and so ends in
        // the refusal.
        const auto magic = r_.u16(optional);
        size_t directories = 0;
        size_t directoryCountAt = 0;
        // The 64-bit layout (0x20B) has its data directories 16 bytes later, so entry 2 lies at
        // optional + 112 for PE32 and at optional + 128 here.
        if (magic == 0x10B) {
            directoryCountAt = optional + 92;
            directories = optional + 96;
        } else if (magic == 0x20B) {
            directoryCountAt = optional + 108;
            directories = optional + 112;
        } else {
            return refuse("オプションヘッダーがPE32のものではありません。");
        }
        // The resource directory is data directory 2 (after exports and imports).
        const size_t resourceDirectory = directories + size_t{2} * 8;
        const auto directoryCount = r_.u32(directoryCountAt);
        if (resourceDirectory + 8 > optional + optionalSize || !directoryCount ||
            *directoryCount < 3 || !r_.has(resourceDirectory, 8)) {
            return refuse("リソースがありません。");
        }
        resourceRva_ = *r_.u32(resourceDirectory);
        if (resourceRva_ == 0 || *r_.u32(resourceDirectory + 4) == 0) {
            return refuse("リソースがありません。");
        }
        const size_t table = optional + optionalSize;
        if (!r_.has(table, size_t{sectionCount} * 40)) {
            return refuse("セクション表がファイルの最後を越えます。");
        }
        for (size_t i = 0; i < sectionCount; ++i) {
            const size_t s = table + 40 * i;
            // The values follow Section's field order, not the file's: the virtual address is at
            // 12, the virtual size at 8.
            sections_.push_back(
                {*r_.u32(s + 12), *r_.u32(s + 8), *r_.u32(s + 16), *r_.u32(s + 20)});
        }
        // Needs sections_ filled. 16 bytes is the fixed part of a resource directory, before its
        // entries.
        const auto root = toFile(resourceRva_, 16);
        if (!root) {
            return refuse("リソースの目録がファイルの外にあります。");
        }
        resourceFile_ = *root;
        return tk::Status::success();
    }

    // The file offset of count bytes at rva, when they lie in one section's file data.
    [[nodiscard]] std::optional<size_t> toFile(uint32_t rva, size_t count) const {
        for (const Section& s : sections_) {
            if (rva < s.virtualAddress) {
                continue;
            }
            const uint64_t inside = rva - s.virtualAddress;
            // For a section at 0x1000 with 0x200 raw bytes at file offset 0x400, rva 0x1010 gives
            // offset 0x410 and at most 0x1F0 bytes.
            if (inside + count > s.rawSize) {
                continue;
            }
            const uint64_t offset = uint64_t{s.rawOffset} + inside;
            if (!r_.has(static_cast<size_t>(offset), count)) {
                return std::nullopt;
            }
            return static_cast<size_t>(offset);
        }
        return std::nullopt;
    }

    // The entry of the resource directory at dirOffset whose id is id, or its first entry
    // (named or numbered) when id is empty. Gives the entry's OffsetToData.
    [[nodiscard]] std::optional<uint32_t> child(uint32_t dirOffset,
                                                std::optional<uint32_t> id) const {
        // Offsets within the tree count from the resource root, not from the parent directory.
        const size_t dir = resourceFile_ + dirOffset;
        const auto named = r_.u16(dir + 12);
        const auto numbered = r_.u16(dir + 14);
        if (!named || !numbered) {
            return std::nullopt;
        }
        const size_t count = size_t{*named} + *numbered;
        for (size_t i = 0; i < count; ++i) {
            const auto name = r_.u32(dir + 16 + 8 * i);
            const auto target = r_.u32(dir + 16 + 8 * i + 4);
            if (!name || !target) {
                return std::nullopt;
            }
            if (!id || ((*name & kSubdirectoryFlag) == 0 && *name == *id)) {
                return target;
            }
        }
        return std::nullopt;
    }

    // type -> name (id, or the first) -> first language -> the data entry.
    [[nodiscard]] std::optional<DataEntry> resource(uint32_t type,
                                                    std::optional<uint32_t> name) const {
        const auto typeDir = child(0, type);
        // The first two levels must lead to directories and the third to a data entry; a tree of
        // another depth yields nothing.
        if (!typeDir || (*typeDir & kSubdirectoryFlag) == 0) {
            return std::nullopt;
        }
        const auto nameDir = child(*typeDir & ~kSubdirectoryFlag, name);
        if (!nameDir || (*nameDir & kSubdirectoryFlag) == 0) {
            return std::nullopt;
        }
        const auto language = child(*nameDir & ~kSubdirectoryFlag, std::nullopt);
        if (!language || (*language & kSubdirectoryFlag) != 0) {
            return std::nullopt;
        }
        // The entry itself is found relative to the resource root, but the address it holds is
        // relative to the loaded image, so callers pass it through toFile.
        const size_t entry = resourceFile_ + *language;
        const auto rva = r_.u32(entry);
        const auto size = r_.u32(entry + 4);
        if (!rva || !size) {
            return std::nullopt;
        }
        return DataEntry{*rva, *size};
    }

    [[nodiscard]] const Reader& reader() const { return r_; }

  private:
    Reader r_;
    std::string_view path_;
    std::vector<Section> sections_;
    uint32_t resourceRva_ = 0;
    size_t resourceFile_ = 0;
};

}  // namespace

tk::Status FindExeIcon(std::span<const uint8_t> exe, std::string_view exePath, size_t imageBytes,
                       ExeIconTarget& out) {
    ExeWalker walker(exe, exePath);
    if (tk::Status s = walker.readHeaders(); !s) {
        return s;
    }
    // Only this first group is searched: if none of its entries fits, the executable is refused
    // even when it has further groups.
    const auto group = walker.resource(kRtGroupIcon, std::nullopt);
    if (!group) {
        return walker.refuse("アイコングループのリソースがありません。");
    }
    const auto groupAt = walker.toFile(group->rva, group->size);
    const Reader& r = walker.reader();
    if (!groupAt || group->size < 6) {
        return walker.refuse("アイコングループのデータがファイルの外にあります。");
    }
    const uint16_t count = *r.u16(*groupAt + 4);
    // Type 1 means icons. The 6-byte header and 14 bytes per entry must fit, so two entries need
    // 34 bytes; this keeps the entry reads in the loop within the range toFile checked.
    if (*r.u16(*groupAt + 2) != 1 || count == 0 || size_t{6} + size_t{14} * count > group->size) {
        return walker.refuse("アイコングループのデータが壊れています。");
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = *groupAt + 6 + 14 * i;
        if (r.at(entry) != 32 || r.at(entry + 1) != 32) {
            continue;
        }
        const auto image = walker.resource(kRtIcon, *r.u16(entry + 12));
        // The floor of 40 keeps the header reads below inside the image, however small imageBytes
        // is.
        if (!image || image->size < imageBytes || image->size < 40) {
            continue;
        }
        const auto imageAt = walker.toFile(image->rva, image->size);
        // The height is 64 because it counts 32 colour rows and 32 mask rows. A PNG image already
        // fails on the header length, and the search moves on to the next entry.
        if (!imageAt || *r.u32(*imageAt) != 40 || *r.u32(*imageAt + 4) != 32 ||
            *r.u32(*imageAt + 8) != 64) {
            continue;
        }
        // Written on success alone, so a refusal leaves the caller's value as it was.
        out = {*groupAt, entry, *imageAt, image->size};
        return tk::Status::success();
    }
    return walker.refuse("32x32のアイコン画像で " + std::to_string(imageBytes) +
                         " バイトが入るものがありません。");
}
