#pragma once
// Building blocks for the screens: labels, panels, buttons, toggles and sliders in the game's
// look (art skins from content/art), laid out in reference pixels of a 720 × 1280 canvas.

#include <string>

#include "platform/render/sprite.h"
#include "platform/ui/ui.h"

namespace sv::content::ui {

// The canvas every screen is laid out on, in reference pixels: also the shape the game's view
// keeps in any window (Screen::SetDesignSize), letterboxed.
inline constexpr int kCanvasWidth = 720, kCanvasHeight = 1280;

// A colour palette shared by every screen.
inline constexpr Color kText{0.92f, 0.97f, 1.0f, 1};
inline constexpr Color kAccent{0.35f, 0.88f, 1.0f, 1};
inline constexpr Color kGold{1.0f, 0.84f, 0.35f, 1};
inline constexpr Color kDim{0.0f, 0.02f, 0.08f, 0.6f};

// The scene's canvas: a root object with Canvas, CanvasScaler (720 × 1280) and the fit to the
// screen's aspect ratio.
GameObject& MakeCanvas(Scene& scene, const std::string& name, int sortingOrder = 0);
// An empty UI node placed with RectTransform::Place.
GameObject& Node(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size);
// A node that fills its parent.
GameObject& Fill(GameObject& parent, const std::string& name);
Text& Label(GameObject& parent, const std::string& name, const std::string& text, int fontSize,
            Vec2 anchor, Vec2 pos, Vec2 size, Color color = kText,
            TextAnchor align = TextAnchor::MiddleCenter, bool bold = false);
// A 9-sliced panel skin.
Image& Panel(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size);
// A full-screen dimming layer that also blocks the pointer to what is below.
Image& Dimmer(GameObject& parent, const std::string& name, Color color = kDim);
// A skinned button with a label (and an optional icon to its left).
Button& MakeButton(GameObject& parent, const std::string& name, const std::string& label,
                   Vec2 anchor, Vec2 pos, Vec2 size, Sprite icon = {}, int fontSize = 34);
// A square icon button.
Button& IconButton(GameObject& parent, const std::string& name, Sprite icon, Vec2 anchor, Vec2 pos,
                   float size = 96);
Toggle& MakeToggle(GameObject& parent, const std::string& name, const std::string& label,
                   Vec2 anchor, Vec2 pos, bool isOn);
Slider& MakeSlider(GameObject& parent, const std::string& name, const std::string& label,
                   Vec2 anchor, Vec2 pos, float value);
// A loading bar: a 0–1 slider that shows its value and takes no pointer.
Slider& ProgressSlider(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos,
                       Vec2 size);
// A skinned button showing a picture at its own aspect ratio, scaled to fit above a caption.
Button& PictureButton(GameObject& parent, const std::string& name, Sprite picture,
                      const std::string& caption, Vec2 anchor, Vec2 pos, Vec2 size);
// A title or score in the game's look: the label with a vertical text gradient.
Text& GradientLabel(GameObject& parent, const std::string& name, const std::string& text,
                    int fontSize, Vec2 anchor, Vec2 pos, Vec2 size, Color32 top, Color32 bottom);

// The scene's toast (screens/toast.h): a plate with a line of text near the foot of the
// screen, over everything else on `canvas` (build it last), taking no pointer.
void MakeToast(GameObject& canvas);

// The exit confirmation asks the same in the menu and in a game: its title, and below it the
// reassurance and the two buttons (BACK, the default, and QUIT, named as each scene needs).
inline constexpr const char* kQuitTitle = "QUIT THE GAME?";
void QuitQuestion(GameObject& panel, const std::string& backName, const std::string& quitName);

}  // namespace sv::content::ui
