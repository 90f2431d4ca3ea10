// The drawing device over OpenGL's fixed-function pipeline (compatibility
// profile). The device's conventions are kept as they are: matrices are
// row-vector matrices, which have the memory layout GL expects; depth runs
// 0..1 through glClipControl; clockwise triangles face the viewer; vertex
// colours are 0xAARRGGBB, which is BGRA byte order in memory.
//
// The full-screen device in a 32-bit mode draws straight into the window's
// back buffer when the window got exactly the mode's size: in a software
// rasteriser a copy of every frame costs as much as drawing a large part of
// it. Otherwise (a window of another size, a 16-bit mode) it draws into a
// frame buffer object of exactly the mode's size and format (16-bit depth;
// 16- or 32-bit colour) and Present copies that to the window, so the picture
// fills the window whatever size the window got. Either way the last
// presented frame stays readable for screenshots.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/gfx/gfx_device_base.h"
#include "platform/gfx/screen_fit.h"
#include "platform/formats/image.h"
#include "platform/window/window_manager.h"

namespace dravo::gfx {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("graphics: " + what); }

void CheckGl(const char* what) {
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    // Drain the queue so one fault is reported once.
    while (glGetError() != GL_NO_ERROR) {
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", err);
    Fail(std::string(what) + " failed (GL error " + code + ")");
  }
}

void ColourToFloats(uint32_t argb, float out[4]) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  out[3] = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

void ColourValueToFloats(const ColourValue& c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

GLenum GlCompare(Compare c) {
  switch (c) {
    case Compare::Never: return GL_NEVER;
    case Compare::Less: return GL_LESS;
    case Compare::Equal: return GL_EQUAL;
    case Compare::LessEqual: return GL_LEQUAL;
    case Compare::Greater: return GL_GREATER;
    case Compare::NotEqual: return GL_NOTEQUAL;
    case Compare::GreaterEqual: return GL_GEQUAL;
    case Compare::Always: return GL_ALWAYS;
  }
  return GL_ALWAYS;
}

GLenum GlPrimitive(Primitive p) {
  switch (p) {
    case Primitive::TriangleList: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

GLenum GlSource(TextureArg a) {
  switch (a) {
    case TextureArg::Diffuse: return GL_PRIMARY_COLOR;
    case TextureArg::Texture: return GL_TEXTURE;
    case TextureArg::Current: return GL_PREVIOUS;
  }
  return GL_PREVIOUS;
}

bool HasExtension(const char* name, int major) {
  if (major < 3) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t len = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + len, name))
      if ((p == all || p[-1] == ' ') && (p[len] == ' ' || p[len] == '\0')) return true;
    return false;
  }
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (ext && std::strcmp(ext, name) == 0) return true;
  }
  return false;
}

// What kind of vertices a draw feeds.
enum class VertexKind { World, Mesh };

class GlDevice final : public DeviceBase {
 public:
  // Full-screen device: owns a context on the SDL window and an off-screen
  // back buffer. `window` null: context device on the caller's current context.
  GlDevice(SDL_Window* window, DisplayMode mode, FullscreenOptions options = {});
  ~GlDevice() override;

  void Clear(bool colour, bool depth, uint32_t colourValue, float z) override;
  void SaveScreenshot(const std::filesystem::path& bmpFile) override;
  std::vector<uint32_t> ReadPixels() override;

 protected:
  TextureInfo CreateTextureObject(TextureId id, const std::filesystem::path& file, int width,
                                  int height) override;
  void DestroyTextureObject(TextureId id) override;
  void DrawBuffer(Primitive primitive, const std::vector<WorldVertex>& vertices, int startVertex,
                  int vertexCount) override;
  void DrawMesh(const MeshEntry& mesh, int subset) override;
  void PresentFrame() override;
  bool IsLostNow() override;

 public:
  void SetFrameTiming(bool on) override { frameTiming_ = on; }
  void SetScreenPlace(ScreenPlace place) override;
  bool FollowWindowSize() override;
  void BeginScene() override {
    UseContext();
    DeviceBase::BeginScene();
  }
  void KeepNextFrame() override { keepNextFrame_ = true; }

