#pragma once

#include "formats/PointDetails.h"
#include "scene/PointFilter.h"
#include "scene/ScenePicker.h"

#include <QObject>
#include <QPoint>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;

namespace stelvane {

class PickMarks;
class ThreadPool;
class PointPanel;
class TForm1;

// Picking points of an opened file in the picture and what goes with it: the inspector that shows
// the picked point, measuring between two picks, and the classes and heights shown. The choices
// last while the file is open.
class PickController : public QObject {
  Q_OBJECT

public:
  // Inspector: the panel it fills.
  PickController(TForm1& Form, PointPanel* Panel);
  ~PickController() override;

  // A new file is open: nothing picked, every point shown; the cloud's pick index is made now.
  void CloudOpened(const std::string& FileName, std::uint64_t Step);
  // The opened file's cloud was rebuilt of other points: the picks, whose indices are gone, are
  // dropped; the classes and heights shown stay.
  void CloudReplaced();
  // The points the draws show.
  const PointFilter& Filter() const noexcept { return filter; }
  // A click at At of the image, in its own pixels.
  void ClickAt(QPoint At);
  // The picture was drawn again: the marks follow the points.
  void ViewChanged();
  // Measuring: the next two picks give the distances between them, until Escape.
  void StartMeasuring();
  void StopMeasuring();
  bool Measuring() const noexcept { return measuring; }
  // "Classes..." and "Height Range...": window-modal dialogs, not waited for.
  void EditClasses();
  void EditHeightRange();
  // Sets the points shown and draws.
  void SetFilter(const PointFilter& Filter);

  // The picked points (cloud indices): the last one, or the two of a measurement.
  const std::vector<std::size_t>& Picked() const noexcept { return picked; }

  PointPanel* Inspector;
  PickMarks* Marks;
  QAction* ShowInspector; // "Inspector", Ctrl+I: shows and hides the panel
  QAction* Measure;       // "Measure", M on the picture
  QAction* EndMeasure;    // Escape on the picture
  QAction* Classes;       // "Classes..."
  QAction* HeightRange;   // "Height Range..."

private:
  void showPicked(const PointDetails& Details);
  void showInspector(bool Shown);
  ThreadPool* pool();

  TForm1& form;
  ScenePicker picker;
  std::unique_ptr<ThreadPool> threads; // a pick searches large clouds on every core
  PointFilter filter;
  std::string fileName; // of the opened cloud
  std::uint64_t step = 1;
  const CloudPoints* classesOf = nullptr; // the cloud the counts were made of
  std::array<std::uint64_t, 256> classCounts{};
  bool measuring = false;
  std::vector<std::size_t> picked;
  std::vector<PointDetails> pickedDetails;
};

} // namespace stelvane
