// gamma_table_gen: writes the colour engine's gamma table, 11 rows of 256
// bytes, row r for gamma step r − 5:
//
//   entry(step, i) = min(255, floor(256·(i/256)^e + 0.5))
//
// with e = 2.6 2.2 1.8 1.4 1.2 1.0 0.8 0.7 0.6 0.5 0.4 for steps −5..+5.
//
// The exponents are decimal fractions that a double cannot hold, and one
// entry is an exact tie (step −3, input 8: 256·(1/32)^1.8 = 0.5, which
// rounds up to 1) that pow() in doubles misses. So the entries are decided in
// exact integer arithmetic: with e = p/q, floor(y + 0.5) ≥ k (k ≥ 1) holds
// exactly when 2y ≥ 2k − 1, that is when
//
//   (512·(i/256)^(p/q))^q = 2^(9q − 8p) · i^p  ≥  (2k − 1)^q,
//
// and every side of that fits in 128 bits for i, 2k − 1 ≤ 511.
//
// Usage: gamma_table_gen OUTPUT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

__extension__ using U128 = unsigned __int128;

struct Exponent {
    int p;
    int q;
};

// Steps −5..+5.
constexpr Exponent kExponents[11] = {{13, 5}, {11, 5}, {9, 5}, {7, 5}, {6, 5}, {1, 1},
                                     {4, 5},  {7, 10}, {3, 5}, {1, 2}, {2, 5}};

U128 Power(U128 base, int exponent) {
    U128 result = 1;
    for (int n = 0; n < exponent; ++n) {
        result *= base;
    }
    return result;
}

// Whether 256·(i/256)^(p/q) + 0.5 ≥ k, for k ≥ 1.
bool ReachesLevel(int i, Exponent e, int k) {
    const int shift = 9 * e.q - 8 * e.p;
    U128 left = Power(static_cast<U128>(i), e.p);
    U128 right = Power(static_cast<U128>(2 * k - 1), e.q);
    if (shift >= 0) {
        left <<= shift;
    } else {
        right <<= -shift;
    }
    return left >= right;
}

unsigned char Entry(int i, Exponent e) {
    int k = 0;
    while (k < 255 && ReachesLevel(i, e, k + 1)) {
        ++k;
    }
    return static_cast<unsigned char>(k);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gamma_table_gen OUTPUT\n";
        return EXIT_FAILURE;
    }
    std::vector<unsigned char> table;
    table.reserve(11 * 256);
    for (const Exponent& e : kExponents) {
        for (int i = 0; i < 256; ++i) {
            table.push_back(Entry(i, e));
        }
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(table.data()),
              static_cast<std::streamsize>(table.size()));
    out.close();
    if (!out) {
        std::cerr << "gamma_table_gen: cannot write " << argv[1] << "\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
