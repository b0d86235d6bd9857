#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace stelvane {

// Makes the application object that widget tests need before the first test and destroys it
// after the last, while Qt's own globals still exist (a static object would outlive them).
class QtTestEnvironment : public testing::Environment {
public:
  void SetUp() override { application = std::make_unique<QApplication>(argc, argv); }
  void TearDown() override { application.reset(); }

private:
  int argc = 1;
  char name[16] = "stelvane-test";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
};

inline testing::Environment* const QtTestEnvironmentInstance =
    testing::AddGlobalTestEnvironment(new QtTestEnvironment);

inline QApplication& QtTestApp() { return *qApp; }

} // namespace stelvane
