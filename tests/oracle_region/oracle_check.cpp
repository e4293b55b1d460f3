// Asks the platform's gdi32 (the oracle program under Wine) many generated region
// questions and compares every answer with what our portable region code answers.
//
//   oracle_region_check --wine WINE --oracle EXE --prefix DIR --work DIR [--seed N]
//   oracle_region_check --skip REASON      (exits 77: the test is skipped)
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "oracle_cases.h"
#include "tests/support/wine_oracle.h"
#include "toolkit/gdi_region.h"

namespace {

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
    testsupport::OracleRun run;
    if (const std::optional<int> end = testsupport::ReadOracleArgs(argc, argv, run)) return *end;
    const unsigned seed = run.seed(20240611u);
    std::mt19937 rng(seed);
    std::vector<oracle::Case> cases;
    oracle::addPictureCases(rng, 400, cases);
    oracle::addLargePictureCases(cases);
    oracle::addPolygonCases(rng, 500, cases);
    oracle::addRecordCases(rng, 600, cases);
    oracle::addUnionCases(rng, 400, cases);
    oracle::addRectCases(rng, 150, cases);
    oracle::addGetDataCases(rng, 150, cases);

    std::vector<std::string> questions;
    questions.reserve(cases.size());
    for (const auto& c : cases) questions.push_back(c.question);
    const std::optional<std::vector<std::string>> answered =
        testsupport::AskOracle(run, "oracle_region", questions, "questions");
    if (!answered) return 1;
    const std::vector<std::string>& lines = *answered;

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
