// Generated questions for the platform's gdi32, each with the answer our code gives.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace oracle {

enum class Compare {
    Exact,      // the platform's line must equal ours byte for byte
    Canonical,  // the platform's rectangles, put in banded form, must equal ours
};

struct Case {
    std::string kind;      // what was generated, for the summary and for failures
    std::string question;  // one line for the oracle program
    std::string ours;      // our answer in the oracle's output format
    Compare compare = Compare::Exact;
};

// Region data bytes as the oracle prints them: "OK <hex>", or "FAIL".
std::string answerLine(const std::vector<uint8_t>* data);
// Parses the hex of an "OK <hex>" line; false for anything else.
bool parseAnswer(const std::string& line, std::vector<uint8_t>& data);

void addPictureCases(std::mt19937& rng, int count, std::vector<Case>& out);
void addLargePictureCases(std::vector<Case>& out);
void addPolygonCases(std::mt19937& rng, int count, std::vector<Case>& out);
void addRecordCases(std::mt19937& rng, int count, std::vector<Case>& out);
void addUnionCases(std::mt19937& rng, int count, std::vector<Case>& out);
void addRectCases(std::mt19937& rng, int count, std::vector<Case>& out);
void addGetDataCases(std::mt19937& rng, int count, std::vector<Case>& out);

}  // namespace oracle