 private:
  void InitGl();
  // Makes the device's own context current (another device's may be: each
  // window has its own).
  void UseContext() {
    if (context_ && SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  }
  void PlaceWindow();
  void ChooseBackBuffer();
  void DeleteBackBuffer();
  void BindTarget();
  void ApplyState(VertexKind kind);
  void ApplyStage(int unit, bool enabled);
  std::vector<uint32_t> ReadBoundPixels();  // the bound read buffer, rows top first

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GLuint fbo_ = 0, colourRb_ = 0, depthRb_ = 0;
  int fboWidth_ = 0, fboHeight_ = 0;
  GLint windowDepthBits_ = 0;
  // What the options asked for (height 0: the picture's own size), the
  // window's size when it is one, and how the picture meets the window now.
  DisplayMode requested_;
  ScreenPlace place_ = ScreenPlace::FullScreen;
  int windowedWidth_ = 0, windowedHeight_ = 0;
  ScreenFit fit_;
  GLuint whiteTexture_ = 0;
  std::map<TextureId, GLuint> glTextures_;
  bool clipControl_ = false;
  int glMajor_ = 0;
  bool frameTiming_ = false;
  FullscreenOptions options_;
  // Drawing into the window: a copy of the last presented frame, taken at
  // Present when KeepNextFrame asked for it (rows top first), else empty.
  bool keepNextFrame_ = false;
  std::vector<uint32_t> keptFrame_;
};

double SecondsSince(Uint64 start) {
  return static_cast<double>(SDL_GetPerformanceCounter() - start) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

GlDevice::GlDevice(SDL_Window* window, DisplayMode mode, FullscreenOptions options)
    : DeviceBase(mode), window_(window), options_(options) {
  const bool desktopSize = window && mode.width == 0 && mode.height == 0;
  if (!desktopSize && (mode.width <= 0 || mode.height <= 0)) Fail("bad display mode");
  requested_ = mode;
  if (window_) {
    // The display keeps its mode: the window covers the screen in the
    // desktop's own mode, or is a window of the requested size.
    windowedWidth_ = mode.width;
    windowedHeight_ = mode.height;
    if (desktopSize) {
      // "Desktop" in a window: a 4:3 window of at most 768 lines and three
      // quarters of the screen's height, drawn at its own size.
      SDL_DisplayMode desktop{};
      int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
      const int screenHeight = SDL_GetDesktopDisplayMode(display, &desktop) == 0 ? desktop.h : 1024;
      windowedHeight_ = std::max(std::min(768, screenHeight * 3 / 4), 48);
      windowedWidth_ = windowedHeight_ * 4 / 3;
    }
    place_ = options.place;
    PlaceWindow();
    SDL_ShowWindow(window_);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      SDL_SetWindowFullscreen(window_, 0);
      Fail(std::string("cannot create the OpenGL context: ") + SDL_GetError());
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
      SDL_GL_DeleteContext(context_);
      SDL_SetWindowFullscreen(window_, 0);
      Fail(std::string("cannot use the OpenGL context: ") + SDL_GetError());
    }
    SDL_GL_SetSwapInterval(1);  // wait for the display as a full-screen flip does; may be unsupported
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    fit_ = FitToScreen(w, h, requested_.height);
    mode_.width = fit_.renderWidth;
    mode_.height = fit_.renderHeight;
  }
  try {
    InitGl();
  } catch (...) {
    if (context_) {
      SDL_GL_MakeCurrent(window_, nullptr);
      SDL_GL_DeleteContext(context_);  // takes the back buffer and textures with it
      SDL_SetWindowFullscreen(window_, 0);
    }
    throw;
  }
}

void GlDevice::PlaceWindow() {
  platform::PlaceWindowOnScreen(window_, place_ == ScreenPlace::FullScreen, windowedWidth_, windowedHeight_);
}

void GlDevice::SetScreenPlace(ScreenPlace place) {
  if (!window_ || place == place_) {
    DeviceBase::SetScreenPlace(place);
    return;
  }
  if (place_ == ScreenPlace::Window) {
    // Back to this size when the player comes back to the window.
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  }
  place_ = place;
  DeviceBase::SetScreenPlace(place);
  PlaceWindow();
}

bool GlDevice::FollowWindowSize() {
  if (!window_) return false;
  UseContext();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  const ScreenFit fit = FitToScreen(w, h, requested_.height);
  if (fit == fit_) return false;
  const bool sizeChanged = fit.renderWidth != fit_.renderWidth || fit.renderHeight != fit_.renderHeight;
  fit_ = fit;
  mode_.width = fit.renderWidth;
  mode_.height = fit.renderHeight;
  ChooseBackBuffer();
  return sizeChanged;
}

GlDevice::~GlDevice() {
  if (window_ && context_) SDL_GL_MakeCurrent(window_, context_);
  for (auto& [id, tex] : glTextures_) glDeleteTextures(1, &tex);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  DeleteBackBuffer();
  if (context_) {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_SetWindowFullscreen(window_, 0);  // gives the desktop its mode back
  }
}

void GlDevice::InitGl() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) Fail("no current OpenGL context");
  // "major.minor[.release] [vendor text]"; the version queries need 3.0.
  int major = 0, minor = 0;
  if (std::sscanf(version, "%d.%d", &major, &minor) != 2) Fail(std::string("odd GL version ") + version);
  while (glGetError() != GL_NO_ERROR) {
  }
  // The full-screen device's back buffer needs frame buffer objects (3.0).
  if (window_ && major < 3) Fail(std::string("OpenGL 3.0 or newer needed, found ") + version);
  glMajor_ = major;
  clipControl_ =
      major > 4 || (major == 4 && minor >= 5) || HasExtension("GL_ARB_clip_control", major);

  if (window_) {
    GLint depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &depthBits);
    while (glGetError() != GL_NO_ERROR) {
    }
    windowDepthBits_ = depthBits;
    ChooseBackBuffer();
  }

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  CheckGl("device set-up");

  if (window_) {
    // A black first picture, as a freshly created back buffer shows.
    Clear(true, true, 0xFF000000, 1.0f);
    PresentFrame();
  }
}

