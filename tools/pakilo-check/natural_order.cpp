/*
 * Walks two names with one cursor each, comparing digit runs as numbers and other bytes one by one
 * with ASCII case folded. NaturalLess turns the three-way result into a sort predicate and settles
 * ties by the list order.
 */
#include "tools/pakilo-check/natural_order.h"

#include "toolkit/files.h"

namespace pakilo_check {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The result is unsigned so that bytes from 0x80 up sort after ASCII even where char is signed.
unsigned char fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// -1, 0 or 1 as a sorts before, with or after b, digit runs by value.
int compareNatural(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ei = i;
            size_t ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            size_t si = i;
            size_t sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;  // leading zeros do not count
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            // Without leading zeros the longer run is the larger number ("2" before "10"), and
            // runs of equal length compare as text. Nothing is converted, so long runs cannot
            // overflow.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            const int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
            if (c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const unsigned char ca = fold(a[i]);
        const unsigned char cb = fold(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // The name with something left over sorts later: "walk" before "walk1".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    const int c = compareNatural(a, b);
    if (c != 0) return c < 0;
    // Reached by pairs such as "walk01" and "walk1".
    return tk::ListOrderLess(a, b);
}

}  // namespace pakilo_check
