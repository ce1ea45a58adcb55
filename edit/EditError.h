#pragma once
// Why an edit of a file was not written, in words for the user. The file is then as it was.

#include <stdexcept>
#include <string>

class TEditError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "what: the system's reason" for the errno value `error`, naming a full disk plainly.
std::string SystemReason(const std::string& what, int error);
