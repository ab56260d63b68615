// Threads that work beside the frame loop: they never take the program's signals.
#pragma once
#include <functional>
#include <thread>

namespace kv::platform {

// Starts body on a thread of its own with SIGINT, SIGTERM, SIGHUP and SIGQUIT blocked, so that
// those signals always reach the frame loop's thread, where their handler expects them.
std::thread StartWorkerThread(std::function<void()> body);

}  // namespace kv::platform
