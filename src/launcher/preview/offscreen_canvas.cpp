/*
 * Keeps a hidden surface, a GL context and a frame buffer together as one unit. Create builds all
 * three or leaves the canvas empty, and a non-null fbo_ marks it as usable. Callers then draw
 * between MakeCurrent and DoneCurrent, and call Read before DoneCurrent.
 */
#include "launcher/preview/offscreen_canvas.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

namespace dravo::launcher {

OffscreenCanvas::OffscreenCanvas() = default;

OffscreenCanvas::~OffscreenCanvas() { Release(); }

void OffscreenCanvas::Release() {
  // Create also calls this after a partial failure, so each pointer is tested before use.
  if (fbo_ && context_ && surface_ && context_->makeCurrent(surface_.get())) {
    fbo_.reset();
    context_->doneCurrent();
  }
  fbo_.reset();  // without a current context its names are gone with the context anyway
  context_.reset();
  surface_.reset();
  size_ = QSize();
}

bool OffscreenCanvas::Create(QSize pixels) {
  Release();
  // The earlier canvas is already released here, so an empty size leaves none.
  if (pixels.isEmpty()) return false;
  const QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(format);
  surface_->create();
  context_ = std::make_unique<QOpenGLContext>();
  context_->setFormat(format);
  if (!surface_->isValid() || !context_->create() || !context_->makeCurrent(surface_.get())) {
    Release();
    return false;
  }
  fbo_ = std::make_unique<QOpenGLFramebufferObject>(pixels, QOpenGLFramebufferObject::CombinedDepthStencil);
  const bool ok = fbo_->isValid();
  context_->doneCurrent();
  if (!ok) {
    Release();
    return false;
  }
  size_ = pixels;
  return true;
}

bool OffscreenCanvas::MakeCurrent() {
  // Testing fbo_ is enough, since it is only set once context_ and surface_ exist.
  if (!fbo_ || !context_->makeCurrent(surface_.get())) return false;
  fbo_->bind();
  context_->functions()->glViewport(0, 0, size_.width(), size_.height());
  return true;
}

void OffscreenCanvas::DoneCurrent() {
  if (context_) context_->doneCurrent();
}

QImage OffscreenCanvas::Read() const {
  QImage picture(size_, QImage::Format_RGB32);
  if (!fbo_) return picture;
  QOpenGLFunctions* gl = context_->functions();
  // Rows of 32-bit pixels are multiples of 4 bytes and carry no padding, so one read fills the
  // whole picture.
  gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // One 32-bit pixel a word in the picture's byte order; GL's rows run bottom-up.
  gl->glReadPixels(0, 0, size_.width(), size_.height(), GL_BGRA, GL_UNSIGNED_BYTE, picture.bits());
  for (int y = 0; y < size_.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // Forces the alpha byte to full: 0x00336699 becomes 0xFF336699.
    for (int x = 0; x < size_.width(); ++x) row[x] |= 0xFF000000u;
  }
  return std::move(picture).mirrored();
}

}  // namespace dravo::launcher
