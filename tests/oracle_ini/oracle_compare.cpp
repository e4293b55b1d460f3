// Compares our profile code with the platform's own GetPrivateProfileStringA and
// WritePrivateProfileStringA, run under Wine, on many generated files.
//
// usage: oracle_ini_compare <ini_oracle.exe or -> <work folder> [seed] [cases]
// Exit 0 when every answer agrees, 1 on a difference, 77 when Wine or the oracle is missing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ini_cases.h"
#include "toolkit/cp932.h"
#include "toolkit/profile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSkip = 77;

// The dash stands for an empty text. Without it the field would vanish between two spaces, the
// oracle would count fewer than five fields and reject the operation.
std::string hex(const std::string& s) {
    if (s.empty()) return "-";
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reads two digits at a time and ignores an odd last one. The caller sorts out "-" and "*" first,
// since they are markers and not digits.
std::string unhex(const std::string& s) {
    std::string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
    return out;
}

// The backslash is escaped too, so a printed \x41 cannot be confused with those four characters in
// the data. The byte count in a shortened text is that of the whole input, not of the escaped
// form.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (out.size() > 160) return out + "...(" + std::to_string(s.size()) + " bytes)";
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

// Wine maps drive Z: to the root of the Unix file system, so /tmp/a.ini becomes Z:\tmp\a.ini.
std::string windowsPath(const fs::path& p) {
    std::string s = "Z:" + fs::absolute(p).string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// Binary mode keeps CR and LF as they are. A file that cannot be opened reads as empty, so here a
// missing file and an empty one look alike.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// UTF-8 to UTF-16 LE after the byte order mark, as Notepad saves a "Unicode" file.
std::string utf16File(const std::string& utf8) {
    std::string out = "\xff\xfe";
    // Writes one 16-bit unit, low byte first. The caller splits larger code points beforehand, as
    // the second byte would otherwise lose the high bits.
    auto put = [&](uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        size_t len = tk::DecodeUtf8(utf8, i, c);
        const auto b = static_cast<unsigned char>(utf8[i]);
        // For example ED A0 80 gives 0xD000 | 0x20 << 6 | 0, which is 0xD800, and that unit is
        // written alone.
        if (len == 0 && b == 0xED && i + 2 < utf8.size()) {
            // The three-byte form of an unpaired surrogate: Notepad can save one.
            c = 0xD000 | (static_cast<char32_t>(utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            len = 3;
        } else if (len == 0) {
            // An undecodable byte becomes the replacement character and uses up exactly one byte,
            // so the loop moves on even through broken text.
            c = 0xFFFD;
            len = 1;
        }
        i += len;
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600; its upper bits give D83D and its lower ten bits
            // DE00.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

bool writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream o(p, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(o);
}

// One question to the oracle and what we answer ourselves.
struct Ask {
    // Index into the list of cases, by which a report finds the generated text.
    size_t caseIndex;
    std::string what;  // for the report
    // For a write this is set when the question is queued; for a read it stays empty until the
    // platform has run.
    std::string ours;  // CP932 bytes, or the expected answer line for writes
    bool isRead;
    oracle::Query query;
    fs::path file;  // read once the platform has written its files
};

// The platform leaves the caller's own byte in the buffer where it could not fit the last
// double-byte character, so its answer may end with one byte of the space-filled buffer.
bool sameRead(const std::string& ours, const std::string& platform, size_t size) {
    if (ours == platform) return true;
    // With size 5 and a text of "a" and two pairs, we answer three bytes and the platform four,
    // the last being a space. The test for size 2 or more keeps size - 2 from wrapping around.
    return size >= 2 && platform.size() == size - 1 && ours.size() == size - 2 &&
           platform.back() == ' ' && platform.compare(0, ours.size(), ours) == 0;
}

int runOracle(const fs::path& exe, const fs::path& work, const fs::path& ops,
              const fs::path& answers) {
    // The prefix lies beside the work folder, not in it, so clearing the cases of an earlier run
    // leaves it in place. The Japanese locale makes Wine use code page 932 for the ANSI calls.
    fs::path prefix = work.parent_path() / "wineprefix";
    std::string cmd = "WINEPREFIX='" + prefix.string() + "' WINEDEBUG=-all LC_ALL=ja_JP.UTF-8 " +
                      "LANG=ja_JP.UTF-8 wine '" + exe.string() + "' '" + windowsPath(ops) + "' '" +
                      windowsPath(answers) + "' > '" + (work / "wine.log").string() + "' 2>&1";
    return std::system(cmd.c_str());
}

}  // namespace

// Generates the cases, does our writes at once, and queues the platform's operations in one text
// for a single Wine run. Answers are matched to questions by position, so each line added to ops
// needs one entry in asks, in the same order. Our own reads wait until after that run, because
// they also look at files the platform has written.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: oracle_ini_compare <ini_oracle.exe|-> <work folder> [seed] [cases]\n";
        return 2;
    }
    const std::string exeArg = argv[1];
    if (exeArg == "-") {
        std::cout << "SKIP: i686-w64-mingw32-gcc was not found, so the Windows oracle program "
                     "could not be built\n";
        return kSkip;
    }
    if (std::system("wine --version > /dev/null 2>&1") != 0) {
        std::cout << "SKIP: wine is not installed or does not start\n";
        return kSkip;
    }
    const fs::path exe = fs::absolute(exeArg);
    const fs::path work = fs::absolute(argv[2]) / "cases";
    const uint32_t seed = argc > 3 ? static_cast<uint32_t>(std::stoul(argv[3])) : 20240601u;
    const size_t count = argc > 4 ? std::stoul(argv[4]) : 400;
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing; create_directories below has
    // no such argument and does throw.
    fs::remove_all(work, ec);
    fs::create_directories(work);

    // A first, empty run creates the Wine prefix and shows whether 32-bit programs run.
    writeAll(work / "empty.txt", "");
    // A failure here means the environment is unfit and skips the test. The same failure with the
    // real operations counts as a failed test.
    if (runOracle(exe, work, work / "empty.txt", work / "empty_answers.txt") != 0) {
        std::cout << "SKIP: wine could not run the 32-bit oracle (is wine32 installed?); see "
                  << (work / "wine.log") << "\n";
        return kSkip;
    }

    oracle::CaseGenerator gen(seed);
    std::vector<oracle::Case> cases;
    std::vector<Ask> asks;
    std::ostringstream ops;
    // Queues one read: the oracle's line and the matching entry. The tag matters beyond the
    // report, because the comparison recognises read-back questions by how it begins.
    auto ask = [&](size_t ci, const fs::path& file, const oracle::Query& q,
                   const std::string& tag) {
        ops << "R " << hex(windowsPath(file)) << ' ' << hex(q.section) << ' ' << hex(q.key) << ' '
            << q.size << '\n';
        asks.push_back({ci,
                        tag + " [" + printable(q.section) + "] " + printable(q.key) + " size " +
                            std::to_string(q.size),
                        "", true, q, file});
    };
    for (size_t i = 0; i < count; ++i) {
        // Even indexes read and odd ones write, so the default 400 cases split into 200 of each.
        const bool writing = i % 2 == 1;
        oracle::Case c = writing ? gen.writingCase() : gen.readingCase();
        const fs::path theirs = work / ("case" + std::to_string(i) + "_platform.ini");
        const fs::path ours = work / ("case" + std::to_string(i) + "_ours.ini");
        const std::string onDisk = c.utf16 ? utf16File(c.text) : c.text;
        if (c.exists) writeAll(theirs, onDisk);
        if (!writing) {
            for (const auto& q : c.queries) ask(i, theirs, q, "read");
        } else {
            // Both sides start from the same bytes, so a later difference comes from the writes.
            if (c.exists) writeAll(ours, onDisk);
            for (const auto& w : c.writes) {
                // The platform's write is queued while ours runs now. Within a case the writes are
                // queued before the read-backs, which therefore see their effect.
                ops << "W " << hex(windowsPath(theirs)) << ' ' << hex(w.section) << ' '
                    << hex(w.key) << ' ' << hex(w.value) << '\n';
                tk::Status s = tk::WriteProfileString(
                    tk::FromCp932(w.section), tk::FromCp932(w.key), tk::FromCp932(w.value), ours);
                // A success is expected as "1 0", the oracle's own line for one. Our failure is
                // stored as "0 ?", which equals no oracle answer to a write because the error
                // there is a number, so it is reported even if the platform failed too.
                asks.push_back({i,
                                "write [" + printable(w.section) + "] " + printable(w.key) + "=" +
                                    printable(w.value),
                                s ? "1 0" : "0 ?",
                                false,
                                {},
                                {}});
            }
            // Both files must then read alike, by the platform and by us.
            for (const auto& q : c.queries) {
                // The platform's file must be asked about directly before ours: the check further
                // down compares our file's answer with the last one stored.
                ask(i, theirs, q, "platform's file, read back");
                ask(i, ours, q, "our file, read back");
            }
        }
        // The case moves only after its last use, and its place in the list equals i, the index
        // its questions carry.
        cases.push_back(std::move(c));
    }
    writeAll(work / "operations.txt", ops.str());
    if (runOracle(exe, work, work / "operations.txt", work / "answers.txt") != 0) {
        std::cout << "FAIL: the oracle did not run; see " << (work / "wine.log") << "\n";
        return 1;
    }

    std::ifstream answers(work / "answers.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(answers, line);) lines.push_back(line);
    // Everything below pairs lines[i] with asks[i], which holds only if the counts agree.
    if (lines.size() != asks.size()) {
        std::cout << "FAIL: " << asks.size() << " questions but " << lines.size() << " answers\n";
        return 1;
    }
    size_t differences = 0, reads = 0, writes = 0, exact = 0;
    // Stops printing after 25 differences but goes on counting, so the summary and the exit code
    // still cover the rest.
    auto report = [&](size_t ci, const std::string& what, const std::string& detail) {
        if (++differences > 25) return;
        std::cout << "DIFFERENCE in case " << ci << (cases[ci].utf16 ? " (UTF-16, " : " (")
                  << printable(cases[ci].text) << "): " << what << ": " << detail << "\n";
    };
    // The platform and we must answer the same, and our file's reading must match too.
    std::vector<std::string> platformReadBack;
    for (size_t i = 0; i < asks.size(); ++i) {
        Ask& a = asks[i];
        if (a.isRead)
            a.ours = tk::ToCp932(tk::GetProfileString(
                tk::FromCp932(a.query.section), tk::FromCp932(a.query.key), a.file, a.query.size));
        if (!a.isRead) {
            ++writes;
            if (lines[i] != a.ours)
                report(a.caseIndex, a.what, "platform " + lines[i] + ", ours " + a.ours);
            continue;
        }
        ++reads;
        const std::string field = lines[i].substr(lines[i].find(' ') + 1);
        // An empty buffer and one without a NUL both become the empty text here.
        const std::string platform = field == "-" || field == "*" ? std::string() : unhex(field);
        if (!sameRead(a.ours, platform, a.query.size))
            report(a.caseIndex, a.what,
                   "platform \"" + printable(platform) + "\", ours \"" + printable(a.ours) + "\"");
        // The platform's reading of its own file and of ours must agree as well.
        if (a.what.rfind("platform's file", 0) == 0) platformReadBack.push_back(platform);
        // A search from the end limited to position 0 is a test for a prefix. The words must match
        // the tags given to ask above.
        if (a.what.rfind("our file", 0) == 0) {
            const std::string& mine = platformReadBack.back();
            if (platform != mine)
                report(a.caseIndex, a.what,
                       "the platform reads its file as \"" + printable(mine) + "\" and ours as \"" +
                           printable(platform) + "\"");
        }
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const oracle::Case& c = cases[i];
        // Only canonical files are held to equal bytes. In the others the platform may rewrite
        // lines, so those are judged by their read-backs alone.
        if (c.writes.empty() || !c.canonical) continue;
        const fs::path theirs = work / ("case" + std::to_string(i) + "_platform.ini");
        const fs::path ours = work / ("case" + std::to_string(i) + "_ours.ini");
        const std::string a = readAll(theirs), b = readAll(ours);
        ++exact;
        // Finds the first differing byte. If one file is the start of the other, this is the
        // shorter length, where substr still gives an empty text and does not throw.
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        if (a != b)
            report(i,
                   "from byte " + std::to_string(at) + ": platform \"" +
                       printable(a.substr(at, 60)) + "\", ours \"" + printable(b.substr(at, 60)) +
                       "\"; " + std::string(c.utf16 ? "UTF-16 " : "") +
                       "file bytes after the writes",
                   "platform \"" + printable(a) + "\", ours \"" + printable(b) + "\"");
    }
    std::cout << count << " generated files (seed " << seed << "): " << reads << " reads, "
              << writes << " writes, " << exact << " files compared byte for byte, " << differences
              << " differences\n";
    return differences == 0 ? 0 : 1;
}
