// The preferences reader: any file is read as key -> integer, or reported in one log line and
// either kept aside byte for byte (damaged) or left where it is; nothing is lost.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "platform/core/log.h"
#include "platform/io/prefs.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sv::fuzz::QuietHeadlessEngine();
    const fs::path dir = sv::fuzz::ScratchFolder();
    const fs::path file = dir / "prefs.json", bad = dir / "prefs.json.bad";
    std::error_code ec;
    // A copy kept aside for an earlier input would fail the check that a file read in place has
    // none.
    fs::remove(bad, ec);
    const std::string input(sv::fuzz::Text(data, size));
    // The temporary stream closes at the end of this statement, so the input is written out before
    // Prefs reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input;

    sv::Log::Clear();
    sv::Prefs::SetPath(file.string());
    const auto values = sv::Prefs::All();
    sv::Prefs::GetInt("myScore");

    sv::fuzz::Check(sv::Prefs::Stored() == values, "what was read is what the file holds");
    sv::fuzz::Check(sv::Prefs::Pending().empty(), "reading leaves nothing pending");

    // Counted after All, GetInt and Stored, so a damaged file reported again by a later call would
    // fail the one-line check.
    const size_t lines = sv::Log::Entries().size();
    // Whether the file is still at its path tells the outcomes apart: in place needs no log line,
    // gone needs one line, no values and a copy.
    if (fs::exists(file)) {
        sv::fuzz::Check(lines == 0, "a file read in place logs nothing");
        sv::fuzz::Check(Bytes(file) == input, "a file read in place is left as it was");
        sv::fuzz::Check(!fs::exists(bad), "a file read in place is not kept aside");
    } else {
        sv::fuzz::Check(lines == 1, "a damaged file is reported in one line");
        sv::fuzz::Check(values.empty(), "a damaged file reads as empty");
        sv::fuzz::Check(Bytes(bad) == input, "a damaged file is kept aside byte for byte");
    }
    sv::Prefs::Unload();
    return 0;
}
