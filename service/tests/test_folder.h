// Test helpers: a temporary folder that removes itself, and small file helpers.
#pragma once

#include <string>
#include <string_view>

namespace tavrimesh::service::test {

class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return FPath; }
  std::string operator/(std::string_view name) const { return FPath + "/" + std::string(name); }

 private:
  std::string FPath;
};

void WriteText(const std::string& path, std::string_view text, unsigned mode = 0644);
std::string ReadText(const std::string& path);

}  // namespace tavrimesh::service::test
