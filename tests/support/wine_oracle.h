// The frame the oracle checks share: a small Windows program, run under Wine, answers one
// line for each line of questions, and the host program compares those answers with ours.
//
//   CHECK --wine WINE --oracle EXE --prefix DIR --work DIR [--seed N]
//   CHECK --skip REASON      (exits 77: the test is skipped)
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

constexpr int kOracleSkipped = 77;

struct OracleRun {
    std::map<std::string, std::string> args;  // every "--name value" pair of the command line
    std::string wine;
    std::string oracle;  // the Windows program
    std::string prefix;  // the Wine prefix
    std::string work;    // where the questions and answers are written

    [[nodiscard]] unsigned seed(unsigned otherwise) const {
        const auto it = args.find("--seed");
        return it == args.end() ? otherwise : static_cast<unsigned>(std::stoul(it->second));
    }
};

inline std::string ShellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Reads the command line into `run`. Returns the exit code when the check is to end at once:
// 77 for --skip, 2 for a missing option.
inline std::optional<int> ReadOracleArgs(int argc, char** argv, OracleRun& run) {
    for (int i = 1; i + 1 < argc; i += 2) run.args[argv[i]] = argv[i + 1];
    if (run.args.count("--skip")) {
        std::cout << "skipped: " << run.args["--skip"] << "\n";
        return kOracleSkipped;
    }
    for (const char* needed : {"--wine", "--oracle", "--prefix", "--work"}) {
        if (!run.args.count(needed)) {
            std::cerr << "missing " << needed << "\n";
            return 2;
        }
    }
    // Wine wants an absolute prefix; the other paths follow suit so the test runs anywhere.
    run.wine = run.args["--wine"];
    run.oracle = std::filesystem::absolute(run.args["--oracle"]).string();
    run.prefix = std::filesystem::absolute(run.args["--prefix"]).string();
    run.work = std::filesystem::absolute(run.args["--work"]).string();
    return std::nullopt;
}

// Writes the questions to WORK/NAME_questions.txt, lets the oracle answer them into
// WORK/NAME_answers.txt (its errors beside, in .log) and returns the answers, one a question.
// Any other number of answers is reported, naming the questions `what` ("files"), and gives
// nullopt.
inline std::optional<std::vector<std::string>> AskOracle(const OracleRun& run,
                                                         const std::string& name,
                                                         const std::vector<std::string>& questions,
                                                         const std::string& what) {
    const std::string asked = run.work + "/" + name + "_questions.txt";
    const std::string answers = run.work + "/" + name + "_answers.txt";
    {
        std::ofstream q(asked);
        for (const std::string& question : questions) q << question << "\n";
        if (!q) {
            std::cerr << "cannot write " << asked << "\n";
            return std::nullopt;
        }
    }
    const std::string command = "WINEPREFIX=" + ShellQuoted(run.prefix) + " WINEDEBUG=-all " +
                                ShellQuoted(run.wine) + " " + ShellQuoted(run.oracle) + " < " +
                                ShellQuoted(asked) + " > " + ShellQuoted(answers) + " 2> " +
                                ShellQuoted(answers + ".log");
    const int status = std::system(command.c_str());
    std::ifstream a(answers);
    std::vector<std::string> lines;
    for (std::string line; std::getline(a, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // the oracle writes CRLF
        lines.push_back(line);
    }
    if (lines.size() != questions.size()) {
        std::cerr << "the oracle answered " << lines.size() << " of " << questions.size() << " "
                  << what << " (exit status " << status << "); see " << answers << ".log\n";
        return std::nullopt;
    }
    return lines;
}

}  // namespace testsupport
