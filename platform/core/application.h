#pragma once
// The application as a whole: asking it to quit ends the run after the current frame.

namespace sv {

class Application {
  public:
    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    static void ResetQuit() { quitRequested_ = false; }
    static bool isHeadless() { return headless_; }
    static void setHeadless(bool h) { headless_ = h; }

  private:
    static inline bool quitRequested_ = false;
    static inline bool headless_ = true;
};

}  // namespace sv
