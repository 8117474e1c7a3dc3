// Running restart-tool as a whole process, for the benchmarks that time it
// as a user's script would.
#ifndef RESTART_BENCH_TOOL_PROCESS_H_
#define RESTART_BENCH_TOOL_PROCESS_H_

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace restart::bench {

// The tool of the same build: <build>/cli/restart-tool beside <build>/bench.
inline std::string ToolPath() {
  if (const char* path = std::getenv("RESTART_TOOL")) return path;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "cli" /
          "restart-tool")
      .string();
}

// Runs `tool` (or any program) to completion in `folder` (empty: here),
// output and errors to /dev/null; false when it fails to start or exits with a status
// other than `expected`. The process's peak resident memory in KiB goes to
// `max_rss_kib` when given.
inline bool RunTool(const std::string& tool, std::vector<std::string> arguments, int expected,
                    const std::string& folder = "", long* max_rss_kib = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  arguments.insert(arguments.begin(), tool);
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (max_rss_kib != nullptr) *max_rss_kib = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == expected;
}

}  // namespace restart::bench

#endif  // RESTART_BENCH_TOOL_PROCESS_H_
