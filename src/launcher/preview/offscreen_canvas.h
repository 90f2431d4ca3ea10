// A GL context of the preview's own that draws into a frame buffer object no
// window shows; the picture is read back for a plain widget to paint. The
// menu window thus stays a raster window: Qt never composes it through GL,
// and a preview frame costs only its own pixels.
//
// Made, used and destroyed on the GUI thread. Every call but Create and the
// destructor needs MakeCurrent first.
#pragma once
#include <QImage>
#include <QSize>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

namespace dravo::launcher {

class OffscreenCanvas {
 public:
  OffscreenCanvas();
  ~OffscreenCanvas();  // releases the frame buffer with its context current
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

  // A context in the application's default surface format (UseFixedFunctionGl)
  // and a frame buffer of `pixels` with a 24-bit depth buffer; replaces an
  // earlier one. False when GL is not available here (the canvas stays empty).
  bool Create(QSize pixels);
  bool Valid() const { return fbo_ != nullptr; }
  QSize Size() const { return size_; }

  // The context current on its surface with the frame buffer bound; false
  // when it cannot be made current.
  bool MakeCurrent();
  void DoneCurrent();

  // The frame buffer's colours as an opaque picture, top row first (its
  // alpha is not part of what is shown, as in a window).
  QImage Read() const;

 private:
  void Release();

  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  QSize size_;
};

}  // namespace dravo::launcher
