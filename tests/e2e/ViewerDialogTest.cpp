// The import through the real file dialog, as a person does it: mouse and keys on a real X server.
#include "ViewerSession.h"

#include "common/Errors.h"
#include "formats/PointImport.h"
#include "scene/StereoRenderer.h"

#include <X11/keysym.h>

namespace stelvane::e2e {
namespace {

const std::string DialogTitle = "Select Data File...";

// The picture the renderer makes of a data set alone, with the window's start settings.
TBitmap RenderedDataSet(const PointSet& DataPoints) {
  StereoRenderer renderer;
  renderer.Draw(DataPoints, {}, RenderSettings{});
  return renderer.RedBitmap();
}

class ImportThroughTheDialog : public ViewerSession {
protected:
  // Clicks "Import Data", checks that the dialog is on the screen, types Path and Return.
  void ChooseInDialog(const std::string& Path) {
    const TBitmap before = X().GrabScreen();
    Click(Controls::ImportData);
    const ScreenRect dialog = WaitForWindow(DialogTitle);
    ASSERT_GT(dialog.Width, 100);
    ASSERT_GT(dialog.Height, 100);
    // The dialog is painted: its area no longer shows what was there before.
    ASSERT_TRUE(WaitUntil([&] {
      const ScreenRect r{dialog.Left, dialog.Top, dialog.Width, dialog.Height};
      TBitmap was(r.Width, r.Height);
      for (int y = 0; y < r.Height; ++y)
        for (int x = 0; x < r.Width; ++x)
          if (before.Contains(r.Left + x, r.Top + y))
            was.SetPixel(x, y, before.Pixel(r.Left + x, r.Top + y));
      return !(X().Grab(r) == was);
    })) << "the dialog's window is mapped but shows nothing";
    X().TypeText(Path);
    X().PressKey(XK_Return);
    ASSERT_TRUE(WaitUntilGone(DialogTitle)) << "the dialog did not close";
  }
};

TEST_F(ImportThroughTheDialog, TypedPathReturnAndOneClickOnDrawOnceShowTheFile) {
  StopRotating();
  const std::string points = "0,0,0\n10,20,30\nNaN,0,0\n5,5,5\n-7,3,12\n";
  const auto path = WriteFile("points.csv", points);
  ChooseInDialog(path.string());

  Click(Controls::DrawOnce);
  PointSet expected;
  ImportPoints(path.string(), '.', expected, StereoRenderer::DefaultHeight);
  ExpectImage(RenderedDataSet(expected));
}

TEST_F(ImportThroughTheDialog, BadFileShowsAnErrorBoxThatReturnCloses) {
  StopRotating();
  // Two points, then a header line in the middle: the import stops there, keeping two points.
  const auto path = WriteFile("bad.csv", "100,50,20\n-100,-50,-20\nx,y,z\n1,2,3\n");
  ChooseInDialog(path.string());

  WaitForWindow("Stelvane");
  X().PressKey(XK_Return);
  ASSERT_TRUE(WaitUntilGone("Stelvane")) << "Return did not close the error box";

  Click(Controls::DrawOnce);
  PointSet expected;
  EXPECT_THROW(ImportPoints(path.string(), '.', expected, StereoRenderer::DefaultHeight), EConvertError);
  ASSERT_EQ(expected.size(), 2u);
  ExpectImage(RenderedDataSet(expected));
}

} // namespace
} // namespace stelvane::e2e
