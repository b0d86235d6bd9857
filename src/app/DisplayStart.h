#pragma once

#include <QApplication>

#include <memory>
#include <string>

namespace stelvane {

// Why no display could be opened, in one line, from the environment the program was started in.
std::string NoDisplayMessage();

// Creates the application object. Where Qt cannot open a display it would abort with a page of
// advice; instead this writes "stelvane: " and NoDisplayMessage() on stderr and exits with status 1.
std::unique_ptr<QApplication> StartApplication(int& Argc, char** Argv);

} // namespace stelvane
