#pragma once
// The message records of the social SDK's answers, filled from their JSON text by the engine's
// record serialiser (members matched by exact name; strings start empty, numbers 0).

#include <string>

#include "platform/io/json.h"

namespace sv {

struct BaseVo {
    virtual ~BaseVo() = default;
    // The record as compact JSON, its fields in declaration order.
    virtual std::string ToString() const;
};
SV_JSON_RECORD(BaseVo)

struct HeroNameVo : BaseVo {
    std::string name;
    std::string ToString() const override;
};
SV_JSON_RECORD(HeroNameVo, name)

struct LoginVo : BaseVo {
    std::string ToString() const override;
};
SV_JSON_RECORD(LoginVo)

struct RankShowVo : BaseVo {
    std::string name;
    std::string ToString() const override;
};
SV_JSON_RECORD(RankShowVo, name)

struct SaveScoreVo : BaseVo {
    std::string status;
    std::string info;
    std::string ToString() const override;
};
SV_JSON_RECORD(SaveScoreVo, status, info)

struct SaveScoreFloatVo : BaseVo {
    std::string status;
    std::string info;
    std::string ToString() const override;
};
SV_JSON_RECORD(SaveScoreFloatVo, status, info)

struct StartGameVo {
    int num = 0;
    std::string language;
};
SV_JSON_RECORD(StartGameVo, num, language)

}  // namespace sv
