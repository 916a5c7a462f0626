// Failure kinds of the engine. Each carries one sentence that a front end can
// show as it is.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvora {

// Bad input: a malformed sequence, file or value given by the user.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be read or written.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kelvora
