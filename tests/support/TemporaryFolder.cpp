#include "tests/support/TemporaryFolder.h"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace glyphwell::testing {

// A new folder with a random name, readable by its owner only (as mkdtemp makes it; written
// without mkdtemp, which Windows lacks).
TemporaryFolder::TemporaryFolder() {
    const auto parent = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = parent / ("glyphwell-test-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Folders a test made read-only (this one included) must be writable again to be
    // removed; rights are only added, and only the owner's.
    const auto restore = [&ignored](const std::filesystem::path& folder) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    };
    restore(path_);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            restore(it->path());
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace glyphwell::testing
