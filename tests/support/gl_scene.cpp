/*
 * Sets up a race that draws through the GL device on the game folder. UseFullscreenGl creates no
 * device itself; it stores pointers and a device factory in the race. StartShippedTrackScene
 * relies on them: it fills in the settings, then brings up device, track, frame states and world
 * in that order. OpenShippedScene runs both on a new window and finishes with physics and car.
 */
#include "support/gl_scene.h"

#include "platform/system/files.h"
#include "platform/gfx/gfx.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "race/world/track.h"
#include "race/world/world_build.h"
#include "autopilot.h"

namespace dravo::testing {

void UseFullscreenGl(race::Race& r, const std::filesystem::path& app, platform::Window& window,
                     platform::Keyboard& keyboard, platform::Clock& clock, bool offscreen, bool reference) {
  r.platform.appFolder = app;
  r.platform.window = &window;
  r.platform.keyboard = &keyboard;
  r.platform.clock = &clock;
  // The factory is kept in the race after this call returns, so it captures offscreen by value.
  r.platform.makeDevice = [offscreen](platform::Window& w, gfx::DisplayMode mode, gfx::ScreenPlace place) {
    gfx::FullscreenOptions options;
    options.offscreenBackBuffer = offscreen;
    options.place = place;
    return gfx::CreateFullscreenDevice(w.NativeHandle(), mode, options);
  };
  r.graphics.ReferenceDrawing = reference;
}

void StartShippedTrackScene(race::Race& r, const std::filesystem::path& app, const std::string& track,
                            int cameraPos, int width, int height) {
  auto& set = r.settings;
  // The track is a bare name: alpine becomes Maps/alpine.race_map, matched to the folder's letter
  // case.
  set.trackPath = *platform::ResolveGamePath(app, "Maps/" + track + ".race_map");
  set.carPath = *platform::ResolveGamePath(app, "Cars/Arrow.x");
  set.CarType = 1;
  set.DetailWorld = set.DetailSky = true;
  set.CameraPos = static_cast<int16_t>(cameraPos);
  set.KeyScreen = 123;
  set.AutoGear = true;
  set.LapCount = -1;
  set.Record = race::kTimeCap;
  set.ScreenWidth = static_cast<int16_t>(width);
  set.ScreenHeight = static_cast<int16_t>(height);
  race::autopilot::UseDrivingKeys(set);
  race::InitDirect3D(r, width, height, 32);
  race::LoadTrack(r);
  race::SetUpFrameStates(r);
  race::BuildWorld(r);
}

void OpenShippedScene(WindowedRace& scene, int cameraPos, int width, int height, bool inWindow) {
  race::Race& r = scene.race;
  const std::filesystem::path app = DRAVO_GAME_DIR;
  scene.window = platform::CreateSdlWindow("Race");
  scene.window->Show();
  UseFullscreenGl(r, app, *scene.window, scene.keyboard, scene.clock, false, false);
  // Has to be set before StartShippedTrackScene, which initialises the device from this race.
  r.settings.Window = inWindow;
  StartShippedTrackScene(r, app, EnvOr("DRAVO_BENCH_TRACK", "alpine"), cameraPos, width, height);
  race::PhysicsInit(r);
  race::LoadCar(r);
}

}  // namespace dravo::testing
