#include "app/OpenController.h"

#include "app/AppSettings.h"
#include "app/DataFileDialog.h"
#include "app/ErrorDisplay.h"
#include "app/OpenProgressPanel.h"
#include "app/StelvaneMain.h"
#include "formats/OpenPointCloud.h"
#include "scene/CloudBuilder.h"
#include "scene/Generators.h"
#include "scene/RandomSource.h"

#include "LazTestData.h"
#include "NginxServer.h"
#include "QtTestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace stelvane {
namespace {

// A reader the test paces: it reads Steps steps, taking step i only once Allowed >= i, and asks
// the opener after every step (and while it waits) whether to go on.
struct FakeReader {
  static constexpr int Steps = 10;

  std::atomic<int> Allowed{0};
  std::atomic<bool> Fail{false};
  std::atomic<bool> Ended{false};
  std::atomic<int> Calls{0};
  PointSet Result{{1, 1, 2, 3}, {0, -4, 5, 6}};
  std::atomic<std::uint64_t> InFile{2}; // more than Result holds: a sample
  std::atomic<std::uint64_t> Limit{0};  // as the last read was given it
  std::mutex NameLock;
  std::string LastName;

  CloudOpener::Reader Reader() {
    return [this](const std::string& FileName, int, const OpenLimits& Limits, CloudCount& Count,
                  const OpenProgress& Progress, std::shared_ptr<TCopcStream>&) {
      ++Calls;
      {
        const std::lock_guard lock(NameLock);
        LastName = FileName;
      }
      Limit = Limits.MaxPoints;
      Count = {Result.size(), InFile};
      struct EndMark {
        std::atomic<bool>& Flag;
        ~EndMark() { Flag = true; }
      } endMark{Ended};
      for (int step = 0; step <= Steps; ++step) {
        while (Allowed.load() < step) {
          if (!Progress(std::uint64_t(step - 1), Steps))
            throw EOpenCancelled();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!Progress(std::uint64_t(step), Steps))
          throw EOpenCancelled();
      }
      if (Fail)
        throw EStelvaneError(FileName + ": line 3: 'abc' is not a number");
      return CloudOfPoints(Result);
    };
  }
  std::string Name() {
    const std::lock_guard lock(NameLock);
    return LastName;
  }
};

// The real window offscreen with the paced reader, errors collected, settings in a scratch folder.
class OpenInWindow : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    ProgramRandom() = RandomSource{};
    SetErrorDisplay([this](const std::string& Text) { errors.push_back(Text); });
    form = std::make_unique<TForm1>();
    form->Opening->Opener().SetReader(fake.Reader());
    form->CheckBox1->setChecked(false); // the data set stays as read unless a test turns it
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    form.reset();
    SetErrorDisplay({});
  }

  OpenController& opening() { return *form->Opening; }
  OpenProgressPanel& panel() { return *opening().ProgressPanel(); }
  bool waitUntil(const std::function<bool()>& Condition) { return QTest::qWaitFor(Condition, 5000); }
  // A data set to tell apart from what the reader returns.
  PointSet someData() {
    form->Button2Click();
    return form->Points.DataPoints;
  }

  QApplication& app = QtTestApp();
  QTemporaryDir settingsDir;
  std::vector<std::string> errors;
  FakeReader fake; // outlives the window, whose reading thread uses it
  std::unique_ptr<TForm1> form;
};

TEST_F(OpenInWindow, ProgressShowsAfterAMomentAndFollowsTheReader) {
  opening().Open(QStringLiteral("/data/scan.ply"));
  EXPECT_TRUE(opening().Busy());
  EXPECT_FALSE(panel().isVisible()); // not before a third of a second
  ASSERT_TRUE(waitUntil([&] { return panel().isVisible(); }));
  fake.Allowed = 4;
  EXPECT_TRUE(waitUntil([&] { return panel().Bar()->value() == 400; })) << panel().Bar()->value();
  EXPECT_EQ(panel().Bar()->maximum(), 1000);
  EXPECT_TRUE(form->Image1->rect().contains(panel().geometry()));
  EXPECT_EQ(fake.Name(), "/data/scan.ply");
  fake.Allowed = FakeReader::Steps;
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  EXPECT_FALSE(panel().isVisible());
}

TEST_F(OpenInWindow, AQuickReadShowsNoProgress) {
  int shows = 0;
  struct ShowCounter : QObject {
    int& Count;
    explicit ShowCounter(int& C) : Count(C) {}
    bool eventFilter(QObject*, QEvent* Event) override {
      Count += Event->type() == QEvent::Show;
      return false;
    }
  } counter(shows);
  panel().installEventFilter(&counter);
  fake.Allowed = FakeReader::Steps;
  opening().Open(QStringLiteral("quick.ply"));
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  QTest::qWait(400);
  EXPECT_EQ(shows, 0);
  EXPECT_EQ(form->Points.DataSetPoints(), fake.Result);
}

