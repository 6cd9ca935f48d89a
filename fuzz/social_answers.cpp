// The social SDK's answers at the receiver, as "METHOD TEXT" (the method up to the first space).
// Any answer reaches its slot with the record's values or stops with one log line; a value a
// slot gets, put back into its record, reads back as the same record.

#include <string>

#include "fuzz_support.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "social/vek_call_back.h"
#include "social/vek_messages.h"

namespace {

using namespace sv;

template <class Vo>
void RoundTrip(const Vo& vo) {
    const std::string text = vo.ToString();
    fuzz::Check(FromJson<Vo>(text).ToString() == text, "a record reads back as itself: " + text);
}

VekCallBack& Receiver() {
    static VekCallBack* receiver = [] {
        fuzz::QuietHeadlessEngine();
        VekCallBack& r = VekCallBack::Instance();
        r.login = [](const LoginVo& vo) { RoundTrip(vo); };
        r.showRank = [](const std::string& name) {
            RankShowVo vo;
            vo.name = name;
            RoundTrip(vo);
        };
        r.saveRank = [](const std::string& status, const std::string& info) {
            SaveScoreVo vo;
            vo.status = status;
            vo.info = info;
            RoundTrip(vo);
        };
        r.saveRankFloat = [](const std::string& status, const std::string& info) {
            SaveScoreFloatVo vo;
            vo.status = status;
            vo.info = info;
            RoundTrip(vo);
        };
        r.setRolename = [](const std::string& name) {
            HeroNameVo vo;
            vo.name = name;
            RoundTrip(vo);
        };
        r.startGame = [](const std::string& language) {
            StartGameVo vo;
            vo.language = language;
            const std::string text = ToJson(vo);
            fuzz::Check(FromJson<StartGameVo>(text).language == language, "language reads back");
        };
        r.challge = [] {};
        r.beforeLogin = [] {};
        r.autoStartGame = [] {};
        return &r;
    }();
    return *receiver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Receiver();
    const std::string_view input = fuzz::Text(data, size);
    const size_t space = input.find(' ');
    const std::string method(input.substr(0, space));
    const std::string text(space == std::string_view::npos ? "" : input.substr(space + 1));
    Log::Clear();
    SendMessage(VekCallBack::_callback, method, text);
    int errors = 0;
    for (const LogEntry& e : Log::Entries())
        errors += e.level == LogLevel::Error;
    fuzz::Check(errors <= 1, "an answer logs at most one error");
    return 0;
}
