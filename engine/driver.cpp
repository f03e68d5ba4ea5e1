/*
 * Runs a text script against the engine: runScript reads lines from a file descriptor and hands
 * each to run, which carries out one command and returns an error text, empty on success. Commands
 * find objects through findTop, which searches what is shown on the stage and the overlay, and act
 * through the engine's touch, tap, key and scene calls. The first error ends the script. quit_ is
 * set by the quit command, while stopping() reports a stop asked for from outside; the reading
 * loop watches both.
 */
#include "engine/driver.h"

#include <nlohmann/json.hpp>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/engine.h"

namespace eng {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A point's coordinate: a finite number that a float holds (NaN or infinity would carry into the
// positions a drag moves).
bool parseCoordinate(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    // The whole word must be used up, so "12px" is refused, while "1e3" is 1000. "1e39" fits a
    // double but not a float, and callers cast the result to float.
    return r.ec == std::errc() && r.ptr == e && !s.empty() && std::isfinite(out) &&
           std::abs(out) <= std::numeric_limits<float>::max();
}

// A wait is whole milliseconds of game time, at most a week: a longer one would never end.
constexpr long long kLongestWaitMs = 7LL * 24 * 3600 * 1000;

bool parseWait(const std::string& s, long long& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    // "1.5" is refused because parsing stops at the dot, and "-1" because it is below 0. The
    // largest wait is 604,800,000.
    return r.ec == std::errc() && r.ptr == e && out >= 0 && out <= kLongestWaitMs;
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Any overlap with the screen counts, even a shared edge: a box whose xMax is exactly 0 passes.
bool onScreen(const DisplayObject& o, const Engine& e) {
    const Bounds b = o.screenBounds();
    return b.xMax >= 0 && b.yMax >= 0 && b.xMin <= e.width() && b.yMin <= e.height();
}

// Writes an object and, through recursion, what it holds. The static_casts rely on kind() matching
// the object's real class.
nlohmann::json dumpObject(const DisplayObject& o) {
    nlohmann::json j;
    j["kind"] = kindName(o.kind());
    if (!o.name.empty()) j["name"] = o.name;
    const Bounds b = o.screenBounds();
    // Rounded to tenths, with alpha and colours to thousandths, so that tiny float differences
    // don't show up in the dump.
    j["bounds"] = {std::round(b.xMin * 10) / 10, std::round(b.yMin * 10) / 10, std::round(b.xMax * 10) / 10,
                   std::round(b.yMax * 10) / 10};
    j["alpha"] = std::round(o.worldAlpha() * 1000) / 1000;
    if (o.kind() != Kind::Group && o.kind() != Kind::Scroll)
        j["fill"] = {std::round(o.fill.r * 1000) / 1000, std::round(o.fill.g * 1000) / 1000,
                     std::round(o.fill.b * 1000) / 1000, std::round(o.fill.a * 1000) / 1000};
    if (!o.tags.empty()) j["tags"] = o.tags;
    if (o.hasListener()) j["listens"] = true;
    switch (o.kind()) {
    case Kind::Text: j["text"] = static_cast<const Text&>(o).text(); break;
    case Kind::Image: j["image"] = static_cast<const Image&>(o).path(); break;
    case Kind::Sprite: j["image"] = static_cast<const Sprite&>(o).path(); break;
    case Kind::Rect:
        if (!static_cast<const Rect&>(o).fillImage.empty()) j["image"] = static_cast<const Rect&>(o).fillImage;
        break;
    case Kind::Circle:
        if (!static_cast<const Circle&>(o).fillImage.empty()) j["image"] = static_cast<const Circle&>(o).fillImage;
        break;
    case Kind::Group:
    case Kind::Scroll: {
        nlohmann::json kids = nlohmann::json::array();
        // Only the child's own visibility and alpha are tested, as a hidden parent was already
        // left out with all its children. Children off the screen are still listed, unlike in
        // findTop.
        for (const auto& c : static_cast<const Group&>(o).children())
            if (c->isVisible && c->alpha > 0) kids.push_back(dumpObject(*c));
        j["children"] = std::move(kids);
        break;
    }
    }
    return j;
}

} // namespace

Driver::Driver(Engine& e) : engine_(e) {}

// A second command under the same name replaces the first. The built-in names are tested earlier
// in run, so one registered as "tap" is never reached.
void Driver::addCommand(const std::string& name, Command c) { commands_[name] = std::move(c); }

ObjPtr Driver::findTop(const std::function<bool(const DisplayObject&)>& match) const {
    ObjPtr found;
    // The overlay comes second, so a match there wins over one on the stage.
    for (Group* layer : {&engine_.stage(), &engine_.overlay()}) {
        walk(*layer, [&](const DisplayObject& o) {
            if (match(o) && o.isShown() && onScreen(o, engine_))
                found = std::const_pointer_cast<DisplayObject>(o.shared_from_this());
        }, true);
    }
    return found; // the last in draw order is the topmost
}

ObjPtr Driver::findText(const std::string& text) const {
    return findTop([&](const DisplayObject& o) {
        return o.kind() == Kind::Text && static_cast<const Text&>(o).text() == text;
    });
}

ObjPtr Driver::findName(const std::string& name) const {
    return findTop([&](const DisplayObject& o) { return o.name == name; });
}

ObjPtr Driver::findImage(const std::string& stem) const {
    return findTop([&](const DisplayObject& o) {
        if (o.kind() == Kind::Image) return static_cast<const Image&>(o).stem() == stem;
        if (o.kind() == Kind::Sprite) return static_cast<const Sprite&>(o).stem() == stem;
        return false;
    });
}

std::string Driver::dump() const {
    nlohmann::json j;
    j["scene"] = engine_.scenes().current();
    j["time"] = engine_.clock().nowMs();
    j["width"] = engine_.width();
    j["height"] = engine_.height();
    j["stage"] = dumpObject(engine_.stage());
    j["overlay"] = dumpObject(engine_.overlay());
    return j.dump();
}

// Sends the touch pair and then the tap, so that both touch and tap listeners get their event.
void Driver::tapAt(float x, float y) {
    engine_.touch(Phase::Began, x, y);
    engine_.touch(Phase::Ended, x, y);
    engine_.tap(x, y);
}

void Driver::tapObject(const DisplayObject& o) {
    // The tap goes to a point, the centre of the screen box, and not to the object itself, so
    // something covering that point can receive it instead.
    const Point c = o.screenBounds().centre();
    tapAt(c.x, c.y);
}

std::string Driver::run(const std::string& rawLine, std::ostream& out) {
    const std::string line = trim(rawLine);
    if (line.empty() || line[0] == '#') return "";
    const auto sp = line.find_first_of(" \t");
    const std::string cmd = line.substr(0, sp);
    // args keeps its inner spaces for texts such as "New Game", while w holds the same split into
    // words for commands that count their arguments.
    const std::string args = sp == std::string::npos ? "" : trim(line.substr(sp));
    const auto w = words(args);

    if (cmd == "wait") {
        long long ms = 0;
        if (w.size() != 1 || !parseWait(w[0], ms))
            return "wait needs a whole number of milliseconds, at most a week (" + std::to_string(kLongestWaitMs) + ")";
        engine_.advance(static_cast<double>(ms), stop_);
        return "";
    }
    if (cmd == "tap") {
        if (args.empty()) return "tap needs a text, name:NAME, image:STEM or X Y";
        double x = 0, y = 0;
        // Numbers are tried first: "tap 3 4" is a position, while "tap 3" has one word and looks
        // for the text "3".
        if (w.size() == 2 && parseCoordinate(w[0], x) && parseCoordinate(w[1], y)) {
            tapAt(static_cast<float>(x), static_cast<float>(y));
            return "";
        }
        ObjPtr o;
        // rfind with position 0 tests for a prefix. As prefixes come before texts, a text that
        // itself begins with "name:" or "image:" can't be tapped by its wording.
        if (args.rfind("name:", 0) == 0) o = findName(args.substr(5));
        else if (args.rfind("image:", 0) == 0) o = findImage(args.substr(6));
        else o = findText(args);
        if (!o) return "nothing on screen matches \"" + args + "\"";
        tapObject(*o);
        return "";
    }
    if (cmd == "touch") {
        double x = 0, y = 0;
        if (w.size() != 3 || !parseCoordinate(w[1], x) || !parseCoordinate(w[2], y))
            return "touch needs began|moved|ended X Y";
        Phase p;
        if (w[0] == "began") p = Phase::Began;
        else if (w[0] == "moved") p = Phase::Moved;
        else if (w[0] == "ended") p = Phase::Ended;
        else if (w[0] == "cancelled") p = Phase::Cancelled;
        else return "unknown touch phase \"" + w[0] + "\"";
        // Sends a single phase, so a drag takes several lines: began, one or more moved, then
        // ended.
        engine_.touch(p, static_cast<float>(x), static_cast<float>(y));
        return "";
    }
    if (cmd == "key") {
        if (w.size() != 1) return "key needs a key name (back)";
        engine_.key(w[0]);
        return "";
    }
    if (cmd == "type") {
        // The text was trimmed, so spaces at either end are lost and those inside are kept.
        engine_.typeText(args);
        return "";
    }
    if (cmd == "goto") {
        if (w.empty() || w.size() > 2) return "goto needs a scene name and an optional effect";
        // Checked separately so that an unknown scene and a change that was turned down give
        // different errors.
        if (!engine_.scenes().has(w[0])) return "no scene is registered as \"" + w[0] + "\"";
        if (!engine_.scenes().gotoScene(w[0], w.size() == 2 ? w[1] : std::string()))
            return "the change to \"" + w[0] + "\" was ignored (a transition is running)";
        return "";
    }
    if (cmd == "expect" || cmd == "expect-not") {
        // Looks once, at the present state, without waiting for the text to appear; a script has
        // to wait beforehand. Only the "image:" prefix is recognised here, and anything else is
        // taken as a text.
        const bool found = args.rfind("image:", 0) == 0 ? findImage(args.substr(6)) != nullptr : findText(args) != nullptr;
        if (cmd == "expect" && !found) return "expected \"" + args + "\" on screen";
        if (cmd == "expect-not" && found) return "did not expect \"" + args + "\" on screen";
        return "";
    }
    if (cmd == "expect-scene") {
        if (engine_.scenes().current() != args)
            return "expected scene \"" + args + "\", the scene is \"" + engine_.scenes().current() + "\"";
        return "";
    }
    if (cmd == "shot") {
        if (args.empty()) return "shot needs a file name";
        if (!engine_.screenshot(args)) return "could not write \"" + args + "\"";
        return "";
    }
    if (cmd == "dump") {
        const std::string d = dump();
        if (args.empty()) out << d << "\n";
        else {
            std::ofstream f(args);
            if (!f) return "could not write \"" + args + "\"";
            f << d << "\n";
        }
        return "";
    }
    if (cmd == "quit") {
        // Ends the loop in runScript after this command, while the next call asks the engine to
        // quit as well.
        quit_ = true;
        engine_.requestQuit();
        return "";
    }
    // A registered command follows the same rule as the built-in ones: what it returns is the
    // error, and empty means success.
    if (auto it = commands_.find(cmd); it != commands_.end()) return it->second(args, out);
    return "unknown command \"" + cmd + "\"";
}

int Driver::runScript(int fd, std::ostream& out, std::ostream& err) {
    std::string buffered;
    std::size_t from = 0;  // the start of the first line not yet handed out
    bool ended = false;
    // Gives the next line without its newline, or nothing at the end of the input or on a stop.
    // Lines already buffered are handed out before more is read, so input arriving in large chunks
    // still runs line by line.
    const auto next = [&]() -> std::optional<std::string> {
        for (;;) {
            if (const auto nl = buffered.find('\n', from); nl != std::string::npos) {
                std::string line = buffered.substr(from, nl - from);
                from = nl + 1;
                return line;
            }
            if (ended) {
                // Input that ends in a newline leaves nothing over, so no extra empty line is
                // handed out.
                if (from == buffered.size()) return std::nullopt;
                std::string last = buffered.substr(from);  // a last line with no newline
                from = buffered.size();
                return last;
            }
            if (stopping()) return std::nullopt;
            // A signal may land on another thread and leave a blocking read asleep: wake up to look.
            pollfd p{fd, POLLIN, 0};
            // Waits at most 100 ms at a time, so a stop is noticed within about that long even
            // when no input comes.
            const int ready = ::poll(&p, 1, 100);
            // An interrupted poll is tried again; any other failure is treated as the end of the
            // input.
            if (ready < 0 && errno != EINTR) ended = true;
            if (ready <= 0) continue;
            // Drops the lines already handed out but keeps an unfinished one, which the next chunk
            // completes. Doing it only before a read spares moving the buffer for every line.
            buffered.erase(0, from);
            from = 0;
            char chunk[1 << 16];
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            // A read of 0 bytes is the end of the input. errno counts only after a failure, where
            // an interruption or a lack of data leads back to poll.
            if (got > 0) buffered.append(chunk, static_cast<std::size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN)) ended = true;
        }
    };
    int n = 0;
    while (!quit_ && !stopping()) {
        const auto line = next();
        if (!line) break;
        // Blank lines and comments count too, so the number in an error matches the script.
        ++n;
        const std::string error = run(*line, out);
        // Flushed after each command, so a program reading the output through a pipe gets each
        // answer before it sends the next line.
        out.flush();
        if (!error.empty()) {
            err << "line " << n << ": " << trim(*line) << ": " << error << std::endl;
            return 1;
        }
    }
    // A stop from outside goes through the same quit command, so the engine hears of it. Input
    // that simply runs out returns 0 without asking the engine to quit.
    if (!quit_ && stopping()) run("quit", out);
    return 0;
}

} // namespace eng
