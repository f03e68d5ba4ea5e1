#include "platform/callLog.h"

#include <utility>

namespace plat {

std::vector<std::string> CallLog::takeCalls() {
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
}

} // namespace plat
