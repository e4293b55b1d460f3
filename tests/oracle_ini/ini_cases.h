// Seeded generator of profile files and of the questions asked about them, for the
// comparison of our profile code with the platform's.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace oracle {

struct Query {
    std::string section;  // CP932 bytes
    std::string key;
    size_t size = 511;
};

struct Write {
    std::string section;  // CP932 bytes
    std::string key;
    std::string value;
};

struct Case {
    // The file's bytes; empty with exists == false for no file. A UTF-16 file (utf16) is
    // given as its UTF-8 text, to be written as UTF-16 LE after the byte order mark FF FE.
    std::string text;
    bool utf16 = false;
    bool exists = true;
    bool canonical = false;  // one "name=value" per line, CR LF, nothing the platform rewrites
    std::vector<Query> queries;
    std::vector<Write> writes;  // empty for a reading case
};

class CaseGenerator {
  public:
    explicit CaseGenerator(uint32_t seed) : rng_(seed) {}
    Case readingCase();
    Case writingCase();

  private:
    size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[below(v.size())];
    }
    std::string sectionName();
    std::string keyName();
    std::string value(bool canonical);
    // A piece of CP932 text in the file's own form: UTF-8 for a UTF-16 file.
    std::string inFile(const std::string& cp932) const;
    std::string lineEnd();
    std::string file(bool canonical, bool forWriting);
    Query query();

    std::mt19937 rng_;
    std::string lineEndStyle_;
    bool utf16_ = false;
};

}  // namespace oracle