TEST_F(OpenInWindow, SuccessReplacesTheDataSetOnlyAndShowsIt) {
  someData();
  form->Button4Click();
  const PointSet sphere = form->Points.SpherePoints;
  const long draws = form->Profile().Draws;
  fake.Allowed = FakeReader::Steps;
  opening().Open(QStringLiteral("points.csv"));
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  EXPECT_EQ(form->Points.DataSetPoints(), fake.Result);
  EXPECT_EQ(form->Points.SpherePoints, sphere);
  EXPECT_EQ(form->Profile().Draws, draws + 1); // drawn once, though "Rotate" is clear
  EXPECT_TRUE(errors.empty());
  // A screen reader hears the picture named after the file.
  EXPECT_TRUE(form->Image1->accessibleName().startsWith("Anaglyph of points.csv and a sphere coloured by height, "))
      << form->Image1->accessibleName().toStdString();
}

TEST_F(OpenInWindow, CancelKeepsTheDataSetAndTheReadGoesNowhere) {
  const PointSet before = someData();
  opening().Open(QStringLiteral("big.las"));
  ASSERT_TRUE(waitUntil([&] { return panel().isVisible(); }));
  fake.Allowed = 5;
  QTest::mouseClick(panel().CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(opening().Busy());
  EXPECT_FALSE(panel().isVisible());
  fake.Allowed = FakeReader::Steps; // a reader that misses the cancel and ends anyway
  ASSERT_TRUE(waitUntil([&] { return fake.Ended.load(); }));
  QTest::qWait(50);
  EXPECT_EQ(form->Points.DataSetPoints(), before);
  EXPECT_TRUE(errors.empty());
}

TEST_F(OpenInWindow, AnErrorGoesToTheErrorDisplayAndKeepsTheDataSet) {
  const PointSet before = someData();
  fake.Fail = true;
  fake.Allowed = FakeReader::Steps;
  opening().Open(QStringLiteral("data.txt"));
  ASSERT_TRUE(waitUntil([&] { return !errors.empty(); }));
  EXPECT_EQ(errors, std::vector<std::string>{"data.txt: line 3: 'abc' is not a number."});
  EXPECT_EQ(form->Points.DataSetPoints(), before);
  EXPECT_FALSE(opening().Busy());
  EXPECT_FALSE(panel().isVisible());
}

TEST_F(OpenInWindow, ANewOpenCancelsTheOneGoingOn) {
  opening().Open(QStringLiteral("first.ply"));
  ASSERT_TRUE(waitUntil([&] { return fake.Calls == 1; }));
  fake.Result = {{1, 7, 7, 7}};
  opening().Open(QStringLiteral("second.ply"));
  ASSERT_TRUE(waitUntil([&] { return fake.Calls == 2; }));
  fake.Allowed = FakeReader::Steps;
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  QTest::qWait(50);
  EXPECT_EQ(form->Points.DataSetPoints(), fake.Result);
  EXPECT_TRUE(errors.empty()); // the first read's cancellation shows nothing
}

TEST_F(OpenInWindow, RotateKeepsTurningAndTheWindowAnswersWhileReading) {
  const PointSet before = someData();
  form->CheckBox1->setChecked(true);
  opening().Open(QStringLiteral("slow.ply"));
  ASSERT_TRUE(waitUntil([&] { return panel().isVisible(); }));
  const long draws = form->Profile().Draws;
  ASSERT_TRUE(waitUntil([&] { return form->Profile().Draws >= draws + 5; }));
  EXPECT_NE(form->Points.DataSetPoints(), before); // the old scene turns
  QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
  EXPECT_FALSE(form->CheckBox1->isChecked());
  EXPECT_TRUE(opening().Busy());
}

TEST_F(OpenInWindow, ClosingTheWindowDuringAReadReturns) {
  opening().Open(QStringLiteral("endless.ply"));
  ASSERT_TRUE(waitUntil([&] { return panel().isVisible(); }));
  form->close();
  form.reset(); // the reader sees the cancel at its next step
  EXPECT_TRUE(fake.Ended);
}

TEST_F(OpenInWindow, ClosingTheWindowLeavesAStuckReaderBehind) {
  // A reader blocked in a system call never asks whether to go on.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  form->Opening->Opener().SetReader(
      [release, ended](const std::string&, int, const OpenLimits&, CloudCount&, const OpenProgress&,
                       std::shared_ptr<TCopcStream>&) {
        while (!*release)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *ended = true;
        return CloudPoints{};
      });
  opening().Open(QStringLiteral("fifo"));
  form.reset();
  EXPECT_FALSE(*ended);
  *release = true;
  while (!*ended)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The title names the opened file, and says when only a sample of it is shown; a data set made
// otherwise leaves the title plain. The limit a person set goes to the read.
TEST_F(OpenInWindow, TheTitleNamesTheOpenedFileAndTheSample) {
  const auto openAndWait = [&](const QString& Name) {
    opening().Open(Name);
    return waitUntil([&] { return !opening().Busy(); });
  };
  EXPECT_EQ(form->windowTitle(), "Stelvane");
  fake.Allowed = FakeReader::Steps;
  ASSERT_TRUE(openAndWait(QStringLiteral("/data/survey.laz")));
  EXPECT_EQ(form->windowTitle(), "survey.laz - Stelvane");
  EXPECT_EQ(fake.Limit, 0u);

  SetPointLimitSetting(2);
  fake.InFile = 1020000000;
  ASSERT_TRUE(openAndWait(QStringLiteral("/data/big.laz")));
  EXPECT_EQ(form->windowTitle(), "big.laz - 2 of 1,020,000,000 points - Stelvane");
  EXPECT_EQ(fake.Limit, 2u);
  SetPointLimitSetting(0);

  QTest::mouseClick(form->Button2, Qt::LeftButton); // "Add Random Data"
  EXPECT_EQ(form->windowTitle(), "Stelvane");

  ASSERT_TRUE(openAndWait(QStringLiteral("/data/big.laz")));
  QTemporaryDir folder;
  QFile csv(folder.filePath("four.csv"));
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("0,0,0\n10,20,30\nNaN,0,0\n5,5,5\n");
  csv.close();
  form->SetOpenDialogRunner([&](QFileDialog&) { return std::optional<QString>(csv.fileName()); });
  QTest::mouseClick(form->Button3, Qt::LeftButton); // "Import Data"
  EXPECT_EQ(form->windowTitle(), "Stelvane");
  EXPECT_TRUE(errors.empty());
}

// The program's reader keeps to the limit in the settings.
TEST_F(OpenInWindow, TheProgramsReaderKeepsToThePointLimit) {
  QTemporaryDir folder;
  QFile csv(folder.filePath("ten.csv"));
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  for (int i = 0; i < 10; ++i)
    csv.write(QByteArray::number(i) + ",0,0\n");
  csv.close();
  SetPointLimitSetting(4);
  form->Opening->Opener().SetReader({});
  opening().Open(csv.fileName());
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  SetPointLimitSetting(0);
  EXPECT_EQ(form->windowTitle(), "ten.csv - 3 of 10 points - Stelvane");
  EXPECT_EQ(form->Points.DataSetPoints().size(), 3u);
}

// A drag of Files onto the window; whether the window took it.
bool dropOn(QWidget& Target, const QList<QUrl>& Files) {
  QMimeData data;
  data.setUrls(Files);
  const QPoint at = Target.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Target, &enter);
  if (!enter.isAccepted())
    return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Target, &drop);
  return drop.isAccepted();
}

