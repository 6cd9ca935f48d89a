#pragma once
// Raised by an advert unit that is declared but not implemented (GoogleAppOpen), naming the
// unit and the operation: "GoogleAppOpen.Show is not implemented".

#include <stdexcept>

namespace sv {

class AdNotImplementedError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

}  // namespace sv