// Straight into the window when the picture fills it at the render size and
// the window has a depth buffer of at least the 16 bits the off-screen buffer
// would have: in a software rasteriser a copy of every frame costs as much as
// drawing a large part of it. Otherwise a frame buffer object of the render
// size, scaled onto the window at Present.
void GlDevice::ChooseBackBuffer() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  const PixelRect whole{0, 0, w, h};
  const bool direct = !options_.offscreenBackBuffer && mode_.bitsPerPixel != 16 && windowDepthBits_ >= 16 &&
                      fit_.picture == whole && fit_.renderWidth == w && fit_.renderHeight == h;
  if (direct) {
    DeleteBackBuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  if (fbo_ && fboWidth_ == mode_.width && fboHeight_ == mode_.height) return;
  DeleteBackBuffer();
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &colourRb_);
  glGenRenderbuffers(1, &depthRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, colourRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, mode_.bitsPerPixel == 16 ? GL_RGB565 : GL_RGBA8, mode_.width,
                        mode_.height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, mode_.width, mode_.height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourRb_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Fail("cannot create the back buffer");
  fboWidth_ = mode_.width;
  fboHeight_ = mode_.height;
  // A new buffer starts black, as a freshly created back buffer shows.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GlDevice::DeleteBackBuffer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colourRb_) glDeleteRenderbuffers(1, &colourRb_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  fbo_ = colourRb_ = depthRb_ = 0;
  fboWidth_ = fboHeight_ = 0;
}

