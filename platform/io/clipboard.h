#pragma once
// Clipboard: puts a text where the player can paste it. In a window the system's clipboard; in
// a browser the Web Share API's sheet where the browser has one, else the page's clipboard; in a
// headless run (no video) the run's own clipboard, so scripted runs can read what was put there.

#include <string>

namespace sv {

class Clipboard {
  public:
    enum class Result {
        Copied,  // on the clipboard
        Shared,  // handed to the browser's share sheet
        Failed,  // nowhere: `problem` says why
    };
    static Result Share(const std::string& text, std::string& problem);
    // The last text put there by this run (empty: none), whatever the result.
    static const std::string& Last();
};

}  // namespace sv
