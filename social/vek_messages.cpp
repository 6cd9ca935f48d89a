/*
 * Gives each message record its own ToString body, because ToJson(*this) sees the static type of
 * the class it is written in.
 */
#include "social/vek_messages.h"

namespace sv {

std::string BaseVo::ToString() const {
    return ToJson(*this);
}
std::string HeroNameVo::ToString() const {
    return ToJson(*this);
}
std::string LoginVo::ToString() const {
    return ToJson(*this);
}
std::string RankShowVo::ToString() const {
    return ToJson(*this);
}
std::string SaveScoreVo::ToString() const {
    return ToJson(*this);
}
std::string SaveScoreFloatVo::ToString() const {
    return ToJson(*this);
}

}  // namespace sv