void GlDevice::BindTarget() {
  if (fbo_) glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  else if (window_) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, mode_.width, mode_.height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DITHER);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlDevice::Clear(bool colour, bool depth, uint32_t colourValue, float z) {
  if (lost_) return;
  BindTarget();
  GLbitfield bits = 0;
  if (colour) {
    float c[4];
    ColourToFloats(colourValue, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    glDepthMask(GL_TRUE);  // a clear ignores the depth-write state
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (bits) glClear(bits);
}

void GlDevice::ApplyStage(int unit, bool enabled) {
  glActiveTexture(GL_TEXTURE0 + unit);
  const TextureStage& st = state_.stages[unit];
  if (!enabled) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    return;
  }
  glEnable(GL_TEXTURE_2D);
  TextureId id = state_.textures[unit];
  GLuint tex = whiteTexture_;  // a stage without a texture reads opaque white
  if (id != 0) tex = glTextures_.at(id);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  st.linearFilters ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, st.linearFilters ? GL_LINEAR : GL_NEAREST);

  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  GLenum combine = GL_MODULATE;
  GLenum src0 = GlSource(st.colourArg1), src1 = GlSource(st.colourArg2);
  switch (st.colourOp) {
    case TextureOp::SelectArg1: combine = GL_REPLACE; break;
    case TextureOp::SelectArg2: combine = GL_REPLACE; src0 = src1; break;
    case TextureOp::Modulate: combine = GL_MODULATE; break;
    case TextureOp::Add: combine = GL_ADD; break;
    case TextureOp::Disable: break;  // handled by the caller
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, static_cast<GLint>(combine));
  glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, static_cast<GLint>(src0));
  glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, static_cast<GLint>(src1));
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  // Alpha: the first stage takes the texture's (times the opacity below 1),
  // later stages pass it on.
  if (unit == 0 && state_.opacity < 1.0f) {
    const float constant[4] = {0, 0, 0, state_.opacity};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
  } else {
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, unit == 0 ? GL_TEXTURE : GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
  glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);

  if (st.texGenReflection) {
    for (GLenum c : {GL_S, GL_T, GL_R}) glTexGeni(c, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
  } else {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
  }
  glMatrixMode(GL_TEXTURE);
  if (st.textureTransform2D) {
    size_t kind = static_cast<size_t>(unit == 0 ? TransformKind::Texture0 : TransformKind::Texture1);
    glLoadMatrixf(&state_.transforms[kind].m[0][0]);
  } else {
    glLoadIdentity();
  }
}

