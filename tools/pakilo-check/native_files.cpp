#include "tools/pakilo-check/native_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "toolkit/files.h"

namespace pakilo_check {

namespace fs = std::filesystem;

fs::path UserPath(const std::string& argument) {
    return fs::path(argument);
}

std::string NameText(const fs::path& name) {
    return name.string();
}

tk::Status ListPlainFiles(const fs::path& folder, std::vector<std::string>& names) {
    names.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        std::error_code entryError;
        if (it->is_regular_file(entryError)) names.push_back(NameText(it->path().filename()));
        it.increment(ec);
    }
    if (ec) {
        names.clear();
        return tk::Status::failure("cannot list the folder " + folder.string() + ": " +
                                   ec.message());
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return tk::ListOrderLess(a, b); });
    return tk::Status::success();
}

std::vector<std::string> MatchingNames(const std::vector<std::string>& names,
                                       const std::string& patterns) {
    std::vector<std::string> globs;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t stop = patterns.find(';', start);
        if (stop == std::string::npos) stop = patterns.size();
        if (stop > start) globs.push_back(patterns.substr(start, stop - start));
        start = stop + 1;
    }
    std::vector<std::string> out;
    for (const std::string& n : names) {
        if (std::any_of(globs.begin(), globs.end(),
                        [&n](const std::string& g) { return tk::MatchesPattern(n, g); })) {
            out.push_back(n);
        }
    }
    return out;
}

tk::Status ReadBytes(const fs::path& file, std::vector<uint8_t>& out) {
    out.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return tk::Status::failure("cannot open " + file.string());
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        out.clear();
        return tk::Status::failure("cannot read " + file.string());
    }
    return tk::Status::success();
}

tk::Status ReadHead(const fs::path& file, size_t count, std::vector<uint8_t>& out) {
    out.assign(count, 0);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.clear();
        return tk::Status::failure("cannot open " + file.string());
    }
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
    out.resize(static_cast<size_t>(in.gcount()));
    return tk::Status::success();
}

tk::Status WriteThroughTemporary(const fs::path& file, std::span<const uint8_t> bytes) {
    fs::path temporary = file;
    temporary += ".pakilo-check-" + std::to_string(::getpid()) + ".tmp";
    auto failed = [&](const std::string& what) {
        const std::string why = std::strerror(errno);
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return tk::Status::failure("cannot " + what + " " + file.string() + ": " + why);
    };
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return failed("create a temporary file for");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
                         std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    if (std::fclose(f) != 0 || !written) return failed("write");
    if (std::rename(temporary.c_str(), file.c_str()) != 0) return failed("rename into");
    return tk::Status::success();
}

}  // namespace pakilo_check
