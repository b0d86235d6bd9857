#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace stelvane::bench {

// Runs the event loop until Done or Seconds pass; the seconds it ran.
template <typename Condition> double RunUntil(Condition Done, double Seconds) {
  QElapsedTimer clock;
  clock.start();
  while (!Done() && clock.elapsed() < Seconds * 1000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace stelvane::bench