void GlDevice::ApplyState(VertexKind kind) {
  BindTarget();
  glDisable(GL_CLIP_PLANE0);
  glFrontFace(GL_CW);
  if (clipControl_) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  if (glMajor_ >= 3) glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glUseProgram(0);
  glShadeModel(GL_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  // Depth: writes only while the test is on, as in the device's model.
  glDepthRange(state_.depthNear, state_.depthFar);
  if (state_.depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(state_.depthCompare));
    glDepthMask(state_.depthWrite ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  switch (state_.cull) {
    case CullMode::None: glDisable(GL_CULL_FACE); break;
    case CullMode::CounterClockwise:  // front faces are clockwise: cull the back
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
    case CullMode::Clockwise:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
  }
  if (state_.alphaBlend) {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  if (state_.alphaTest) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GlCompare(state_.alphaCompare),
                static_cast<float>(std::clamp(state_.alphaRef, 0, 255)) / 255.0f);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  if (state_.fog) {
    float c[4];
    ColourToFloats(state_.fogColour, c);
    c[3] = 1.0f;
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
    glFogf(GL_FOG_DENSITY, state_.fogDensity);
    glFogfv(GL_FOG_COLOR, c);
    glHint(GL_FOG_HINT, GL_NICEST);
  } else {
    glDisable(GL_FOG);
  }

  // Transforms. GL's modelview is world * view; the light is placed while
  // the modelview holds only the view, so its direction stays in world space.
  glMatrixMode(GL_PROJECTION);
  const Matrix& proj = state_.transforms[static_cast<size_t>(TransformKind::Projection)];
  if (clipControl_) {
    glLoadMatrixf(&proj.m[0][0]);
  } else {
    // Without clip control: z' = 2z - w maps depth 0..1 onto GL's -1..1.
    Matrix fix = MatrixIdentity();
    fix.m[2][2] = 2.0f;
    fix.m[3][2] = -1.0f;
    Matrix p = MatrixMultiply(proj, fix);
    glLoadMatrixf(&p.m[0][0]);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&state_.transforms[static_cast<size_t>(TransformKind::View)].m[0][0]);

  if (state_.lighting) {
    glEnable(GL_LIGHTING);
    float ambient[4];
    ColourToFloats(state_.ambient, ambient);
    ambient[3] = 1.0f;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    const float zero[4] = {0, 0, 0, 0};
    float f[4];
    const DirectionalLight& light = state_.light;
    ColourValueToFloats(light.diffuse, f);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, f);
    ColourValueToFloats(light.ambient, f);
    glLightfv(GL_LIGHT0, GL_AMBIENT, f);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);  // specular highlights are off
    const float towardsLight[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, towardsLight);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
    if (state_.lightEnabled) glEnable(GL_LIGHT0); else glDisable(GL_LIGHT0);
    for (GLenum l = GL_LIGHT1; l <= GL_LIGHT7; ++l) glDisable(l);

    glDisable(GL_COLOR_MATERIAL);
    const Material& mat = state_.material;
    ColourValueToFloats(mat.diffuse, f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, f);
    ColourValueToFloats(mat.ambient, f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, f);
    ColourValueToFloats(mat.emissive, f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(mat.power, 0.0f, 128.0f));
    if (kind == VertexKind::World) {
      // Coloured vertices without normals: their colour is the diffuse
      // material, and only ambient light reaches them.
      glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      glEnable(GL_COLOR_MATERIAL);
      glDisable(GL_NORMALIZE);
    } else {
      glEnable(GL_NORMALIZE);
    }
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
  }
  glMultMatrixf(&state_.transforms[static_cast<size_t>(TransformKind::World)].m[0][0]);

  // Texture stages: a disabled stage ends the cascade.
  bool enabled0 = state_.stages[0].colourOp != TextureOp::Disable;
  bool enabled1 = enabled0 && state_.stages[1].colourOp != TextureOp::Disable;
  ApplyStage(1, enabled1);
  ApplyStage(0, enabled0);
  glMatrixMode(GL_MODELVIEW);
}

void GlDevice::DrawBuffer(Primitive primitive, const std::vector<WorldVertex>& vertices,
                          int startVertex, int vertexCount) {
  ApplyState(VertexKind::World);
  const WorldVertex* v = vertices.data() + startVertex;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(WorldVertex), &v->x);
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(WorldVertex), &v->diffuse);
  glDisableClientState(GL_NORMAL_ARRAY);
  glNormal3f(0, 0, 0);
  for (int unit = 0; unit < 2; ++unit) {
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(WorldVertex), &v->u);
  }
  glDrawArrays(GlPrimitive(primitive), 0, vertexCount);
}

void GlDevice::DrawMesh(const MeshEntry& mesh, int subset) {
  ApplyState(VertexKind::Mesh);
  const MeshVertex* v = mesh.vertices.data();
  const auto& indices = mesh.subsetIndices[subset];
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), &v->x);
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, sizeof(MeshVertex), &v->nx);
  glDisableClientState(GL_COLOR_ARRAY);
  glColor4f(1, 1, 1, 1);  // unlit vertices without a colour are white
  for (int unit = 0; unit < 2; ++unit) {
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(MeshVertex), &v->u);
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
}

