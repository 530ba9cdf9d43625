// The school problems the benchmarks and the peer comparison measure, one per line kind.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace tavrimesh::bench {

struct TProblem {
  std::string kind;
  std::string text;
};

// Reads bench/problems.txt (kind<TAB>problem per line, # comments).
inline std::vector<TProblem> Problems() {
  std::vector<TProblem> out;
  std::ifstream in(TAVRIMESH_BENCH_PROBLEMS);
  for (std::string line; std::getline(in, line);) {
    auto tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    out.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return out;
}
// Scaling series: name, sizes, the problem of size n.
struct TSeries {
  const char* name;
  std::vector<int> sizes;
  std::string (*make)(int n);
};

inline std::string HarmonicSum(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += (i > 1 ? "+1//" : "1//") + std::to_string(i);
  return s;
}
inline std::string PowerOfSum(int n) { return "(x+1)^" + std::to_string(n); }
inline std::string Chain(int n) {
  std::string s = "1";
  for (int i = 2; i <= n; ++i) s += (i % 2 ? "*" : "+") + std::to_string(i % 9 + 1);
  return s;
}
inline std::string Nested(int n) {
  std::string s = "1";
  for (int i = 0; i < n; ++i) s = "(" + s + "+1)";
  return s;
}

inline const std::vector<TSeries>& AllSeries() {
  static const std::vector<TSeries> series = {
      {"harmonic", {2, 4, 8, 16}, HarmonicSum},
      {"power-of-sum", {2, 3, 4, 5, 6, 7, 8, 9, 10}, PowerOfSum},
      {"chain", {8, 16, 32, 64, 128, 256}, Chain},
      {"nested", {2, 4, 8, 16, 32}, Nested},
  };
  return series;
}

}  // namespace tavrimesh::bench
