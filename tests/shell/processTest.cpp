// The `quillora` executable as a child process: how it starts where nothing can be shown, and how a
// signal stops a headless run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../support/childGame.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The game run with `args` and the environment changed by `env` (a value of nullopt unsets it);
// its standard input a pipe kept open until the object goes, its output read line by line.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env,
          const fs::path& errFile) {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (!env.count(v.substr(0, v.find('=')))) vars.push_back(v);
        }
        for (const auto& [name, value] : env)
            if (value) vars.push_back(name + "=" + *value);
        const gametest::ChildGame c = gametest::startChildGame(QUILLORA_EXE, args, errFile, &vars);
        pid_ = c.pid;
        to_ = c.to;
        from_ = c.from;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
    }
    void send(const std::string& lines) { ASSERT_EQ(::write(to_, lines.data(), lines.size()), ssize_t(lines.size())); }
    // True once the output has had a line `line`, false when it ended or the time ran out first.
    bool readLine(const std::string& line, std::chrono::milliseconds within) {
        const auto until = Clock::now() + within;
        for (;;) {
            for (size_t nl; (nl = got_.find('\n')) != std::string::npos; got_.erase(0, nl + 1))
                if (got_.compare(0, nl, line) == 0 && nl == line.size()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{from_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            char buf[4096];
            const ssize_t n = ::read(from_, buf, sizeof buf);
            if (n <= 0) return false;
            got_.append(buf, static_cast<size_t>(n));
        }
    }
    void signal(int sig) { ::kill(pid_, sig); }
    // The exit status (128 + the signal for one that killed it), or nullopt while it still runs.
    std::optional<int> exited(std::chrono::milliseconds within) {
        const auto until = Clock::now() + within;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    pid_t pid_ = 0;
    int to_ = -1, from_ = -1;
    std::string got_;
};

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "quillora-process-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        fs::create_directories(dataDir());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path dataDir() const { return root_ / "data"; }
    fs::path errFile() const { return root_ / "stderr.txt"; }
    std::string errText() const {
        std::ifstream f(errFile());
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::vector<std::string> gameArgs(std::vector<std::string> more) const {
        std::vector<std::string> a{"--data-dir", dataDir().string(), "--res", QUILLORA_TEST_RES_DIR, "--mute",
                                   "--now", "2024-05-03T09:00:00", "--tz-offset", "0"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    fs::path root_;
};

// An X display number with no server behind it.
std::string deadDisplay() {
    for (int n = 99;; ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
}

// A window where nothing can show it ran on unseen on SDL's offscreen driver, holding the records.
TEST_F(ProcessTest, AWindowWithNothingToShowOnStopsAtOnceSayingSoAndTouchesNoRecords) {
    const std::optional<std::string> unset;
    const struct {
        const char* what;
        std::map<std::string, std::optional<std::string>> env;
    } cases[] = {
        {"no DISPLAY", {{"DISPLAY", unset}, {"WAYLAND_DISPLAY", unset}, {"SDL_VIDEODRIVER", unset}}},
        {"a DISPLAY with no server", {{"DISPLAY", deadDisplay()}, {"WAYLAND_DISPLAY", unset}, {"SDL_VIDEODRIVER", unset}}},
        {"the offscreen driver", {{"SDL_VIDEODRIVER", "offscreen"}}},
        {"the dummy driver", {{"SDL_VIDEODRIVER", "dummy"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dataDir());
        fs::create_directories(dataDir());
        Child game(gameArgs({}), c.env, errFile());
        EXPECT_EQ(game.exited(std::chrono::seconds(10)), 1);
        EXPECT_NE(errText().find("No display here: the game runs headless with a script: quillora --headless "
                                 "--script FILE (or - for standard input)\n"),
                  std::string::npos)
            << errText();
        EXPECT_TRUE(fs::is_empty(dataDir()));
    }
}

// SIGTERM and SIGINT end a headless run as `quit` does (its status, 0), whether it waits for the
// next line of a pipe (standard input, or one opened by name) or plays a long wait.
TEST_F(ProcessTest, ASignalEndsAHeadlessRunAsQuitDoes) {
    const struct {
        int sig;
        const char* script;
        const char* lines;  // after the first line answered, while the pipe stays open
    } cases[] = {
        {SIGTERM, "-", ""},
        {SIGTERM, "/dev/stdin", ""},
        {SIGINT, "/dev/stdin", ""},
        {SIGTERM, "-", "wait 604800000\n"},
        {SIGINT, "-", "wait 604800000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + ", --script " + c.script + ", " + c.lines);
        Child game(gameArgs({"--headless", "--script", c.script}), {}, errFile());
        game.send(std::string("record no-such-record\n") + c.lines);
        ASSERT_TRUE(game.readLine("null", std::chrono::seconds(30))) << errText();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into the read, or the wait
        game.signal(c.sig);
        EXPECT_EQ(game.exited(std::chrono::seconds(1)), 0) << errText();
    }
}

// A size past what an int holds was cut down to another one (4294968320 ran 1024 wide).
TEST_F(ProcessTest, ASizeThatIsNotTwoWholeNumbersInRangeIsRefused) {
    for (const char* size : {"4294968320x1920", "1080x1920junk", "1080x-1920"}) {
        SCOPED_TRACE(size);
        Child game(gameArgs({"--headless", "--script", "-", "--size", size}), {}, errFile());
        EXPECT_EQ(game.exited(std::chrono::seconds(10)), 2);
        EXPECT_EQ(errText(), "--size wants WxH, e.g. 1080x1920\n");
    }
}

} // namespace
