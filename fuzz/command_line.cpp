// The command line: one argument a line. Any arguments are options or one error line, and the
// options taken are within their bounds.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = sv::fuzz::Text(data, size);
    std::vector<std::string> args;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    sv::AppOptions o;
    if (auto error = sv::ParseOptions(args, o)) {
        sv::fuzz::Check(!error->empty() && error->find('\n') == std::string::npos,
                        "an error is one line");
        return 0;
    }
    sv::fuzz::Check(o.ship >= 1 && o.ship <= 5, "the ship is 1-5");
    sv::fuzz::Check(o.dt > 0 && o.dt <= 1, "the frame time is in (0, 1]");
    sv::fuzz::Check(o.frames >= -1, "frames is a count or -1");
    for (const std::string* file : {&o.script, &o.log, &o.state, &o.prefs, &o.record})
        sv::fuzz::Check(file->find('\n') == std::string::npos, "a value is one argument");
    return 0;
}
