#pragma once
// Failures of the platform layer. They carry a message that names the file or
// key involved and the operating system's reason, ready to be shown to a user.

#include <stdexcept>
#include <string>

namespace quillmap {

// A file could not be opened, read, written or renamed.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The model's ErreurFatale ended the work; front ends turn it into exit code 1.
// Thrown after the hooks have shown the message, so it is never shown twice.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<what> <path>: <strerror(err)>"
std::string SystemErrorMessage(const std::string& what, const std::string& path, int err);

}  // namespace quillmap