void GlDevice::PresentFrame() {
  if (!window_) {
    glFlush();  // the context's owner shows the picture
    return;
  }
  Uint64 t = 0;
  if (frameTiming_) {
    t = SDL_GetPerformanceCounter();
    glFinish();
    stats_.rasterSeconds += SecondsSince(t);
    t = SDL_GetPerformanceCounter();
  }
  if (!fbo_) {
    keptFrame_.clear();
    if (keepNextFrame_) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glReadBuffer(GL_BACK);
      keptFrame_ = ReadBoundPixels();
      keepNextFrame_ = false;
    }
    SDL_GL_SwapWindow(window_);
    if (frameTiming_) stats_.swapSeconds += SecondsSince(t);
    return;
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The picture as fitted at the frame's start; a window resized since gets
  // its new fit with the next frame.
  const PixelRect& p = fit_.picture;
  if (p != PixelRect{0, 0, w, h}) {
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  const int bottom = h - p.y - p.height;  // GL counts rows from the bottom
  const bool sameSize = p.width == mode_.width && p.height == mode_.height;
  glBlitFramebuffer(0, 0, mode_.width, mode_.height, p.x, bottom, p.x + p.width, bottom + p.height,
                    GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  if (frameTiming_) {
    glFinish();
    stats_.copySeconds += SecondsSince(t);
    t = SDL_GetPerformanceCounter();
  }
  SDL_GL_SwapWindow(window_);
  if (frameTiming_) stats_.swapSeconds += SecondsSince(t);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

bool GlDevice::IsLostNow() {
  if (simulatedLost_) return true;
  if (!window_) return false;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  return WindowLosesDevice((flags & SDL_WINDOW_MINIMIZED) != 0, (flags & SDL_WINDOW_INPUT_FOCUS) != 0);
}

std::vector<uint32_t> GlDevice::ReadBoundPixels() {
  const int w = mode_.width, h = mode_.height;
  std::vector<uint32_t> bottomUp(static_cast<size_t>(w) * h);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
  CheckGl("reading the back buffer");
  std::vector<uint32_t> rows(bottomUp.size());
  for (int y = 0; y < h; ++y)
    std::memcpy(&rows[static_cast<size_t>(y) * w], &bottomUp[static_cast<size_t>(h - 1 - y) * w],
                sizeof(uint32_t) * static_cast<size_t>(w));
  return rows;
}

std::vector<uint32_t> GlDevice::ReadPixels() {
  if (fbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    return ReadBoundPixels();
  }
  if (!window_) return ReadBoundPixels();
  // Drawn into the window: the copy kept at Present when one was asked for;
  // otherwise the back buffer, which the software rasteriser keeps as it was
  // presented (a single-buffered surface has only the front one).
  if (!keptFrame_.empty()) return keptFrame_;
  GLint readBuffer = 0;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
  std::vector<uint32_t> rows = ReadBoundPixels();
  glReadBuffer(static_cast<GLenum>(readBuffer));
  return rows;
}

void GlDevice::SaveScreenshot(const std::filesystem::path& bmpFile) {
  WriteBmp24(bmpFile, mode_.width, mode_.height, ReadPixels());
}

TextureInfo GlDevice::CreateTextureObject(TextureId id, const std::filesystem::path& file,
                                          int width, int height) {
  Image img = DecodeImageFile(file);
  if (width > 0) img = ResizeImage(img, width, height);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (img.width > maxSize || img.height > maxSize)
    Fail("texture " + file.string() + " is larger than the device allows");
  std::vector<Image> chain = BuildMipChain(std::move(img));
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  for (size_t level = 0; level < chain.size(); ++level) {
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, chain[level].width,
                 chain[level].height, 0, GL_RGBA, GL_UNSIGNED_BYTE, chain[level].rgba.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(chain.size() - 1));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    glDeleteTextures(1, &tex);
    Fail("cannot create texture " + file.string());
  }
  glTextures_[id] = tex;
  return TextureInfo{file, chain[0].width, chain[0].height, static_cast<int>(chain.size())};
}

void GlDevice::DestroyTextureObject(TextureId id) {
  auto it = glTextures_.find(id);
  if (it == glTextures_.end()) return;
  glDeleteTextures(1, &it->second);
  glTextures_.erase(it);
}

}  // namespace

std::unique_ptr<Device> CreateFullscreenDevice(void* sdlWindow, DisplayMode mode,
                                               FullscreenOptions options) {
  if (!sdlWindow) Fail("no window for the full-screen device");
  return std::make_unique<GlDevice>(static_cast<SDL_Window*>(sdlWindow), mode, options);
}

std::unique_ptr<Device> CreateContextDevice(int width, int height) {
  return std::make_unique<GlDevice>(nullptr, DisplayMode{width, height, 32});
}

}  // namespace dravo::gfx