TEST_F(OpenInWindow, DroppingFilesOpensTheFirst) {
  fake.Allowed = FakeReader::Steps;
  ASSERT_TRUE(dropOn(*form, {QUrl::fromLocalFile("/data/one.ply"), QUrl::fromLocalFile("/data/two.las")}));
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  EXPECT_EQ(fake.Name(), "/data/one.ply");
  EXPECT_EQ(form->Points.DataSetPoints(), fake.Result);
}

TEST_F(OpenInWindow, ADroppedLinkOpensItsAddress) {
  fake.Allowed = FakeReader::Steps;
  ASSERT_TRUE(
      dropOn(*form, {QUrl("ftp://example.org/a.las"), QUrl("https://example.org/tiles/cloud.copc.laz")}));
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  EXPECT_EQ(fake.Name(), "https://example.org/tiles/cloud.copc.laz");
  EXPECT_EQ(form->windowTitle(), "cloud.copc.laz - Stelvane");
}

TEST_F(OpenInWindow, ADragWithoutAFileOrLinkIsRefused) {
  EXPECT_FALSE(dropOn(*form, {QUrl("ftp://example.org/cloud.ply")}));
  EXPECT_FALSE(dropOn(*form, {}));
  EXPECT_EQ(fake.Calls, 0);
}

