/*
 * Keeps a bounded queue of call lines: logging to a full queue drops and counts the oldest, and
 * taking moves everything out and resets that count.
 */
#include "platform/callLog.h"

#include <iterator>
#include <utility>

namespace plat {

void CallLog::logCall(std::string line) {
    if (lines_.size() >= maxCalls) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.push_back(std::move(line));
}

std::vector<std::string> CallLog::takeCalls() {
    std::vector<std::string> out(std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end()));
    lines_.clear();
    dropped_ = 0;
    return out;
}

} // namespace plat
