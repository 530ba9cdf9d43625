// Data compiled into the installer at build time (see CMakeLists.txt).
#pragma once

#include <cstdint>
#include <span>

#include "websetup_build.h"

namespace tavrimesh::websetup {

// The installer carried inside this program, started whenever no newer one is verified.
std::span<const std::uint8_t> EmbeddedInstaller();
// The PEM public key a downloaded installer must be signed with by default; may be empty.
std::span<const std::uint8_t> DefaultPublicKey();

}  // namespace tavrimesh::websetup
