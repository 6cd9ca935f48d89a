#pragma once
// GameCount: the object tags every contact rule compares against, and the input axis names.

#include <string_view>

namespace sv {

class GameCount {
  public:
    GameCount() = delete;
    static constexpr std::string_view player = "Player";
    static constexpr std::string_view enemy = "Enemy";
    static constexpr std::string_view shot = "Shot";
    static constexpr std::string_view bigshot = "BigShot";
    static constexpr std::string_view bigboss = "BigBoss";
    static constexpr std::string_view bigEnemy = "BigEnemy";
    static constexpr std::string_view cube = "Cube";
    static constexpr std::string_view playend = "Playerend";
    static constexpr std::string_view food = "Food";
    static constexpr std::string_view ZD = "ZD";
    static constexpr std::string_view horizontal = "Horizontal";
    static constexpr std::string_view vertical = "Vertical";
};

}  // namespace sv
