#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace glyphwell::testing {

// Sets a variable of this process's environment (the code under test reads it at each call).
void SetVariable(const std::string& name, const std::string& value);

// Removes a variable from this process's environment.
void UnsetVariable(const std::string& name);

// True when file and folder permissions cannot stop this process: root on Linux; everyone
// on Windows, where std::filesystem::permissions only sets the read-only attribute, which
// stops neither reading a file nor writing into a folder.
bool PermissionsAreIgnored();

// Sets (or, given nullptr, unsets) a variable for one test, and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Put(name, value);
    }
    ~ScopedVariable() { Put(name_, old_ ? old_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    static void Put(const char* name, const char* value) {
        value ? SetVariable(name, value) : UnsetVariable(name);
    }

    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace glyphwell::testing
