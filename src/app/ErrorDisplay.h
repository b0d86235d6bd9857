#pragma once

#include <exception>
#include <functional>
#include <string>

namespace stelvane {

// Receives the text of an error that ended an event handler (message plus the full-stop rule).
using ErrorDisplayFunction = std::function<void(const std::string& Text)>;

// Replaces the error display; an empty function restores the standard one, a modal error box
// captioned "Stelvane". Tests install their own to read the messages.
void SetErrorDisplay(ErrorDisplayFunction Display);

// Hands Error to the current error display and returns when the user has dismissed it.
void ShowError(const std::exception& Error);

// Runs one event handler; an error it raises goes to the error display and the program goes on.
template <typename Handler> void RunHandler(Handler&& Run) {
  try {
    Run();
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

} // namespace stelvane
