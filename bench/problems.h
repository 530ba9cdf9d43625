// The school problems the benchmarks and the peer comparison measure, one per line kind.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tavrimesh::bench {

// One benchmark case: `kind` and `text` both go into the row name, and `text` is also the
// expression that gets solved.
struct TProblem {
  std::string kind;
  std::string text;
};

// Reads bench/problems.txt (kind<TAB>problem per line, # comments).
inline std::vector<TProblem> Problems() {
  // A file that cannot be opened gives an empty list rather than an error, because the first
  // getline already fails.
  std::vector<TProblem> out;
  std::ifstream in(TAVRIMESH_BENCH_PROBLEMS);
  for (std::string line; std::getline(in, line);) {
    auto tab = line.find('\t');
    // The emptiness test must come before line[0]. A line without a tab has no problem text and is
    // passed over like a comment.
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    // Only the first tab splits the line, so any later tab stays inside the problem text.
    out.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return out;
}
// Scaling series: name, sizes, the problem of size n.
struct TSeries {
  const char* name;
  std::vector<int> sizes;
  // A plain function pointer, so a generator cannot capture anything; the text depends on n alone.
  std::string (*make)(int n);
};

// For n = 3 this gives "1//1+1//2+1//3"; n below 1 gives an empty string.
inline std::string HarmonicSum(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += (i > 1 ? "+1//" : "1//") + std::to_string(i);
  return s;
}
inline std::string PowerOfSum(int n) { return "(x+1)^" + std::to_string(n); }
// n counts the operands. Even positions are added and odd ones multiplied, and i % 9 + 1 keeps
// each operand to one digit from 1 to 9: n = 4 gives "1+3*4+5".
inline std::string Chain(int n) {
  std::string s = "1";
  for (int i = 2; i <= n; ++i) s += (i % 2 ? "*" : "+") + std::to_string(i % 9 + 1);
  return s;
}
// Each pass wraps the whole text so far, so n is the bracket depth: n = 2 gives "((1+1)+1)".
inline std::string Nested(int n) {
  std::string s = "1";
  for (int i = 0; i < n; ++i) s = "(" + s + "+1)";
  return s;
}

inline std::string PowerOf(const char* sum, int n) {
  return std::string(sum) + "^" + std::to_string(n);
}
inline std::string PowerOfSum2(int n) { return PowerOf("(x+y+1)", n); }
inline std::string PowerOfSum3(int n) { return PowerOf("(x+y+z+1)", n); }
inline std::string PowerOfSum5(int n) { return PowerOf("(a+b+c+d+e)", n); }
// 1*2+2*3+...+n*(n+1)
inline std::string SumOfProducts(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += (i > 1 ? "+" : "") + std::to_string(i) + "*" + std::to_string(i + 1);
  return s;
}
// 3!*3!-4!+5!*6!-7!+...: factorials of 2 to 8 under *, - and +
inline std::string Factorials(int n) {
  std::string s = "3!";
  // The sign repeats every 3 terms and the operand every 7, so i = 6 adds "+8!" and i = 7 goes
  // back to "*2!".
  for (int i = 1; i < n; ++i) s += std::string(1, "+*-"[i % 3]) + std::to_string(i % 7 + 2) + "!";
  return s;
}
// (a+1)*(a+2)*...*(a+n)
inline std::string ProductOfSums(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += (i > 1 ? "*(a+" : "(a+") + std::to_string(i) + ")";
  return s;
}

// The sizes of the default run; items that take seconds are left out (bench/run --large
// adds them through TAVRIMESH_BENCH_LARGE).
inline const std::vector<TSeries>& AllSeries() {
  // Read once, on the first call. Only the presence of the variable counts, so even an empty value
  // turns the large sizes on.
  static const bool large = std::getenv("TAVRIMESH_BENCH_LARGE") != nullptr;
  // Built once and kept until the program ends, so callers may hold the returned reference. It
  // depends on `large`, which must be initialised first.
  static const std::vector<TSeries> series = {
      {"harmonic", {2, 4, 8, 16}, HarmonicSum},
      {"power-of-sum", {2, 3, 4, 5, 6, 7, 8, 9, 10}, PowerOfSum},
      {"power-of-2-sum", {2, 3, 4, 5, 6, 7, 8}, PowerOfSum2},
      {"power-of-3-sum", {2, 3, 4, 5, 6}, PowerOfSum3},
      {"power-of-5-sum", {2, 3, 4}, PowerOfSum5},
      {"chain",
       large ? std::vector<int>{8, 16, 32, 64, 128, 256, 512, 1024}
             : std::vector<int>{8, 16, 32, 64, 128, 256},
       Chain},
      {"sum-of-products",
       large ? std::vector<int>{8, 16, 32, 64, 128, 256, 512, 1024}
             : std::vector<int>{8, 16, 32, 64, 128, 256},
       SumOfProducts},
      {"nested", {2, 4, 8, 16, 32, 64}, Nested},
      {"factorials", {8, 16, 32, 64, 128}, Factorials},
      {"product-of-sums", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ProductOfSums},
  };
  return series;
}

}  // namespace tavrimesh::bench
