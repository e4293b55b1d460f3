/*
 * Spawns the target program with its standard output on a pipe and parses the window id from its
 * first line. Afterwards only the pid is kept, for killing and reaping the child.
 */
#include "perch_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace x11test {

PerchProcess::PerchProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> all{PERCH_TARGET};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers borrow from `all`, which must stay unchanged until the spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int rc = posix_spawn(&pid_, PERCH_TARGET, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With our write end closed, a child that exits early gives end of file instead of a
    // ten-second wait.
    close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        return;
    }
    // One line, "0x%08x\n"; the window manager may take a moment to frame and place it.
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buf[64];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    // Base 16 accepts the "0x" prefix; an empty line gives 0.
    id_ = static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 16));
}

PerchProcess::~PerchProcess() {
    kill();
}

void PerchProcess::kill() {
    // Guards repeated calls too: ::kill with -1 would signal every process it may.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace x11test
