// The fuzz target over its committed seed corpus, in every test run (with the sanitizers
// in the sanitizer build).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

// The target itself lives in fuzz/, beside the plain corpus runner and the corpus.
#include "fuzz/safe_build_expr_fuzz.cpp"

TEST(SafeBuildExprFuzz, SeedCorpusBuildsOrRaisesIncorrectExpr) {
  const auto folder = std::filesystem::path(__FILE__).parent_path() / "fuzz" / "corpus";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        0);
    ++files;
  }
  EXPECT_GT(files, 30);
}
