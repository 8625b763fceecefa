// The dial command as the terminal host runs it: spawned from an argument vector (never
// through a shell), in a session of its own so it cannot reach the terminal, with its
// input from /dev/null and its output and errors read from one pipe without waiting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/vpc.h"

namespace vpc {

// How long a command has to end after SIGTERM before SIGKILL.
constexpr int kCallGraceMillis = 500;

// The terminal host's starter (vpc::setCallStarter). `args[0]` is looked up in PATH.
std::unique_ptr<CallProcess> startTerminalCall(const std::vector<std::string>& args,
                                               std::string& message);

}  // namespace vpc
