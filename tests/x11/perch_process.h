// A perch_target window run as a child process, for the tests that need another program's
// window on the desktop.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11test {

class PerchProcess {
  public:
    // Starts perch_target with `args` and waits until it has printed its window id, i.e. it
    // is mapped, placed and (normally) active. id() is 0 when that did not happen.
    explicit PerchProcess(const std::vector<std::string>& args);
    ~PerchProcess();
    PerchProcess(const PerchProcess&) = delete;
    PerchProcess& operator=(const PerchProcess&) = delete;

    uint32_t id() const { return id_; }
    // Ends the process at once; its window goes with its connection.
    void kill();

  private:
    pid_t pid_ = -1;
    uint32_t id_ = 0;
};

}  // namespace x11test
