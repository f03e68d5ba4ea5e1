#pragma once
// The game's executable started as a child process: its standard input and output are pipes the
// test holds, its standard error goes to a file.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gametest {

struct ChildGame {
    pid_t pid = 0;  // 0 when it could not be started
    int to = -1;    // writes to its standard input
    int from = -1;  // reads its standard output
};

// Runs `exe` with `args` (not counting the program's own name). `env` is its whole environment;
// nullptr keeps this process's.
inline ChildGame startChildGame(const char* exe, const std::vector<std::string>& args,
                                const std::filesystem::path& errFile, std::vector<std::string>* env = nullptr) {
    std::vector<char*> argv{const_cast<char*>(exe)}, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (env) {
        for (auto& v : *env) envp.push_back(v.data());
        envp.push_back(nullptr);
    }
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    ChildGame c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, 2);
        ::close(in[1]);
        ::close(out[0]);
        if (env) ::execve(exe, argv.data(), envp.data());
        else ::execv(exe, argv.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    c.to = in[1];
    c.from = out[0];
    return c;
}

} // namespace gametest
