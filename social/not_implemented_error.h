#pragma once
// Raised by the placeholder social implementations for every operation they do not carry out.

#include <stdexcept>

namespace sv {

class NotImplementedError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

}  // namespace sv
