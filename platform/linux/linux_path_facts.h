// The file facts the alarm command's trust is judged by, from the real file system.
#pragma once

#include "alarm_command/command_trust.h"

namespace linux_platform {

class LinuxPathFacts final : public alarm_command::PathFacts {
  public:
    int status(const std::string& path, alarm_command::FileFacts& facts) override;
    int resolved(const std::string& path, std::string& real_path) override;
    int executable(const std::string& path) override;
    uid_t run_user_id() override;
};

// The one the programs use.
LinuxPathFacts& linux_path_facts();

}  // namespace linux_platform
