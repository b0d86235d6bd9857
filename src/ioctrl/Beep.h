#pragma once

#include <functional>

namespace stelvane {

// The short alert sound with which the value controls refuse input. It goes through one
// replaceable handler so that tests can count beeps instead of hearing them.
using TBeepHandler = std::function<void()>;

// Sounds the beep through the installed handler (the system's beep by default).
void Beep();

// Installs Handler, or the system's beep again when Handler is empty; returns the previous one.
TBeepHandler SetBeepHandler(TBeepHandler Handler);

} // namespace stelvane
