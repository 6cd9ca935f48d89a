#pragma once
// The font engine's library (SDL_ttf, with FreeType and HarfBuzz and theirs) is loaded when the
// first font is opened, not at the program's start: a headless run draws no text. A window
// preloads it while it opens. The web build links it.

namespace sv {

// Starts loading the font engine on a thread of its own; does nothing once it is loading or
// loaded, or where it is linked.
void PreloadFontEngine();

}  // namespace sv
