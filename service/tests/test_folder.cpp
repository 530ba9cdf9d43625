/*
 * Gives a test its own folder under /tmp, removed with the object that made it, and reads and
 * writes whole files as raw bytes.
 */
#include "test_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavrimesh::service::test {

TTempFolder::TTempFolder() {
  char tmpl[] = "/tmp/tavrimesh-service-test-XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  FPath = tmpl;
}

TTempFolder::~TTempFolder() {
  // A failed removal is ignored instead of thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}

void WriteText(const std::string& path, std::string_view text, unsigned mode) {
  {
    // The inner scope closes the file before its mode changes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  ::chmod(path.c_str(), mode);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tavrimesh::service::test