TEST_F(OpenInWindow, CtrlShiftOAsksForAnAddressAndOpensIt) {
  fake.Allowed = FakeReader::Steps;
  std::optional<QString> answer = QStringLiteral(" http://127.0.0.1:8080/scan.las?v=2 ");
  opening().SetUrlAsker([&](QWidget*) { return answer; });
  QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  EXPECT_EQ(fake.Name(), "http://127.0.0.1:8080/scan.las?v=2");
  EXPECT_EQ(form->windowTitle(), "scan.las - Stelvane");

  answer = QStringLiteral("/data/scan.las");
  opening().OpenUrlAction()->trigger();
  answer = std::nullopt;
  opening().OpenUrlAction()->trigger();
  EXPECT_EQ(fake.Calls, 1);
  EXPECT_EQ(errors, std::vector<std::string>{"'/data/scan.las' is not an http:// or https:// address."});
}

TEST_F(OpenInWindow, TheProgramsReaderOpensFromAWebServerWhatTheFileHolds) {
  const std::string file = LazTestFile("1.2-with-color.las");
  ASSERT_FALSE(file.empty());
  webtest::NginxServer nginx(std::filesystem::path(file).parent_path());
  form->Opening->Opener().SetReader({});
  opening().Open(QString::fromStdString(file));
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  const PointSet fromFile = form->Points.DataSetPoints();
  opening().Open(QString::fromStdString(nginx.Url("1.2-with-color.las")));
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(form->Points.DataSetPoints(), fromFile);
  EXPECT_EQ(form->windowTitle(), "1.2-with-color.las - Stelvane");

  opening().Open(QString::fromStdString(nginx.Url("gone.las")));
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  EXPECT_EQ(errors, std::vector<std::string>{nginx.Url("gone.las") + ": not found (HTTP 404)"});
}

TEST_F(OpenInWindow, CtrlOShowsTheDialogWithAFilterPerFormat) {
  QStringList filters;
  QString title;
  opening().SetDialogRunner([&](DataFileDialog& Dialog) -> std::optional<QString> {
    filters = Dialog.nameFilters();
    title = Dialog.windowTitle();
    EXPECT_EQ(Dialog.fileMode(), QFileDialog::ExistingFile);
    return std::nullopt;
  });
  QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(title, "Open Point Cloud");
  ASSERT_EQ(filters.size(), 7);
  EXPECT_TRUE(filters.front().startsWith("Point clouds (*.ply *.PLY *.las *.LAS *.laz *.LAZ *.csv"))
      << filters.front().toStdString();
  EXPECT_TRUE(filters.front().endsWith("*.gz *.GZ)"));
  EXPECT_EQ(filters[1], "PLY files (*.ply *.PLY)");
  EXPECT_EQ(filters[3], "LAZ and COPC files (*.laz *.LAZ)");
  EXPECT_EQ(filters[4], "Text files (*.csv *.CSV *.txt *.TXT *.xyz *.XYZ *.pts *.PTS *.asc *.ASC)");
  EXPECT_EQ(filters.back(), "All files (*)");
  EXPECT_EQ(fake.Calls, 0); // cancelled: nothing read
}

TEST_F(OpenInWindow, TheDialogOpensTheChosenFileAndRemembersItsFolderForTheNextRun) {
  QTemporaryDir folder;
  const QString file = folder.filePath("cloud.ply");
  fake.Allowed = FakeReader::Steps;
  opening().SetDialogRunner([&](DataFileDialog&) { return std::optional<QString>(file); });
  opening().OpenAction()->trigger();
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  EXPECT_EQ(QString::fromStdString(fake.Name()), file);

  form.reset(); // the next run
  TForm1 next;
  EXPECT_EQ(next.Opening->Dialog().directory().absolutePath(), folder.path());
}

TEST_F(OpenInWindow, TheProgramsReaderOpensWhatTheFilesOpenReads) {
  QTemporaryDir folder;
  const auto write = [&](const QString& Name, const QByteArray& Text) {
    QFile file(folder.filePath(Name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
    return folder.filePath(Name);
  };
  const QString spaced = write("scan.xyz", "x y z\n0 0 0\n10 20 30\n5 5 5\n");
  const QString commas = write("scan.csv", "0,0,0\n10,20,30\n5,5,5\n");
  const PointSet imported = OpenPointCloud(commas.toStdString(), form->BitmapHeight());

  form->Opening->Opener().SetReader({});
  opening().Open(spaced);
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  EXPECT_EQ(form->Points.DataSetPoints(), imported);
  EXPECT_TRUE(errors.empty());

  opening().Open(folder.filePath("missing.ply"));
  ASSERT_TRUE(waitUntil([&] { return !opening().Busy(); }));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(form->Points.DataSetPoints(), imported);
}

} // namespace
} // namespace stelvane
