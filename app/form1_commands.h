// The window side of the read and write commands: TForm1's click handlers
// run the core commands over the window's controls.
#pragma once

#include <functional>
#include <string>

// Answers the commands' informational messages in place of showing them,
// receiving each text; an empty one shows the real boxes again. For tests
// and benchmarks. Returns the one installed before.
using CommandMessageAnswerer = std::function<void(const std::string& text)>;
CommandMessageAnswerer SetCommandMessageAnswerer(CommandMessageAnswerer answerer);
