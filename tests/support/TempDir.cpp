// tests/support/TempDir.cpp: temporary directories for tests.
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>

namespace test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "spritzel-test-XXXXXX").string();
    // `mkdtemp` replaces the X's in place, so `pattern` holds the real path only after this call.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    mPath = pattern;
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

} // namespace test
