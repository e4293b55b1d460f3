// Asks the platform's gdi32 (the oracle program under Wine) many generated region
// questions and compares every answer with what our portable region code answers.
//
//   oracle_region_check --wine WINE --oracle EXE --prefix DIR --work DIR [--seed N]
//   oracle_region_check --skip REASON      (exits 77: the test is skipped)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "oracle_cases.h"
#include "toolkit/gdi_region.h"

namespace {

constexpr int kSkipped = 77;

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The platform's rectangles in banded form, to compare with ours where the platform's
// polygon filler leaves touching pieces of one band apart.
std::string canonical(const std::string& line) {
    std::vector<uint8_t> bytes;
    if (!oracle::parseAnswer(line, bytes)) return line;
    const auto region = tk::ExtCreateRegion(static_cast<uint32_t>(bytes.size()), bytes.data());
    if (!region) return "unreadable: " + line;
    std::vector<uint8_t> data(tk::GetRegionData(*region, 0, nullptr));
    tk::GetRegionData(*region, static_cast<uint32_t>(data.size()), data.data());
    return oracle::answerLine(&data);
}

std::string shorten(const std::string& s) {
    return s.size() > 300 ? s.substr(0, 300) + "..." : s;
}

struct Tally {
    int asked = 0;
    int same = 0;
    int sameAfterBanding = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
    if (args.count("--skip")) {
        std::cout << "skipped: " << args["--skip"] << "\n";
        return kSkipped;
    }
    for (const char* needed : {"--wine", "--oracle", "--prefix", "--work"}) {
        if (!args.count(needed)) {
            std::cerr << "missing " << needed << "\n";
            return 2;
        }
    }
    // Wine wants an absolute prefix; the other paths follow suit so the test runs anywhere.
    for (const char* path : {"--oracle", "--prefix", "--work"}) {
        args[path] = std::filesystem::absolute(args[path]).string();
    }
    const unsigned seed =
        args.count("--seed") ? static_cast<unsigned>(std::stoul(args["--seed"])) : 20240611u;
    std::mt19937 rng(seed);
    std::vector<oracle::Case> cases;
    oracle::addPictureCases(rng, 400, cases);
    oracle::addLargePictureCases(cases);
    oracle::addPolygonCases(rng, 500, cases);
    oracle::addRecordCases(rng, 600, cases);
    oracle::addUnionCases(rng, 400, cases);
    oracle::addRectCases(rng, 150, cases);
    oracle::addGetDataCases(rng, 150, cases);

    const std::string questions = args["--work"] + "/oracle_region_questions.txt";
    const std::string answers = args["--work"] + "/oracle_region_answers.txt";
    {
        std::ofstream q(questions);
        for (const auto& c : cases) q << c.question << "\n";
        if (!q) {
            std::cerr << "cannot write " << questions << "\n";
            return 2;
        }
    }
    const std::string command = "WINEPREFIX=" + shellQuoted(args["--prefix"]) + " WINEDEBUG=-all " +
                                shellQuoted(args["--wine"]) + " " + shellQuoted(args["--oracle"]) +
                                " < " + shellQuoted(questions) + " > " + shellQuoted(answers) +
                                " 2> " + shellQuoted(answers + ".log");
    const int status = std::system(command.c_str());
    std::ifstream a(answers);
    std::vector<std::string> lines;
    for (std::string line; std::getline(a, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (lines.size() != cases.size()) {
        std::cerr << "the oracle answered " << lines.size() << " of " << cases.size()
                  << " questions (exit status " << status << "); see " << answers << ".log\n";
        return 1;
    }

    std::map<std::string, Tally> tallies;
    int failures = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        Tally& t = tallies[c.kind];
        ++t.asked;
        if (lines[i] == c.ours) {
            ++t.same;
            continue;
        }
        if (c.compare == oracle::Compare::Canonical && canonical(lines[i]) == c.ours) {
            ++t.sameAfterBanding;
            continue;
        }
        if (++failures <= 10) {
            std::cout << "MISMATCH case " << i << " (" << c.kind << ", seed " << seed << ")\n"
                      << "  question: " << shorten(c.question) << "\n"
                      << "  platform: " << shorten(lines[i]) << "\n"
                      << "  ours:     " << shorten(c.ours) << "\n";
        }
    }
    for (const auto& [kind, t] : tallies) {
        std::cout << kind << ": " << t.asked << " asked, " << t.same << " identical";
        if (t.sameAfterBanding) std::cout << ", " << t.sameAfterBanding << " identical once banded";
        std::cout << "\n";
    }
    std::cout << cases.size() << " questions, " << failures << " mismatches\n";
    return failures == 0 ? 0 : 1;
}
