#pragma once
// The scripted driver: plays the game as a person would, one command a line. The same commands
// serve the C++ tests (through run()) and the executable's --script.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "engine/display.h"

namespace eng {

class Engine;

class Driver {
public:
    // A command gets its argument text (after the name) and writes what it prints to `out`;
    // it returns an error message, or "" on success.
    using Command = std::function<std::string(const std::string& args, std::ostream& out)>;

    explicit Driver(Engine& e);

    // Adds or replaces a command (the platform adds record, set-record, log).
    void addCommand(const std::string& name, Command c);
    // Runs one line; "" on success, otherwise why it failed. Blank lines and # comments do nothing.
    std::string run(const std::string& line, std::ostream& out);
    // Runs a whole script from a file descriptor (a pipe, a terminal, a file), reading it as it arrives
    // and flushing after every command. Returns the exit status: 0 when every command passed or `quit`
    // was met, 1 at the first failure (named on err). A stop asked for while the next line is awaited
    // is seen within a tenth of a second.
    int runScript(int fd, std::ostream& out, std::ostream& err);
    // Once `stop` says so (a SIGTERM came), the run ends as `quit` ends it: seen between lines, while
    // a line is awaited, and between the frames of a wait.
    void stopWhen(std::function<bool()> stop) { stop_ = std::move(stop); }
    bool quitSeen() const { return quit_; }

    // Finders used by the commands, topmost first: shown objects on screen.
    ObjPtr findText(const std::string& text) const;
    ObjPtr findName(const std::string& name) const;
    // A picture or a sprite sheet by its file name's stem ("timeAttackSprite", "letterRFlat").
    ObjPtr findImage(const std::string& stem) const;
    // JSON of the shown display tree.
    std::string dump() const;
    // A finger's tap at the centre of the object (through the real hit test).
    void tapObject(const DisplayObject& o);
    void tapAt(float x, float y);

private:
    ObjPtr findTop(const std::function<bool(const DisplayObject&)>& match) const;
    bool stopping() const { return stop_ && stop_(); }
    Engine& engine_;
    std::function<bool()> stop_;
    std::map<std::string, Command> commands_;
    bool quit_ = false;
};

} // namespace eng
